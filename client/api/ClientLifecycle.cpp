// Start, end and capabilities of the library.

#include "api/core/CAppThread.h"
#include "api/core/CClientContext.h"
#include "api/core/CMessageHub.h"
#include "api/util/CWriteLogThread.h"
#include "api/PelkClient.h"

namespace {

// Bit n: devices of vendor code n (0 the maker's protocol, 1 ONVIF, 2 and 3 the two other
// vendors' SDKs, 7).
constexpr int kVendorCap = 143;
// Bits 0 and 1: local and cloud login.
constexpr int kPlatformCap = 3;

} // namespace

PELK_API int Pelk_Client_Init(int /*reserved*/, Pelk_EventCallback callback, void* user, int processRole)
{
    CMessageHub* hub = CMessageHub::GetInstance();
    hub->SetCallback(callback, user);
    hub->SetProcessRole(processRole);
    // A second call only replaces callback and user.
    CAppThread::CreateInstance();
    // The error log exists from start-up on, so support staff find a file for every run.
    CWriteLogThread::GetInstance();
    // The shared state and the global user store (users.db) open with the library, before
    // any login; a damaged user file is reported now, to the callback just given.
    CClientContext::GetInstance();
    return 0;
}

PELK_API int Pelk_Client_UnInit()
{
    CAppThread::DestroyInstance();
    return 0;
}

PELK_API int Pelk_Client_GetVendorCap()
{
    return kVendorCap;
}

PELK_API int Pelk_Client_GetPlatformCap()
{
    return kPlatformCap;
}

PELK_API int Pelk_Client_RegisterAllCallback(int kind, Pelk_GeneralCallback fn, void* user)
{
    if (kind == 0 || kind == 1)
        CMessageHub::GetInstance()->SetGeneralCallback(kind, fn, user);
    return 1;
}
