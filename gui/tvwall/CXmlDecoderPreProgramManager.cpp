/*
 * Loads the wall schemes from an XML file or string into a map keyed by id, hands out pointers
 * into that map and prints it back as XML. Both inputs end in parseDocument and both outputs start
 * from buildDocument, so the format lives in those two. loadFile also sets the path saveFile
 * writes to and decides whether the old file needs a backup first. PreProgram pointers stay owned
 * by the map and die when their scheme is removed, replaced or cleared.
 */
#include "tvwall/CXmlDecoderPreProgramManager.h"

#include "CDataFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <tinyxml2.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// No scheme file comes near this; a larger one is damage and is not read.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// Decimal text as the file has always been read: leading blanks and a sign accepted, reading
// stops at the first non-digit, no digits read as 0; values beyond 32 bits are held at the
// nearest end instead of wrapping.
int toInt(const char* text)
{
    const long long value = std::strtoll(text, nullptr, 10);
    // "12px" gives 12 and 3000000000 gives 2147483647; strtoll itself stops at the 64-bit ends, so
    // longer digit runs land on the same limits.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool readInt(const tinyxml2::XMLElement* element, const char* name, int& out)
{
    const char* text = element->Attribute(name);
    if (!text)
        return false;
    out = toInt(text);
    return true;
}

// Texts are kept in the local 8-bit code page, as the file has always held them.
QString fromFile(const char* text)
{
    return QString::fromLocal8Bit(text);
}

} // namespace

CXmlDecoderPreProgramManager::CXmlDecoderPreProgramManager() = default;

CXmlDecoderPreProgramManager::~CXmlDecoderPreProgramManager()
{
    clear();
}

void CXmlDecoderPreProgramManager::clear()
{
    m_map.clear();
}

int CXmlDecoderPreProgramManager::loadFile(const QString& path)
{
    if (path.isEmpty())
        return NoInput;
    clear();
    // Set before the read, so that after a missing file a later saveFile still knows where to
    // create it.
    m_path = path;
    m_needsBackup = false;
    QByteArray bytes;
    const CDataFile::eRead read = CDataFile::Read(path, kMaxFileBytes, bytes);
    if (read == CDataFile::ReadMissing)
        return FileFailed;
    // From here on, anything short of a whole read keeps the file's bytes for a backup; a
    // device or a pipe (a link to one) holds no bytes of ours and is never read.
    m_needsBackup = read != CDataFile::ReadNotRegular && QFileInfo(path).size() > 0;
    if (read != CDataFile::ReadOk)
        return FileFailed;
    tinyxml2::XMLDocument doc;
    if (bytes.isEmpty() || doc.Parse(bytes.constData(), static_cast<size_t>(bytes.size())) != tinyxml2::XML_SUCCESS)
        return FileFailed;
    m_stoppedAtEmptyName = false;
    const int result = parseDocument(doc);
    // A parse that reached the end drops the backup; an error or a nameless scheme keeps it, as
    // the next save would otherwise overwrite unread schemes.
    m_needsBackup = m_needsBackup && (result < 0 || m_stoppedAtEmptyName);
    return result;
}

int CXmlDecoderPreProgramManager::parseDocument(const tinyxml2::XMLDocument& doc)
{
    const tinyxml2::XMLElement* root = doc.FirstChildElement("PPRPROGRAM");
    if (!root)
        return NoRoot;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("PROGRAM"); element;
         element = element->NextSiblingElement("PROGRAM")) {
        // Built aside and put into the map once complete, so an early return drops the half-read
        // scheme and keeps the ones before it.
        auto program = std::make_unique<PreProgram>();
        const char* id = element->Attribute("id");
        if (!id)
            return NoNumber;
        // The id was always written unsigned; a text beyond 32 bits keeps its low bits.
        program->id = static_cast<int>(static_cast<unsigned int>(std::strtoull(id, nullptr, 10)));
        const char* name = element->Attribute("name");
        if (!name)
            return NoText;
        int used = 0;
        if (!readInt(element, "used", used))
            return NoNumber;
        program->used = used != 0;
        if (!*name) {
            // Ending here still returns Ok; the flag is what tells loadFile that the rest was not
            // read.
            m_stoppedAtEmptyName = true;
            return Ok;
        }
        program->name = fromFile(name);
        for (const tinyxml2::XMLElement* wnd = element->FirstChildElement("WND"); wnd;
             wnd = wnd->NextSiblingElement("WND")) {
            auto window = std::make_unique<PreProgramWnd>();
            if (!readInt(wnd, "devID", window->devID))
                return NoText;
            const char* wndName = wnd->Attribute("name");
            if (!wndName)
                return NoText;
            window->name = fromFile(wndName);
            if (!readInt(wnd, "left", window->left) || !readInt(wnd, "top", window->top)
                || !readInt(wnd, "right", window->right) || !readInt(wnd, "bottom", window->bottom))
                return NoNumber;
            program->windows.push_back(std::move(window));
        }
        // An id already held has its old scheme destroyed and replaced. loadFromString does not
        // clear first, so its schemes join those held under the same rule.
        m_map[program->id] = std::move(program);
        // Looked up after each stored scheme, so m_nextId is already set if a later scheme ends
        // the reading. A document without PROGRAM elements leaves m_nextId as it was.
        if (const tinyxml2::XMLElement* global = root->FirstChildElement("GLOBAL")) {
            int index = 0;
            if (!readInt(global, "index", index))
                return NoNumber;
            m_nextId = index;
        } else {
            m_nextId = 1;
        }
        // A file without GLOBAL, or with a stale one, must not hand out an id that is taken.
        noteTopId();
    }
    return Ok;
}

// With ids 1 and 4 and an index of 2, the next id becomes 5; an index of 9 stays. A top id of
// INT_MAX raises nothing, as adding 1 would overflow; freeId handles that case.
void CXmlDecoderPreProgramManager::noteTopId()
{
    const int top = m_map.empty() ? 0 : m_map.rbegin()->first;
    if (top >= m_nextId && top < INT_MAX)
        m_nextId = top + 1;
}

int CXmlDecoderPreProgramManager::freeId() const
{
    if (m_nextId > 0 && m_map.find(m_nextId) == m_map.end())
        return m_nextId;
    // Only a hand-edited file gets here (an id at the very top): take the lowest free one.
    int id = 1;
    // The map's ascending order lets one pass find the gap: ids 1, 2 and 4 give 3. Ids of 0 or
    // below match neither branch and are passed over.
    for (const auto& entry : m_map) {
        if (entry.first == id)
            ++id;
        else if (entry.first > id)
            break;
    }
    return id;
}

int CXmlDecoderPreProgramManager::buildDocument(tinyxml2::XMLDocument& doc) const
{
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement("PPRPROGRAM");
    doc.InsertEndChild(root);
    for (const auto& entry : m_map) {
        const PreProgram& program = *entry.second;
        tinyxml2::XMLElement* element = doc.NewElement("PROGRAM");
        // Printed unsigned to mirror parseDocument: the text 4294967295 is held as -1 and comes
        // out as 4294967295 again.
        element->SetAttribute("id", static_cast<unsigned int>(program.id));
        element->SetAttribute("name", program.name.toLocal8Bit().constData());
        element->SetAttribute("used", program.used ? 1 : 0);
        for (const auto& window : program.windows) {
            // Windows that were not placed or have no device are left out of the output but stay
            // in memory.
            if (window->isNullRect() || window->devID < 0)
                continue;
            tinyxml2::XMLElement* wnd = doc.NewElement("WND");
            wnd->SetAttribute("devID", window->devID);
            wnd->SetAttribute("name", window->name.toLocal8Bit().constData());
            wnd->SetAttribute("left", window->left);
            wnd->SetAttribute("top", window->top);
            wnd->SetAttribute("right", window->right);
            wnd->SetAttribute("bottom", window->bottom);
            element->InsertEndChild(wnd);
        }
        root->InsertEndChild(element);
    }
    tinyxml2::XMLElement* global = doc.NewElement("GLOBAL");
    global->SetAttribute("index", m_nextId);
    root->InsertEndChild(global);
    return Ok;
}

int CXmlDecoderPreProgramManager::saveFile()
{
    if (m_path.isEmpty())
        return NoInput;
    tinyxml2::XMLDocument doc;
    const int built = buildDocument(doc);
    if (built < 0)
        return built;
    if (m_needsBackup) {
        // The old file holds schemes this store never read: keep its bytes before replacing it.
        const QString backup = m_path + QStringLiteral(".bak");
        // QFile::copy refuses to overwrite an existing file, so an earlier backup has to go first.
        QFile::remove(backup);
        // Returning before the write keeps the old file intact, and m_needsBackup stays set so the
        // next save tries again.
        if (!QFile::copy(m_path, backup))
            return FileFailed;
        m_needsBackup = false;
        m_backupMade = backup;
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating zero, which must not reach the file.
    return CDataFile::Write(m_path, QByteArray(printer.CStr(), printer.CStrSize() - 1)) ? Ok : FileFailed;
}

QString CXmlDecoderPreProgramManager::takeBackupMade()
{
    QString made;
    made.swap(m_backupMade);
    return made;
}

// Adds the scheme in memory without saving it. A taken name gets a number after the original text:
// with "Wall" and "Wall 1" held, a new "Wall" becomes "Wall 2". The returned pointer stays valid
// while other schemes are added, as the map holds the records through unique_ptr.
PreProgram* CXmlDecoderPreProgramManager::addPreProgram(const QString& name)
{
    QString unique = name;
    {
        QMutexLocker lock(&m_mutex);
        for (int counter = 1;; ++counter) {
            bool taken = false;
            for (const auto& entry : m_map)
                taken = taken || entry.second->name == unique;
            if (!taken)
                break;
            unique = QStringLiteral("%1 %2").arg(name).arg(counter);
        }
    }
    QMutexLocker lock(&m_mutex);
    auto program = std::make_unique<PreProgram>();
    program->id = freeId();
    program->name = unique;
    // Taking id 7 moves m_nextId to 8, while a lower gap found by freeId leaves it alone.
    if (program->id >= m_nextId)
        m_nextId = program->id < INT_MAX ? program->id + 1 : program->id;
    PreProgram* raw = program.get();
    m_map[raw->id] = std::move(program);
    return raw;
}

// Destroys the scheme, so pointers to it or its windows must be dropped beforehand, as the scene
// does in detachPreProgram. True tells that the id was held.
bool CXmlDecoderPreProgramManager::removePreProgram(int id)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_map.find(id);
    if (found == m_map.end())
        return false;
    m_map.erase(found);
    // saveFile takes no lock itself; QMutex is not recursive, so locking m_mutex in there would
    // hang this call.
    saveFile();
    return true;
}

PreProgram* CXmlDecoderPreProgramManager::findPreProgramByName(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    // If a file holds the same name twice, the lowest id wins, as the map runs in id order.
    for (const auto& entry : m_map)
        if (entry.second->name == name)
            return entry.second.get();
    return nullptr;
}

PreProgram* CXmlDecoderPreProgramManager::findPreProgramById(int id)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_map.find(id);
    return found == m_map.end() ? nullptr : found->second.get();
}

bool CXmlDecoderPreProgramManager::containsPreProgram(const QString& name)
{
    return findPreProgramByName(name) != nullptr;
}

int CXmlDecoderPreProgramManager::loadFromString(const char* text)
{
    if (!text) {
        m_lastError = QStringLiteral("Invalid Param");
        return NoInput;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text) != tinyxml2::XML_SUCCESS) {
        m_lastError = QStringLiteral("Document Parse Data Failed, Maybe Invalid XML Format");
        return FileFailed;
    }
    // Structural errors come back through the result code alone, without setting m_lastError.
    return parseDocument(doc);
}

int CXmlDecoderPreProgramManager::saveToString(char* buffer, int size, int* used)
{
    if (!buffer) {
        m_lastError = QStringLiteral("Invalid Param");
        return NoInput;
    }
    tinyxml2::XMLDocument doc;
    const int built = buildDocument(doc);
    if (built < 0) {
        m_lastError = QStringLiteral("Packet XML Failed");
        return built;
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    const int length = printer.CStrSize() - 1;
    if (used)
        *used = length;
    // The text and its terminator must fit.
    if (size <= 0 || length >= size) {
        // A printed length of 10 needs a buffer of 11; with size 10 this fails, and used has
        // already received 10.
        m_lastError = QStringLiteral("Document to String Failed");
        return FileFailed;
    }
    std::memcpy(buffer, printer.CStr(), static_cast<size_t>(length) + 1);
    return Ok;
}
