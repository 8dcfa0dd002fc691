// Saving the selection to a file in code page 932: a Japanese Unix mailbox that Python's mailbox
// module reads back message for message, the forms that drop the program's own fields or the
// dot-stuffing, a selection past the joined limit written message by message with the same
// bytes, and a file that cannot be written.

#include "reg_list_reload_fixture.h"

#include "foundation/mailer_settings.h"
#include "mail/header_only_text.h"
#include "platform/code_page_932.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "views/list/message_list_model.h"

#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

// Stores mail texts as a folder's mailbox, status and index files, shows the folder with
// everything selected, saves the selection and compares the bytes written, either directly or
// through Python's mailbox module. ShowStored does the first half, and Saved reads the result back
// from savedPath. Settings that shape the list, such as ThreadViewing, must be set before
// ShowStored, because it reloads the folder; those that shape the saved text need only be set
// before the save call. Rows run oldest first, so the expected bytes are the stored texts in their
// order.
class SavingTest : public ListFixture {
protected:
    void SetUp() override
    {
        // Comes first because it builds the frame and the list that the tests use.
        ListFixture::SetUp();
        NewItemOnTop = 0;
    }
    // The folder's three files with the stored (dot-stuffed) texts; message i answers
    // parents[i] when given (-1: none).
    void ShowStored(const QStringList& texts, const std::vector<int>& parents = {})
    {
        folder = Folder(u"受信"_s);
        QFile mailbox(GetMailboxPath(folder));
        ASSERT_TRUE(mailbox.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString status;
        QString index;
        qint64 offset = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Offsets and lengths in the index count bytes of UTF-16 text, two for each of these
            // characters, not characters.
            const QByteArray bytes = Utf16(texts[i]);
            ASSERT_EQ(mailbox.write(bytes), bytes.size());
            // Eight lines make a record. The last holds the message's own id and the id it
            // answers, each closed by \x01; an empty second part means it answers nothing.
            index += QString::number(offset) + u"\r\n"_s + QString::number(bytes.size())
                     + u"\r\nsender@example.jp\r\nreader@example.jp\r\n件名\r\n1700000000\r\n00\r\n<s"_s
                     + QString::number(i) + u"@example.jp>\x01"_s
                     + (size_t(i) < parents.size() && parents[size_t(i)] >= 0
                            ? u"<s%1@example.jp>"_s.arg(parents[size_t(i)])
                            : QString())
                     + u"\x01\r\n"_s;
            // The second digit marks the message as read.
            status += u"11000\r\n"_s;
            offset += bytes.size();
        }
        // Closing flushes the buffered text, so the whole mailbox is on disk before Reload.
        mailbox.close();
        WriteFolder(folder, status, index);
        list->Reload(folder, true);
        // One row for each text also shows that threads are open after loading; selectAll then
        // reaches every message.
        ASSERT_EQ(list->GetRowCount(), int(texts.size()));
        list->selectAll();
    }
    QByteArray Saved() const
    {
        QFile file(savedPath);
        // A file that cannot be opened gives the same empty result as an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString folder;
    // dir_ belongs to the base class, so it already exists when this path is built.
    QString savedPath = dir_.path() + u"/保存.mbox"_s;
    const ScopedSetting<int> viewByEuc_{ViewByEuc, 0};
    const ScopedSetting<int> excludeLog_{ExcludeKorviLogId, 0};
    // Has the same name as a member of the base class. This one is destroyed first and puts back
    // the base's value, and then the base puts back the original.
    const ScopedSetting<int> threadViewing_{ThreadViewing, 0};
    const ScopedSetting<int> threadView_{ThreadViewFlag, 0};
    const ScopedSetting<int> groupOperation_{EnGroupOperationForFth, 1};
};

QString SavedMail(const QString& subject, const QString& body)
{
    // The body brings its own line end, so an empty body leaves the text ending with the blank
    // line after the header.
    return u"From: 差出人 <from@example.jp>\r\nSubject: "_s + subject
           + u"\r\nDate: Mon, 08 Jan 2024 09:21:00 +0900\r\n\r\n"_s + body;
}

TEST_F(SavingTest, AJapaneseMailboxReadsBackWithPythonsMailboxInCp932)
{
    // The second message has a body line starting "From " and a stuffed dot, the two things a
    // mailbox has to change. The third has circled digits, which cp932 can hold but plain
    // Shift_JIS cannot.
    ShowStored({SavedMail(u"会議の件"_s, u"明日の会議は十時からです。\r\n"_s),
                SavedMail(u"資料"_s, u"From Tokyo with love\r\n..\r\n終わり\r\n"_s),
                SavedMail(u"ー～①"_s, u"全角記号と丸数字①②\r\n"_s)});
    // The final 1 asks for the mailbox form; the tests that pass 0 get the texts back to back with
    // nothing between them.
    ASSERT_TRUE(list->SaveSelectionToFile(savedPath, CRegList::kExportAsStored, 1));

    // Python reads the file as a Unix mailbox and each message's bytes as cp932.
    const QString script
        = uR"(
import json, mailbox, sys
box = mailbox.mbox(sys.argv[1], create=False)
print(json.dumps([box.get_bytes(key).decode('cp932') for key in box.keys()]))
)"_s;
    QProcess python;
    // With -c, the argument after the script becomes sys.argv[1], the path the script opens.
    python.start(u"python3"_s, {u"-c"_s, script, savedPath});
    ASSERT_TRUE(python.waitForFinished(30000));
    // Bytes that are not valid cp932 raise an error in decode(), so they show up here as a nonzero
    // exit code.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray messages = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    ASSERT_EQ(messages.size(), 3);
    // Carriage returns are dropped, so the comparison does not depend on the line ends Python
    // hands back.
    const auto lines = [](const QString& text) { return text.split(u'\n').replaceInStrings(u"\r"_s, QString()); };
    // Six parts cover three header lines, the blank line, the body line and the empty end; blank
    // lines after that are not compared.
    EXPECT_EQ(lines(messages[0].toString()).mid(0, 6),
              lines(SavedMail(u"会議の件"_s, u"明日の会議は十時からです。\r\n"_s)).mid(0, 6));
    // The line of one dot comes back unstuffed; a body line starting "From " is quoted.
    EXPECT_TRUE(messages[1].toString().contains(u">From Tokyo with love\n.\n終わり"_s)
                || messages[1].toString().contains(u">From Tokyo with love\r\n.\r\n終わり"_s))
        << messages[1].toString().toStdString();
    EXPECT_TRUE(messages[2].toString().contains(u"Subject: ー～①"_s)) << messages[2].toString().toStdString();
    EXPECT_TRUE(messages[2].toString().contains(u"全角記号と丸数字①②"_s));
}

TEST_F(SavingTest, FormsDropTheProgramsFieldsOrTheStuffing)
{
    const QString logged = u"From: a@example.jp\r\nSubject: 件\r\nX-Korvi-Log: 20240108.mbx 12\r\n\r\n本文\r\n..\r\n"_s;
    struct Case {
        const char* name;
        int form;
        int excludeLog;
        QString expected;
    };
    // Each form changes one thing. Unstuffing turns the line of two dots into one dot and keeps
    // the log line; the last form, with ExcludeKorviLogId on, drops the log line and keeps both
    // dots.
    const Case cases[] = {
        {"as stored", CRegList::kExportAsStored, 0, logged},
        {"unstuffed", CRegList::kExportUnstuffed, 0,
         u"From: a@example.jp\r\nSubject: 件\r\nX-Korvi-Log: 20240108.mbx 12\r\n\r\n本文\r\n.\r\n"_s},
        {"without the log line", CRegList::kExportWithoutStatusFields, 1,
         u"From: a@example.jp\r\nSubject: 件\r\n\r\n本文\r\n..\r\n"_s},
    };
    for (const Case& c : cases) {
        ExcludeKorviLogId = c.excludeLog;
        ShowStored({logged});
        ASSERT_TRUE(list->SaveSelectionToFile(savedPath, c.form, 0)) << c.name;
        // All cases save to the same path and each result is shorter than the one before, so
        // leftover bytes of an earlier case would show.
        EXPECT_EQ(Saved(), platform::StringToCp932Bytes(c.expected)) << c.name;
    }
}

TEST_F(SavingTest, FortyMillionBytesAreWrittenMessageByMessageWithTheSameBytes)
{
    // 40 messages of 1,000,000 stored bytes: past the joined limit of 31,457,280.
    QStringList texts;
    for (int i = 0; i < 40; ++i) {
        const QString head = SavedMail(u"大きな添付 %1"_s.arg(i), QString());
        // The fill makes each text exactly 500000 characters with its CRLF, whatever the length of
        // the number in the subject; as UTF-16 that is 1,000,000 bytes.
        const qsizetype fill = 500000 - head.size() - 2;
        // The letter changes with each message and starts over after 26, so swapped or repeated
        // neighbours would differ from the expected bytes.
        texts.append(head + QString(fill, QChar(u'a' + i % 26)) + u"\r\n"_s);
    }
    ShowStored(texts);
    qint64 stored = 0;
    for (int item = 0; item < list->ItemCount(); ++item)
        stored += list->Items()[item].length;
    ASSERT_EQ(stored, 40000000);
    // Guards the setup: at or under the limit, the message by message path would not be the one
    // tested.
    ASSERT_GT(stored, CRegList::kJoinedTextLimit);

    // An old, longer file is emptied first.
    ASSERT_TRUE(WriteBytes(savedPath, QByteArray(25000000, 'x')));
    ASSERT_TRUE(list->SaveSelectionToFile(savedPath, CRegList::kExportAsStored, 0));
    const QByteArray saved = Saved();
    QByteArray expected;
    for (const QString& text : texts)
        expected += platform::StringToCp932Bytes(text);
    // Each text has 8 Japanese characters of two bytes, so it is 500008 bytes in cp932 and
    // 20,000,320 for all 40. That is less than the old file, whose tail would show up in the size.
    EXPECT_EQ(saved.size(), expected.size());
    // Compared as one truth value, so a mismatch does not print both 20 MB arrays.
    EXPECT_TRUE(saved == expected);
}

TEST_F(SavingTest, AClosedThreadSavesItsHiddenRepliesInThreadOrder)
{
    // A head, a later message of another thread, and two replies to the head stored after it.
    const QStringList texts = {SavedMail(u"親"_s, u"最初\r\n"_s), SavedMail(u"別件"_s, u"別\r\n"_s),
                               SavedMail(u"Re: 親"_s, u"返信一\r\n"_s), SavedMail(u"Re: Re: 親"_s, u"返信二\r\n"_s)};
    // Has to precede ShowStored, whose Reload turns the setting into ThreadViewFlag.
    ThreadViewing = 1;
    // Message 2 answers 0 and message 3 answers 2, so 0, 2 and 3 form one thread while message 1
    // stands alone between them in the mailbox.
    ShowStored(texts, {-1, -1, 0, 2});
    ASSERT_EQ(ThreadViewFlag, 1);
    list->CloseAllThreads();
    // The closed head stands for its two replies, and the unrelated message keeps its own row.
    ASSERT_EQ(list->GetRowCount(), 2);
    ASSERT_EQ(list->GetRowThreadState(0), CRegList::kClosedHeadRow);
    // ShowStored left everything selected; only the head's row may be selected here, so that the
    // replies can reach the file only through it.
    list->selectionModel()->clearSelection();
    list->selectionModel()->select(list->ListModel()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Message 1 is left out although it is stored between the head and the replies.
    const QByteArray thread = platform::StringToCp932Bytes(texts[0] + texts[2] + texts[3]);
    struct Case {
        const char* name;
        int form;
        int groupOperation;
        QByteArray expected;
    };
    const Case cases[] = {
        {"joined", CRegList::kExportAsStored, 1, thread},
        {"message by message", CRegList::kExportPerMessage, 1, thread},
        {"the head alone when thread operations are off", CRegList::kExportAsStored, 0,
         platform::StringToCp932Bytes(texts[0])},
    };
    for (const Case& c : cases) {
        EnGroupOperationForFth = c.groupOperation;
        ASSERT_TRUE(list->SaveSelectionToFile(savedPath, c.form, 0)) << c.name;
        EXPECT_EQ(Saved(), c.expected) << c.name;
    }
}

TEST_F(SavingTest, AClosedThreadLacksABodyWhenAHiddenReplyIsOnlyItsHeader)
{
    const QString headerOnly = u"From: a@example.jp\r\nSubject: Re: 件\r\n\r\n\r\n"_s;
    // Confirms that the sample counts as a header without a body, on which the expected results
    // below rest.
    ASSERT_TRUE(IsHeaderOnlyText(headerOnly));
    ThreadViewing = 1;
    // Two threads: items 0, 1 and 2, and items 3 and 4.
    ShowStored({SavedMail(u"件"_s, u"本文\r\n"_s), SavedMail(u"Re: 件"_s, u"本文\r\n"_s), headerOnly,
                SavedMail(u"他"_s, u"本文\r\n"_s), SavedMail(u"Re: 他"_s, u"本文\r\n"_s)},
               {-1, 0, 1, -1, 3});
    list->CloseAllThreads();
    ASSERT_EQ(list->GetRowCount(), 2);
    // Row 0 hides item 2, which is only a header, and one such reply is enough although item 1 has
    // its body. Row 1 hides only item 4, which has one.
    EXPECT_TRUE(list->ClosedRepliesLackBody(0));
    EXPECT_FALSE(list->ClosedRepliesLackBody(1));
    list->OpenAllThreads();
    EXPECT_FALSE(list->ClosedRepliesLackBody(0)) << "an open thread hides nothing";
}

TEST_F(SavingTest, AFileThatCannotBeWrittenFailsAndNothingSelectedSucceeds)
{
    ShowStored({SavedMail(u"件"_s, u"本文\r\n"_s)});
    // Opening a file for writing does not create its folder, so this path fails.
    EXPECT_FALSE(list->SaveSelectionToFile(dir_.path() + u"/no such folder/保存.mbox"_s, 0, 0));
    list->selectionModel()->clearSelection();
    // The same path succeeds with nothing selected, so an empty selection does not depend on the
    // file being writable.
    EXPECT_TRUE(list->SaveSelectionToFile(dir_.path() + u"/no such folder/保存.mbox"_s, 0, 0));
}

TEST_F(SavingTest, SavedAsAMailboxEachOfThreeMessagesAfterTheFirstFollowsItsFromLine)
{
    ShowStored({SavedMail(u"一"_s, u"本文一\r\n"_s), SavedMail(u"二"_s, u"本文二\r\n"_s),
                SavedMail(u"三"_s, u"本文三\r\n"_s)});
    // Unlike SaveSelectionToFile, this takes the kind of file as its only option.
    ASSERT_TRUE(list->SaveSelectedToFile(savedPath, CRegList::kSaveAsMailbox));
    QProcess python;
    python.start(u"python3"_s,
                 {u"-c"_s, u"import mailbox, sys; print(len(mailbox.mbox(sys.argv[1], create=False)))"_s, savedPath});
    ASSERT_TRUE(python.waitForFinished(30000));
    // Python starts a new message at each separator line, so a lost one would join two messages
    // and lower the count.
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "3");
    EXPECT_TRUE(Saved().startsWith("From ")) << Saved().left(80).toStdString();

    // A file that cannot be written says so.
    const int boxes = modal.count();
    // The failure is told in exactly one box, besides the false result.
    EXPECT_FALSE(list->SaveSelectedToFile(dir_.path() + u"/no such folder/保存.mbox"_s, CRegList::kSaveAsMailbox));
    ASSERT_EQ(modal.count(), boxes + 1);
    EXPECT_EQ(modal.texts().last(), StringTableText(AttachmentSaveFailedStringId));
}

}  // namespace
