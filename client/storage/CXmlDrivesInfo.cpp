/*
 * Keeps an ordered list of drive paths and moves it to and from an XML document. Loading empties
 * the list once the file has parsed, then feeds each path through addDrive, so duplicates in the
 * file collapse to the first. The walk started by getFirstDrive shares one cursor, the index of
 * the next path to hand out, which removal has to keep in step.
 */
#include "storage/CXmlDrivesInfo.h"

#include "storage/CXmlStoreFile.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

bool CXmlDrivesInfo::addDrive(const QString& path)
{
    if (hasDrive(path)) {
        return false;
    }
    m_drives.append(path);
    return true;
}

void CXmlDrivesInfo::removeDrive(const QString& path)
{
    const int at = m_drives.indexOf(path);
    if (at < 0) {
        return;
    }
    m_drives.removeAt(at);
    // Entries after the removed one move down by one. With A, B, C and the cursor at 2 (C next),
    // removing A makes it 1, still C; removing C itself leaves 2, past the end.
    if (m_cursor > at) {
        --m_cursor;
    }
}

void CXmlDrivesInfo::clearDrives()
{
    m_drives.clear();
    m_cursor = 0;
}

int CXmlDrivesInfo::getFirstDrive(QString& out)
{
    if (m_drives.isEmpty()) {
        return -1;
    }
    m_cursor = 0;
    return getNextDrive(out);
}

int CXmlDrivesInfo::getNextDrive(QString& out)
{
    if (m_cursor < 0 || m_cursor >= m_drives.size()) {
        return -1;
    }
    out = m_drives.at(m_cursor++);
    return 0;
}

int CXmlDrivesInfo::loadFile(const char* path)
{
    if (path == nullptr) {
        return XmlStoreNoPath;
    }
    XMLDocument doc;
    if (!CXmlStoreFile::Load(path, doc)) {
        return XmlStoreFileFailed;
    }
    // Cleared after Load has succeeded, so a missing or malformed file leaves the list as it was.
    clearDrives();
    return parseDocument(doc);
}

int CXmlDrivesInfo::saveFile(const char* path) const
{
    if (path == nullptr) {
        return XmlStoreNoPath;
    }
    XMLDocument doc;
    buildDocument(doc);
    return CXmlStoreFile::Save(path, doc) ? XmlStoreOk : XmlStoreFileFailed;
}

int CXmlDrivesInfo::buildDocument(XMLDocument& doc) const
{
    CXmlStoreFile::AddDeclaration(doc);
    XMLElement* root = doc.NewElement("DrivesInfo");
    for (const QString& drive : m_drives) {
        XMLElement* element = doc.NewElement("Drive");
        element->SetAttribute("FilePath", drive.toLocal8Bit().constData());
        root->InsertEndChild(element);
    }
    doc.InsertEndChild(root);
    return XmlStoreOk;
}

// Adds to the present list without clearing it. A Drive without FilePath ends the reading, and the
// drives before it stay.
int CXmlDrivesInfo::parseDocument(const XMLDocument& doc)
{
    const XMLElement* root = doc.FirstChildElement("DrivesInfo");
    if (root == nullptr) {
        return XmlStoreNoRoot;
    }
    for (const XMLElement* element = root->FirstChildElement("Drive"); element != nullptr;
         element = element->NextSiblingElement("Drive")) {
        const char* filePath = element->Attribute("FilePath");
        if (filePath == nullptr) {
            return XmlStoreNoAttribute;
        }
        addDrive(QString::fromLocal8Bit(filePath));
    }
    return XmlStoreOk;
}
