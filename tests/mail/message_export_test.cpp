// Stored messages rebuilt and written as a Unix mailbox are read back by Python's mailbox and
// email packages (tests/mail/read_exported_mailbox.py) as they are stored: header fields,
// decoded text and attachment bytes. The file imported again gives the same messages.

#include "mail/message_export.h"

#include "foundation/mailer_settings.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "mail/mailbox_import.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/child_process.h"
#include "support/mailbox_corpus.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"
#include "foundation/text_printers.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Adjacent string literals are joined by the preprocessing phases, so KORVI_TEST_DATA has to
// expand to a string literal, not to a variable. The script lies one directory above the one the
// macro names.
const QString kReaderScript = QString::fromUtf8(KORVI_TEST_DATA "/../read_exported_mailbox.py");

// The message list and status bar: every message of a folder is selected, in order.
class FakeExportServices : public MessageExportServices {
public:
    // The object installs itself and keeps the services it displaced, which the destructor puts
    // back. Lifetimes therefore have to nest: with two of these alive, the later one must go
    // first, or a pointer to a destroyed object is reinstalled.
    FakeExportServices() { previous_ = SetMessageExportServices(this); }
    ~FakeExportServices() override { SetMessageExportServices(previous_); }
    // A copy would not be the installed object, yet its destructor would still put previous_ back
    // while the original is in use.
    FakeExportServices(const FakeExportServices&) = delete;
    FakeExportServices& operator=(const FakeExportServices&) = delete;

    // Only folder and rows are set here. The read counter, the recorded positions and the status
    // texts carry over from earlier exports, so a test that exports twice resets what it looks at.
    void SelectAll(const QString& selectedFolder)
    {
        folder = selectedFolder;
        rows.clear();
        for (int n = 0; n < TheMailManager().CountFolderMessages(folder, nullptr); ++n)
            rows.append(n);
    }
    int SelectedCount() override { return int(rows.size()); }
    // Position is the place last returned, so a walk starts with -1 and feeds each result back in.
    // With rows {0, 1, 2}, -1 gives place 0 and place 2 gives -1, the end. The result is a place
    // in rows, not a message number; the two differ once rows holds repeats.
    int ReadNextSelectedMessage(int position, QString* text) override
    {
        const int row = position + 1;
        if (row >= rows.size())
            return -1;
        // Counted only after the end check, so the call that finds the end does not bring Esc any
        // nearer.
        ++reads;
        CMailManeger& manager = TheMailManager();
        *text = manager.ReadMessageText(folder, rows[row], manager.ReadFolderIndex(folder));
        return row;
    }
    // QList::value gives 0 past the end, so tests that set no flags, or fewer flags than rows,
    // still work.
    int RowServerFlags(int row) override { return rowFlags.value(row); }
    void BeginProgress(qint64 total) override
    {
        progressTotal = total;
        progressOn = true;
    }
    void SetProgressPosition(qint64 position) override { positions.append(position); }
    void EndProgress() override { progressOn = false; }
    void SetStatusText(const QString& text) override { statusTexts.append(text); }
    // Esc depends on the number of reads, not on time, which makes the point of interruption
    // repeatable. Once reached it stays held until a test resets reads or escapeAfter.
    bool EscapeHeld() override { return escapeAfter >= 0 && reads >= escapeAfter; }

    QString folder;
    QList<int> rows;
    QList<int> rowFlags;
    int reads = 0;
    int escapeAfter = -1;  // Esc is held once this many messages were read; -1 never
    // Stays -1 until BeginProgress runs, which lets a test tell "no progress bar was opened" from
    // "opened with total 0".
    qint64 progressTotal = -1;
    bool progressOn = false;
    QList<qint64> positions;
    QStringList statusTexts;

private:
    MessageExportServices* previous_ = nullptr;
};

// Lower-case hex, compared as a plain string with the "sha256" values the reader script prints, so
// both sides need the same spelling.
QString Sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Text without its line-end style and trailing line ends.
QString Normalised(QString text)
{
    // Has to come before the loop, which looks for a bare line feed only: "a\r\n\r\n" becomes
    // "a\n\n" and then "a".
    text.replace(u"\r\n"_s, u"\n"_s);
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// One stored message as the comparison needs it.
struct StoredMessage {
    QString from, to, subject, date, messageId, mailer, body;
    QStringList attachmentHashes;
};

// Gives the expected side of the comparisons, read through the mail manager's own accessors. The
// index is read once up front, so the folder must not change during the loop.
QList<StoredMessage> StoredMessages(const QString& folder)
{
    CMailManeger& manager = TheMailManager();
    const QString index = manager.ReadFolderIndex(folder);
    QList<StoredMessage> messages;
    for (int n = 0; n < manager.CountFolderMessages(folder, nullptr); ++n) {
        const QString text = manager.ReadMessageText(folder, n, index);
        StoredMessage m;
        m.from = manager.GetHeaderValue(text, u"From: "_s);
        m.to = manager.GetHeaderValue(text, u"To: "_s);
        m.subject = manager.GetHeaderValue(text, u"Subject: "_s);
        m.date = manager.GetHeaderValue(text, u"Date: "_s);
        m.messageId = manager.GetHeaderValue(text, u"Message-ID: "_s);
        m.mailer = manager.GetHeaderValue(text, u"X-Mailer: "_s);
        // The stored body is in transfer form, where a line beginning with a dot carries one more.
        // The reader returns the plain text, so the extra dot has to go before the two can be
        // compared.
        m.body = Normalised(UndoDotStuffing(manager.GetBodyText(text), true));
        QStringList paths;
        manager.GetAttachmentFileList(text, &paths);
        // Attachments are compared by content, not by path, since an imported copy may be kept
        // under another file name. The list order is kept and is part of the comparison.
        for (const QString& path : paths)
            m.attachmentHashes.append(Sha256(ReadAll(path)));
        messages.append(m);
    }
    return messages;
}

// Corpus files are stored in a fresh folder, exported through the fake selection, written to disk
// and parsed by Python, and the result is compared with what the manager says is stored.
// GoogleTest builds a new fixture for each test, so each starts with the same five messages and
// with the settings below in force.
class MessageExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(corpusDir.isValid());
        QString error;
        ASSERT_TRUE(corpus::Write(corpusDir.path(), 0, &error)) << error.toStdString();
        source = env.MakeFolder(u"受信"_s);
        // File message-N becomes folder number N-1, because messages are stored in this order.
        // Tests that look at index 3 mean message-4.eml.
        for (int n = 1; n <= 5; ++n)
            StoreEml(corpusDir.filePath(u"message-%1.eml"_s.arg(n)), source);
        // An ASSERT inside StoreEml leaves only that helper and the loop goes on. This count
        // confirms that five messages arrived before a test indexes into them.
        ASSERT_EQ(TheMailManager().CountFolderMessages(source, nullptr), 5);
    }

    // The message as a receiver hands it over (transfer form), stored as received mail.
    static void StoreEml(const QString& path, const QString& folder)
    {
        QByteArray bytes = ReadAll(path);
        // Reducing to LF first keeps existing CRLF pairs from becoming CR CR LF: "a\r\nb\n" turns
        // into "a\nb\n" and then "a\r\nb\r\n". Files with either line-end style can thus be
        // stored.
        bytes.replace("\r\n", "\n").replace("\n", "\r\n");
        ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, ApplyDotStuffingA(bytes, true), folder, 0, nullptr,
                                                          nullptr, true, false));
    }

    QString Export(const QString& folder, const QString& name, bool mbox = true)
    {
        services.SelectAll(folder);
        const QString text = TheMailManager().BuildRebuiltMailbox(mbox);
        // The QString serves as a byte container here. toLatin1 cannot represent a character of
        // 256 or more, so one would be lost in the file and show up later only as a puzzling
        // difference in the text.
        for (const QChar c : text)
            EXPECT_LT(c.unicode(), 256) << "every character of a rebuilt text is one byte";
        return env.WriteFile(name, text.toLatin1());
    }

    // Runs the script and parses its standard output as JSON. ADD_FAILURE is used because an
    // ASSERT cannot leave a function that returns a value. The caller gets an empty array on
    // failure, as it does for output that is not a JSON array, so it must check the size.
    static QJsonArray ReadBack(const QString& path)
    {
        QByteArray output, errors;
        if (!peers::RunProgram(u"python3"_s, {kReaderScript, path}, QString(), &output, &errors)) {
            ADD_FAILURE() << "reader failed: " << errors.toStdString();
            return {};
        }
        return QJsonDocument::fromJson(output).array();
    }

    // Python's reading of the file equals the stored messages.
    static void ExpectReadBackAsStored(const QJsonArray& read, const QList<StoredMessage>& stored)
    {
        // The sizes must agree before the loop indexes both lists. On failure only this helper
        // returns; the calling test continues with its next line.
        ASSERT_EQ(read.size(), stored.size());
        for (qsizetype n = 0; n < stored.size(); ++n) {
            SCOPED_TRACE(n);
            const QJsonObject m = read[n].toObject();
            const StoredMessage& s = stored[n];
            EXPECT_EQ(m[u"subject"].toString(), s.subject);
            EXPECT_EQ(m[u"from"].toString(), s.from);
            EXPECT_EQ(m[u"to"].toString(), s.to);
            EXPECT_EQ(m[u"date"].toString(), s.date);
            EXPECT_EQ(m[u"message-id"].toString(), s.messageId);
            EXPECT_EQ(Normalised(m[u"text"].toString()), s.body);
            QStringList hashes;
            for (const QJsonValue a : m[u"attachments"].toArray())
                hashes.append(a.toObject()[u"sha256"].toString());
            EXPECT_EQ(hashes, s.attachmentHashes);
            // Python's email parser reports malformed input as defects instead of failing, so a
            // message could read back with the right fields and still be badly built. The whole
            // object is printed to show which defect it was.
            EXPECT_TRUE(m[u"defects"].toArray().isEmpty()) << QJsonDocument(m).toJson().toStdString();
            // A rebuild has to replace an existing X-Mailer line, not add a second one beside it.
            EXPECT_EQ(m[u"x-mailer-count"].toInt(), 1);
        }
    }

    // Members are destroyed in reverse order, so the settings go back first and the fake services
    // are uninstalled before the environment they work in disappears.
    corpus::ImportEnvironment env;
    FakeExportServices services;
    QTemporaryDir corpusDir;
    QString source;
    const ScopedSetting<int> caseSeparator_{CaseMboxSeparator, 1};
    // 42 * 1024 * 1024. The size limit test lowers it for a single export.
    const ScopedSetting<int> maxReceive_{MaxReceiveMailLen, 44040192};
    // With 0, messages without attachments are exported too. The test for attachments only
    // overrides this with 1 in its own scope.
    const ScopedSetting<int> onlyAttached_{RebuildOnlyAttachMail, 0};
};

// Japanese text in three charsets, attachments, and body lines that begin "From ", ">From ",
// ">>From " and "." come back from the mailbox as they are stored.
TEST_F(MessageExportTest, ExportedMailboxReadsBackAsStoredMessages)
{
    const QList<StoredMessage> stored = StoredMessages(source);
    // Checks the test data, not the export: without such a line in the first message, the quoting
    // would go unexercised and the comparison could pass for nothing.
    ASSERT_TRUE(stored[0].body.contains(u"\n>>From twice\n"_s)) << "the corpus holds the lines that need care";
    const QJsonArray read = ReadBack(Export(source, u"export.mbox"_s));
    ExpectReadBackAsStored(read, stored);
    // Two empty hash lists would also compare equal, so the number of attachments is pinned for
    // one message.
    EXPECT_EQ(read[3].toObject()[u"attachments"].toArray().size(), 2);

    // Progress counts messages, not bytes: total 5, then one step for each message done.
    EXPECT_EQ(services.progressTotal, 5);
    EXPECT_FALSE(services.progressOn);
    EXPECT_EQ(services.positions, (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(services.statusTexts.first(), QString::fromUtf16(kExportFirstStatus));
    EXPECT_EQ(services.statusTexts.last(), QString::fromUtf16(kExportDoneStatus));
}

// Exported, imported and exported again twice over: the same messages each time, and one
// rebuild note in the X-Mailer line however often the message was rebuilt.
TEST_F(MessageExportTest, ReimportedExportGivesTheSameMessagesWithOneRebuildNote)
{
    // Taken once from the original folder and kept through the rounds, so small changes that add
    // up over several exports are seen. The read-back check inside the loop compares with the
    // current folder instead.
    const QList<StoredMessage> stored = StoredMessages(source);
    QString folder = source;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const QString file = Export(folder, u"round%1.mbox"_s.arg(round));
        const QJsonArray read = ReadBack(file);
        ExpectReadBackAsStored(read, StoredMessages(folder));
        for (const QJsonValue m : read) {
            const QString mailer = m.toObject()[u"x-mailer"].toString();
            // The file of round 1 has no note. Round 2 exports messages that already carry this
            // program's X-Mailer and adds the note; round 3 meets an existing note and must leave
            // the count at 1.
            EXPECT_EQ(mailer.count(QStringView(kRebuiltByNote)), round == 1 ? 0 : 1) << mailer.toStdString();
        }
        // The folder filled here is the source of the next round's export.
        folder = env.MakeFolder(u"imported%1"_s.arg(round));
        ASSERT_TRUE(TheMailManager().ImportMessageFiles(file, kImportUnixMailbox, QString(), folder, false));
        const QList<StoredMessage> imported = StoredMessages(folder);
        ASSERT_EQ(imported.size(), stored.size());
        for (qsizetype n = 0; n < stored.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(imported[n].subject, stored[n].subject);
            EXPECT_EQ(imported[n].from, stored[n].from);
            EXPECT_EQ(imported[n].date, stored[n].date);
            EXPECT_EQ(imported[n].messageId, stored[n].messageId);
            EXPECT_EQ(imported[n].body, stored[n].body);
            EXPECT_EQ(imported[n].attachmentHashes, stored[n].attachmentHashes);
            // Compared with fixed texts and not with stored[n].mailer, as this is the one field a
            // rebuild is meant to change.
            EXPECT_EQ(imported[n].mailer,
                      round == 1 ? u"Korvi-M Ver5.00"_s : u"Korvi-M Ver5.00 (rebuilt by Korvi Ver5.00)"_s);
        }
    }
}

// The stored value already ends in a note from Ver4.00. That note is replaced by the current one,
// so the result has a single note and "Foo Mail 1.0" stays in front.
TEST_F(MessageExportTest, ForeignMailerKeepsItsNameAndGetsOneNote)
{
    const QString folder = env.MakeFolder(u"mailer"_s);
    StoreEml(env.WriteFile(u"m.eml"_s,
                           "From: a@example.jp\nSubject: s\nX-Mailer: Foo Mail 1.0 (rebuilt by Korvi "
                           "Ver4.00)\nDate: Mon, 14 Dec 2026 10:00:00 +0900\n\nbody\n"),
             folder);
    const QJsonArray read = ReadBack(Export(folder, u"mailer.mbox"_s));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].toObject()[u"x-mailer"].toString(), u"Foo Mail 1.0 (rebuilt by Korvi Ver5.00)"_s);
}

TEST_F(MessageExportTest, OnlyMessagesWithAttachmentsWhenAsked)
{
    // Overrides the fixture's 0. This local ends before the fixture does, so the values are
    // restored in the right order.
    const ScopedSetting<int> only{RebuildOnlyAttachMail, 1};
    const QJsonArray read = ReadBack(Export(source, u"attached.mbox"_s));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].toObject()[u"subject"].toString(), StoredMessages(source)[3].subject);
}

// A result that would pass MaxReceiveMailLen ends before the message that would pass it, and
// the user is told; Esc ends the export with the messages done so far.
TEST_F(MessageExportTest, SizeLimitAndEscEndTheExportAtAWholeMessage)
{
    services.SelectAll(source);
    // Finds the end of the second entry. An entry ends in CRLF and the next opens with CRLF and
    // "From ", which gives the pattern searched for. Body lines cannot match, since theirs become
    // ">From ", and header lines have a colon after "From". If the first search finds nothing, the
    // outer one starts at 0, fails too, and the ASSERT below stops the test.
    const QString whole = TheMailManager().BuildRebuiltMailbox(true);
    // Boundaries are new on every build but always of one length, so entries keep their lengths.
    const qsizetype third = whole.indexOf(u"\r\n\r\nFrom "_s, whole.indexOf(u"\r\n\r\nFrom "_s) + 1);
    ASSERT_GT(third, 0);
    {
        // The first two entries take third + 2 characters, the 2 being the CRLF that closes the
        // second. Five more are too few for the third entry, so a correct export stops after two
        // messages instead of writing a part of the third.
        const ScopedSetting<int> limit{MaxReceiveMailLen, int(third + 2 + 5)};
        const QJsonArray read = ReadBack(Export(source, u"cut.mbox"_s));
        ASSERT_EQ(read.size(), 2);
        EXPECT_EQ(env.boxes.texts(), QStringList{StringTableText(ExportCutShortStringId)});
        EXPECT_FALSE(services.progressOn);
        // A cut export closes the progress bar but does not report itself as done, while an export
        // ended by Esc does, as checked further down.
        EXPECT_NE(services.statusTexts.last(), QString::fromUtf16(kExportDoneStatus));
    }
    services.statusTexts.clear();
    // The two builds above have already raised the counter past 3, so without this reset Esc would
    // be held from the start.
    services.reads = 0;
    services.escapeAfter = 3;
    const QJsonArray read = ReadBack(Export(source, u"esc.mbox"_s));
    // Esc is noticed after the third read, and the message just read is still written out.
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[2].toObject()[u"subject"].toString(), StoredMessages(source)[2].subject);
    EXPECT_EQ(services.statusTexts.last(), QString::fromUtf16(kExportDoneStatus));
}

TEST_F(MessageExportTest, NothingSelectedGivesNothing)
{
    services.rows.clear();
    EXPECT_TRUE(TheMailManager().BuildRebuiltMailbox(true).isEmpty());
    // Still the initial value: an empty selection returns before a progress bar is opened.
    EXPECT_EQ(services.progressTotal, -1);
}

// Without the mbox flag the rebuilt texts are joined as they are: transfer form, end lines kept.
TEST_F(MessageExportTest, PlainExportJoinsTransferForms)
{
    services.SelectAll(source);
    const QString text = TheMailManager().BuildRebuiltMailbox(false);
    // One end line for each of the five messages. A body line "." does not disturb the count,
    // because in transfer form it is written "..".
    EXPECT_EQ(text.count(u"\r\n.\r\n"_s), 5);
    EXPECT_FALSE(text.contains(u"Resent-"_s)) << "the re-send's own fields are not the message's";
}

struct MboxCase {
    const char* name;
    const char16_t* message;  // transfer form
    // True puts a CRLF ahead of the separator line, the blank line that parts an entry from the
    // one before it.
    bool leadingLineBreak;
    const char16_t* entry;
};

// Calls the conversion directly, without folders or a selection. Quoting adds one ">" to a line
// made of any number of ">" followed by "From ", so a reader can undo it by taking one away;
// "Fromage" lacks the space and stays. In the fourth case there is no From header, so the address
// is empty and the separator line shows two spaces before the date.
TEST(MboxEntry, FromLinesAreQuotedAndTheSeparatorLineMade)
{
    const MboxCase cases[] = {
        {"body lines beginning From, >From and >>From get one more >",
         u"From: Taro <taro@example.jp>\r\nDate: Mon, 14 Dec 2026 10:00:00 +0900\r\n\r\nFrom here\r\n>From "
         u"there\r\n>>From far\r\nx From not at the start\r\nFromage\r\n.\r\n",
         false,
         u"From taro@example.jp Mon, 14 Dec 2026 10:00:00 +0900\r\nFrom: Taro <taro@example.jp>\r\nDate: Mon, 14 Dec "
         u"2026 10:00:00 +0900\r\n\r\n>From here\r\n>>From there\r\n>>>From far\r\nx From not at the start\r\n"
         u"Fromage\r\n"},
        {"dot-stuffing is undone and the end line goes; a line break leads",
         u"From: a@example.jp\r\nDate: d\r\n\r\n..dot\r\n.\r\n", true,
         u"\r\nFrom a@example.jp d\r\nFrom: a@example.jp\r\nDate: d\r\n\r\n.dot\r\n"},
        {"a folded From value is unfolded", u"From: \"Long Name\"\r\n <b@example.jp>\r\nDate: d\r\n\r\nx\r\n.\r\n",
         false, u"From b@example.jp d\r\nFrom: \"Long Name\"\r\n <b@example.jp>\r\nDate: d\r\n\r\nx\r\n"},
        {"a text that begins From is quoted too", u"From x\r\nDate: d\r\n\r\nx\r\n.\r\n", false,
         u"From  d\r\n>From x\r\nDate: d\r\n\r\nx\r\n"},
        {"a text without a line end at its end gets one", u"From: a@example.jp\r\nDate: d\r\n\r\nlast", false,
         u"From a@example.jp d\r\nFrom: a@example.jp\r\nDate: d\r\n\r\nlast\r\n"},
    };
    for (const MboxCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TheMailManager().ToMboxText(QString::fromUtf16(c.message), c.leadingLineBreak),
                  QString::fromUtf16(c.entry));
    }
}

TEST(MboxEntry, SeparatorLineIsCutTo150Characters)
{
    const QString date = u"x"_s.repeated(200);
    const QString line = TheMailManager().MakeMboxFromLine(u"From: a@example.jp\r\nDate: "_s + date + u"\r\n\r\n"_s);
    EXPECT_EQ(line, (u"From a@example.jp "_s + date).left(150) + u"\r\n"_s);
}

}  // namespace

namespace {

// Messages as a receiver stores them with the account's receive log on: the raw message in the
// log mailbox and an "X-Korvi-Log: " line pointing at it.
class ReconstructTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash matters, as Store joins the log's file name straight onto this text.
        // The global changes for the whole process; logFolder_ below was set up with the earlier
        // value before SetUp ran.
        DataFolders.receiveLogFolder = env.dir.filePath(u"Log/Receive/"_s);
        QDir().mkpath(DataFolders.receiveLogFolder);
        folder = env.MakeFolder(u"受信"_s);
    }
    // Stores the message (transfer form); with a log, after appending it to the log mailbox.
    void Store(const QByteArray& transfer, bool logged)
    {
        CMailManeger& manager = TheMailManager();
        QString extra;
        if (logged) {
            const QString log = DataFolders.receiveLogFolder + u"a1_261215.mbx"_s;
            // Has to be read before the append: the old size is where this message will start. For
            // a log that does not exist yet QFileInfo gives 0, which is right for the first
            // message.
            const qint64 offset = QFileInfo(log).size();
            QFile file(log);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(transfer);
            // Closing writes out buffered data, so the source is in the log before a stored
            // message points to it.
            file.close();
            extra = manager.MakeLogHeader(u"a1_261215.mbx"_s, offset, transfer.size());
        }
        ASSERT_TRUE(manager.StoreReceivedMessage(nullptr, transfer, folder, 0, logged ? &extra : nullptr, nullptr, true,
                                                 false));
    }
    // The body goes in as it is, so the caller passes base64 text already in transfer form. The
    // number appears in the subject and the Message-ID, which lets a test tell the messages apart,
    // and the Received line marks the source as opposed to a rebuilt message.
    static QByteArray Message(int n, const QByteArray& body)
    {
        return "Received: from relay.example.net by mx.example.jp; Mon, 14 Dec 2026 10:05:00 +0900\r\n"
               "From: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <taro.yamada@example.net>\r\nTo: hanako@example.jp\r\n"
               "Subject: =?UTF-8?B?5Y+X5L+h6Kmm6aiT?= "
               + QByteArray::number(n) + "\r\nDate: Mon, 14 Dec 2026 10:05:00 +0900\r\nMessage-ID: <source."
               + QByteArray::number(n)
               + "@example.net>\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: "
                 "base64\r\n\r\n"
               + body + "\r\n.\r\n";
    }

    corpus::ImportEnvironment env;
    FakeExportServices services;
    QString folder;
    const ScopedSetting<QString> logFolder_{DataFolders.receiveLogFolder};
    const ScopedSetting<int> limit_{MaxRebuildCount, 2000};
};

// Three messages take the different routes: the first has a usable source in the log, the second
// has no log entry, and the third has one with an empty body. Only the first comes back from the
// log, with its "..dot line" still in transfer form.
TEST_F(ReconstructTest, KeptSourceAsReceivedElseTheRebuiltMessage)
{
    const QByteArray logged = Message(1, "5pel5pys6Kqe44Gu5pys5paH44Gn44GZ44CC\r\n..dot line");
    Store(logged, true);
    Store(Message(2, "5pel5pys6Kqe44Gu5pys5paH44Gn44GZ44CC"), false);
    Store(Message(3, ""), true);  // a logged source without a body counts as none
    services.SelectAll(folder);
    services.rowFlags = {kRowReadFlag, kRowServerMarkFlag, kRowReadFlag | kRowServerMarkFlag};

    int count = 0;
    QList<int> flags;
    const QStringList texts = TheMailManager().ReconstructSelection(&count, &flags);
    ASSERT_EQ(count, 3);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], QString::fromLatin1(logged)) << "byte for byte as received";
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        // Index n holds message n + 1. Case is ignored because a rebuilt header may spell the
        // field name differently from the source.
        EXPECT_TRUE(texts[n].contains(u"Message-Id: <source.%1@example.net>"_s.arg(n + 1), Qt::CaseInsensitive));
        EXPECT_TRUE(texts[n].endsWith(u"\r\n.\r\n"_s));
        EXPECT_FALSE(texts[n].contains(u"Resent-"_s));
        EXPECT_FALSE(texts[n].contains(u"Received:"_s)) << "a rebuilt message, not the source";
    }
    // One value for each row, in selection order. The third row has both flags set, and 5 is 1 |
    // 4.
    EXPECT_EQ(flags, (QList<int>{1, 4, 5}));
    EXPECT_TRUE(services.statusTexts.contains(QString::fromUtf16(kReconstructStatus)));
    // A single space is the last text set, which blanks the status bar once the work is over.
    EXPECT_EQ(services.statusTexts.last(), u" "_s);
}

TEST_F(ReconstructTest, EscOrTooManySelectedGiveNothing)
{
    for (int n = 1; n <= 3; ++n)
        Store(Message(n, "Ym9keQ=="), true);
    services.SelectAll(folder);
    services.escapeAfter = 2;
    // Both outputs start with values that a correct call has to overwrite, so the checks below
    // show that they are reset even when nothing is returned. Unlike the mailbox export, Esc here
    // discards the messages already read.
    int count = -1;
    QList<int> flags{9};
    EXPECT_TRUE(TheMailManager().ReconstructSelection(&count, &flags).isEmpty());
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(flags.isEmpty());

    services.escapeAfter = -1;
    // The same message 2001 times over: only the length of the selection counts, so one stored
    // message is enough to pass the limit of 2000.
    services.rows = QList<int>(2001, 0);
    EXPECT_TRUE(TheMailManager().ReconstructSelection(&count, &flags).isEmpty());
    EXPECT_EQ(env.boxes.texts(), QStringList{u"選択数を 2000 以下にしてください。"_s});
    // The 2 is left from the interrupted run above; the refused call adds nothing to it.
    EXPECT_EQ(services.reads, 2) << "nothing is read once the selection is refused";

    // Exactly at the limit, so the selection is accepted and repeated rows are returned once per
    // row.
    services.rows = QList<int>(2000, 0);
    EXPECT_EQ(TheMailManager().ReconstructSelection(&count, &flags).size(), 2000);
}

}  // namespace
