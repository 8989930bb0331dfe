// Local date-time conversions used by the recording index and the playback code.
#ifndef PELK_TIME_UTILS_H
#define PELK_TIME_UTILS_H

#include <cstdint>
#include <ctime>

// A local date and time, field by field.
struct DateTimeFields {
    int32_t year = 0;  // four digits
    int32_t month = 0; // 1-12
    int32_t day = 0;   // 1-31
    int32_t spare = 0; // neither read nor written by the helpers
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};
static_assert(sizeof(DateTimeFields) == 28, "DateTimeFields layout");

// Seconds since 1970 to local date and time. False (fields untouched) when the time cannot be
// represented.
bool DateTimeFromTime(DateTimeFields* fields, int64_t time);
// Local date and time to seconds since 1970; -1 when it cannot be converted. Daylight saving
// is taken from the time zone rules for that date.
int64_t TimeFromDateTime(const DateTimeFields& fields);
// `to` = the local date and time 86400 seconds after `from`. Returns 0, or -1 when `from`
// cannot be converted (then `to` is untouched).
int NextDay(const DateTimeFields& from, DateTimeFields* to);

// The runtime's 64-bit local-time conversions, without shared static storage: LocalTime fills
// `out` (false, out untouched, for a null out or a time that cannot be represented); MakeTime
// normalises `tm` in place and returns its seconds since 1970, -1 for a null or unrepresentable
// time.
bool LocalTime(int64_t time, std::tm* out);
int64_t MakeTime(std::tm* tm);

#endif // PELK_TIME_UTILS_H
