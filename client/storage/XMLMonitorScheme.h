#pragma once

// Declared and not reached: nothing makes one (tours live in tour.db), so it is never
// loaded or saved; kept, with its tests and fuzzer, as the reader and writer of a tour scheme file.

#include <list>
#include <memory>
#include <string>

#include <tinyxml2.h>

#include "storage/XMLProject.h"
#include "storage/XMLTask.h"

// Tour scheme document: tasks (layouts with channel cycles) and projects (schedules
// of tasks), read from and written to one XML file whose root is "MonitorScheme".
// Not locked: the owner serialises access.
class XMLMonitorScheme
{
public:
    XMLMonitorScheme() = default;
    virtual ~XMLMonitorScheme() = default;
    XMLMonitorScheme(const XMLMonitorScheme&) = delete;
    XMLMonitorScheme& operator=(const XMLMonitorScheme&) = delete;

    int loadFile(const char* path);
    int saveFile();
    int buildDocument(tinyxml2::XMLDocument& doc) const;
    int parseDocument(const tinyxml2::XMLDocument& doc);

    XMLTask* addTask(const char* name, int windows);
    int appendTask(std::unique_ptr<XMLTask> task);
    XMLTask* findTask(const char* name) const;
    bool hasTask(const char* name) const { return findTask(name) != nullptr; }
    XMLTask* findTaskById(int id) const;
    int removeTask(const char* name);
    int removeTaskById(int id);
    void clearTasks();
    XMLTask* getFirstTask();
    XMLTask* getNextTask();

    XMLProject* addProject(const char* name);
    int appendProject(std::unique_ptr<XMLProject> project);
    XMLProject* findProject(const char* name) const;
    bool hasProject(const char* name) const { return findProject(name) != nullptr; }
    int removeProject(const char* name);
    void clearProjects();
    XMLProject* getFirstProject();
    XMLProject* getNextProject();

    int idCreator() const { return m_idCreator; }
    const char* lastError() const { return m_lastError.c_str(); }
    const char* path() const { return m_path.c_str(); }

private:
    using TaskList = std::list<std::unique_ptr<XMLTask>>;
    using ProjectList = std::list<std::unique_ptr<XMLProject>>;

    int missingAttribute(const char* name);
    void eraseTask(TaskList::iterator it);

    std::string m_path; // the file last given to loadFile, kept whole so a save never lands elsewhere
    ProjectList m_projects;
    ProjectList::iterator m_projectCursor = m_projects.end();
    TaskList m_tasks;
    TaskList::iterator m_taskCursor = m_tasks.end();
    int m_idCreator = 0;
    std::string m_lastError;
};
