/*
 * Holds a tour scheme in memory as lists of tasks and projects and moves it to and from one XML
 * file. loadFile empties both lists and parseDocument refills them; saveFile builds a new document
 * from them and writes it to the path last given to loadFile. Project items refer to tasks by id,
 * so m_idCreator hands out the ids, and removing a task also strips its items from the projects.
 * Each list has one cursor shared by its getFirst and getNext calls. The lists own their elements,
 * so a returned pointer lasts until that element is removed.
 */
#include "storage/XMLMonitorScheme.h"

#include <algorithm>
#include <cstring>

#include "base/util/TextUtils.h"
#include "storage/CXmlStoreFile.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Records the message and returns the error code in one step, so parseDocument can return the
// result directly. A later success does not clear the message, so lastError() has meaning only
// after a failure.
int XMLMonitorScheme::missingAttribute(const char* name)
{
    m_lastError = std::string("Not Found Attribute=[") + name + "]";
    return XmlStoreNoAttribute;
}

int XMLMonitorScheme::loadFile(const char* path)
{
    // A null path is refused before anything is cleared, so the current scheme and its path stay.
    if (path == nullptr) {
        m_lastError = "Invalid Param";
        return XmlStoreNoPath;
    }
    // parseDocument appends to the lists, so the old content has to go first; it does not come
    // back if the load then fails.
    clearProjects();
    clearTasks();
    // Set before the file is read, so saveFile targets this path even after a failed load.
    m_path = path;
    XMLDocument doc;
    if (!CXmlStoreFile::Load(path, doc)) {
        m_lastError = "Load File Failed";
        return XmlStoreFileFailed;
    }
    return parseDocument(doc);
}

int XMLMonitorScheme::saveFile()
{
    // loadFile is the one place that sets the path, so a scheme built only with addTask and
    // addProject cannot be saved until loadFile has been given one.
    if (m_path.empty()) {
        m_lastError = "Invalid Param";
        return XmlStoreNoPath;
    }
    XMLDocument doc;
    buildDocument(doc);
    if (!CXmlStoreFile::Save(m_path.c_str(), doc)) {
        m_lastError = "Save File Failed";
        return XmlStoreFileFailed;
    }
    return XmlStoreOk;
}

int XMLMonitorScheme::buildDocument(XMLDocument& doc) const
{
    CXmlStoreFile::AddDeclaration(doc);
    XMLElement* root = doc.NewElement("MonitorScheme");
    // With no tasks the whole element is left out, idCreator included. A scheme loaded from such a
    // file counts from 0 again and gives its next task id 1.
    if (!m_tasks.empty()) {
        XMLElement* tasks = doc.NewElement("Tasks");
        tasks->SetAttribute("idCreator", m_idCreator);
        for (const auto& task : m_tasks) {
            XMLElement* taskElement = doc.NewElement("Task");
            taskElement->SetAttribute("id", task->id);
            taskElement->SetAttribute("name", task->name());
            taskElement->SetAttribute("windows", task->windows);
            // windows is a public field that anyone can set, so the loop is held to the slots that
            // exist; the attribute above still carries the field as it is.
            const int slotCount = std::min(task->windows, XMLTask::kMaxWindows);
            for (int slot = 0; slot < slotCount; ++slot) {
                const XMLWindow* window = task->getWindow(slot);
                // The count can exceed the windows made, because the XMLTask constructor records
                // it without creating any. An empty slot simply gets no element.
                if (window == nullptr) {
                    continue;
                }
                XMLElement* windowElement = doc.NewElement("Window");
                windowElement->SetAttribute("wndNO", window->number() + 1); // counted from 1 in the file
                for (const auto& channel : window->channels()) {
                    XMLElement* channelElement = doc.NewElement("Channel");
                    channelElement->SetAttribute("id", channel->id);
                    channelElement->SetAttribute("no", channel->no);
                    channelElement->SetAttribute("subStream", channel->subStream);
                    channelElement->SetAttribute("timeSpan", channel->timeSpan);
                    channelElement->SetAttribute("presetPos", channel->presetPos);
                    windowElement->InsertEndChild(channelElement);
                }
                taskElement->InsertEndChild(windowElement);
            }
            tasks->InsertEndChild(taskElement);
        }
        root->InsertEndChild(tasks);
    }
    if (!m_projects.empty()) {
        XMLElement* projects = doc.NewElement("Projects");
        for (const auto& project : m_projects) {
            XMLElement* projectElement = doc.NewElement("Project");
            projectElement->SetAttribute("name", project->name());
            for (const auto& item : project->itemTasks()) {
                XMLElement* itemElement = doc.NewElement("ITask");
                itemElement->SetAttribute("id", item->id);
                CXmlStoreFile::SetUnsignedAttribute(itemElement, "beginTime", item->beginTime);
                CXmlStoreFile::SetUnsignedAttribute(itemElement, "endTime", item->endTime);
                projectElement->InsertEndChild(itemElement);
            }
            projects->InsertEndChild(projectElement);
        }
        root->InsertEndChild(projects);
    }
    // Elements made by NewElement belong to doc, so nothing here needs deleting. Until this call
    // the finished tree hangs only under root.
    doc.InsertEndChild(root);
    return XmlStoreOk;
}

// Adds the tasks and projects of doc to the lists without clearing them; loadFile does that
// beforehand. Parsing stops at the first required attribute that cannot be read, and whatever was
// added up to then stays in the lists.
int XMLMonitorScheme::parseDocument(const XMLDocument& doc)
{
    const XMLElement* root = doc.FirstChildElement("MonitorScheme");
    if (root == nullptr) {
        m_lastError = "Not Found Root Node";
        return XmlStoreNoRoot;
    }
    if (const XMLElement* tasks = root->FirstChildElement("Tasks")) {
        // The counter comes from the file rather than from the highest task id, so ids go on from
        // where the saved scheme stopped: with 7 here, the next addTask gives 8.
        if (!CXmlStoreFile::ReadInt(tasks, "idCreator", m_idCreator)) {
            return missingAttribute("idCreator");
        }
        for (const XMLElement* taskElement = tasks->FirstChildElement("Task"); taskElement != nullptr;
             taskElement = taskElement->NextSiblingElement("Task")) {
            int32_t id = 0;
            int32_t windows = 0;
            if (!CXmlStoreFile::ReadInt(taskElement, "id", id)) {
                return missingAttribute("id");
            }
            if (!CXmlStoreFile::ReadInt(taskElement, "windows", windows)) {
                return missingAttribute("windows");
            }
            const char* name = taskElement->Attribute("name");
            if (name == nullptr) {
                return missingAttribute("name");
            }
            // A layout has at most 64 windows; a count from a file is held to that range.
            windows = std::clamp(windows, 0, XMLTask::kMaxWindows);
            auto task = std::make_unique<XMLTask>(id, name, windows);
            // The constructor only stores the count; this fills the slots, and without it
            // getWindow below would return null for each Window element.
            task->createWindows(windows);
            XMLTask* raw = task.get();
            // Moving the pointer into the list does not move the task itself, so raw stays valid
            // while its windows are read.
            m_tasks.push_back(std::move(task));

            for (const XMLElement* windowElement = taskElement->FirstChildElement("Window"); windowElement != nullptr;
                 windowElement = windowElement->NextSiblingElement("Window")) {
                int32_t wndNo = 0;
                if (!CXmlStoreFile::ReadInt(windowElement, "wndNO", wndNo)) {
                    return missingAttribute("wndNO");
                }
                // The file counts windows from 1 and the slots count from 0: in a 4-window task,
                // wndNO 1 is slot 0 and wndNO 4 is slot 3. Numbers 0 and 5 give null, so those
                // elements are skipped with their channels and the load goes on. A repeated number
                // adds its channels to the same window.
                XMLWindow* window = raw->getWindow(wndNo - 1);
                if (window == nullptr) {
                    continue;
                }
                for (const XMLElement* channelElement = windowElement->FirstChildElement("Channel");
                     channelElement != nullptr; channelElement = channelElement->NextSiblingElement("Channel")) {
                    XMLChannel channel;
                    static const char* const kNames[] = {"id", "no", "subStream", "timeSpan", "presetPos"};
                    // Paired with kNames by index, so both arrays and the bound of the loop must
                    // change together.
                    int32_t* const fields[] = {&channel.id, &channel.no, &channel.subStream, &channel.timeSpan,
                                               &channel.presetPos};
                    for (size_t i = 0; i < 5; ++i) {
                        if (!CXmlStoreFile::ReadInt(channelElement, kNames[i], *fields[i])) {
                            return missingAttribute(kNames[i]);
                        }
                    }
                    // Reached only when all five attributes were read, so the window never
                    // receives a half-filled channel.
                    window->addChannel(channel.id, channel.no, channel.subStream, channel.timeSpan, channel.presetPos);
                }
            }
        }
    }
    // Both sections are optional. Items are not checked against the tasks read above, so an id
    // without a task is kept.
    const XMLElement* projects = root->FirstChildElement("Projects");
    if (projects == nullptr) {
        return XmlStoreOk;
    }
    for (const XMLElement* projectElement = projects->FirstChildElement("Project"); projectElement != nullptr;
         projectElement = projectElement->NextSiblingElement("Project")) {
        const char* name = projectElement->Attribute("name");
        if (name == nullptr) {
            return missingAttribute("name");
        }
        // addProject returns null only for a null name, which was ruled out just above.
        XMLProject* project = addProject(name);
        for (const XMLElement* itemElement = projectElement->FirstChildElement("ITask"); itemElement != nullptr;
             itemElement = itemElement->NextSiblingElement("ITask")) {
            int32_t id = 0;
            uint32_t beginTime = 0;
            if (!CXmlStoreFile::ReadInt(itemElement, "id", id)) {
                return missingAttribute("id");
            }
            if (!CXmlStoreFile::ReadUnsigned(itemElement, "beginTime", beginTime)) {
                return missingAttribute("beginTime");
            }
            // The end time has never been read back; files rely on the item being keyed by
            // task and begin time only.
            project->addItemTask(id, beginTime, 0);
        }
    }
    return XmlStoreOk;
}

// Only the count is recorded: the slots stay empty until createWindows, resizeWindows or setWindow
// fills them. Names are not checked for duplicates; callers can ask hasTask first.
XMLTask* XMLMonitorScheme::addTask(const char* name, int windows)
{
    if (name == nullptr) {
        return nullptr;
    }
    auto task = std::make_unique<XMLTask>(++m_idCreator, name, windows);
    XMLTask* raw = task.get();
    m_tasks.push_back(std::move(task));
    return raw;
}

int XMLMonitorScheme::appendTask(std::unique_ptr<XMLTask> task)
{
    if (!task) {
        return -1;
    }
    // Any id the task brought along is replaced, so a clone appended here does not share the id of
    // its source. With the counter at 3 the task becomes 4. A null task uses up no id.
    task->id = ++m_idCreator;
    m_tasks.push_back(std::move(task));
    return 0;
}

XMLTask* XMLMonitorScheme::findTask(const char* name) const
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const auto& task : m_tasks) {
        // The comparison is case-sensitive and covers at most the size of the name buffer. Among
        // tasks of equal name the first in the list is found.
        if (std::strncmp(task->name(), name, sizeof task->m_name) == 0) {
            return task.get();
        }
    }
    return nullptr;
}

XMLTask* XMLMonitorScheme::findTaskById(int id) const
{
    for (const auto& task : m_tasks) {
        if (task->id == id) {
            return task.get();
        }
    }
    return nullptr;
}

void XMLMonitorScheme::eraseTask(TaskList::iterator it)
{
    // Taken first, because *it is null once the pointer has been moved out below.
    const int id = (*it)->id;
    // Erasing a list node invalidates iterators to it, so a cursor standing there steps on first.
    // A walk with getNextTask can then continue after the removal.
    if (m_taskCursor == it) {
        ++m_taskCursor;
    }
    std::unique_ptr<XMLTask> task = std::move(*it);
    m_tasks.erase(it);
    // Items hold only the id, so they would otherwise be left pointing at a task that is gone.
    for (auto& project : m_projects) {
        project->removeItemTasksOfTask(id);
    }
}

// Removes the first task of that name. The result is 0 for a null name as well, and -1 when no
// name matches.
int XMLMonitorScheme::removeTask(const char* name)
{
    if (name == nullptr) {
        return 0;
    }
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if (std::strncmp((*it)->name(), name, sizeof(*it)->m_name) == 0) {
            // The iterator is invalid after this call, so the loop must end here.
            eraseTask(it);
            return 0;
        }
    }
    return -1;
}

int XMLMonitorScheme::removeTaskById(int id)
{
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if ((*it)->id == id) {
            eraseTask(it);
            return 0;
        }
    }
    return -1;
}

void XMLMonitorScheme::clearTasks()
{
    m_tasks.clear();
    // clear() invalidates a cursor that stood on a task. The counter restarts as well, so the next
    // task added gets id 1.
    m_taskCursor = m_tasks.end();
    m_idCreator = 0;
}

XMLTask* XMLMonitorScheme::getFirstTask()
{
    m_taskCursor = m_tasks.begin();
    return getNextTask();
}

// The cursor already stands on the following task when one is returned, so the caller may remove
// the returned task and go on. Once the cursor has reached the end, tasks appended later are not
// returned until getFirstTask starts again.
XMLTask* XMLMonitorScheme::getNextTask()
{
    if (m_taskCursor == m_tasks.end()) {
        return nullptr;
    }
    XMLTask* task = m_taskCursor->get();
    ++m_taskCursor;
    return task;
}

XMLProject* XMLMonitorScheme::addProject(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    m_projects.push_back(std::make_unique<XMLProject>(name));
    return m_projects.back().get();
}

int XMLMonitorScheme::appendProject(std::unique_ptr<XMLProject> project)
{
    if (!project) {
        return -1;
    }
    m_projects.push_back(std::move(project));
    return 0;
}

XMLProject* XMLMonitorScheme::findProject(const char* name) const
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const auto& project : m_projects) {
        if (std::strncmp(project->name(), name, sizeof project->m_name) == 0) {
            return project.get();
        }
    }
    return nullptr;
}

// Removes the first project of that name. The result is 0 whether or not one was found, and -1
// only for a null name.
int XMLMonitorScheme::removeProject(const char* name)
{
    if (name == nullptr) {
        return -1;
    }
    for (auto it = m_projects.begin(); it != m_projects.end(); ++it) {
        if (std::strncmp((*it)->name(), name, sizeof(*it)->m_name) == 0) {
            // The cursor must leave the node before it is erased, as in eraseTask.
            if (m_projectCursor == it) {
                ++m_projectCursor;
            }
            m_projects.erase(it);
            return 0;
        }
    }
    return 0;
}

void XMLMonitorScheme::clearProjects()
{
    m_projects.clear();
    m_projectCursor = m_projects.end();
}

XMLProject* XMLMonitorScheme::getFirstProject()
{
    m_projectCursor = m_projects.begin();
    return getNextProject();
}

// Shares one cursor with getFirstProject, so two walks over the projects cannot be interleaved.
XMLProject* XMLMonitorScheme::getNextProject()
{
    if (m_projectCursor == m_projects.end()) {
        return nullptr;
    }
    XMLProject* project = m_projectCursor->get();
    ++m_projectCursor;
    return project;
}
