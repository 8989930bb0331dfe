/*
 * Stores backup periods grouped by week entry and converts them to and from XML under the root
 * "BackupManager". loadFile drops the old weeks, remembers the path and parses the document into
 * CXmlBackupWeek objects; saveFile writes back to that path and so depends on an earlier loadFile.
 */
#include "storage/CXmlBackupPeriodTimeManager.h"

#include "base/util/TextUtils.h"
#include "storage/CXmlStoreFile.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

int CXmlBackupPeriodTimeManager::loadFile(const char* path)
{
    if (path == nullptr) {
        return XmlStoreNoPath;
    }
    // Weeks are dropped and the path is stored before the load, so a failed load leaves an empty
    // table that saveFile can still write out.
    clearWeeks();
    m_path = path;
    XMLDocument doc;
    if (!CXmlStoreFile::Load(path, doc)) {
        return XmlStoreFileFailed;
    }
    return parseDocument(doc);
}

int CXmlBackupPeriodTimeManager::saveFile() const
{
    if (m_path.empty()) {
        return XmlStoreNoPath;
    }
    XMLDocument doc;
    buildDocument(doc);
    return CXmlStoreFile::Save(m_path.c_str(), doc) ? XmlStoreOk : XmlStoreFileFailed;
}

int CXmlBackupPeriodTimeManager::buildDocument(XMLDocument& doc) const
{
    CXmlStoreFile::AddDeclaration(doc);
    XMLElement* root = doc.NewElement("BackupManager");
    if (!m_weeks.empty()) {
        XMLElement* weeks = doc.NewElement("Weeks");
        for (const auto& week : m_weeks) {
            XMLElement* weekElement = doc.NewElement("Week");
            weekElement->SetAttribute("WeekNo", week->WeekNo);
            // The index of a period is not written; only its place in the list is kept, and
            // parseDocument numbers periods afresh.
            for (const auto& period : week->periods()) {
                XMLElement* periodElement = doc.NewElement("Period");
                periodElement->SetAttribute("Status", period->Status);
                periodElement->SetAttribute("StartTime", period->StartTime);
                periodElement->SetAttribute("EndTime", period->EndTime);
                weekElement->InsertEndChild(periodElement);
            }
            weeks->InsertEndChild(weekElement);
        }
        root->InsertEndChild(weeks);
    }
    doc.InsertEndChild(root);
    return XmlStoreOk;
}

int CXmlBackupPeriodTimeManager::parseDocument(const XMLDocument& doc)
{
    // CXmlBackUpManager writes the same root name, so finding this root does not prove that the
    // document holds weeks.
    const XMLElement* root = doc.FirstChildElement("BackupManager");
    if (root == nullptr) {
        return XmlStoreNoRoot;
    }
    const XMLElement* weeks = root->FirstChildElement("Weeks");
    if (weeks == nullptr) {
        return XmlStoreOk;
    }
    for (const XMLElement* weekElement = weeks->FirstChildElement("Week"); weekElement != nullptr;
         weekElement = weekElement->NextSiblingElement("Week")) {
        CXmlBackupWeek* week = addWeek(CXmlStoreFile::IntOrZero(weekElement, "WeekNo"));
        // Numbering restarts for each week: three "Period" elements get the indexes 0, 1 and 2,
        // whatever indexes they had when saved.
        int index = 0;
        for (const XMLElement* period = weekElement->FirstChildElement("Period"); period != nullptr;
             period = period->NextSiblingElement("Period")) {
            week->addPeriod(index++, CXmlStoreFile::IntOrZero(period, "Status"),
                            CXmlStoreFile::IntOrZero(period, "StartTime"), CXmlStoreFile::IntOrZero(period, "EndTime"));
        }
    }
    return XmlStoreOk;
}

// A repeated number adds a second entry, and findWeek then returns the earlier one.
CXmlBackupWeek* CXmlBackupPeriodTimeManager::addWeek(int weekNo)
{
    m_weeks.push_back(std::make_unique<CXmlBackupWeek>(weekNo));
    return m_weeks.back().get();
}

CXmlBackupWeek* CXmlBackupPeriodTimeManager::findWeek(int weekNo) const
{
    for (const auto& week : m_weeks) {
        if (week->WeekNo == weekNo) {
            return week.get();
        }
    }
    return nullptr;
}
