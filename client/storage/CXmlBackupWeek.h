#pragma once

#include <cstdint>
#include <list>
#include <memory>

// One time period of a week day in the backup period table.
struct CXmlBackupPeriod {
    CXmlBackupPeriod(int periodIndex, int status, int start, int end)
        : index(periodIndex), Status(status), StartTime(start), EndTime(end)
    {
    }
    virtual ~CXmlBackupPeriod() = default;
    int32_t index = 0; // position within its week day as read; not written to the file
    int32_t Status = 0;
    int32_t StartTime = 0;
    int32_t EndTime = 0;
};

// One week day of the backup period table with its periods.
class CXmlBackupWeek
{
public:
    explicit CXmlBackupWeek(int weekNo) : WeekNo(weekNo) {}
    virtual ~CXmlBackupWeek() = default;

    CXmlBackupPeriod* addPeriod(int index, int status, int startTime, int endTime);
    CXmlBackupPeriod* findPeriod(int index) const;
    CXmlBackupPeriod* getFirstPeriod();
    CXmlBackupPeriod* getNextPeriod();
    void clearPeriods();
    const std::list<std::unique_ptr<CXmlBackupPeriod>>& periods() const { return m_periods; }

    int32_t WeekNo = 0;

private:
    using List = std::list<std::unique_ptr<CXmlBackupPeriod>>;
    List m_periods;
    List::iterator m_cursor = m_periods.end();
};
