#include "foundation/date_time.h"

#include "foundation/mailer_settings.h"
#include "foundation/string_lists.h"
#include "foundation/text_search.h"

#include <QStringList>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unordered_map>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<const char16_t*, 12> kMonths
    = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

struct ZoneName {
    const char16_t* name;
    int hours;
};
constexpr ZoneName kZones[] = {
    {u"UT", 0},   {u"GMT", 0},  {u"EST", -5}, {u"EDT", -4}, {u"CST", -6}, {u"CDT", -5}, {u"MST", -7}, {u"MDT", -6},
    {u"PST", -8}, {u"PDT", -7}, {u"JST", 9},  {u"Z", 0},    {u"A", -1},   {u"M", -12},  {u"N", 1},    {u"Y", 12},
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

constexpr int64_t kSecondsPerDay = 86400;

int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// The run-time library's reading of a clock time as local standard time (mktime with tm_isdst
// 0), for a clock time given as seconds since 1970 of its fields taken as UTC.
int64_t StandardTimeOfClock(int64_t clock)
{
    const std::time_t value = std::time_t(clock);
    std::tm fields{};
    if (!gmtime_r(&value, &fields))
        return -1;
    fields.tm_isdst = 0;
    return int64_t(std::mktime(&fields));
}

// The local zone's rules as far as the date reading needs them, kept in memory: the run-time
// library reads the zone anew on every time conversion, which made the zone file the cost of
// every Date value. Each thread keeps its own; TZ is compared on every use and the zone file is
// looked at again at most once a second, and a change of either reloads the zone.
class LocalZone {
public:
    static LocalZone& Current()
    {
        thread_local LocalZone zone;
        zone.Refresh();
        return zone;
    }

    // mktime of the clock time with tm_isdst 0. Within one day the difference between the clock
    // and the time is the same unless the zone's standard offset changed that day; such a day is
    // left to the run-time library.
    int64_t StandardTime(int64_t clock)
    {
        const int64_t day = FloorDiv(clock, kSecondsPerDay);
        auto found = dayOffsets_.find(day);
        if (found == dayOffsets_.end()) {
            if (dayOffsets_.size() >= kMaxKeptDays)
                dayOffsets_.clear();
            const int64_t first = day * kSecondsPerDay;
            const int64_t last = first + kSecondsPerDay - 1;
            const int64_t firstOffset = first - StandardTimeOfClock(first);
            const int64_t lastOffset = last - StandardTimeOfClock(last);
            found = dayOffsets_.emplace(day, firstOffset == lastOffset ? firstOffset : kMixedDay).first;
        }
        return found->second == kMixedDay ? StandardTimeOfClock(clock) : clock - found->second;
    }

    // Seconds west of UTC of the zone's standard time (the run-time library's timezone).
    long StandardSecondsWest() const { return standardWest_; }
    bool HasDaylightTime() const { return daylight_ != 0; }

    // The local fields of now: whether daylight saving time is in force and the offset east;
    // false when the clock or zone cannot be read. Kept for the current second.
    bool Now(bool* daylightNow, long* secondsEast)
    {
        const std::time_t now = std::time(nullptr);
        if (now != nowSecond_ || !nowKnown_) {
            nowSecond_ = now;
            std::tm fields{};
            nowValid_ = now != std::time_t(-1) && localtime_r(&now, &fields) != nullptr;
            nowDaylight_ = fields.tm_isdst > 0;
            nowEast_ = fields.tm_gmtoff;
            nowKnown_ = true;
        }
        *daylightNow = nowDaylight_;
        *secondsEast = nowEast_;
        return nowValid_;
    }

private:
    static constexpr int64_t kMixedDay = INT64_MIN;
    static constexpr size_t kMaxKeptDays = 65536;

    // The zone file the run-time library reads for a TZ value: /etc/localtime when TZ is unset,
    // else the named file below the zone folder (a POSIX rule text names none that exists).
    static std::string ZoneFileOf(const char* tz)
    {
        if (tz == nullptr)
            return "/etc/localtime";
        std::string name = tz[0] == ':' ? tz + 1 : tz;
        if (!name.empty() && name[0] == '/')
            return name;
        const char* folder = std::getenv("TZDIR");
        return std::string(folder && *folder ? folder : "/usr/share/zoneinfo") + '/' + name;
    }

    struct FileIdentity {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        int64_t modified = 0;
        bool operator==(const FileIdentity&) const = default;
    };

    static FileIdentity IdentityOf(const std::string& path)
    {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0)
            return {};
        return {true, info.st_dev, info.st_ino, info.st_size,
                int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }

    void Refresh()
    {
        const char* tz = std::getenv("TZ");
        const bool sameTz = loaded_ && (tz == nullptr ? !hadTz_ : hadTz_ && tz_ == tz);
        const auto now = std::chrono::steady_clock::now();
        if (sameTz && now - lastFileCheck_ < std::chrono::seconds(1))
            return;
        const std::string file = ZoneFileOf(tz);
        const FileIdentity identity = IdentityOf(file);
        lastFileCheck_ = now;
        if (sameTz && identity == fileIdentity_)
            return;
        hadTz_ = tz != nullptr;
        tz_ = tz ? tz : "";
        fileIdentity_ = identity;
        loaded_ = true;
        tzset();
        standardWest_ = timezone;
        daylight_ = daylight;
        dayOffsets_.clear();
        nowKnown_ = false;
    }

    bool loaded_ = false;
    bool hadTz_ = false;
    std::string tz_;
    FileIdentity fileIdentity_;
    std::chrono::steady_clock::time_point lastFileCheck_{};
    long standardWest_ = 0;
    int daylight_ = 0;
    std::unordered_map<int64_t, int64_t> dayOffsets_;
    bool nowKnown_ = false;
    std::time_t nowSecond_ = 0;
    bool nowValid_ = false;
    bool nowDaylight_ = false;
    long nowEast_ = 0;
};

// The clock time of the fields read as local standard time, as mktime with tm_isdst 0 gives it.
int64_t LocalStandardTime(int year, int month, int day, int hour, int minute, int second)
{
    const int64_t clock = DayNumber(year, month, day) * kSecondsPerDay + int64_t(hour) * 3600 + minute * 60 + second;
    return LocalZone::Current().StandardTime(clock);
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
        const QStringView name(kMonths[size_t(i)]);
        if (token(2).size() == name.size() && token(2).compare(name, Qt::CaseInsensitive) == 0)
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

    *time = LocalStandardTime(int(year), month, int(day), int(hour), int(minute), int(second));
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
        const QStringView name(zone.name);
        // Case folding keeps the length: only names as long as the token can match.
        if (name.size() == token.size() && token.compare(name, Qt::CaseInsensitive) == 0) {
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
    LocalZone& zone = LocalZone::Current();
    bool daylightNow = false;
    long secondsEast = 0;
    if (!zone.Now(&daylightNow, &secondsEast))
        return kTimeZoneIdInvalid;
    // The standard offset is kept west of UTC; the offset now, east.
    const int standardBias = int(zone.StandardSecondsWest() / 60);
    if (!IgnoreSummerTime && zone.HasDaylightTime() && daylightNow)
        *minutes = int(-secondsEast / 60);
    else
        *minutes = standardBias;
    return 1;
}

long StandardZoneSecondsWest()
{
    return LocalZone::Current().StandardSecondsWest();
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
