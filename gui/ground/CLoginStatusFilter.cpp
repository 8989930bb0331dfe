#include "ground/CLoginStatusFilter.h"

#include "PelkClient.h"

namespace {

// The status as the rows show it: no connection and a try refused as "device offline" both
// read "Offline".
int shown(int status)
{
    return status == PELK_ERR_DEVICE_OFFLINE ? 0 : status;
}

} // namespace

bool CLoginStatusFilter::passes(int device, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto [at, added] = m_passed.try_emplace(device, shown(status));
    if (added || status > 0 || at->second != shown(status)) {
        at->second = shown(status);
        return true;
    }
    return false;
}

void CLoginStatusFilter::note(int device, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_passed[device] = shown(status);
}

void CLoginStatusFilter::forget(int device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_passed.erase(device);
}

void CLoginStatusFilter::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_passed.clear();
}
