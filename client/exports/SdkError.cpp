/*
 * Folds the cloud client's error codes into the fewer results the exports return.
 */
#include "exports/SdkError.h"

#include "api/PelkClient.h"

namespace SdkError {

int MapSdkError(int code)
{
    switch (code) {
    case -1:
        return PELK_NO_STATUS;
    case -2:
    case -3:
    case -4:
    case -5:
    case -6:
    case -9:
    case -10:
    case -11:
    case -30:
        return PELK_ERR_SERVER_CONNECT;
    case -12:
        return PELK_ERR_TIMEOUT;
    case -21:
        return PELK_ERR_NO_SUCH_USER;
    case -22:
        return PELK_ERR_WRONG_PASSWORD;
    // A 0 lands here too, so the Init result CloudLogin refuses for being below 1 still becomes an
    // error.
    default:
        return PELK_ERR_INVALID_PARAM;
    }
}

} // namespace SdkError
