/*
 * Keeps the maps as a tinyxml2 tree: a Maps element holding the Map elements and a NextMap element
 * holding the next free id. Both load paths end in parse(), which decides the state and sets
 * m_maps and m_nextMap, plain pointers into m_doc that live no longer than that document. addMap
 * saves its own change and undoes it when that fails, whereas removeCamerasOf changes memory only
 * and leaves the saving to its caller.
 */
#include "emap/CMapDocument.h"

#include "CDataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// A map file is a few kilobytes per map; anything far larger is not ours and is not read.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

QByteArray DefaultBytes()
{
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement("MapInfo");
    doc.InsertEndChild(root);
    root->InsertNewChildElement("Maps");
    root->InsertNewChildElement("NextMap")->SetAttribute("id", "1");
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize() counts the terminating zero, which must not reach the file.
    return QByteArray(printer.CStr(), printer.CStrSize() - 1);
}

// A number as the C library reads an id counter: leading blanks, a sign, the digits that follow
// (0 when there are none); saturated instead of overflowing.
long long LeadingNumber(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    int i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-'))
        negative = bytes[i++] == '-';
    long long value = 0;
    // Clamping after each digit keeps the product small enough for long long: " 12a" gives 12,
    // "9999999999" gives 2147483647.
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (bytes[i] - '0'), INT_MAX);
    return negative ? -value : value;
}

// Reads the whole half or nothing: "12" gives 12, while "12px", an empty half or a value outside
// int gives 0.
int PosHalf(const QByteArray& half)
{
    bool ok = false;
    const long long value = half.toLongLong(&ok, 10);
    if (!ok || value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

} // namespace

// The folder is made absolute and cleaned once, because addMap compares it as text with a
// destination's folder.
CMapDocument::CMapDocument(const QString& mapFile, const QString& pictureFolder)
    : m_file(mapFile)
    , m_folder(QDir::cleanPath(QFileInfo(pictureFolder).absoluteFilePath()))
    , m_doc(std::make_unique<tinyxml2::XMLDocument>())
{
}

CMapDocument::~CMapDocument() = default;

CMapDocument::State CMapDocument::load()
{
    QByteArray bytes;
    const CDataFile::eRead read = CDataFile::Read(m_file, kMaxFileSize, bytes, CDataFile::RefuseLinks);
    if (read == CDataFile::ReadMissing || (read == CDataFile::ReadOk && bytes.isEmpty())) {
        bytes = DefaultBytes();
        // A folder the program may not write still gets a working document for this session.
        writeBytes(bytes);
        return parse(bytes);
    }
    if (read == CDataFile::ReadOk)
        return parse(bytes);
    // The file exists but was not taken. An empty document replaces the old one, and the two
    // pointers into the old one are cleared with it.
    m_doc = std::make_unique<tinyxml2::XMLDocument>();
    m_maps = nullptr;
    m_nextMap = nullptr;
    switch (read) {
    case CDataFile::ReadLink:
        return m_state = State::Link;
    case CDataFile::ReadNotRegular:
        return m_state = State::NotRegular;
    case CDataFile::ReadFailed:
        return m_state = State::Unreadable;
    case CDataFile::ReadOk:
    case CDataFile::ReadMissing:
    // Of these three only an oversized file gets this far; it is reported as Damaged.
    case CDataFile::ReadTooLarge:
        break;
    }
    return m_state = State::Damaged;
}

CMapDocument::State CMapDocument::loadFromBytes(const QByteArray& bytes)
{
    return parse(bytes.isEmpty() ? DefaultBytes() : bytes);
}

CMapDocument::State CMapDocument::parse(const QByteArray& bytes)
{
    m_maps = nullptr;
    m_nextMap = nullptr;
    // Damaged holds until everything needed is found, so each early return below leaves the right
    // state and null pointers.
    m_state = State::Damaged;
    m_doc = std::make_unique<tinyxml2::XMLDocument>();
    if (m_doc->Parse(bytes.constData(), static_cast<size_t>(bytes.size())) != tinyxml2::XML_SUCCESS)
        return m_state;
    tinyxml2::XMLElement* root = m_doc->RootElement();
    if (!root)
        return m_state;
    tinyxml2::XMLElement* maps = root->FirstChildElement("Maps");
    tinyxml2::XMLElement* nextMap = root->FirstChildElement("NextMap");
    // The counter's id attribute is required, since addMap takes the new map's id from it.
    if (!maps || !nextMap || !nextMap->Attribute("id"))
        return m_state;
    m_maps = maps;
    m_nextMap = nextMap;
    m_state = State::Usable;
    return m_state;
}

bool CMapDocument::writeBytes(const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // Written aside and renamed over the old file: a crash or a full disk never leaves a
    // half-written map file behind.
    return CDataFile::Write(m_file, bytes);
}

bool CMapDocument::save()
{
    // A document that did not load is not written, so the file it failed on keeps its contents.
    if (!isUsable())
        return false;
    tinyxml2::XMLPrinter printer;
    m_doc->Print(&printer);
    return writeBytes(QByteArray(printer.CStr(), printer.CStrSize() - 1));
}

// Searches only the direct children of Maps. A nested map is therefore not found as a parent, and
// addMap nests at most one level deep.
tinyxml2::XMLElement* CMapDocument::findTopMap(const QString& id) const
{
    if (!m_maps)
        return nullptr;
    const QByteArray key = id.toUtf8();
    for (tinyxml2::XMLElement* map = m_maps->FirstChildElement("Map"); map; map = map->NextSiblingElement("Map")) {
        const char* mapId = map->Attribute("id");
        if (mapId && key == mapId)
            return map;
    }
    return nullptr;
}

// Looks through top maps and their direct submaps, the two levels addMap can create. m_maps must
// be set; addMap checks isUsable() before calling.
bool CMapDocument::idInUse(const QString& id) const
{
    const QByteArray key = id.toUtf8();
    for (const tinyxml2::XMLElement* map = m_maps->FirstChildElement("Map"); map;
         map = map->NextSiblingElement("Map")) {
        if (const char* mapId = map->Attribute("id"); mapId && key == mapId)
            return true;
        for (const tinyxml2::XMLElement* sub = map->FirstChildElement("Map"); sub; sub = sub->NextSiblingElement("Map"))
            if (const char* subId = sub->Attribute("id"); subId && key == subId)
                return true;
    }
    return false;
}

// Everything that can be refused by name or parent is checked before the disk is touched. Then
// come the picture copy, the new element, the counter and the save, and a failed save takes all of
// them back.
CMapDocument::AddResult CMapDocument::addMap(const QString& parentId, const QString& source, const QString& name,
                                             QPoint pos, const QString& formatSuffix, tinyxml2::XMLElement** created)
{
    if (created)
        *created = nullptr;
    if (!isUsable())
        return AddResult::Damaged;
    if (!isValidMapName(name))
        return AddResult::BadName;
    tinyxml2::XMLElement* parent = m_maps;
    if (!parentId.isEmpty() && !(parent = findTopMap(parentId)))
        return AddResult::NoParent;

    // The suffix comes from the file's own name: a "." in a folder name is no suffix.
    const QString fileName = QFileInfo(source).fileName();
    // With the name "Hall", "/a.b/plan.v2.png" becomes "Hall.png"; a source called "plan" with
    // formatSuffix "jpg" becomes "Hall.jpg".
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix =
        dot >= 0 ? fileName.mid(dot) : (formatSuffix.isEmpty() ? QString() : QLatin1Char('.') + formatSuffix);
    const QString destination = m_folder + QLatin1Char('/') + name + suffix;
    if (!isValidMapName(name + suffix) || QDir::cleanPath(QFileInfo(destination).absolutePath()) != m_folder)
        return AddResult::BadName;
    if (!QFileInfo(source).isFile())
        return AddResult::CopyFailed;
    QDir().mkpath(m_folder);
    // QFile::copy does not overwrite, so a name and suffix already taken in the folder end here.
    // It also means the undo below removes only a copy made by this call.
    if (!QFile::copy(source, destination))
        return AddResult::CopyFailed;

    const QString oldNext = text(m_nextMap, "id");
    QString id = oldNext;
    // A free counter text is used as it stands. With the counter at "3" and maps 3 and 4 present,
    // the new map gets 5 and the counter moves to 6.
    long long value = LeadingNumber(id);
    // A hand-edited counter may point at an id in use; a second map of that id would be lost.
    while (idInUse(id) && value < INT_MAX)
        id = QString::number(++value);

    tinyxml2::XMLElement* map = m_doc->NewElement("Map");
    map->SetAttribute("id", id.toUtf8().constData());
    map->SetAttribute("pos", formatPos(pos).constData());
    map->SetAttribute("name", name.toUtf8().constData());
    map->SetAttribute("image", destination.toUtf8().constData());
    parent->InsertEndChild(map);
    m_nextMap->SetAttribute("id", QByteArray::number(std::min<long long>(value + 1, INT_MAX)).constData());

    // Memory goes back to what it was before the call, and the copied picture is removed so that
    // no unreferenced file stays behind.
    if (!save()) {
        deleteElement(map);
        m_nextMap->SetAttribute("id", oldNext.toUtf8().constData());
        QFile::remove(destination);
        return AddResult::SaveFailed;
    }
    if (created)
        *created = map;
    return AddResult::Added;
}

bool CMapDocument::isInPictureFolder(const QString& path) const
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.isRelative())
        return false;
    const QString name = info.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Only the parent folder is resolved, so links in the folder's path do not matter and the
    // picture itself need not exist. A file in a subfolder does not count, and a missing picture
    // folder gives false.
    const QString folder = QFileInfo(m_folder).canonicalFilePath();
    return !folder.isEmpty() && QFileInfo(info.absolutePath()).canonicalFilePath() == folder;
}

// The path comes from the map file and may point at a picture elsewhere on the disk; only files
// directly in the picture folder are deleted.
bool CMapDocument::removePicture(const char* image) const
{
    if (!image || !*image)
        return false;
    const QString path = QString::fromUtf8(image);
    if (!isInPictureFolder(path) || QFileInfo(path).isDir())
        return false;
    return QFile::remove(path);
}

// The name becomes a file name, so separators and control characters are refused, as are the two
// dot entries. Length is not limited here.
bool CMapDocument::isValidMapName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// Tests that a file exists at the path, without opening it; otherwise the result is empty.
QString CMapDocument::readablePicture(const char* image)
{
    if (!image || !*image)
        return {};
    const QString path = QString::fromUtf8(image);
    return QFileInfo(path).isFile() ? path : QString();
}

// "120:45" gives (120, 45), and a lone "30" gives (30, 30). A half that is no number counts as 0,
// so "7:x" gives (7, 0).
QPoint CMapDocument::parsePos(const char* text)
{
    if (!text)
        return {};
    const QByteArray pos(text);
    const int colon = pos.indexOf(':');
    if (colon < 0) {
        const int both = PosHalf(pos);
        return {both, both};
    }
    return {PosHalf(pos.left(colon)), PosHalf(pos.mid(colon + 1))};
}

QByteArray CMapDocument::formatPos(QPoint pos)
{
    return QByteArray::number(pos.x()) + ':' + QByteArray::number(pos.y());
}

// "12_3" gives device 12 and channel 3. "_3", "12_" and "1_2_3" are refused, the last because its
// second half is "2_3". The outputs are written only on success, and either may be null.
bool CMapDocument::parseCameraId(const QString& id, int* device, int* channel)
{
    const int underscore = id.indexOf(QLatin1Char('_'));
    if (underscore <= 0 || underscore == id.size() - 1)
        return false;
    const QString halves[2] = {id.left(underscore), id.mid(underscore + 1)};
    int values[2] = {};
    for (int i = 0; i < 2; ++i) {
        // Checked by hand because toInt would also accept signs and surrounding blanks; toInt then
        // catches values too large for int.
        for (const QChar c : halves[i])
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        bool ok = false;
        values[i] = halves[i].toInt(&ok, 10);
        if (!ok)
            return false;
    }
    if (device)
        *device = values[0];
    if (channel)
        *channel = values[1];
    return true;
}

QString CMapDocument::text(const tinyxml2::XMLElement* element, const char* attribute)
{
    const char* value = element ? element->Attribute(attribute) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

namespace {

int removeCamerasBelow(tinyxml2::XMLElement* parent, int device)
{
    int removed = 0;
    tinyxml2::XMLElement* child = parent->FirstChildElement();
    while (child) {
        // Fetched before the child may be deleted, as a deleted element can no longer lead to its
        // sibling.
        tinyxml2::XMLElement* next = child->NextSiblingElement();
        int owner = 0;
        // Maps are searched but stay, even when they end up empty. Any other element goes if its
        // id reads as a camera of this device.
        if (std::strcmp(child->Name(), "Map") == 0) {
            removed += removeCamerasBelow(child, device);
        } else if (CMapDocument::parseCameraId(CMapDocument::text(child, "id"), &owner, nullptr) && owner == device) {
            CMapDocument::deleteElement(child);
            ++removed;
        }
        child = next;
    }
    return removed;
}

} // namespace

// Returns how many cameras were removed, so a caller can skip saving at 0. Device numbers below 1
// remove nothing.
int CMapDocument::removeCamerasOf(int device)
{
    return m_maps && device > 0 ? removeCamerasBelow(m_maps, device) : 0;
}

bool CMapDocument::removeCamerasFromFile(const QString& mapFile, const QString& pictureFolder, int device)
{
    // Tested first because load() would create a default file where none exists.
    if (mapFile.isEmpty() || !QFileInfo::exists(mapFile))
        return false;
    CMapDocument document(mapFile, pictureFolder);
    // The file is rewritten only when a camera was really taken out.
    if (document.load() != State::Usable || document.removeCamerasOf(device) == 0)
        return false;
    return document.save();
}

// Frees the element with everything below it, so pointers into that part are dead afterwards. One
// not yet inserted has no parent and is freed through its document.
void CMapDocument::deleteElement(tinyxml2::XMLElement* element)
{
    if (!element)
        return;
    if (tinyxml2::XMLNode* parent = element->Parent())
        parent->DeleteChild(element);
    else
        element->GetDocument()->DeleteNode(element);
}
