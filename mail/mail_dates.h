#pragma once
// Pieces of mail text made or taken apart: the quoted-printable encoder of outgoing mail, unique
// identifiers and the Message-Id line of news articles, Date header lines, the zone part of a
// Date value, Unix mailbox files split into messages, and the date formatter with the Japanese era
// and 12-hour codes of header templates, variables, queries and list columns.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <span>

// Fixed texts of the mail manager.
inline constexpr char16_t kIndexFileExtension[] = u".hdx";
inline constexpr char16_t kMessageFileExtension[] = u".mbx";
inline constexpr char16_t kOwnMessageIdHeader[] = u"X-Korvi-MessageId: ";
inline constexpr char16_t kMessageIdHeader[] = u"Message-Id: ";
inline constexpr char16_t kSourceHeader[] = u"X-Korvi-Source: ";
inline constexpr char16_t kSourceHeaderAfterBreak[] = u"\r\nX-Korvi-Source: ";
inline constexpr char16_t kMailerHeader[] = u"X-Mailer: Korvi-M Ver5.00";
inline constexpr char16_t kNewsreaderHeader[] = u"X-Newsreader: Korvi-M Ver5.00";
inline constexpr char16_t kMimeVersionHeader[] = u"MIME-Version: 1.0";

// Quoted-printable form: lines of at most 70 characters before a soft break, white space before
// a line end or at the end followed by a soft break, CR LF kept as the line break. Empty input and
// input above 20 MiB come back unchanged.
QByteArray EncodeQuotedPrintable(QByteArrayView bytes);
// The same for a text holding one byte per character (the low byte of each is taken).
QString EncodeQuotedPrintableString(QStringView text);
// Two upper-case hexadecimal digits.
QByteArray ToHexPair(unsigned char byte);

// The local time as 14 digits "%Y%m%d%H%M%S", random identifier characters up to 25 characters,
// and one more for each of the first six characters of the seed: 25 to 31 characters.
QString MakeUniqueId(QStringView seed);
// "Message-Id: <" unique id of the address's local part "@" domain ">" CR LF.
QString MakeNewsMessageIdLine(const QString& address, QStringView domain);

// "Date: " (left out with withoutName) and the time as "%a, %d %b %Y %H:%M:%S " in English, in
// local time followed by the local offset ("+hhmm", "-hhmm" or "GMT").
QString BuildDateHeaderLine(qint64 time, bool withoutName);
// The same in the fixed zone "+0900"; a time of -1 counts as 0.
QString BuildDateHeaderLineFixedZone(qint64 time, bool withoutName);
// The local offset from UTC now (daylight saving time included while in force): "+" or "-" with
// hours and minutes as four digits ("+0900"), or "GMT" for no offset.
QString FormatUtcOffset();

// The zone of a Date value: the offset, and with a further field a blank and that field (the zone
// comment). Empty when the value has no recognisable day, time and zone.
QString GetDateZonePart(QStringView dateValue);

// Splits a Unix mailbox at its "From " lines (matched with case when CaseMboxSeparator is on).
// Every entry of messages up to maximum is cleared; from message firstMessage on, at most maximum
// messages (each without its "From " line, ending with the CR LF before the next one) are stored.
// Returns the number stored.
int SplitMboxMessages(const char* bytes, qsizetype length, std::span<QByteArray> messages, int firstMessage,
                      int maximum);
// 0 for no data, 1 for data not longer than the separator, else 1 + the number of separators.
int CountMboxMessages(const char* bytes, qsizetype length);

// The time (local; -1 gives 1 January 1970 10:00) formatted by the run-time library's codes plus
// the program's own: "%e" day-of-week character, "%P" AM/PM word, "%i" 12-hour hour, "%g" era year
// with its letter, "%G" era year (with the era name when longEra is set).
QString FormatDateTimeAmPm(QStringView format, qint64 time, bool longEra);

// With MoreErrorInfo on, shows the error number and text in the detailed-error window.
void ShowErrorDetailIfEnabled(int number, const QString& text);
