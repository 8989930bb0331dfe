#include "ground/CLoginStatusFilter.h"

bool CLoginStatusFilter::passes(int device, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto [at, added] = m_passed.try_emplace(device, status);
    if (added || status > 0 || at->second != status) {
        at->second = status;
        return true;
    }
    return false;
}

void CLoginStatusFilter::note(int device, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_passed[device] = status;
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
