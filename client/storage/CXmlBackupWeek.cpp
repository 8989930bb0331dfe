/*
 * Owns the periods of one week entry, finds them by index and walks them with a single cursor that
 * getFirstPeriod resets.
 */
#include "storage/CXmlBackupWeek.h"

CXmlBackupPeriod* CXmlBackupWeek::addPeriod(int index, int status, int startTime, int endTime)
{
    m_periods.push_back(std::make_unique<CXmlBackupPeriod>(index, status, startTime, endTime));
    return m_periods.back().get();
}

CXmlBackupPeriod* CXmlBackupWeek::findPeriod(int index) const
{
    for (const auto& period : m_periods) {
        if (period->index == index) {
            return period.get();
        }
    }
    return nullptr;
}

CXmlBackupPeriod* CXmlBackupWeek::getFirstPeriod()
{
    m_cursor = m_periods.begin();
    return getNextPeriod();
}

CXmlBackupPeriod* CXmlBackupWeek::getNextPeriod()
{
    if (m_cursor == m_periods.end()) {
        return nullptr;
    }
    // The cursor is already on the following period when this one is returned.
    return (m_cursor++)->get();
}

void CXmlBackupWeek::clearPeriods()
{
    m_periods.clear();
    // Clearing invalidates the old cursor position, so it returns to end().
    m_cursor = m_periods.end();
}
