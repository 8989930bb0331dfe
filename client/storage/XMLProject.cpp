/*
 * Keeps the schedule of one project as an owned list of items in the order they were added.
 * Lookups and removals go by task id and begin time, while XMLMonitorScheme drops all items of a
 * task by id alone. One cursor serves getFirstItemTask and getNextItemTask, and the removals move
 * it off a node before erasing it.
 */
#include "storage/XMLProject.h"

#include "base/util/TextUtils.h"

XMLProject::XMLProject(const char* name)
{
    CopyTextBounded(name, m_name);
}

// Duplicates are not refused; findItemTask and removeItemTask act on the first match.
XMLItemTask* XMLProject::addItemTask(int id, uint32_t beginTime, uint32_t endTime)
{
    auto item = std::make_unique<XMLItemTask>();
    item->id = id;
    item->beginTime = beginTime;
    item->endTime = endTime;
    XMLItemTask* raw = item.get();
    m_items.push_back(std::move(item));
    return raw;
}

XMLItemTask* XMLProject::findItemTask(int id, uint32_t beginTime) const
{
    for (const auto& item : m_items) {
        if (item->id == id && item->beginTime == beginTime) {
            return item.get();
        }
    }
    return nullptr;
}

int XMLProject::removeItemTask(int id, uint32_t beginTime)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->id == id && (*it)->beginTime == beginTime) {
            if (m_cursor == it) {
                ++m_cursor;
            }
            m_items.erase(it);
            return 0;
        }
    }
    return -1;
}

int XMLProject::removeItemTasksOfTask(int id)
{
    for (auto it = m_items.begin(); it != m_items.end();) {
        if ((*it)->id != id) {
            ++it;
            continue;
        }
        if (m_cursor == it) {
            ++m_cursor;
        }
        // erase returns the following node, so the loop goes on without touching the erased one.
        it = m_items.erase(it);
    }
    return 0;
}

void XMLProject::clearItemTasks()
{
    m_items.clear();
    m_cursor = m_items.end();
}

XMLItemTask* XMLProject::getFirstItemTask()
{
    m_cursor = m_items.begin();
    return getNextItemTask();
}

XMLItemTask* XMLProject::getNextItemTask()
{
    if (m_cursor == m_items.end()) {
        return nullptr;
    }
    XMLItemTask* item = m_cursor->get();
    ++m_cursor;
    return item;
}

int XMLProject::assign(const XMLProject* other)
{
    if (other == nullptr) {
        return -1;
    }
    // Without this test the loop below would append to the list it is walking and never reach its
    // end.
    if (other == this) {
        return 0;
    }
    CopyTextBounded(other->m_name, m_name);
    for (const auto& item : other->m_items) {
        m_items.push_back(item->clone());
    }
    return 0;
}

std::unique_ptr<XMLProject> XMLProject::clone() const
{
    // The copy starts without items, so it ends up with exactly the copied ones.
    auto copy = std::make_unique<XMLProject>("");
    copy->assign(this);
    return copy;
}
