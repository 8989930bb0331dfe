/*
 * Translates the raw codes of two device SDKs into the library's result codes, with one switch for
 * each SDK. The caller names the SDK by kind, because the two number their codes differently and
 * disagree on what a positive value means. Codes without a case become PELK_NO_STATUS.
 */
#include "devices/DeviceSdkError.h"

#include "api/PelkClient.h"

#include <cstdint>
#include <cstdio>

namespace {

// Any code from 0 up counts as success, so the switch sees negative codes only. Several SDK codes
// may share one result, which means the original code cannot be recovered from it.
int MapQuoril(int code)
{
    if (code >= 0)
        return PELK_OK;
    switch (code) {
    case -10000:
    case -11000:
    case -11001:
        return PELK_ERR_NOT_SUPPORTED;
    case -10001:
        return -11;
    case -10002:
        return PELK_ERR_INVALID_PARAM;
    case -10005:
    case -11613:
        return PELK_ERR_TIMEOUT;
    case -10007:
        return PELK_ERR_NO_SUCH_ENTRY;
    // An answer that does not fit, or a peer that broke the protocol: the request failed, and
    // must not read as a device that took the settings (-100 below).
    case -10009:
    case -10010:
    case -10011:
        return PELK_ERR_INVALID_PARAM;
    case -11200:
    case -11202:
        return -10;
    case -11201:
        return -21;
    case -11300:
        return PELK_ERR_NO_RIGHT;
    case -11301:
    case -11314:
    case -11315:
        return PELK_ERR_WRONG_PASSWORD;
    case -11302:
        return PELK_ERR_NO_SUCH_USER;
    case -11303:
        return PELK_ERR_USER_LOCKED;
    case -11304:
        return PELK_ERR_IN_BLACK_LIST;
    case -11307:
        return PELK_ERR_DEVICE_OFFLINE;
    case -11400: // the device took the settings; they apply after a restart
    case -11401:
        return -100;
    case -11404:
        return -40;
    case -11405:
        return -41;
    case -11700:
        return -42;
    case -11501:
        return PELK_ERR_ACCOUNT_USER_EXISTS;
    case -11502:
        return PELK_ERR_ACCOUNT_GROUP_EXISTS;
    case -11503:
        return PELK_ERR_ACCOUNT_NO_SUCH_GROUP;
    case -11504:
        return PELK_ERR_ACCOUNT_RIGHT_NOT_ALLOWED;
    case -11505:
        return PELK_ERR_ACCOUNT_TOO_MANY_USERS;
    case -11506:
        return PELK_ERR_ACCOUNT_TOO_MANY_GROUPS;
    case -11507:
        return PELK_ERR_ACCOUNT_TOO_MANY_RIGHTS;
    case -11508:
        return PELK_ERR_ACCOUNT_GROUP_HAS_USERS;
    case -11509:
        return PELK_ERR_ACCOUNT_RESERVED_USER;
    case -11510:
        return PELK_ERR_ACCOUNT_WRONG_PASSWORD;
    case -11511:
        return PELK_ERR_ACCOUNT_NO_SUCH_USER;
    case -11512:
        return PELK_ERR_ACCOUNT_BAD_NAME;
    default:
        // The raw number is lost in the return value, so it is printed here; the flush makes it
        // appear at once even when stdout is buffered.
        std::printf("sdk untreased error = %d\n", code);
        std::fflush(stdout);
        return PELK_NO_STATUS;
    }
}

// dhnetsdk codes are 0x80000000 + n read as signed 32-bit values.
int MapDh(int code)
{
    if (code == 0)
        return PELK_OK;
    // As unsigned, -1 is 0xFFFFFFFF and would pass the range check below, so it is answered
    // beforehand.
    if (code == -1)
        return PELK_NO_STATUS;
    const uint32_t raw = static_cast<uint32_t>(code);
    // Positive codes end here as PELK_NO_STATUS, whereas MapQuoril takes them for success.
    if (raw < 0x80000000u)
        return PELK_NO_STATUS;
    // The cases are offsets from 0x80000000: -2147483548 is 0x80000064, which leaves 100 and gives
    // PELK_ERR_WRONG_PASSWORD.
    switch (raw - 0x80000000u) {
    case 1:
        return PELK_OK;
    case 3:
    case 79:
        return PELK_ERR_NOT_SUPPORTED;
    case 4:
    case 7:
        return PELK_ERR_INVALID_PARAM;
    case 5:
        return -10;
    case 8:
    case 29:
        return -11;
    case 25:
    case 148:
    case 379:
        return PELK_ERR_NO_RIGHT;
    case 100:
    case 150:
    case 151:
        return PELK_ERR_WRONG_PASSWORD;
    case 101:
    case 147:
        return PELK_ERR_NO_SUCH_USER;
    case 104:
        return PELK_ERR_USER_LOCKED;
    case 105:
        return PELK_ERR_IN_BLACK_LIST;
    case 107:
    case 108:
        return PELK_ERR_DEVICE_OFFLINE;
    default:
        return PELK_NO_STATUS;
    }
}

} // namespace

int MapDeviceSdkError(int code, int kind)
{
    switch (kind) {
    case DEVICE_SDK_QUORIL:
        return MapQuoril(code);
    case DEVICE_SDK_DH:
        return MapDh(code);
    // With an unknown kind the code is not looked at, so even 0 is not reported as success.
    default:
        return PELK_NO_STATUS;
    }
}

// For callers that must not hand on a positive result: one that comes out of the mapping is
// replaced by PELK_ERR_INVALID_PARAM, while zero and negative results pass unchanged.
int MapDeviceSdkFailure(int code, int kind)
{
    const int mapped = MapDeviceSdkError(code, kind);
    return mapped > 0 ? PELK_ERR_INVALID_PARAM : mapped;
}
