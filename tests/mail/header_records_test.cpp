// The header records the receive store makes of every message of the header-record corpus: the
// decoded header, the parsed record and the folder's list record. The golden file holds the
// records as the store made them before the header path was made faster; a faster path must give
// the very same records, in zones with and without daylight saving time and with a standard
// offset that changed over the years.
//
// To write the golden file anew (only ever from a version whose records are known good), run
// this test with KORVI_WRITE_HEADER_RECORDS=1.

#include "foundation/mailer_settings.h"
#include "mail/folder_files.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "support/header_record_corpus.h"
#include "support/scoped_setting.h"
#include "support/scoped_time_zone.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kGoldenPath = QString::fromUtf8(KORVI_TEST_DATA "/header_records.golden.txt");

// A receive time that stands for the Date of a message whose Date does not parse.
constexpr qint64 kReceiveTime = 1797206400;  // 2026-12-14 00:00:00 UTC

// Control characters and line ends shown, so that every record is one line of the file.
QString Visible(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\')
            out += u"\\\\"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c.unicode() < 0x20)
            out += u"\\x"_s + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        else
            out += c;
    }
    return out;
}

QString Digest(const QString& text)
{
    return QString::number(text.size()) + u' '
           + QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// A message as the store keeps it: the decoded header, the empty line and the body.
struct Stored {
    QString header;
    QString text;
};

Stored StoredOf(const CMailManeger& manager, const QByteArray& message)
{
    Stored stored;
    stored.header = manager.DecodeHeaderPartA(message, -1);
    qsizetype bodyOffset = 0;
    const qsizetype bodyLength = manager.GetBodyRangeA(message, &bodyOffset);
    stored.text = stored.header + u"\r\n"_s + QString::fromLatin1(message.sliced(bodyOffset, bodyLength));
    return stored;
}

QString Line(const QString& name, const QString& value)
{
    return name + u": "_s + Visible(value) + u'\n';
}

// The folder's list record of a stored message; the only record that depends on the zone.
QString ListRecordOf(const CMailManeger& manager, const Stored& stored)
{
    FolderStoreJob job;
    job.receiveTime = kReceiveTime;
    return Line(u"list-record"_s, manager.BuildIndexRecord(&job, stored.header, 0, stored.text.size(), 0));
}

// The records of one message, one "name: value" line each, in the order the store makes them.
// The decoded header is kept as its length and digest (the fields the records take from it are
// kept whole).
QString RecordsOf(const CMailManeger& manager, const Stored& stored)
{
    QString out;
    const auto line = [&](const QString& name, const QString& value) { out += Line(name, value); };
    line(u"header"_s, Digest(stored.header));

    auto record = std::make_unique<ParsedMessageRecord>();
    QString extra;
    const bool parsed = manager.ParseMessageHeader(stored.text, *record, true, true, &extra);
    line(u"parsed"_s, parsed ? u"yes"_s : u"no"_s);
    line(u"sender"_s, record->sender);
    const auto list = [&](const QString& name, const QString* entries, int count) {
        QStringList items;
        for (int i = 0; i < count; ++i)
            items += entries[i];
        line(name, QString::number(count) + u" ["_s + items.join(u"] ["_s) + u']');
    };
    list(u"reply-to"_s, record->replyTo, record->replyToCount);
    list(u"to"_s, record->to, record->toCount);
    list(u"cc"_s, record->cc, record->ccCount);
    list(u"bcc"_s, record->bcc, record->bccCount);
    line(u"subject"_s, record->subject);
    line(u"body"_s, Digest(record->body));
    list(u"attachments"_s, record->attachmentPaths, record->attachmentCount);
    line(u"attachment-encoding"_s, QString::number(record->attachmentEncoding));
    line(u"message-id"_s, record->messageId);
    line(u"parent-id"_s, record->parentId);
    line(u"references"_s, record->references);
    line(u"flags"_s, QString::number(record->flags));
    line(u"date"_s, record->date);
    line(u"extra"_s, extra);
    return out;
}

struct ZoneCase {
    const char* zone;
    int adjustTimeDifference;
};

// With the time-difference adjustment on, the record depends on the daylight saving time in
// force now; only a zone without it gives the same record all year round.
constexpr ZoneCase kZones[] = {
    {"Asia/Tokyo", 1}, {"Asia/Tokyo", 0}, {"America/New_York", 0}, {"Europe/Moscow", 0}, {"UTC", 1},
};

QString AllRecords()
{
    // The settings as a new installation has them.
    const ScopedSetting multiIds(MultiMessageIdCount, 1), prior(PriorNewsgroups, 0), level(AheaderCheckLevel, 2),
        encode(EncodeType, 0), exheader(EnableExheader, 1), euc(ConvEucMailAtReceive, 1), loose(EnLooseHeaderDecode, 0),
        emptyLines(DeleteEmptyLineInHeader, 0), jis(DoFromJisConversion, 1), inReplyTo(CheckInReplyTo, 1),
        summer(IgnoreSummerTime, 0), zoneDiff(AdjustingZoneDiffMinutes, 0);
    const QList<QByteArray> messages = header_record_corpus::Messages();
    CMailManeger manager;
    QString out;
    for (qsizetype n = 0; n < messages.size(); ++n) {
        const Stored stored = StoredOf(manager, messages[n]);
        out += u"== message "_s + QString::number(n) + u'\n' + RecordsOf(manager, stored);
        for (const ZoneCase& zoneCase : kZones) {
            const ScopedTimeZone zone(zoneCase.zone);
            const ScopedSetting adjust(AdjustTimeDifference, zoneCase.adjustTimeDifference);
            out += u"-- "_s + QString::fromLatin1(zoneCase.zone) + u" adjust "_s
                   + QString::number(zoneCase.adjustTimeDifference) + u'\n' + ListRecordOf(manager, stored);
        }
    }
    return out;
}

QStringList Lines(const QString& text)
{
    return text.split(u'\n');
}

TEST(HeaderRecordsTest, EveryCorpusMessageGivesTheGoldenRecords)
{
    const QString records = AllRecords();
    if (qEnvironmentVariableIsSet("KORVI_WRITE_HEADER_RECORDS")) {
        QFile file(kGoldenPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(records.toUtf8());
        GTEST_SKIP() << "golden file written";
    }
    QFile file(kGoldenPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kGoldenPath.toStdString();
    const QStringList golden = Lines(QString::fromUtf8(file.readAll()));
    const QStringList actual = Lines(records);
    ASSERT_EQ(actual.size(), golden.size());
    // Each differing line with the message it belongs to; at most a few, the rest is counted.
    QString message;
    int differences = 0;
    for (qsizetype i = 0; i < golden.size(); ++i) {
        if (golden[i].startsWith(u"== "))
            message = golden[i];
        else if (golden[i].startsWith(u"-- "))
            message = message.section(u" -- "_s, 0, 0) + u" "_s + golden[i];
        if (actual[i] != golden[i] && ++differences <= 5)
            ADD_FAILURE() << message.toStdString() << "\n  golden: " << golden[i].toStdString()
                          << "\n  actual: " << actual[i].toStdString();
    }
    EXPECT_EQ(differences, 0);
}

// The corpus holds what it is meant to hold: a generator that quietly lost its charsets (iconv
// without its Japanese modules) would leave a golden file that checks far less.
TEST(HeaderRecordsTest, CorpusHoldsEveryFormItIsMeantTo)
{
    const QList<QByteArray> messages = header_record_corpus::Messages();
    ASSERT_EQ(messages.size(), header_record_corpus::kMessageCount);
    const QByteArray all = messages.join();
    for (const char* form : {"=?ISO-2022-JP?B?", "=?Shift_JIS?B?", "=?UTF-8?B?", "=?UTF-8?Q?", "=?utf-8?Q?",
                             "\r\n\tby mx", "DKIM-Signature:", "In-Reply-To: message from", "\" <", ") ", "(PST)",
                             " JST\r\n", "Date: yesterday", "\r\n.\r\n"})
        EXPECT_TRUE(all.contains(form)) << form;
    EXPECT_EQ(header_record_corpus::Encode("ISO-2022-JP", u"会議"_s), QByteArray("\x1b$B2q5D\x1b(B"));
    EXPECT_EQ(header_record_corpus::Encode("SHIFT_JIS", u"会議"_s), QByteArray("\x89\xef\x8b\x63"));
}

}  // namespace
