#include "foundation/date_time.h"

#include "foundation/mailer_settings.h"
#include "foundation/string_lists.h"
#include "foundation/text_search.h"

#include <QStringList>
#include <array>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<const char16_t*, 12> kMonths = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                     u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

struct ZoneName {
    const char16_t* name;
    int hours;
};
constexpr ZoneName kZones[] = {
    {u"UT", 0},   {u"GMT", 0},  {u"EST", -5}, {u"EDT", -4}, {u"CST", -6}, {u"CDT", -5},
    {u"MST", -7}, {u"MDT", -6}, {u"PST", -8}, {u"PDT", -7}, {u"JST", 9},  {u"Z", 0},
    {u"A", -1},   {u"M", -12},  {u"N", 1},    {u"Y", 12},
};

// The run-time library's decimal reading: leading blanks, an optional sign, the digits that
// follow; 0 when none.
int64_t DecimalValue(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000000000LL; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return negative ? -value : value;
}

QString AddMissingSeconds(const QString& text)
{
    if (text.count(u':') != 1)
        return text;
    const qsizetype colon = text.indexOf(u':');
    qsizetype end = colon + 1;
    while (end < text.size() && end - colon <= 3 && text[end].isDigit() && text[end].unicode() < 128)
        ++end;
    const qsizetype digits = end - colon - 1;
    if (digits < 1 || digits > 3)
        return text;
    QString result = text;
    result.insert(end, u":00");
    return result;
}

int64_t LocalTime(int year, int month, int day, int hour, int minute, int second, int isDst)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = isDst;
    return int64_t(std::mktime(&fields));
}

// Days since 1970-01-01 of a civil date; a day past the month's end runs into the next month, as
// the run-time library's time building does.
int64_t DayNumber(int year, int month, int day)
{
    const int64_t y = year - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

QString FormatLocal(int64_t time, const char* format)
{
    const std::time_t value = std::time_t(time);
    std::tm fields{};
    if (!localtime_r(&value, &fields))
        return QString();
    char text[64];
    const size_t length = std::strftime(text, sizeof text, format, &fields);
    return QString::fromLatin1(text, qsizetype(length));
}

}  // namespace

bool ParseRfc822Date(const QString& text, int64_t* time, int* correction)
{
    *correction = 0;
    // Commas and colons become blanks, hyphens stay; at most 10 tokens.
    QStringList tokens;
    SplitSeparatedList(AddMissingSeconds(text), tokens, 10, true, true);
    if (tokens.size() < 6)
        return false;
    // Without the weekday the day comes first; shift so that the day is always token 1.
    if (tokens.size() < 9 && tokens[0].front() >= u'0' && tokens[0].front() <= u'9')
        tokens.prepend(QString());
    auto token = [&](int i) { return i < tokens.size() ? QStringView(tokens[i]) : QStringView(); };

    const int64_t day = DecimalValue(token(1));
    if (day < 1 || day > 31)
        return false;
    int month = 0;
    for (int i = 0; i < 12 && month == 0; ++i) {
        if (token(2).compare(QStringView(kMonths[size_t(i)]), Qt::CaseInsensitive) == 0)
            month = i + 1;
    }
    if (month == 0)
        return false;

    int64_t year = DecimalValue(token(3));
    if (token(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    else if (token(3).size() == 3)
        year += 1900;
    year = std::clamp<int64_t>(year, 1970, 3000);

    int64_t hour = DecimalValue(token(4)), minute = DecimalValue(token(5)), second = DecimalValue(token(6));
    if (hour < 0 || hour > 23)
        hour = 0;
    if (minute < 0 || minute > 59)
        minute = 0;
    if (second < 0 || second > 59)
        second = 0;

    *time = LocalTime(int(year), month, int(day), int(hour), int(minute), int(second), 0);
    if (tokens.size() >= 8)
        *correction = ZoneCorrectionMinutes(token(7));
    return true;
}

int GetMonthNumber(QStringView text)
{
    if (text.size() < 3)
        return 0;
    for (size_t i = 0; i < kMonths.size(); ++i) {
        if (FindNoCase(text, QStringView(kMonths[i])) >= 0)
            return int(i) + 1;
    }
    return 0;
}

int NumericZoneMinutes(QStringView token, bool* ok)
{
    *ok = false;
    qsizetype start = 0;
    bool negative = false;
    if (token.size() == 5 && (token[0] == u'+' || token[0] == u'-')) {
        negative = token[0] == u'-';
        start = 1;
    } else if (token.size() != 4) {
        return 0;
    }
    const int64_t hours = DecimalValue(token.mid(start, 2));
    const int64_t minutes = DecimalValue(token.mid(start + 2, 2));
    if (hours < 0 || hours >= 25 || minutes < 0 || minutes >= 61)
        return 0;
    *ok = true;
    const int value = int(hours * 60 + minutes);
    return negative ? -value : value;
}

int ZoneTokenMinutes(QStringView token, bool* ok)
{
    token = token.trimmed();
    *ok = false;
    if (token.isEmpty() || token.size() >= 6)
        return 0;
    for (const ZoneName& zone : kZones) {
        if (token.compare(QStringView(zone.name), Qt::CaseInsensitive) == 0) {
            *ok = true;
            return zone.hours * 60;
        }
    }
    return NumericZoneMinutes(token, ok);
}

int ZoneCorrectionMinutes(QStringView token)
{
    bool ok = false;
    const int zone = ZoneTokenMinutes(token, &ok);
    int bias = 0;
    if (!ok || GetTimeZoneBias(&bias) == kTimeZoneIdInvalid)
        return 0;
    return zone + bias + AdjustingZoneDiffMinutes;
}

int GetTimeZoneBias(int* minutes)
{
    *minutes = 0;
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    if (now == std::time_t(-1) || !localtime_r(&now, &fields))
        return kTimeZoneIdInvalid;
    // timezone: seconds west of UTC in standard time; tm_gmtoff: seconds east now.
    const int standardBias = int(timezone / 60);
    if (!IgnoreSummerTime && daylight && fields.tm_isdst > 0)
        *minutes = int(-fields.tm_gmtoff / 60);
    else
        *minutes = standardBias;
    return 1;
}

QString FormatTimeStamp(int64_t* time)
{
    const int64_t now = int64_t(std::time(nullptr));
    if (time)
        *time = now;
    return FormatLocal(now, "%H:%M:%S %y/%m/%d");
}

QString FormatElapsed(int64_t time1, int64_t time2)
{
    const int64_t span = time2 - time1;
    return QString::asprintf("%02d:%02d:%02d", int(span / 3600 % 24), int(span / 60 % 60), int(span % 60));
}

QString FormatTimeLow32(int64_t time)
{
    if (time == -1)
        return u"0"_s;
    return QString::number(static_cast<int32_t>(static_cast<uint32_t>(uint64_t(time))));
}

int64_t DaysFromDateText(QStringView text, bool future)
{
    if (text.size() != 8)
        return 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    const int year = int(DecimalValue(text.mid(0, 4)));
    const int month = int(DecimalValue(text.mid(4, 2)));
    const int day = int(DecimalValue(text.mid(6, 2)));
    if (year < 1970 || year > 3000 || month < 1 || month > 12 || day < 1 || day > 31)
        return 0;
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    if (!localtime_r(&now, &today))
        return 0;
    // Counted in calendar days: a span of local midnights across a daylight-saving change is not
    // a whole multiple of 86,400 seconds, and dividing it would lose a day.
    const int64_t todayNumber = DayNumber(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    const int64_t dateNumber = DayNumber(year, month, day);
    return future ? dateNumber - todayNumber : todayNumber - dateNumber;
}
