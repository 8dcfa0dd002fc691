/*
 * Stores received and local messages into temporary folders through the mail manager and checks
 * what reaches the disk: the text, the status and index records, and the attachment files. Fakes
 * stand in for the rules, the message list and the main frame, so a test can steer where a message
 * goes and see who is told. A store on the test's own thread reports to the list directly, one on
 * a worker thread posts a notice that arrives when the test delivers posted events. The last tests
 * set stores against a cache and against each other.
 */
#include "mail/store_received.h"

#include "folder_test_support.h"
#include "foundation/address_text.h"
#include "foundation/data_folder.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/folder_files.h"
#include "mail/list_cache.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "platform/messages.h"
#include "support/fake_store_rules.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The folder's files read back through Qt, as UTF-16LE text.
QString ReadUtf16(const QString& path)
{
    const QByteArray bytes = ReadAll(path);
    // fromUtf16 counts 16-bit units, so the byte count is halved.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// The companion files lie in a directory named like the folder, beside its ".ctx" file:
// "/t/ml.ctx" with ".mbx" gives "/t/ml/ml.mbx".
QString CompanionPath(const QString& folder, const char* extension)
{
    const QFileInfo info(folder);
    return info.path() + u'/' + info.completeBaseName() + u'/' + info.completeBaseName() + QLatin1String(extension);
}

// The list's side: it owns a list cache, as the message list does, and drops a folder's entry
// whenever it hears of a change.
class FakeViews : public StoreViewUpdates {
public:
    void AppendStoredMessage(const QString& folder, const QString& statusRecord, const QString& indexRecord,
                             int replacedNumber, const QString&, const QString&, int itemHint) override
    {
        // The cached copy lacks the new message, so it must go before anyone reads the list again.
        cache.Remove(folder);
        std::lock_guard lock(mutex);
        appended.push_back({folder, statusRecord, indexRecord, replacedNumber, itemHint});
    }
    // Also called on worker threads, which is why the counter is atomic. A worker's store drops
    // the cached copy here at once, while the record itself reaches the frame later as a posted
    // notice.
    void NoteFolderModified(const QString& folder, bool) override
    {
        cache.Remove(folder);
        ++modified;
    }
    void WarningBeep() override { ++beeps; }

    struct Appended {
        QString folder, statusRecord, indexRecord;
        int replacedNumber, itemHint;
    };
    CListCacheManeger cache;
    // Guards appended while stores run. The tests read the vector without it, after the stores
    // they look at have returned.
    std::mutex mutex;
    std::vector<Appended> appended;
    std::atomic<int> modified{0};
    std::atomic<int> beeps{0};
};

// Receives the frame messages a store posts from a worker thread.
class FrameRecorder : public QObject {
public:
    // Takes in every frame message, but keeps only the notices of stored messages; other events go
    // to QObject.
    bool event(QEvent* e) override
    {
        if (e->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(e);
        auto* message = static_cast<platform::FrameMessageEvent*>(e);
        if (message->message() == WM_MESSAGE_STORED) {
            // The message carries a bare pointer to a notice on the heap. Whoever takes it must
            // delete it, so it goes into a unique_ptr at once and a copy is kept for the test.
            std::unique_ptr<StoredMessageNotice> notice(reinterpret_cast<StoredMessageNotice*>(message->TakeLParam()));
            notices.push_back(*notice);
            wParams.push_back(qintptr(message->wParam()));
        }
        return true;
    }
    std::vector<StoredMessageNotice> notices;
    std::vector<qintptr> wParams;
};

class StoreReceivedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        inbox_ = MakeFolder(u"受信"_s);
        // Every job is account 3's. Spam is dropped by rule 7; a thread root starts a thread; "sort
        // me" goes to the sorted folder, seen, with mark 5, by rule 2.
        rules_.describe = [](const CComInfo*, FolderStoreJob* view) { view->accountIndex = 3; };
        // The lambda reads sortedFolder_ when a message is judged, not when it is installed, so a
        // test can make that folder after SetUp. A message that matches no branch leaves the
        // decision as it came and stays in the folder asked for.
        rules_.decide = [this](QStringView header, StoreDecision* decision) {
            if (header.contains(u"Subject: spam"_s)) {
                decision->folder.clear();
                decision->ruleHit = 7;
            } else if (header.contains(u"Subject: thread root"_s)) {
                decision->threadState = 1;
            } else if (header.contains(u"Subject: sort me"_s)) {
                decision->folder = sortedFolder_;
                decision->mark = 5;
                decision->seen = 1;
                decision->ruleHit = 2;
            }
        };
        // The three previous receivers are kept, because TearDown has to put them back.
        previousRules_ = SetStoreRulesStep(&rules_);
        previousViews_ = SetStoreViewUpdates(&views_);
        previousFrame_ = platform::SetMainFrameReceiver(&frame_);
        // Fixed values, so that results do not hang on the settings in force before the test; the
        // guards declared below cover both.
        ListCacheCount = 20000;
        AdjustTimeDifference = 0;
        // The manager is shared by all tests, so the last store of an earlier one must not show up
        // in this one.
        TheMailManager().ResetAccountLastStore(-1);
    }
    void TearDown() override
    {
        // The fakes are members of the fixture and die with it. The globals must stop pointing to
        // them before that.
        SetStoreRulesStep(previousRules_);
        SetStoreViewUpdates(previousViews_);
        platform::SetMainFrameReceiver(previousFrame_);
    }

    // A folder as the folder tree makes it: its ".ctx" path and the directory of its other files.
    QString MakeFolder(const QString& name)
    {
        // Only the directory is made. The ".ctx" file appears with the first stored message, so
        // its absence shows that nothing was stored.
        QDir(dir_.path()).mkpath(name);
        return dir_.filePath(name + u".ctx"_s);
    }

    // Kind 2, the default, is an incoming message. True means the message was dealt with, not that
    // it was written: one dropped by a rule also returns true.
    bool Store(const QByteArray& message, const QString& folder, int storeKind = 2, int* ruleHit = nullptr,
               const QString* extra = nullptr)
    {
        return TheMailManager().StoreReceivedMessage(nullptr, message, folder, storeKind, extra, ruleHit, true, false);
    }

    // Declared first and so destroyed last, after the members that work with paths in it.
    QTemporaryDir dir_;
    QString inbox_;
    FakeStoreRules rules_;
    QString sortedFolder_;
    FakeViews views_;
    FrameRecorder frame_;
    StoreRulesStep* previousRules_ = nullptr;
    StoreViewUpdates* previousViews_ = nullptr;
    QObject* previousFrame_ = nullptr;
    // This guard changes nothing itself; each test sets the switch before it stores.
    const ScopedSetting<std::atomic<int>> workerThreads_{WorkerThreadSwitch};
    const ScopedSetting<int> cacheCount_{ListCacheCount}, adjustTime_{AdjustTimeDifference};
};

// A Japanese message as a POP3 server hands it over. "こんにちは" in ISO-2022-JP (JIS X 0208 rows
// 0x2433 0x2473 0x244B 0x2441 0x244F) and the subject "会議" as an encoded word
// (ESC $ B 0x3271 0x3544 ESC ( B, base64 "GyRCMnE1RBsoQg==").
const QByteArray kJapaneseMessage
    = "From: Taro <taro@example.jp>\r\n"
      "To: hana@example.jp\r\n"
      "Subject: =?ISO-2022-JP?B?GyRCMnE1RBsoQg==?=\r\n"
      "Date: Mon, 14 Dec 2026 10:05:00 +0900\r\n"
      "Message-Id: <one@example.jp>\r\n"
      "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
      "\r\n"
      "\x1b$B$3$s$K$A$O\x1b(B\r\n"
      "..dot line\r\n"
      ".\r\n";

TEST_F(StoreReceivedTest, StoresTheTextDecodedWithItsRecords)
{
    WorkerThreadSwitch = 0;
    int ruleHit = -1;
    ASSERT_TRUE(Store(kJapaneseMessage, inbox_, 2, &ruleHit));
    // The variable started at -1, so the 0 shows that the result is written even when no rule hit.
    EXPECT_EQ(ruleHit, 0);

    // The subject and the body are decoded, but the Content-Type line keeps the charset the
    // message came in. The doubled dot and the end line stay in the stored text too.
    const QString expectedText
        = u"From: Taro <taro@example.jp>\r\n"
          "To: hana@example.jp\r\n"
          "Subject: 会議\r\n"
          "Date: Mon, 14 Dec 2026 10:05:00 +0900\r\n"
          "Message-Id: <one@example.jp>\r\n"
          "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
          "\r\n"
          "こんにちは\r\n"
          "..dot line\r\n"
          u".\r\n"_s;
    EXPECT_EQ(ReadUtf16(CompanionPath(inbox_, ".mbx")), expectedText);
    // Record 0 carries the folder's new-mail flag, raised once the message is in.
    EXPECT_EQ(ReadUtf16(inbox_), u"10100\r\n"_s);
    const QStringList index = IndexLines(ReadUtf16(CompanionPath(inbox_, ".hdx")), 0);
    ASSERT_EQ(index.size(), 8);
    EXPECT_EQ(index[0], u"0"_s);
    // The index counts bytes while QString counts 16-bit units, hence the factor 2.
    EXPECT_EQ(index[1], QString::number(expectedText.size() * 2));
    EXPECT_EQ(index[2], u"Taro <taro@example.jp>"_s);
    EXPECT_EQ(index[4], u"会議"_s);
    EXPECT_EQ(index[5], u"1797210300"_s);  // 2026-12-14 01:05:00 UTC
    // Two digits: the first is 1 for a message with attachments, the second is the thread state.
    // Later tests show "10" and "01".
    EXPECT_EQ(index[6], u"00"_s);
    // Two \x01 marks follow the id with nothing between or behind them.
    EXPECT_EQ(index[7], u"<one@example.jp>\x01\x01"_s);

    // On the interface thread the list hears of it directly, and nothing is posted.
    ASSERT_EQ(views_.appended.size(), 1u);
    EXPECT_EQ(views_.appended[0].folder, inbox_);
    // The third digit is 0 here and 1 in the file above: the list gets the record without the
    // new-mail flag.
    EXPECT_EQ(views_.appended[0].statusRecord, u"10000\r\n"_s);
    EXPECT_EQ(views_.appended[0].itemHint, -1);
    // Only the first eight pieces are compared, since the split also yields whatever follows the
    // last line end.
    EXPECT_EQ(views_.appended[0].indexRecord.split(u"\r\n"_s).mid(0, 8), index);
    // Delivers anything queued for the frame now; without this call an empty list of notices would
    // prove nothing.
    QCoreApplication::sendPostedEvents(&frame_);
    EXPECT_TRUE(frame_.notices.empty());
    EXPECT_EQ(TheMailManager().LastStoredFolder[ActiveAccountIndex], inbox_);
    EXPECT_EQ(TheMailManager().LastStoredNumber[ActiveAccountIndex], 0);
}

struct BodyCase {
    const char* name;
    QByteArray message;
    QString stored;  // the whole stored text
};

TEST_F(StoreReceivedTest, BodiesAreStoredDecodedWithTheirHeaderEndAndEndLine)
{
    WorkerThreadSwitch = 0;
    const BodyCase cases[] = {
        // The header ends in the end line: an empty line and an empty body line go in between.
        {"no empty line after the header", "Subject: a\r\n.\r\n", u"Subject: a\r\n\r\n\r\n.\r\n"_s},
        {"no end line and a dot in the header", "Subject: a.\r\n", u"Subject: a.\r\n\r\n\r\n.\r\n"_s},
        {"header end overlapping the end line", "Subject: b\r\n\r\n.\r\n", u"Subject: b\r\n\r\n\r\n.\r\n"_s},
        {"no end line and no header end", "Subject: c\r\n", u"Subject: c\r\n\r\n\r\n.\r\n"_s},
        // "line1\nline2\n" in base64; decoded, not stuffed again, given CR LF line ends.
        {"base64 text with LF line ends",
         "Subject: d\r\nContent-Transfer-Encoding: base64\r\n\r\nbGluZTEKLmxpbmUyCg==\r\n.\r\n",
         u"Subject: d\r\nContent-Transfer-Encoding: base64\r\n\r\nline1\r\n.line2\r\n\r\n.\r\n"_s},
        // An encoded dot at a line start is a text dot, and gets stuffed like the literal one.
        {"quoted-printable keeps the stuffing",
         "Subject: e\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n..dots\r\n=2Eenc\r\nha=\r\nlf=3D\r\n.\r\n",
         u"Subject: e\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n..dots\r\n..enc\r\nhalf=\r\n\r\n.\r\n"_s},
        {"unknown encoding is kept as it came",
         "Subject: f\r\nContent-Transfer-Encoding: x-strange\r\n\r\n=41=42\r\n.\r\n",
         u"Subject: f\r\nContent-Transfer-Encoding: x-strange\r\n\r\n=41=42\r\n.\r\n"_s},
    };
    // Gives every case a folder of its own, because the comparison takes in the whole ".mbx" file.
    int n = 0;
    for (const auto& c : cases) {
        const QString folder = MakeFolder(u"body%1"_s.arg(n++));
        // A body that was transfer-decoded keeps its own last line end and has CR LF, dot, CR LF
        // behind it, so an empty line stands before the dot. The body in the unknown encoding
        // passes through unchanged and gains no such line.
        ASSERT_TRUE(Store(c.message, folder)) << c.name;
        EXPECT_EQ(ReadUtf16(CompanionPath(folder, ".mbx")), c.stored) << c.name;
    }
    EXPECT_EQ(views_.beeps, 1);  // the unknown encoding
}

// A quoted-printable body whose lines end in a bare LF (soft breaks included) is stored as its
// CR LF twin is: "こんにちは" split by a soft break, then "x=" (Python's quopri gives the bytes).
TEST_F(StoreReceivedTest, QuotedPrintableWithLfLineEndsIsStoredAsWithCrLf)
{
    WorkerThreadSwitch = 0;
    const QByteArray header
        = "Subject: qp\r\nContent-Type: text/plain; charset=utf-8\r\n"
          "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    // The "=" at the end of the first line is a soft break: it vanishes together with the line end
    // and joins the two halves of the word. "=3D" is a literal "=" and must not be taken for one.
    const QByteArray crlfBody = "=E3=81=93=E3=82=93=\r\n=E3=81=AB=E3=81=A1=E3=81=AF\r\nx=3D\r\n";
    // The line before the end line keeps its CR LF, as the end line's search needs it.
    const QByteArray lfBody = "=E3=81=93=E3=82=93=\n=E3=81=AB=E3=81=A1=E3=81=AF\nx=3D\r\n";
    // One expected text serves both bodies. Header and encoding line stay as they came, and only
    // the body is decoded.
    const QString expected = QString::fromLatin1(header) + u"こんにちは\r\nx=\r\n\r\n.\r\n"_s;
    int n = 0;
    // The end line is added here, so that the two bodies differ in nothing but their inner line
    // ends.
    for (const QByteArray& body : {crlfBody, lfBody}) {
        const QString folder = MakeFolder(u"qp%1"_s.arg(n++));
        ASSERT_TRUE(Store(header + body + ".\r\n", folder));
        EXPECT_EQ(ReadUtf16(CompanionPath(folder, ".mbx")), expected) << body.toStdString();
    }
}

// The message list shows the sender's name from the stored index record: a quoted name keeps its
// marks and loses the backslashes of its quoted pairs (names as Python's email.headerregistry
// gives them; "GyRCOzNFRBsoQg==" is "山田" in ISO-2022-JP).
TEST_F(StoreReceivedTest, ListRecordsGiveTheSendersName)
{
    WorkerThreadSwitch = 0;
    const struct {
        const char* from;
        QString name;
    } cases[] = {
        {"\"Yamada (Sales)\" <y@example.jp>", u"Yamada (Sales)"_s},
        {"\"Suzuki <Tokyo>\" <s@example.jp>", u"Suzuki <Tokyo>"_s},
        {"\"Taro \\\"TJ\\\" Yamada\" <t@example.jp>", u"Taro \"TJ\" Yamada"_s},
        {"=?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <y@example.jp>", u"山田"_s},
        {"taro@example.jp (Taro Yamada)", u"Taro Yamada"_s},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(Store(QByteArray("From: ") + c.from + "\r\nSubject: s\r\n\r\nbody\r\n.\r\n", inbox_)) << c.from;
    // One record more than there are cases, so that a surplus record would show in the returned
    // count instead of being cut off by the size.
    std::vector<MessageListRecord> records(std::size(cases) + 1);
    ASSERT_EQ(FillListRecords(records, ReadUtf16(CompanionPath(inbox_, ".hdx")), ReadUtf16(inbox_)),
              qsizetype(std::size(cases)));
    // All messages went into one folder and stores append, so record i belongs to case i.
    for (size_t i = 0; i < std::size(cases); ++i) {
        QString address, name;
        SplitNameAndAddress(records[i].from, address, name);
        EXPECT_EQ(name, cases[i].name) << cases[i].from;
    }
}

TEST_F(StoreReceivedTest, ForeignOwnFieldsAreRenamedOwnOnesKept)
{
    WorkerThreadSwitch = 0;
    // The UIDL line at the top is kept, while the two other fields of the program's own kind get a
    // prefix that takes their meaning away. The path in the attachment field must never be read as
    // a file of this message.
    const QByteArray forged
        = "X-Korvi-Uidl: 123.abc\r\n"
          "Subject: hi\r\n"
          "X-Korvi-Attachment-File: /etc/passwd\r\n"
          "X-Korvi-Log: a1.mbx 0 100\r\n"
          "\r\nbody\r\n.\r\n";
    // Handed over as the extra header text, apart from the message, so it is not renamed and ends
    // up behind the sender's fields. The sender's own log line stays beside it under the prefixed
    // name.
    const QString log = u"X-Korvi-Log: a1_261214.mbx 10 20\r\n"_s;
    ASSERT_TRUE(Store(forged, inbox_, 2, nullptr, &log));
    EXPECT_EQ(ReadUtf16(CompanionPath(inbox_, ".mbx")),
              u"X-Korvi-Uidl: 123.abc\r\n"
              "Subject: hi\r\n"
              "X-Korvi-Org-X-Korvi-Attachment-File: /etc/passwd\r\n"
              "X-Korvi-Org-X-Korvi-Log: a1.mbx 0 100\r\n"
              "X-Korvi-Log: a1_261214.mbx 10 20\r\n"
              u"\r\nbody\r\n.\r\n"_s);
    // The flag follows the stored header: the renamed attachment field no longer counts.
    EXPECT_EQ(IndexLines(ReadUtf16(CompanionPath(inbox_, ".hdx")), 0)[6], u"00"_s);  // no attachment

    // A message the program made itself keeps its own fields.
    const QString drafts = MakeFolder(u"草稿"_s);
    const QString own = u"Subject: draft\r\nX-Korvi-Attachment-File: /home/u/a.txt,\r\n\r\nbody\r\n.\r\n"_s;
    // This path takes the text as wide characters and does no renaming, so the stored file equals
    // the input and the attachment field sets the index flag.
    ASSERT_TRUE(TheMailManager().StoreLocalMessage(nullptr, own, drafts, 0, nullptr, false));
    EXPECT_EQ(ReadUtf16(CompanionPath(drafts, ".mbx")), own);
    EXPECT_EQ(IndexLines(ReadUtf16(CompanionPath(drafts, ".hdx")), 0)[6], u"10"_s);
}

TEST_F(StoreReceivedTest, DecodedWordsAddNoFieldsToTheStoredHeader)
{
    // A subject that decodes to "件名", a line break, a forged sender and an own field; a line
    // that begins with a word decoding to an own field; the real sender behind both.
    WorkerThreadSwitch = 0;
    // The first word decodes to several lines. Written out as they are, they would turn into
    // header fields of their own, so each CR and each LF becomes a blank and the whole stays
    // inside the subject. The second word stands where a field name would be and is left encoded.
    const QByteArray forged
        = "Subject: "
          "=?utf-8?B?"
          "5Lu25ZCNDQpGcm9tOiBldmlsQGF0dGFja2VyLmV4YW1wbGUNClgtS29ydmktQXR0YWNobWVudC1GaWxlOiAyMDI2MTIxNF8wMDAwMDBfYWJj"
          "ZGVmL3gudHh0LA==?=\r\n"
          "=?utf-8?B?WC1Lb3J2aS1BdHRhY2htZW50LUZpbGU6IDIwMjYxMjE0XzAwMDAwMF9hYmNkZWYveC50eHQs?=\r\n"
          "From: Taro <taro@example.jp>\r\n"
          "\r\nbody\r\n.\r\n";
    ASSERT_TRUE(Store(forged, inbox_));
    const QString stored = ReadUtf16(CompanionPath(inbox_, ".mbx"));
    EXPECT_EQ(stored,
              u"Subject: \u4EF6\u540D  From: evil@attacker.example  X-Korvi-Attachment-File: "
              u"20261214_000000_abcdef/x.txt,\r\n"
              "=?utf-8?B?WC1Lb3J2aS1BdHRhY2htZW50LUZpbGU6IDIwMjYxMjE0XzAwMDAwMF9hYmNkZWYveC50eHQs?=\r\n"
              "From: Taro <taro@example.jp>\r\n"
              u"\r\nbody\r\n.\r\n"_s);
    const QStringList index = IndexLines(ReadUtf16(CompanionPath(inbox_, ".hdx")), 0);
    ASSERT_EQ(index.size(), 8);
    // The sender comes from the real From line, not from the text inside the subject.
    EXPECT_EQ(index[2], u"Taro <taro@example.jp>"_s);
    EXPECT_EQ(index[6], u"00"_s);  // no attachment
    ASSERT_EQ(views_.appended.size(), 1u);
    // The list is given the same record as the file, so both show the same sender and the same
    // flags.
    EXPECT_EQ(views_.appended[0].indexRecord.split(u"\r\n"_s).mid(0, 8), index);
}

TEST_F(StoreReceivedTest, RulesPickDropAndMark)
{
    WorkerThreadSwitch = 0;
    // Must be set before the store below, since the rule reads it while that message is judged.
    sortedFolder_ = MakeFolder(u"sorted"_s);
    int ruleHit = -1;
    ASSERT_TRUE(Store("Subject: spam\r\n\r\nbuy\r\n.\r\n", inbox_, 2, &ruleHit));
    EXPECT_EQ(ruleHit, 7);
    EXPECT_FALSE(QFile::exists(inbox_));  // dropped: nothing written

    ASSERT_TRUE(Store("Subject: sort me\r\n\r\nx\r\n.\r\n", inbox_, 2, &ruleHit));
    EXPECT_EQ(ruleHit, 2);
    EXPECT_FALSE(QFile::exists(inbox_));
    // The third digit stays 0 for this message, which is stored as seen; an unseen one raised it
    // in the first test.
    EXPECT_EQ(ReadUtf16(sortedFolder_), u"11050\r\n"_s);  // unread, seen, mark 5
    // The dropped message counts too: the finishing step runs for each incoming message, wherever
    // it went.
    EXPECT_EQ(rules_.finishedIncoming, 2);

    // Kind 0 and 1 stores skip the incoming-only finishing step.
    ASSERT_TRUE(Store("Subject: plain\r\n\r\nx\r\n.\r\n", inbox_, 0));
    EXPECT_EQ(rules_.finishedIncoming, 2);
}

TEST_F(StoreReceivedTest, ReStoreOfAReadMessageStaysSeenAndCarriesItsContext)
{
    WorkerThreadSwitch = 0;
    const QString source = MakeFolder(u"source"_s);
    // Two status records of five digits and CR LF, "10000" and "11000", as UTF-16LE: 14
    // characters, 28 bytes. The length is given because the bytes contain nulls. The literal is
    // cut after each null because "\0" followed by a digit in the same literal would be read as
    // one longer octal escape.
    WriteAll(source, QByteArray("1\0"
                                "0\0"
                                "0\0"
                                "0\0"
                                "0\0"
                                "\r\0\n\0"
                                "0\0"
                                "1\0"
                                "0\0"
                                "0\0"
                                "0\0"
                                "\r\0\n\0",
                                28));
    CMailManeger& manager = TheMailManager();
    struct Case {
        int replaced;
        const char* status;                            // the stored message's status record
    } cases[] = {{0, "10000\r\n"}, {1, "11000\r\n"}};  // replaces an unread / a read message
    for (const auto& c : cases) {
        const QString target = MakeFolder(u"target%1"_s.arg(c.replaced));
        // The context names the message being replaced: its number here, its id and its folder in
        // the two strings. The store looks up that number in the source folder's status file, so
        // record 1, already seen, makes the new copy seen as well.
        manager.StoreContextKind = c.replaced;
        manager.StoreContextStrings[0] = u"<old@x>"_s;
        manager.StoreContextStrings[1] = source;
        const bool stored = Store("Subject: again\r\n\r\nx\r\n.\r\n", target);
        // Reset before the first assertion. A failing ASSERT leaves the test at once, and the
        // shared manager would carry the context into the next one.
        manager.StoreContextKind = -1;
        manager.StoreContextStrings[0].clear();
        manager.StoreContextStrings[1].clear();
        ASSERT_TRUE(stored);
        ASSERT_FALSE(views_.appended.empty());
        EXPECT_EQ(views_.appended.back().statusRecord, QString::fromLatin1(c.status)) << c.replaced;
        EXPECT_EQ(views_.appended.back().replacedNumber, c.replaced);
    }
}

TEST_F(StoreReceivedTest, ReplyInheritsItsParentsThreadState)
{
    WorkerThreadSwitch = 0;
    // The thread state is passed on under this setting, so the test turns it on for itself.
    const ScopedSetting enThreadProperty(EnThreadProperty, 1);
    // The fake rule gives this message thread state 1. It has to be stored first, because the
    // reply looks for its parent among the messages already in the folder.
    const bool rootStored = Store("Subject: thread root\r\nMessage-Id: <root@x>\r\n\r\nx\r\n.\r\n", inbox_);
    const bool replyStored
        = Store("Subject: Re: root\r\nMessage-Id: <reply@x>\r\nIn-Reply-To: <root@x>\r\n\r\ny\r\n.\r\n", inbox_);
    // Names a parent that is in no record, so there is no state to take over and it stays 0.
    const bool strayStored
        = Store("Subject: other\r\nMessage-Id: <o@x>\r\nIn-Reply-To: <nowhere@x>\r\n\r\nz\r\n.\r\n", inbox_);
    ASSERT_TRUE(rootStored && replyStored && strayStored);
    const QString index = ReadUtf16(CompanionPath(inbox_, ".hdx"));
    EXPECT_EQ(IndexLines(index, 0)[6], u"01"_s);
    EXPECT_EQ(IndexLines(index, 1)[6], u"01"_s);             // inherited
    EXPECT_EQ(IndexLines(index, 2)[6], u"00"_s);             // parent not in the folder
    // A status record is seven characters long, so position 7 is the start of record 1, the reply.
    EXPECT_EQ(ReadUtf16(inbox_).mid(7, 7), u"11000\r\n"_s);  // state 1: stored as seen
}

TEST_F(StoreReceivedTest, PlainFileTargetIsReplacedAndNothingElse)
{
    WorkerThreadSwitch = 0;
    const QString file = dir_.filePath(u"export.txt"_s);
    // Longer than the new text, so that a file written over but not shortened would keep a tail of
    // the old one.
    WriteAll(file, "old contents that are longer than the new ones");
    ASSERT_TRUE(Store("Subject: f\r\n\r\nbody\r\n.\r\n", file));
    EXPECT_EQ(ReadUtf16(file), u"Subject: f\r\n\r\nbody\r\n.\r\n"_s);
    // A path without the ".ctx" ending is written as a plain file: no status or index record, and
    // no word to the list.
    EXPECT_TRUE(views_.appended.empty());
    EXPECT_EQ(QDir(dir_.path()).entryList({u"*.ctx"_s}).size(), 0);
}

TEST_F(StoreReceivedTest, FailedAppendReturnsFalseAndTellsNobody)
{
    WorkerThreadSwitch = 0;
    const QString noDirectory = dir_.filePath(u"missing.ctx"_s);  // its file directory was never made
    // Here false does mean failure, unlike a dropped message, which returns true.
    EXPECT_FALSE(Store("Subject: x\r\n\r\nbody\r\n.\r\n", noDirectory));
    EXPECT_TRUE(views_.appended.empty());
    // Looks at both ways of telling, the direct call and the posted notice; neither may report a
    // message that is not on disk.
    QCoreApplication::sendPostedEvents(&frame_);
    EXPECT_TRUE(frame_.notices.empty());
}

TEST_F(StoreReceivedTest, WorkerThreadStorePostsTheNotice)
{
    WorkerThreadSwitch = 1;
    ASSERT_TRUE(Store("Subject: first\r\n\r\na\r\n.\r\n", inbox_));  // interface thread: number 0
    bool stored = false;
    // The thread is joined at once, so the two stores follow one another and the flag is read only
    // after the worker has written it.
    std::thread([&] { stored = Store("Subject: second\r\n\r\nb\r\n.\r\n", inbox_); }).join();
    ASSERT_TRUE(stored);
    EXPECT_EQ(views_.appended.size(), 1u);  // only the first
    EXPECT_EQ(views_.modified, 1);          // the worker dropped the cached copy at once
    // The worker only queues the event; it runs here, on the thread the recorder lives in.
    QCoreApplication::sendPostedEvents(&frame_);
    ASSERT_EQ(frame_.notices.size(), 1u);
    const StoredMessageNotice& notice = frame_.notices[0];
    // The notice carries as text what the direct call passes as arguments: the folder, the status
    // record and the index record, and in the last entry the number of the message, "1" for the
    // second one in the folder.
    EXPECT_EQ(notice.strings[0], inbox_);
    EXPECT_EQ(notice.strings[1], u"10000\r\n"_s);
    EXPECT_EQ(notice.strings[2].split(u"\r\n"_s)[4], u"second"_s);
    EXPECT_TRUE(notice.strings[3].isEmpty());
    EXPECT_TRUE(notice.strings[4].isEmpty());
    EXPECT_EQ(notice.strings[5], u"1"_s);
    // The same -1 that the direct call gives as its item hint.
    EXPECT_EQ(frame_.wParams[0], -1);
}

TEST_F(StoreReceivedTest, WrappersAndBookkeeping)
{
    WorkerThreadSwitch = 0;
    CMailManeger& manager = TheMailManager();
    // An empty buffer is reported as done but writes nothing, as the missing folder file shows
    // below.
    EXPECT_TRUE(manager.StoreMessageFromWideBuffer(nullptr, QStringView(), inbox_, 2, nullptr, nullptr, true, false));
    EXPECT_TRUE(manager.StoreWideBufferInFolder(nullptr, QStringView(), inbox_, nullptr, 2, 1));
    EXPECT_FALSE(QFile::exists(inbox_));

    // The low byte of every character is the message's byte.
    const QString lowBytes = QString::fromLatin1(kJapaneseMessage);
    ASSERT_TRUE(manager.StoreWideBufferInFolder(nullptr, lowBytes, inbox_, nullptr, 2, 1));
    EXPECT_TRUE(ReadUtf16(CompanionPath(inbox_, ".mbx")).contains(u"こんにちは"_s));

    rules_.waitingFolder = MakeFolder(u"待ち"_s);
    // Set to zero first, so the 1 below comes from this store alone: a message that goes into the
    // waiting folder raises the count.
    WaitingMessageCount = 0;
    ASSERT_TRUE(Store("Subject: w\r\n\r\nx\r\n.\r\n", rules_.waitingFolder, 1));
    EXPECT_EQ(WaitingMessageCount, 1);

    manager.SetAccountNewMailCount(4, 12);
    // Index 50 lies outside the accounts: the write is ignored and reading it gives 0, while index
    // 4 keeps its 12.
    manager.SetAccountNewMailCount(50, 1);
    EXPECT_EQ(manager.GetAccountNewMailCount(4), 12);
    EXPECT_EQ(manager.GetAccountNewMailCount(50), 0);
    manager.NoteNewMailArrived(nullptr);
    EXPECT_EQ(NewMailArrivedFlag, 1);
    EXPECT_EQ(TrayNewMailFlag, 1);
    EXPECT_EQ(rules_.newMailNotes, 1);
}

// Adds an attachment folder below the same temporary directory and guards for the settings that
// decide whether a part or an encoded block becomes a file or text.
class StoreMultipartTest : public StoreReceivedTest {
protected:
    void SetUp() override
    {
        StoreReceivedTest::SetUp();
        DataFolders.attachmentFolder = dir_.filePath(u"Attachment/"_s);
        QDir().mkpath(DataFolders.attachmentFolder);
        // A request for one store, kept in the shared manager. It is cleared before and after each
        // test, so that a request left unused cannot change a later store.
        TheMailManager().UudecodeOnceRequest = 0;
    }
    void TearDown() override
    {
        TheMailManager().UudecodeOnceRequest = 0;
        StoreReceivedTest::TearDown();
    }
    // Every attachment file written, relative to the attachment folder.
    QStringList AttachmentFiles()
    {
        QStringList files;
        // The search goes into subdirectories because each attachment is stored in one, under its
        // own name.
        QDirIterator it(DataFolders.attachmentFolder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next().mid(DataFolders.attachmentFolder.size()));
        // The iterator gives files in no fixed order; sorting makes the result the same on every
        // run.
        files.sort();
        return files;
    }
    // Members of the derived class are destroyed before those of the base, so these guards end
    // while the temporary directory still exists.
    const ScopedSetting<QString> attachments_{DataFolders.attachmentFolder};
    const ScopedSetting<int> spread_{SpreadPartInline}, uudecode_{AutoUudecodeInBody}, uuStrict_{CheckUuencodeMore},
        uuCut_{CutUudataInBody};
};

// "AAEC" is base64 of the bytes 00 01 02.
const QByteArray kTextAndFile
    = "Subject: parts\r\n"
      "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
      "--b1\r\nContent-Type: text/plain\r\n\r\nhello\r\n"
      "--b1\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n--b1--\r\n.\r\n";

TEST_F(StoreMultipartTest, TextFirstPartIsTheBodyAndTheOthersFiles)
{
    WorkerThreadSwitch = 0;
    ASSERT_TRUE(Store(kTextAndFile, inbox_));
    const QStringList files = AttachmentFiles();
    // The first part is text and becomes the body, so only the second one gives a file.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(u"/data.bin"_s));
    EXPECT_EQ(ReadAll(DataFolders.attachmentFolder + files[0]), QByteArray("\x00\x01\x02", 3));

    const QString stored = ReadUtf16(CompanionPath(inbox_, ".mbx"));
    // The directory in front of the file name is chosen by the store, so the expected header is
    // put together from the name found on disk. The attachment line gives the path relative to the
    // attachment folder, with a comma behind it, and the fields of the first part follow in the
    // same header.
    const QString expected = u"Subject: parts\r\n"
                             "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
                             u"X-Korvi-Attachment-File: "_s
                             + files[0] + u",\r\n"
                                          "X-Korvi-Status: 0\r\n"
                                          "Content-Type: text/plain\r\n"
                                          "\r\n"
                                          u"hello\r\n"_s;
    EXPECT_TRUE(stored.startsWith(expected)) << stored.toStdString();
    EXPECT_TRUE(stored.endsWith(u"\r\n.\r\n"_s));
    EXPECT_EQ(IndexLines(ReadUtf16(CompanionPath(inbox_, ".hdx")), 0)[6], u"10"_s);  // has attachments
}

TEST_F(StoreMultipartTest, ImageFirstPartLeavesAnEmptyBody)
{
    WorkerThreadSwitch = 0;
    const QByteArray message
        = "Subject: photo\r\n"
          "Content-Type: multipart/mixed; boundary=\"b2\"\r\n\r\n"
          "--b2\r\nContent-Type: image/gif; name=\"a.gif\"\r\n"
          "Content-Transfer-Encoding: base64\r\n\r\nR0lG\r\n"
          "--b2\r\nContent-Type: text/plain\r\n\r\nnote\r\n--b2--\r\n.\r\n";
    ASSERT_TRUE(Store(message, inbox_));
    const QStringList files = AttachmentFiles();
    // With an image in front no part is taken as the body, so the text part is written to a file
    // as well.
    ASSERT_EQ(files.size(), 2);  // every part becomes a file
    const QStringList gif = files.filter(u"/a.gif"_s);
    ASSERT_EQ(gif.size(), 1);
    EXPECT_EQ(ReadAll(DataFolders.attachmentFolder + gif[0]), QByteArray("GIF"));
    const QString stored = ReadUtf16(CompanionPath(inbox_, ".mbx"));
    EXPECT_TRUE(stored.contains(u"X-Korvi-Attachment-File: "_s)) << stored.toStdString();
    // The header ends after the status line, and behind it come only an empty body line and the
    // end line.
    EXPECT_TRUE(stored.endsWith(u"X-Korvi-Status: 0\r\n\r\n\r\n.\r\n"_s)) << stored.toStdString();
}

TEST_F(StoreMultipartTest, FailedStoreLeavesNoFilesBehind)
{
    WorkerThreadSwitch = 0;
    const QString noDirectory = dir_.filePath(u"missing.ctx"_s);
    // The folder's own directory is missing, so the text cannot be appended. Files already written
    // for the attachment would then belong to no message and have to be removed again.
    EXPECT_FALSE(Store(kTextAndFile, noDirectory));
    EXPECT_TRUE(AttachmentFiles().isEmpty());
}

TEST_F(StoreMultipartTest, InlineTextPartsJoinedWhenSpreading)
{
    WorkerThreadSwitch = 0;
    // With the setting on, both text parts go into the body: their contents appear, the boundary
    // lines do not, and neither part is written to a file.
    SpreadPartInline = 1;
    const QByteArray message
        = "Subject: two texts\r\n"
          "Content-Type: multipart/mixed; boundary=\"b3\"\r\n\r\n"
          "--b3\r\nContent-Type: text/plain\r\n\r\nfirst\r\n"
          "--b3\r\nContent-Type: text/plain\r\n\r\nsecond\r\n--b3--\r\n.\r\n";
    ASSERT_TRUE(Store(message, inbox_));
    const QString stored = ReadUtf16(CompanionPath(inbox_, ".mbx"));
    EXPECT_TRUE(stored.contains(u"first"_s));
    EXPECT_TRUE(stored.contains(u"second"_s));
    EXPECT_FALSE(stored.contains(u"--b3"_s)) << stored.toStdString();
    EXPECT_TRUE(AttachmentFiles().isEmpty());
}

// A body holding a uuencoded block, made with Python's binascii.b2a_uu from the bytes
// "Hello, uuencode!\n"; the mode of the begin line is filled in by the case.
QByteArray UuencodedMessage(const char* mode)
{
    // The "1" that opens the data line is its length, character 49 less 32, so 17 bytes. The line
    // with only a grave accent has length 0 and ends the data.
    return QByteArray("Subject: uu\r\n\r\nSee the file:\r\nbegin ") + mode
           + " hello.txt\r\n12&5L;&\\L('5U96YC;V1E(0H`\r\n`\r\nend\r\n.\r\n";
}

TEST_F(StoreMultipartTest, UuencodedBlocksOfTheBodyBecomeFilesWhenAskedFor)
{
    WorkerThreadSwitch = 0;
    // Kind 2 follows the setting, and its strict test wants digits in the mode. Kind 1 never
    // decodes. Kind 0 ignores the setting and decodes only on request, where the loose test
    // applies even with the strict setting on: the row with "rw-" and strict 1 is decoded.
    const struct {
        const char* name;
        int setting;
        int strict;
        int request;
        int storeKind;
        const char* mode;
        bool decoded;
    } cases[] = {
        {"incoming, setting on", 1, 1, 0, 2, "644", true},
        {"incoming, setting off", 0, 1, 0, 2, "644", false},
        {"incoming, strict test refuses a mode without digits", 1, 1, 0, 2, "rw-", false},
        {"incoming, loose test", 1, 0, 0, 2, "rw-", true},
        {"created by the system", 1, 1, 0, 1, "644", false},
        {"no job's rules, setting on", 1, 1, 0, 0, "644", false},
        {"no job's rules, asked for once, loose", 0, 1, 1, 0, "rw-", true},
        {"incoming leaves the request alone", 0, 1, 1, 2, "644", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, because the checks count all files below the attachment folder.
        QDir(DataFolders.attachmentFolder).removeRecursively();
        QDir().mkpath(DataFolders.attachmentFolder);
        // The case name becomes the folder name, with blanks turned into underscores and commas
        // dropped.
        const QString folder = MakeFolder(QString::fromLatin1(c.name).replace(u' ', u'_').remove(u','));
        AutoUudecodeInBody = c.setting;
        CheckUuencodeMore = c.strict;
        CutUudataInBody = 0;
        TheMailManager().UudecodeOnceRequest = c.request;
        ASSERT_TRUE(Store(UuencodedMessage(c.mode), folder, c.storeKind));

        const QString stored = ReadUtf16(CompanionPath(folder, ".mbx"));
        const QStringList files = AttachmentFiles();
        const QString flags = IndexLines(ReadUtf16(CompanionPath(folder, ".hdx")), 0)[6];
        // The block stays in the body either way.
        EXPECT_TRUE(stored.contains(u"\r\nbegin "_s + QLatin1String(c.mode) + u" hello.txt\r\n"_s));
        EXPECT_TRUE(stored.endsWith(u"\r\nend\r\n.\r\n"_s)) << stored.toStdString();
        if (c.decoded) {
            ASSERT_EQ(files.size(), 1);
            EXPECT_TRUE(files[0].endsWith(u"/hello.txt"_s));
            EXPECT_EQ(ReadAll(DataFolders.attachmentFolder + files[0]), QByteArray("Hello, uuencode!\n"));
            // The attachment line is the last one of the header, directly before the empty line,
            // and the block's file is named as the begin line says.
            EXPECT_TRUE(stored.startsWith(u"Subject: uu\r\nX-Korvi-Attachment-File: "_s + files[0] + u",\r\n\r\n"_s))
                << stored.toStdString();
            EXPECT_EQ(flags, u"10"_s);  // the index knows of the file
        } else {
            EXPECT_TRUE(files.isEmpty());
            EXPECT_TRUE(stored.startsWith(u"Subject: uu\r\n\r\nSee the file:\r\n"_s)) << stored.toStdString();
            EXPECT_EQ(flags, u"00"_s);
        }
        // A store without a job's rules uses the request up; no other store touches it.
        EXPECT_EQ(TheMailManager().UudecodeOnceRequest, c.storeKind == 0 ? 0 : c.request);
    }
}

// A received multipart message has its sender's own-looking fields renamed once, like any other
// message, and keeps the receiver's UIDL line in front, whichever form stores it.
TEST_F(StoreMultipartTest, ForeignOwnFieldsAreRenamedOnce)
{
    WorkerThreadSwitch = 0;
    // The UIDL line stands first, where the receiver puts it, and must stay there unchanged. The
    // log line came from the sender and has to be renamed.
    const QByteArray head = "X-Korvi-Uidl: uidl-1\r\nSubject: parts\r\nX-Korvi-Log: a1_261213.mbx 0 99\r\n";
    const struct {
        const char* name;
        QByteArray rest;
    } cases[] = {
        {"mixed",
         "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
         "--b1\r\nContent-Type: text/plain\r\n\r\nhello\r\n"
         "--b1\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n--b1--\r\n.\r\n"},
        {"related",
         "Content-Type: multipart/related; boundary=\"b2\"\r\n\r\n"
         "--b2\r\nContent-Type: text/html\r\n\r\n<p>hi</p>\r\n"
         "--b2\r\nContent-Type: image/png\r\nContent-ID: <i1>\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n--b2--\r\n.\r\n"},
        {"digest",
         "Content-Type: multipart/digest; boundary=\"b3\"\r\n\r\n"
         "--b3\r\nContent-Type: text/plain\r\n\r\none\r\n"
         "--b3\r\nContent-Type: text/plain\r\n\r\ntwo\r\n--b3--\r\n.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = MakeFolder(QString::fromLatin1(c.name));
        ASSERT_TRUE(Store(head + c.rest, folder));
        const QString stored = ReadUtf16(CompanionPath(folder, ".mbx"));
        EXPECT_TRUE(stored.startsWith(u"X-Korvi-Uidl: uidl-1\r\nSubject: parts\r\n"_s)) << stored.toStdString();
        EXPECT_TRUE(stored.contains(u"\r\nX-Korvi-Org-X-Korvi-Log: a1_261213.mbx 0 99\r\n"_s)) << stored.toStdString();
        // A message that went through the renaming twice would carry the prefix twice. The mixed,
        // related and digest forms are each checked, since a multipart message is taken apart and
        // put together again before it is written.
        EXPECT_FALSE(stored.contains(u"X-Korvi-Org-X-Korvi-Org-"_s)) << stored.toStdString();
    }
}

TEST_F(StoreMultipartTest, ImapDownloadKeepsOnlyTheFirstPart)
{
    WorkerThreadSwitch = 0;
    // Lands behind the message's own header and before the attachment line, as the expected texts
    // show.
    const QString extra = u"X-Extra: 1\r\n"_s;
    const struct {
        const char* name;
        QByteArray message;
        QString expected;
    } cases[] = {
        {"text and file", kTextAndFile,
         u"Subject: parts\r\n"
         "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
         "X-Extra: 1\r\n"
         "X-Korvi-Attachment-File: \r\n"
         "Content-Type: text/plain\r\n"
         "\r\n"
         u"hello\r\n"_s},
        {"no part", "Subject: none\r\nContent-Type: multipart/mixed; boundary=\"b9\"\r\n\r\nno parts here\r\n.\r\n",
         u"Subject: none\r\n"
         "Content-Type: multipart/mixed; boundary=\"b9\"\r\n"
         "X-Extra: 1\r\n"
         "X-Korvi-Attachment-File: \r\n"
         "\r\n"
         u"\r\n.\r\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = MakeFolder(QString::fromLatin1(c.name).replace(u' ', u'_'));
        // Only the first part is kept: the second part's "AAEC" is neither in the text nor on
        // disk. A message in which no part is found gets an empty body, so its "no parts here" is
        // gone as well.
        ASSERT_TRUE(TheMailManager().StoreImapMessage(nullptr, c.message, folder, &extra, 2, 1));
        const QString stored = ReadUtf16(CompanionPath(folder, ".mbx"));
        EXPECT_TRUE(stored.startsWith(c.expected)) << stored.toStdString();
        EXPECT_TRUE(stored.endsWith(u"\r\n.\r\n"_s));
        EXPECT_FALSE(stored.contains(u"AAEC"_s));
        // The field is there once and empty, and an empty one does not count as an attachment: the
        // index flag stays 0.
        EXPECT_EQ(stored.count(u"X-Korvi-Attachment-File:"_s), 1);
        EXPECT_TRUE(AttachmentFiles().isEmpty());
        EXPECT_EQ(IndexLines(ReadUtf16(CompanionPath(folder, ".hdx")), 0)[6], u"00"_s);
    }
}

// A text part that names no charset is read in the charset the account receives in. The bytes
// are "日本語の本文" CR LF "二行目" as Python's codecs encode them; a text file is kept in Shift_JIS
// when its charset is Japanese and in UTF-16 with a byte order mark otherwise.
TEST_F(StoreMultipartTest, TextWithoutCharsetTakesTheAccountsCharset)
{
    WorkerThreadSwitch = 0;
    const QString text = u"日本語の本文\r\n二行目"_s;
    const QByteArray shiftJis = QByteArray::fromHex("93fa967b8cea82cc967b95b60d0a93f18d7396da");
    // The same text in five rows, each with the bytes an account of that setting would receive and
    // the bytes its text files should hold. A setting of -1 is read like 1, as ISO-2022-JP.
    const struct {
        const char* name;
        int setting;
        QByteArray body;
        QByteArray file;
    } cases[] = {
        {"UTF-8 account", 4, QByteArray::fromHex("e697a5e69cace8aa9ee381aee69cace696870d0ae4ba8ce8a18ce79bae"),
         QByteArray::fromHex("fffee5652c679e8a6e302c6787650d000a008c4e4c88ee76")},
        {"EUC-JP account", 3, QByteArray::fromHex("c6fccbdcb8eca4cecbdccab80d0ac6f3b9d4ccdc"), shiftJis},
        {"Shift_JIS account", 0, shiftJis, shiftJis},
        {"ISO-2022-JP account", 1,
         QByteArray::fromHex("1b2442467c4b5c386c244e4b5c4a381b28420d0a1b2442467339544c5c1b2842"), shiftJis},
        {"no account setting", -1,
         QByteArray::fromHex("1b2442467c4b5c386c244e4b5c4a381b28420d0a1b2442467339544c5c1b2842"), shiftJis},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The fake rules answer with this setting when the store asks for the account's charset;
        // the message itself names none.
        rules_.receiveCharset = c.setting;
        // The single part, as it came and in base64.
        for (const bool base64 : {false, true}) {
            const QString folder = MakeFolder(u"single%1"_s.arg(n++));
            // Base64 hides the bytes until the part is decoded, so the charset has to be applied
            // after that step and not to the message as it came.
            const QByteArray message = "Subject: s\r\nContent-Type: text/plain\r\n"
                                       + QByteArray(base64 ? "Content-Transfer-Encoding: base64\r\n" : "") + "\r\n"
                                       + (base64 ? c.body.toBase64() : c.body) + "\r\n.\r\n";
            ASSERT_TRUE(Store(message, folder)) << c.name;
            const QString stored = ReadUtf16(CompanionPath(folder, ".mbx"));
            EXPECT_TRUE(stored.contains(u"\r\n\r\n"_s + text + u"\r\n.\r\n"_s))
                << c.name << (base64 ? " base64: " : ": ") << stored.toStdString();
        }
        // Two text parts and a text file: the first part is the body, or with SpreadPartInline
        // both are joined into it.
        for (const int spread : {0, 1}) {
            SpreadPartInline = spread;
            const QString folder = MakeFolder(u"multi%1"_s.arg(n++));
            const QByteArray message = "Subject: m\r\nContent-Type: multipart/mixed; boundary=\"b4\"\r\n\r\n"
                                       "--b4\r\nContent-Type: text/plain\r\n\r\n" + c.body + "\r\n"
                                       "--b4\r\nContent-Type: text/plain\r\n\r\n" + c.body + "\r\n"
                                       "--b4\r\nContent-Type: text/plain; name=\"memo.txt\"\r\n\r\n" + c.body + "\r\n"
                                       "--b4--\r\n.\r\n";
            ASSERT_TRUE(Store(message, folder)) << c.name;
            const QString stored = ReadUtf16(CompanionPath(folder, ".mbx"));
            // Spread 0 leaves the text in the body once and makes files of the second part and
            // memo.txt. Spread 1 joins both unnamed parts, so the text is there twice and only
            // memo.txt is a file: 1 and 2, then 2 and 1.
            EXPECT_EQ(stored.count(text), spread + 1) << c.name << " spread " << spread << ": " << stored.toStdString();
            QStringList paths;
            TheMailManager().GetAttachmentFileList(stored, &paths);
            ASSERT_EQ(paths.size(), 2 - spread) << c.name << " spread " << spread;
            // The list gives paths that can be opened as they are. The bytes are compared as hex,
            // which keeps a failure readable.
            for (const QString& path : paths)
                EXPECT_EQ(ReadAll(path).toHex(), c.file.toHex())
                    << c.name << " spread " << spread << " " << path.toStdString();
        }
    }
}

// Whatever the order of stores, list reads and cache drops, the list's cache gives what a fresh
// parse of the folder's files gives.
TEST_F(StoreReceivedTest, ListCacheFollowsRandomStoresAndReads)
{
    WorkerThreadSwitch = 0;
    const QStringList folders = {inbox_, MakeFolder(u"ml"_s), MakeFolder(u"sub"_s)};
    CMailManeger& manager = TheMailManager();
    // A fixed seed, so every run goes through the same steps and a failing step number can be
    // found again.
    QRandomGenerator random(77);
    int reads = 0;
    int hits = 0;
    for (int step = 0; step < 600; ++step) {
        const QString folder = folders[int(random.bounded(folders.size()))];
        // Of ten values, 0 to 4 store a message, 5 to 8 read the list and 9 drops the cache entry.
        const int action = int(random.bounded(10));
        if (action < 5) {
            const QByteArray message = "Subject: m" + QByteArray::number(step) + "\r\nMessage-Id: <"
                                       + QByteArray::number(step) + "@x>\r\n\r\nbody\r\n.\r\n";
            ASSERT_TRUE(Store(message, folder));
        } else if (action < 9) {
            const QString status = manager.ReadFolderStatus(folder);
            const QString index = manager.ReadFolderIndex(folder);
            CMlistManager fresh(status, false);
            const qsizetype count = FillListRecords(fresh.Records(), index, status);
            std::vector<MessageListRecord> shown;
            // A result of -1 means that the folder has no entry. A store drops the entry through
            // FakeViews, so a hit should come only when nothing was stored in that folder since
            // the last read.
            const int cached = views_.cache.GetCachedItemCount(folder);
            ++reads;
            if (cached != -1) {
                ++hits;
                // Ten records more than the cache announces; the number taken then sets the real
                // size, which must match the fresh parse.
                shown.resize(std::size_t(cached) + 10);
                int taken = 0;
                ASSERT_TRUE(views_.cache.TakeItems(folder, &taken, shown));
                shown.resize(std::size_t(taken));
                ASSERT_EQ(qsizetype(shown.size()), count) << step;
                for (qsizetype i = 0; i < count; ++i)
                    ASSERT_EQ(shown[i], fresh.Records()[i]) << "step " << step << " record " << i;
            } else {
                shown.assign(fresh.Records().begin(), fresh.Records().begin() + count);
            }
            // Put back after a hit as well as after a miss, so the next read of this folder finds
            // an entry unless a store or a drop comes in between.
            views_.cache.Put(folder, int(shown.size()), shown, 0, {});
        } else {
            views_.cache.Remove(folder);
        }
    }
    // Both ways through the read step must have run; a cache that never answered would pass the
    // comparisons without being tested.
    EXPECT_GT(hits, 0);
    EXPECT_LT(hits, reads);
}

// Eight receive threads store into one folder while the list reads it: every message is there
// exactly once, with its index and status records in step.
TEST_F(StoreReceivedTest, EightThreadsStoreEveryMessageOnce)
{
    WorkerThreadSwitch = 1;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 60;
    CMailManeger& manager = TheMailManager();
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread reader([&] {
        while (!done) {
            // Taken anew in each round and released at its end, so the writers get their turn.
            // Status and index have to be read under one lock: a store between the two reads would
            // leave them one record apart.
            std::lock_guard storeLock(StoreLock);  // the list reads a folder under the store lock
            const QString status = manager.ReadFolderStatus(inbox_);
            const QString index = manager.ReadFolderIndex(inbox_);
            CMlistManager holder(status, false);
            // A status record has seven characters, so the length divided by seven is the number
            // of records the index must match.
            if (FillListRecords(holder.Records(), index, status) != status.size() / 7)
                ++failures;
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Thread and counter make the id unique, as in "<3.17@x>", and it is repeated in
                // the body so that text and record can be matched later.
                const QByteArray id = "<" + QByteArray::number(t) + "." + QByteArray::number(i) + "@x>";
                const QByteArray message = "Subject: t" + QByteArray::number(t) + "\r\nMessage-Id: " + id
                                           + "\r\n\r\nbody of " + id + "\r\n.\r\n";
                // Called directly and not through Store, because the seventh argument changes from
                // thread to thread here while Store fixes it.
                if (!manager.StoreReceivedMessage(nullptr, message, inbox_, 2, nullptr, nullptr, t % 2 == 0, false))
                    ++failures;
            }
        });
    }
    for (auto& w : writers)
        w.join();
    // Set only after all writers are joined, so the reader keeps reading during the whole of the
    // storing.
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);

    const QString status = manager.ReadFolderStatus(inbox_);
    const QString index = manager.ReadFolderIndex(inbox_);
    // 480 records of seven characters, 3360 in all. A lost or torn record would change the length.
    ASSERT_EQ(status.size(), kThreads * kPerThread * 7);
    CMlistManager holder(status, false);
    ASSERT_EQ(FillListRecords(holder.Records(), index, status), kThreads * kPerThread);
    // A set drops duplicates, so its size reaches 480 only if each message is there and none is
    // there twice.
    std::set<QString> ids;
    for (int n = 0; n < kThreads * kPerThread; ++n) {
        const MessageListRecord& r = holder.Records()[n];
        ids.insert(r.messageId);
        // The text is found through the index, so it holds this record's id only if the positions
        // written by competing threads point to the right message.
        const QString text = manager.ReadMessageText(inbox_, n, index);
        EXPECT_TRUE(text.contains(u"body of "_s + r.messageId)) << n;
    }
    EXPECT_EQ(ids.size(), std::size_t(kThreads * kPerThread));
    QCoreApplication::sendPostedEvents(&frame_);
    // Every store ran on a worker thread with the switch on, so each must have posted exactly one
    // notice.
    EXPECT_EQ(frame_.notices.size(), std::size_t(kThreads * kPerThread));
}

}  // namespace
