/*
 * Manages the fixed array of window slots of one task, where the window in slot n has the number
 * n. The public windows count is kept apart from the slots: the constructor sets only the count,
 * and setWindow changes only a slot.
 */
#include "storage/XMLTask.h"

#include "base/util/TextUtils.h"

XMLTask::XMLTask(int taskId, const char* taskName, int windowCount) : windows(windowCount), id(taskId)
{
    setName(taskName);
}

void XMLTask::setName(const char* name)
{
    CopyTextBounded(name, m_name);
}

// Fills only the empty slots, so existing windows keep their channels. A smaller count leaves the
// windows beyond it in place; resizeWindows drops them.
int XMLTask::createWindows(int count)
{
    if (count > kMaxWindows) {
        return -1;
    }
    windows = count;
    for (int slot = 0; slot < count; ++slot) {
        if (!m_slots[slot]) {
            m_slots[slot] = std::make_unique<XMLWindow>(slot);
        }
    }
    return 0;
}

int XMLTask::resizeWindows(int count)
{
    if (count > kMaxWindows || count < 0) {
        return -1;
    }
    // Going from 9 windows to 4 frees slots 4 to 63, while slots 0 to 3 keep their channels.
    for (int slot = count; slot < kMaxWindows; ++slot) {
        m_slots[slot].reset();
    }
    for (int slot = 0; slot < count; ++slot) {
        if (!m_slots[slot]) {
            m_slots[slot] = std::make_unique<XMLWindow>(slot);
        }
    }
    windows = count;
    return 0;
}

XMLWindow* XMLTask::getWindow(int slot) const
{
    if (slot < 0 || slot >= kMaxWindows) {
        return nullptr;
    }
    return m_slots[slot].get();
}

int XMLTask::setWindow(std::unique_ptr<XMLWindow> window)
{
    if (!window || window->number() < 0 || window->number() >= kMaxWindows) {
        return -1;
    }
    // Read before the move, which leaves window null.
    const int slot = window->number();
    m_slots[slot] = std::move(window);
    return 0;
}

void XMLTask::clearWindows()
{
    for (auto& slot : m_slots) {
        slot.reset();
    }
    windows = 0;
}

int XMLTask::assign(const XMLTask* other)
{
    if (other == nullptr) {
        return -1;
    }
    if (other == this) {
        return 0;
    }
    for (auto& slot : m_slots) {
        slot.reset();
    }
    for (const auto& window : other->m_slots) {
        if (window) {
            setWindow(window->clone());
        }
    }
    id = other->id;
    // Copied separately because setWindow does not touch the count.
    windows = other->windows;
    CopyTextBounded(other->m_name, m_name);
    return 0;
}

std::unique_ptr<XMLTask> XMLTask::clone() const
{
    auto copy = std::make_unique<XMLTask>(id, "", 0);
    copy->assign(this);
    return copy;
}
