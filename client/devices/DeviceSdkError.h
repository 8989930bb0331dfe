// Mapping of the device SDKs' error codes onto the library's export result codes.
#pragma once

enum DeviceSdkKind : int {
    DEVICE_SDK_QUORIL = 0, // the maker's SDK
    DEVICE_SDK_HC = 2,     // no table: every code gives 0
    DEVICE_SDK_DH = 3,
};

// The result code for an SDK code. Success codes (Quoril: 0 and above; dhnetsdk: 0 and
// 0x80000001) give 1; codes no table knows give 0 (no status), never a success. An unknown
// Quoril code is printed as "sdk untreased error = %d".
int MapDeviceSdkError(int code, int kind);

// For a call that failed: the mapped code, except that a failure never reads as success.
// SDKs sometimes leave their last error at 0 (or a success code) after a failure; that is
// reported as -1 instead of the 1 the table would give.
int MapDeviceSdkFailure(int code, int kind);
