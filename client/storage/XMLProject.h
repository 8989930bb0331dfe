/*
 * Declares a project and its scheduled items. The project owns the items through unique_ptr, so
 * the pointers it returns are borrowed and end with the item's removal.
 */
#pragma once

#include <cstdint>
#include <list>
#include <memory>

// One scheduled item of a tour project: the task it runs and when.
struct XMLItemTask {
    // The id of an XMLTask in the same scheme; several items may share it.
    int32_t id = 0;
    // Forms the lookup key together with id.
    uint32_t beginTime = 0;
    // Not part of the key.
    uint32_t endTime = 0;
    std::unique_ptr<XMLItemTask> clone() const { return std::make_unique<XMLItemTask>(*this); }
};

// A tour project: a named schedule of tasks.
class XMLProject
{
public:
    explicit XMLProject(const char* name);
    virtual ~XMLProject() = default;

    XMLItemTask* addItemTask(int id, uint32_t beginTime, uint32_t endTime);
    XMLItemTask* findItemTask(int id, uint32_t beginTime) const;
    bool hasItemTask(int id, uint32_t beginTime) const { return findItemTask(id, beginTime) != nullptr; }
    int removeItemTask(int id, uint32_t beginTime);
    int removeItemTasksOfTask(int id);
    void clearItemTasks();
    XMLItemTask* getFirstItemTask();
    XMLItemTask* getNextItemTask();
    int assign(const XMLProject* other);
    std::unique_ptr<XMLProject> clone() const;
    const std::list<std::unique_ptr<XMLItemTask>>& itemTasks() const { return m_items; }

    const char* name() const { return m_name; }
    char m_name[64] = {};

private:
    using List = std::list<std::unique_ptr<XMLItemTask>>;
    List m_items;
    // The next item to hand out. Must be declared after m_items, whose end() initialises it.
    List::iterator m_cursor = m_items.end();
};
