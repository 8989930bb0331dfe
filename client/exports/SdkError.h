#pragma once
// Translation of the cloud client's error codes into export results.

namespace SdkError {

// -1 -> 0; connection failures -> -5; time-out -> -4; unknown user -> -8;
// wrong password -> -7; anything else -> -1.
int MapSdkError(int code);

} // namespace SdkError

using SdkError::MapSdkError;
