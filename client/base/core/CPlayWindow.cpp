#include "base/core/CPlayWindow.h"

CPlayWindow::CPlayWindow(int32_t wndNo) : m_wndNo(wndNo) {}

void CPlayWindow::Reset()
{
    SetBinding(Binding{});
}

void CPlayWindow::CopyFrom(const CPlayWindow& other)
{
    if (&other == this)
        return;
    // Copied out first: the two windows' locks are never held together.
    SetBinding(other.GetBinding());
}

CPlayWindow::Binding CPlayWindow::GetBinding() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_binding;
}

void CPlayWindow::SetBinding(const Binding& binding)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_binding = binding;
}
