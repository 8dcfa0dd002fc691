/*
 * Builds identifiers, date texts and quoted-printable text, and cuts mailbox data into messages,
 * in groups of functions that hardly depend on each other. The date header lines shift the time by
 * an offset and then format it as UTC, so that the library adds no offset of its own. Splitting
 * and counting a mailbox use the same separator search. FormatDateTimeAmPm works in two passes,
 * first the program's own codes and then those of the run-time library. The one value kept between
 * calls is the atomic counter behind MakeUniqueId.
 */
#include "mail/mail_dates.h"

#include "foundation/address_text.h"
#include "foundation/date_time.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/string_lists.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxQuotedPrintableInput = 20 * 1024 * 1024;
// Tested after a character or escape is written, so a line can reach 72 characters: 69 plus an
// escape of three. With the "=" of the soft break that is 73, within the 76 that quoted-printable
// allows.
constexpr int kQuotedPrintableLineLimit = 70;

constexpr char16_t kIdAlphabet[] = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ'$!+_&-%#=?";
constexpr int kIdAlphabetSize = 73;
// The extra element is the terminating null, which a remainder by kIdAlphabetSize never picks.
static_assert(sizeof(kIdAlphabet) / sizeof(kIdAlphabet[0]) == kIdAlphabetSize + 1);

// Added to the random seed of every identifier, so that two made within one second differ.
std::atomic<int> uniqueIdCounter{0};

// Fixed English names, because a date header must not follow the user's locale. Sunday is index 0.
constexpr char kDayNames[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr char kMonthNames[12][4]
    = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The leading CR LF ends the line before, so a "From " at the very start of the data does not
// match; StartsWithFrom tests for that one.
constexpr QByteArrayView kMboxSeparator = "\r\nFrom ";
constexpr QByteArrayView kFromWord = "From ";

// The era that began on 1 May 2019 has no setting of its own.
constexpr char16_t kReiwaPrefixRoma[] = u"R";
constexpr char16_t kReiwaPrefixKanji[] = u"令和";

void AppendSoftBreak(QByteArray& out, int& lineLength)
{
    out.append("=\r\n");
    lineLength = 0;
}

void AppendEscaped(QByteArray& out, unsigned char byte)
{
    // The three characters are not counted here; the caller adds them to its line length.
    out.append('=');
    out.append(ToHexPair(byte));
}

// "%a, %d %b %Y %H:%M:%S " of a calendar time given in UTC fields.
QString FormatDateHeaderTime(const QDateTime& moment)
{
    const QDate date = moment.date();
    const QTime clock = moment.time();
    // Qt numbers Monday 1 to Sunday 7, so the remainder by 7 puts Sunday at 0. The clamp keeps the
    // month index in range for an invalid date, whose month is 0.
    return QString::asprintf("%s, %02d %s %04d %02d:%02d:%02d ", kDayNames[date.dayOfWeek() % 7], date.day(),
                             kMonthNames[std::clamp(date.month(), 1, 12) - 1], date.year(), clock.hour(),
                             clock.minute(), clock.second());
}

// A sign and four digits of hours and minutes east of UTC, or "GMT" for no offset.
QString FormatZoneOffset(int minutesEast)
{
    if (minutesEast == 0)
        return u"GMT"_s;
    // -210 minutes gives "-0330"; dividing the signed value would put a minus sign into both
    // parts.
    const int magnitude = std::abs(minutesEast);
    return QString::asprintf("%c%02d%02d", minutesEast < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

qsizetype FindSeparator(QByteArrayView data, qsizetype from, bool withCase)
{
    if (withCase)
        return data.indexOf(kMboxSeparator, from);
    for (qsizetype at = data.indexOf("\r\n", from); at >= 0; at = data.indexOf("\r\n", at + 1)) {
        // The size test keeps the comparison inside the data when a line break stands near its
        // end.
        if (data.size() - at >= kMboxSeparator.size()
            && qstrnicmp(data.data() + at, kMboxSeparator.size(), kMboxSeparator.data(), kMboxSeparator.size()) == 0)
            return at;
    }
    return -1;
}

bool StartsWithFrom(QByteArrayView data, bool withCase)
{
    if (data.size() < kFromWord.size())
        return false;
    const QByteArrayView head = data.first(kFromWord.size());
    return withCase ? head == kFromWord : qstrnicmp(head.data(), head.size(), kFromWord.data(), kFromWord.size()) == 0;
}

// The position just after the LF that ends the line holding position from; the end when none.
qsizetype NextLineStart(QByteArrayView data, qsizetype from)
{
    const qsizetype lineFeed = data.indexOf('\n', from);
    return lineFeed < 0 ? data.size() : lineFeed + 1;
}

// The Japanese era of a local date: Reiwa from 1 May 2019 (Reiwa 1), Heisei for the years 1989 up
// to 30 April 2019, none before 1989.
enum class Era { None, Heisei, Reiwa };

Era EraOf(const std::tm& moment, int year)
{
    if (year < 1989)
        return Era::None;
    // tm_mon counts from 0, so 4 is May. The day is not needed, since the era changed on the first
    // of a month.
    if (year > 2019 || (year == 2019 && moment.tm_mon >= 4))
        return Era::Reiwa;
    return Era::Heisei;
}

// The letter wins when both letter and name are asked for; with neither, the bare number is
// returned. April 2019 gives 2019 - 1988 = 31 and May 2019 gives 2019 - 2018 = 1.
QString EraYear(const std::tm& moment, bool withLetter, bool withName)
{
    const int year = moment.tm_year + 1900;
    switch (EraOf(moment, year)) {
    case Era::None:
        return QString::number(year).rightJustified(4, u'0');
    case Era::Heisei:
        return (withLetter ? HeiseiPrefixRoma
                : withName ? HeiseiPrefixKanji
                           : QString())
               + QString::number(year - 1988);
    case Era::Reiwa:
        return QStringView(withLetter ? kReiwaPrefixRoma
                           : withName ? kReiwaPrefixKanji
                                      : u"")
                   .toString()
               + QString::number(year - 2018);
    }
    return {};
}

// One run-time library code (with its flag characters) formatted on its own.
QString FormatOneCode(const QByteArray& code, const std::tm& moment)
{
    char buffer[256];
    // strftime returns 0 when the result does not fit, which gives an empty text here and not a
    // cut one.
    const size_t written = std::strftime(buffer, sizeof(buffer), code.constData(), &moment);
    return QString::fromLocal8Bit(buffer, static_cast<qsizetype>(written));
}

bool IsCodeFlag(QChar c)
{
    // E and O are the modifiers of the C standard; the others are flags that common run-time
    // libraries add.
    return c == u'#' || c == u'E' || c == u'O' || c == u'-' || c == u'_' || c == u'0' || c == u'^';
}

}  // namespace

QByteArray ToHexPair(unsigned char byte)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    const char pair[2] = {kDigits[byte >> 4], kDigits[byte & 0x0F]};
    return QByteArray(pair, 2);
}

QByteArray EncodeQuotedPrintable(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    if (n == 0 || n > kMaxQuotedPrintableInput)
        return bytes.toByteArray();
    QByteArray out;
    // The factor 4 covers a blank before a line end, which grows to the blank plus a soft break of
    // three bytes.
    out.reserve(4 * n + 100);
    int lineLength = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Only the full pair is a line break. A lone CR or LF reaches the last branch and becomes
        // =0D or =0A.
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
            out.append("\r\n");
            lineLength = 0;
            ++i;
            continue;
        }
        if ((c >= 33 && c <= 60) || (c >= 62 && c <= 126)) {
            out.append(char(c));
            lineLength += 1;
        } else if (c == '=') {
            AppendEscaped(out, c);
            lineLength += 3;
        } else if (c == ' ' || c == '\t') {
            out.append(char(c));
            lineLength += 1;
            // White space at a line end may be stripped in transport, so the soft break puts a "="
            // behind it. It also resets the line length, so the limit test below adds no second
            // break.
            if (i + 1 == n || bytes[i + 1] == '\r')
                AppendSoftBreak(out, lineLength);
        } else {
            AppendEscaped(out, c);
            lineLength += 3;
        }
        if (lineLength >= kQuotedPrintableLineLimit)
            AppendSoftBreak(out, lineLength);
    }
    return out;
}

QString EncodeQuotedPrintableString(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    // A character above 255 loses its high byte (U+3042 becomes 0x42), so the caller must have
    // turned the text into bytes beforehand.
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<char>(text[i].unicode() & 0xFF);
    return QString::fromLatin1(EncodeQuotedPrintable(bytes));
}

QString MakeUniqueId(QStringView seed)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Each call takes its own counter value, so two threads asking within the same second still
    // start from different seeds.
    std::minstd_rand random(static_cast<std::minstd_rand::result_type>(now.toSecsSinceEpoch() + uniqueIdCounter++));
    QString id = now.toString(u"yyyyMMddHHmmss");
    // The time fills 14 places, which leaves 11 random characters.
    while (id.size() < 25)
        id.append(QChar(kIdAlphabet[random() % kIdAlphabetSize]));
    // The seed character only shifts the random index and is not itself copied. The seed "bob"
    // gives 28 characters in all.
    for (QChar c : seed.first(std::min<qsizetype>(seed.size(), 6)))
        id.append(QChar(kIdAlphabet[(random() + c.unicode()) % kIdAlphabetSize]));
    return id;
}

QString MakeNewsMessageIdLine(const QString& address, QStringView domain)
{
    const QString bare = ExtractMailAddress(address);
    // Without an "@" the seed is empty and the identifier stays at 25 characters.
    const qsizetype at = bare.indexOf(u'@');
    const QString localPart = at < 0 ? QString() : bare.first(at);
    QString line = QStringView(kMessageIdHeader).toString();
    line.append(u'<').append(MakeUniqueId(localPart)).append(u'@').append(domain).append(u">\r\n");
    return line;
}

QString BuildDateHeaderLine(qint64 time, bool withoutName)
{
    int biasMinutes = 0;
    GetTimeZoneBias(&biasMinutes);
    // The bias is what must be added to local time to reach UTC: -540 moves the clock nine hours
    // ahead and is written as "+0900". GetTimeZoneBias is not told the time, but clock and offset
    // use the same bias and so together still name the right moment.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time - qint64(biasMinutes) * 60, QTimeZone::utc());
    return (withoutName ? QString() : u"Date: "_s) + FormatDateHeaderTime(local) + FormatZoneOffset(-biasMinutes);
}

QString FormatUtcOffset()
{
    int biasMinutes = 0;
    GetTimeZoneBias(&biasMinutes);
    return FormatZoneOffset(-biasMinutes);
}

QString BuildDateHeaderLineFixedZone(qint64 time, bool withoutName)
{
    // The result is then "Thu, 01 Jan 1970 09:00:00 +0900".
    if (time == -1)
        time = 0;
    const QDateTime japan = QDateTime::fromSecsSinceEpoch(time + 9 * 3600, QTimeZone::utc());
    return (withoutName ? QString() : u"Date: "_s) + FormatDateHeaderTime(japan) + u"+0900"_s;
}

QString GetDateZonePart(QStringView dateValue)
{
    QStringList fields;
    SplitSeparatedList(dateValue, fields, 10, true, true);
    if (fields.size() < 6)
        return {};
    // The code below expects the day in field 1 and the zone in field 7, behind a weekday in field
    // 0. A first field that starts with an ASCII digit is the day itself, so an empty weekday goes
    // in front: seven fields become eight and the zone moves from 6 to 7.
    if (fields.size() <= 8 && !fields[0].isEmpty() && fields[0][0].isDigit() && fields[0][0].unicode() < 128)
        fields.prepend(QString());
    bool isNumber = false;
    const int day = fields[1].toInt(&isNumber);
    if (!isNumber || day < 1 || day > 31 || fields.size() < 8)
        return {};
    if (fields.size() >= 9)
        return fields[7] + u' ' + fields[8];
    return fields[7];
}

int SplitMboxMessages(const char* bytes, qsizetype length, std::span<QByteArray> messages, int firstMessage,
                      int maximum)
{
    // A negative maximum counts as 0, and a maximum beyond the span is cut to its size, so no
    // store goes past the caller's array.
    const qsizetype slotCount = std::min<qsizetype>(std::max(maximum, 0), qsizetype(messages.size()));
    for (qsizetype i = 0; i < slotCount; ++i)
        messages[i].clear();
    if (bytes == nullptr || length <= 0 || slotCount == 0)
        return 0;
    const QByteArrayView data(bytes, length);
    const bool withCase = CaseMboxSeparator != 0;
    // Data this short cannot hold a separator and anything after it, so it is message 0 as it
    // stands.
    if (data.size() <= kMboxSeparator.size()) {
        if (firstMessage != 0)
            return 0;
        messages[0] = data.toByteArray();
        return 1;
    }

    qsizetype start = 0;
    if (firstMessage <= 0) {
        if (StartsWithFrom(data, withCase))
            start = NextLineStart(data, 0);
    } else {
        qsizetype separator = -1;
        // Message k begins behind the k-th separator. The search starts at 0 because separator is
        // -1 at first, and with too few separators nothing is stored.
        for (int k = 0; k < firstMessage; ++k) {
            separator = FindSeparator(data, separator + 1, withCase);
            if (separator < 0)
                return 0;
        }
        // The 2 steps over the separator's own CR LF; otherwise the line found would be the "From
        // " line itself and not the one after it.
        start = NextLineStart(data, separator + 2);
    }

    int count = 0;
    while (count < slotCount && start < data.size()) {
        // The line break before a "From " line that follows straight on belongs to the separator
        // too; such a message is stored empty.
        const qsizetype separator = FindSeparator(data, std::max<qsizetype>(start - 2, 0), withCase);
        // The message keeps the CR LF in front of the next "From ". In "From a\r\nFrom b\r\nHi"
        // the first start is 8 and the separator is found at 6, so end is 8 and message 0 is
        // empty; the next start is 16, where "Hi" begins.
        const qsizetype end = separator < 0 ? data.size() : separator + 2;
        messages[count++] = data.sliced(start, end - start).toByteArray();
        if (separator < 0)
            break;
        start = NextLineStart(data, separator + 2);
    }
    return count;
}

int CountMboxMessages(const char* bytes, qsizetype length)
{
    if (bytes == nullptr || length <= 0)
        return 0;
    const QByteArrayView data(bytes, length);
    if (data.size() <= kMboxSeparator.size())
        return 1;
    const bool withCase = CaseMboxSeparator != 0;
    int count = 1;
    // A "From " line at the start of the data adds nothing, since the 1 already stands for the
    // first message. Going on from at + 1 keeps the search from finding the same place again.
    for (qsizetype at = FindSeparator(data, 0, withCase); at >= 0; at = FindSeparator(data, at + 1, withCase))
        ++count;
    return count;
}

namespace {

// The local time of time, or a fixed stand-in (1 January 1970, 10 o'clock, a Thursday) when it
// has none.
std::tm LocalMomentOf(qint64 time)
{
    std::tm moment{};
    const std::time_t value = static_cast<std::time_t>(time);
    if (time == -1 || localtime_r(&value, &moment) == nullptr) {
        // Cleared again because a failed conversion may have left some fields set. Years count
        // from 1900 and months from 0, so the month stays 0 for January.
        moment = std::tm{};
        moment.tm_year = 70;
        moment.tm_mday = 1;
        moment.tm_hour = 10;
        moment.tm_wday = 4;
        moment.tm_isdst = -1;
    }
    return moment;
}

// The program's own codes become their texts; the run-time library's stay. False when the text
// grows beyond its limit.
bool ExpandOwnCodes(QStringView format, const std::tm& moment, bool longEra, QString* expanded)
{
    static constexpr char16_t kDayCharacters[] = u"日月火水木金土";
    const QString pmWord = MacPmStr.isEmpty() ? u"午後"_s : MacPmStr;
    const QString amWord = MacAmStr.isEmpty() ? u"午前"_s : MacAmStr;
    // The inserted words come from settings and may be long, so repeated codes could otherwise let
    // the text grow without bound.
    const qsizetype limit = format.size() + 4096;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A single "%" at the very end has no code and stays as literal text.
        if (format[i] != u'%' || i + 1 == format.size()) {
            expanded->append(format[i]);
            continue;
        }
        const QChar code = format[++i];
        switch (code.unicode()) {
        case u'e':
            expanded->append(QChar(kDayCharacters[std::clamp(moment.tm_wday, 0, 6)]));
            break;
        case u'P':
            expanded->append(moment.tm_hour < 12 ? amWord : pmWord);
            break;
        case u'i':
            // Midnight and noon both give "00", and 15 o'clock gives "03".
            expanded->append(QString::number(moment.tm_hour % 12).rightJustified(2, u'0'));
            break;
        case u'g':
            expanded->append(EraYear(moment, true, false));
            break;
        case u'G':
            expanded->append(EraYear(moment, false, longEra));
            break;
        default:
            // The code goes back unchanged for the second pass. This also takes "%%" as a pair, so
            // the "e" in "%%e" is not read as a code and the final text is "%e".
            expanded->append(u'%');
            expanded->append(code);
            break;
        }
        // Testing after codes is enough, because literal characters alone cannot exceed the
        // format's own length.
        if (expanded->size() > limit)
            return false;
    }
    return true;
}

// Every remaining code through the run-time library, one code at a time, so that no result is
// lost to the library's buffer limit and literal text passes untouched.
QString ExpandLibraryCodes(const QString& expanded, const std::tm& moment)
{
    QString result;
    result.reserve(expanded.size() + 32);
    for (qsizetype i = 0; i < expanded.size(); ++i) {
        if (expanded[i] != u'%' || i + 1 == expanded.size()) {
            result.append(expanded[i]);
            continue;
        }
        QByteArray code("%");
        qsizetype j = i + 1;
        // Takes up to three flags and leaves at least one character as the code letter, so "%#d"
        // goes to the library as a whole.
        while (j + 1 < expanded.size() && IsCodeFlag(expanded[j]) && code.size() < 4)
            code.append(char(expanded[j++].unicode()));
        // A letter outside ASCII cannot be a library code and would be damaged by the cast to
        // char, so the sequence is copied as it stands.
        if (expanded[j].unicode() >= 128) {
            result.append(expanded.sliced(i, j - i + 1));
        } else {
            code.append(char(expanded[j].unicode()));
            result.append(FormatOneCode(code, moment));
        }
        i = j;
    }
    return result;
}

}  // namespace

QString FormatDateTimeAmPm(QStringView format, qint64 time, bool longEra)
{
    if (format.isEmpty() || !format.contains(u'%'))
        return format.toString();
    const std::tm moment = LocalMomentOf(time);
    QString expanded;
    // A text that grew too long is given up as a whole: the caller gets its format back, not a
    // half-expanded result.
    if (!ExpandOwnCodes(format, moment, longEra, &expanded))
        return format.toString();
    return ExpandLibraryCodes(expanded, moment);
}

void ShowErrorDetailIfEnabled(int number, const QString& text)
{
    ShowErrorNumberReport(number, text);
}
