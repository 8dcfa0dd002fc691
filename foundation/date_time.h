#pragma once
// The Date field of a message (RFC 822/2822 with the deviations real mail carries) to a time value
// and a zone correction, the local zone bias, and short time stamps. Time values are seconds since
// 1970-01-01 as the run-time library keeps them.

#include <QString>
#include <QStringView>
#include <cstdint>

// Parses the date; time is built as local time with daylight saving time taken as not in effect,
// correction is ZoneCorrectionMinutes of the zone token (0 without one). The caller stores
// time - correction * 60. Returns false when the text is no date (the caller then uses now).
bool ParseRfc822Date(const QString& text, int64_t* time, int* correction);

// 1-12 for the first English month abbreviation found anywhere in the text (table order, case
// ignored); 0 when none is found or the text is shorter than three characters.
int GetMonthNumber(QStringView text);

// Minutes east of UTC of a zone name ("GMT", "JST", military letters) or a numeric zone.
int ZoneTokenMinutes(QStringView token, bool* ok);
// "hhmm" or "+hhmm"/"-hhmm" with hh below 25 and mm below 61.
int NumericZoneMinutes(QStringView token, bool* ok);
// ZoneTokenMinutes + the local zone bias + the user's AdjustingZoneDiffMinutes; 0 when the token is
// not recognised or the bias cannot be read.
int ZoneCorrectionMinutes(QStringView token);

// The platform's invalid-zone result of GetTimeZoneBias.
constexpr int kTimeZoneIdInvalid = -1;
// The minutes to add to local time to get UTC, from the TZ zone: the standard bias, or the bias in
// force while daylight saving time is (unless IgnoreSummerTime is set). Returns 1, or
// kTimeZoneIdInvalid with minutes = 0 when the zone cannot be read.
int GetTimeZoneBias(int* minutes);
// Seconds west of UTC of the local zone's standard time (the run-time library's timezone once
// the zone is read).
long StandardZoneSecondsWest();

// The current local time as "%H:%M:%S %y/%m/%d"; the time value is returned through time.
QString FormatTimeStamp(int64_t* time);
// The span time2 - time1 as "%H:%M:%S" (hours within the day, as a time span formats them).
QString FormatElapsed(int64_t time1, int64_t time2);
// The low 32 bits as a signed decimal; the value -1 gives "0".
QString FormatTimeLow32(int64_t time);
// Whole days between local midnight of the yyyymmdd date and local midnight of today (today minus
// the date, or the date minus today when future is set); 0 for a malformed date.
int64_t DaysFromDateText(QStringView text, bool future);
