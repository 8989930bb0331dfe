/*
 * Converts between seconds since 1970 and local calendar fields through the C runtime. Conversions
 * to fields work on a local std::tm first, so the caller's output changes only after success.
 */
#include "base/util/TimeUtils.h"

#include <ctime>

bool DateTimeFromTime(DateTimeFields* fields, int64_t time)
{
    if (!fields)
        return false;
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return false;
    // The runtime counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes
    // January 2024.
    fields->year = local.tm_year + 1900;
    fields->month = local.tm_mon + 1;
    fields->day = local.tm_mday;
    fields->hour = local.tm_hour;
    fields->minute = local.tm_min;
    fields->second = local.tm_sec;
    return true;
}

int64_t TimeFromDateTime(const DateTimeFields& fields)
{
    std::tm local{};
    local.tm_year = fields.year - 1900;
    local.tm_mon = fields.month - 1;
    local.tm_mday = fields.day;
    local.tm_hour = fields.hour;
    local.tm_min = fields.minute;
    local.tm_sec = fields.second;
    // Let the zone rules decide: forcing "no daylight saving" would put every summer time an
    // hour off in zones that have it.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

int NextDay(const DateTimeFields& from, DateTimeFields* to)
{
    if (!to)
        return -1;
    const int64_t start = TimeFromDateTime(from);
    if (start == -1)
        return -1;
    // A fixed step of 86400 seconds, not a calendar step: from 12:00 on the eve of a 23-hour day
    // it gives 13:00 the next day.
    return DateTimeFromTime(to, start + 86400) ? 0 : -1;
}

bool LocalTime(int64_t time, std::tm* out)
{
    if (!out)
        return false;
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return false;
    *out = local;
    return true;
}

int64_t MakeTime(std::tm* tm)
{
    return tm ? static_cast<int64_t>(std::mktime(tm)) : -1;
}
