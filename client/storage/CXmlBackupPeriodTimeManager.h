#pragma once

#include <list>
#include <memory>
#include <string>

#include <tinyxml2.h>

#include "storage/CXmlBackupWeek.h"

// The weekly backup period table of the logged-in user and its file "backupPeriod.xml".
class CXmlBackupPeriodTimeManager
{
public:
    CXmlBackupPeriodTimeManager() = default;
    virtual ~CXmlBackupPeriodTimeManager() = default;
    CXmlBackupPeriodTimeManager(const CXmlBackupPeriodTimeManager&) = delete;
    CXmlBackupPeriodTimeManager& operator=(const CXmlBackupPeriodTimeManager&) = delete;

    int loadFile(const char* path);
    int saveFile() const;
    int buildDocument(tinyxml2::XMLDocument& doc) const;
    int parseDocument(const tinyxml2::XMLDocument& doc);

    CXmlBackupWeek* addWeek(int weekNo);
    CXmlBackupWeek* findWeek(int weekNo) const;
    void clearWeeks() { m_weeks.clear(); }
    const std::list<std::unique_ptr<CXmlBackupWeek>>& weeks() const { return m_weeks; }
    const char* path() const { return m_path.c_str(); }

private:
    std::string m_path; // the file last given to loadFile, kept whole so a save never lands elsewhere
    std::list<std::unique_ptr<CXmlBackupWeek>> m_weeks;
};
