// The quick search run over a data folder: two accounts whose folders were filled by the real
// store with Japanese (ISO-2022-JP) and English mail, the targets' file patterns, the result lines
// and the run's end (stopped, nothing found, the summary).

#include "rules/search/quick_search.h"

#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/scope_guards.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "mail/store_received.h"
#include "platform/iconv_codec.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "rules/search/find_replace_maneger_a.h"
#include "support/fake_store_rules.h"
#include "transport/account_table.h"
#include "support/scoped_setting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What the run shows, recorded; a stop is asked for after stopAfterHits hits.
class RecordingNeighbours : public QuickSearchNeighbours {
public:
    void AppendResultLine(const QString& line) override { lines << line; }
    void CloseResultDocument() override { ++closed; }
    void ShowSearchingFile(const QString& fileName) override { files << fileName; }
    void ShowFoundCount(int hits) override { lastCount = hits; }
    // Each hit adds one line, so the number of lines is the number of hits. A negative
    // stopAfterHits turns the stop off, and 0 would ask for it at once.
    bool StopRequested() override { return stopAfterHits >= 0 && lines.size() >= stopAfterHits; }
    void SearchEnded() override { ++ended; }

    QStringList lines;
    QStringList files;
    int closed = 0;
    int ended = 0;
    int lastCount = 0;
    int stopAfterHits = -1;
};

// ISO-2022-JP switches character sets by escape sequences, so the codec carries a state from one
// character to the next. finish must come last, to write out what is still due after the final
// character, because callers append plain ASCII straight behind the result.
QByteArray Iso2022Jp(const QString& text)
{
    platform::IconvCodec codec("ISO-2022-JP", "UTF-8");
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    int error = 0;
    codec.convert(utf8.constData(), size_t(utf8.size()), out, &error);
    codec.finish(out);
    return out;
}

// Builds a message as a POP3 server sends it, ending with the line holding a single dot. The
// subject is an encoded word in base64 while the body is raw ISO-2022-JP, so a search finds both
// only if each was decoded when stored. n keeps the Message-Id distinct.
QByteArray JapaneseMessage(const QString& subject, const QString& body, int n)
{
    return "From: yamada@example.jp\r\nTo: suzuki@example.jp\r\nSubject: =?ISO-2022-JP?B?" + Iso2022Jp(subject).toBase64()
           + "?=\r\nMessage-Id: <jp" + QByteArray::number(n)
           + "@example.jp>\r\nDate: Tue, 15 Dec 2026 10:00:00 +0900\r\nMIME-Version: 1.0\r\n"
             "Content-Type: text/plain; charset=ISO-2022-JP\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"
           + Iso2022Jp(body) + "\r\n.\r\n";
}

// The plain counterpart: ASCII only, with no MIME headers, and the same closing dot line.
QByteArray EnglishMessage(const QByteArray& subject, const QByteArray& body, int n)
{
    return "From: alice@example.com\r\nTo: bob@example.com\r\nSubject: " + subject + "\r\nMessage-Id: <en"
           + QByteArray::number(n) + "@example.com>\r\nDate: Tue, 15 Dec 2026 10:00:00 +0000\r\n\r\n" + body
           + "\r\n.\r\n";
}

// The text of a UTF-16LE file, read without the code under test.
QString ReadMailboxText(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty text and so no expected lines.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QString text;
    // The low byte comes first: the bytes 42 30 (hex) give U+3042. An odd byte at the end is left
    // out.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(uchar(bytes[i]) | uchar(bytes[i + 1]) << 8));
    return text;
}

// A data folder in a temporary directory, with two accounts, three mail folders and five messages
// stored in them. The order in SetUp matters: the paths are redirected before any folder is made,
// and the accounts are renamed before a result line can show their names. The hit counts in the
// tests follow from the wording of these messages, so a changed message changes them.
class QuickSearchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ends in a slash because the folder paths below are made by plain concatenation.
        const QString base = dir.path() + u'/';
        DataFolders = DataFolderPaths();
        DataFolders.baseFolder = DataFolders.dataFolder = base;
        DataFolders.accountFolder = base + u"Account/"_s;
        DataFolders.attachmentFolder = base + u"Attachment/"_s;
        DataFolders.workFolder = base + u"Work/"_s;
        DataFolders.filterLogFolder = base + u"Log/Filter/"_s;
        for (const QString& folder : {DataFolders.accountFolder, DataFolders.attachmentFolder, DataFolders.workFolder})
            QDir().mkpath(folder);
        CAccountManeger& accounts = TheAccountManager();
        for (int i = 0; i < 2; ++i) {
            // Copied by value before the reset, so that TearDown can write the whole slot back
            // into the global table.
            savedSlots_[i] = *accounts.Slot(i);
            accounts.ResetAccountSlot(i);
        }
        // Result lines show these names in place of the directories: Account1/受信 appears as 仕事/受信.
        accounts.RenameAccount(0, u"仕事"_s);
        accounts.RenameAccount(1, u"Private"_s);
        // Installed before the first message is stored and taken out again in TearDown, since
        // rules_ is gone once the fixture is.
        previousRules_ = SetStoreRulesStep(&rules_);

        work = MakeFolder(u"Account1/受信"_s);
        project = MakeFolder(u"Account1/受信/プロジェクト"_s);
        privateInbox = MakeFolder(u"Account2/受信"_s);
        // 会議 stands once in the subject, once in the first body line and twice in the second,
        // which makes the 4 hits of this folder.
        Store(work, JapaneseMessage(u"会議の案内"_s,
                                    u"明日の会議は十時からです。\r\n会議室は三階、会議の資料は共有します。"_s, 1));
        // Holds neither 会議 nor "meeting", so it must add nothing to either search.
        Store(work, EnglishMessage("Lunch", "See you at noon.", 2));
        Store(project, JapaneseMessage(u"進捗"_s, u"設計の会議を来週に延期します。"_s, 3));
        // "meeting" stands once in the subject, once in the first body line and twice in the
        // second: 4 hits.
        Store(privateInbox, EnglishMessage("Board meeting", "The meeting notes are attached.\r\nmeeting, meeting.", 4));
        // The only 会議 in the second account, and in the body alone.
        Store(privateInbox, JapaneseMessage(u"旅行"_s, u"会議ではなく旅行の話です。"_s, 5));
    }
    void TearDown() override
    {
        SetStoreRulesStep(previousRules_);
        for (int i = 0; i < 2; ++i)
            *TheAccountManager().Slot(i) = savedSlots_[i];
    }

    // Makes the folder's directory and returns the ".ctx" path beside it, which is how the store
    // and the tests name a folder. The ".ctx" file itself is not created here.
    QString MakeFolder(const QString& relative)
    {
        QDir().mkpath(DataFolders.accountFolder + relative);
        return DataFolders.accountFolder + relative + u".ctx"_s;
    }
    void Store(const QString& folder, const QByteArray& message)
    {
        // A failed ASSERT leaves only this helper, so SetUp goes on; gtest then does not run the
        // test body.
        ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, message, folder, 0, nullptr, nullptr, true, false));
    }

    // The pattern comes out empty when the target needs a place that was not given. Fields not set
    // here keep their defaults, so a test that wants the summary box switches it on itself.
    QuickSearch::Request RequestFor(int target, const QString& text, const QuickFindPlaces& places = {})
    {
        QuickSearch::Request request;
        request.target = target;
        request.pattern = MakeQuickFindTargetPath(target, places);
        request.subFolders = IsSubFolderTarget(target);
        request.text = text;
        return request;
    }

    // Every occurrence of the text in the folder's message file, as the result lines must show
    // them, found by splitting the file itself.
    QStringList ExpectedLines(const QString& folder, const QString& displayPath, const QString& text)
    {
        // The message file is split by the test itself, so the expected line numbers do not depend
        // on the search.
        const QStringList fileLines = ReadMailboxText(GetMailboxPath(folder)).split(u"\r\n"_s);
        QStringList lines;
        for (qsizetype n = 0; n < fileLines.size(); ++n) {
            // This count respects case, so callers pass the word as the mail spells it. A line
            // with two occurrences is listed twice, once for each hit.
            const qsizetype count = fileLines[n].count(text);
            for (qsizetype i = 0; i < count; ++i)
                lines << u"0:"_s + displayPath + u'(' + QString::number(n + 1) + u"): "_s + fileLines[n] + u"\r\n"_s;
        }
        return lines;
    }

    QTemporaryDir dir;
    // TearDown puts back only the rules step and the account slots. The folder paths and the
    // switches are left to these scoped members, which are made before SetUp changes anything.
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> decision_{GlobalFindCodeDecision, 1};
    const ScopedSetting<int> multiText_{MultiText, 0};
    const ScopedSetting<int> englishUi_{EnglishUiSwitch, 0};
    const ScopedSetting<std::atomic<int>> workers_{WorkerThreadSwitch, 0};
    FakeStoreRules rules_;
    StoreRulesStep* previousRules_ = nullptr;
    AccountTableSlot savedSlots_[2];
    // Shared by all runs of one test, so a run has to leave it ready for the next.
    CFindReplaceManegerA engine;
    RecordingNeighbours neighbours;
    QString work, project, privateInbox;
};

}  // namespace

TEST_F(QuickSearchRun, AllAccountsFindEveryOccurrenceAsPathLineAndText)
{
    QuickSearch run(engine, neighbours, RequestFor(QuickFindAllAccounts, u"会議"_s));
    run.RunToEnd();
    // Both inboxes come before the sub-folder, although that belongs to the first account: the
    // search finishes one level in every account before it goes deeper.
    const QStringList expected = ExpectedLines(work, u"仕事/受信"_s, u"会議"_s)
                                 + ExpectedLines(privateInbox, u"Private/受信"_s, u"会議"_s)
                                 + ExpectedLines(project, u"仕事/受信/プロジェクト"_s, u"会議"_s);
    // 4 in the first folder (two on one line), 1 in the sub-folder, 1 in the other account.
    ASSERT_EQ(expected.size(), 6);
    EXPECT_EQ(neighbours.lines, expected);
    EXPECT_EQ(run.Hits(), 6);
    EXPECT_EQ(run.FilesSearched(), 3);
    EXPECT_EQ(neighbours.lastCount, 6);
    // The result document is closed only when there were no hits; SearchEnded comes once either
    // way.
    EXPECT_EQ(neighbours.closed, 0);
    EXPECT_EQ(neighbours.ended, 1);
    EXPECT_EQ(neighbours.files, (QStringList{u"受信.mbx"_s, u"受信.mbx"_s, u"プロジェクト.mbx"_s}))
        << "each account's folders level by level";

    // English mail, and the case of ASCII letters folded.
    QuickSearch english(engine, neighbours = RecordingNeighbours(), RequestFor(QuickFindAllAccounts, u"MEETING"_s));
    english.RunToEnd();
    // The search text was in capitals, but the result lines keep the spelling of the mail.
    EXPECT_EQ(neighbours.lines, ExpectedLines(privateInbox, u"Private/受信"_s, u"meeting"_s));
    EXPECT_EQ(neighbours.lines.size(), 4);
}

TEST_F(QuickSearchRun, TheMessageTargetsReachTheirFolders)
{
    // The current folder is in the first account and the current account is the second, so the two
    // kinds of target cannot be mistaken for each other. The folder alone gives 4 hits, its
    // sub-folder adds 1 to make 5, and the second account has just 1.
    const QuickFindPlaces places{work, TheAccountManager().GetAccountFolderPath(1)};
    struct Case {
        int target;
        int hits;
    };
    // The current folder alone; with its sub-folder; the second account as the current one.
    for (const Case& c :
         {Case{QuickFindCurrentFolder, 4}, Case{QuickFindFolderAndBelow, 5}, Case{QuickFindCurrentAccount, 1}}) {
        SCOPED_TRACE(c.target);
        RecordingNeighbours shown;
        QuickSearch run(engine, shown, RequestFor(c.target, u"会議"_s, places));
        run.RunToEnd();
        EXPECT_EQ(run.Hits(), c.hits);
    }
    // Without a folder in the list there is nothing to search.
    EXPECT_TRUE(MakeQuickFindTargetPath(QuickFindCurrentFolder, {}).isEmpty());
    EXPECT_TRUE(MakeQuickFindTargetPath(QuickFindCurrentAccount, {}).isEmpty());
    // No places are given, so the pattern is empty: the run searches no file and closes the
    // document as any run without hits does.
    QuickSearch none(engine, neighbours, RequestFor(QuickFindFolderAndBelow, u"会議"_s));
    none.RunToEnd();
    EXPECT_EQ(none.FilesSearched(), 0);
    EXPECT_EQ(neighbours.closed, 1);
}

TEST_F(QuickSearchRun, OtherFilesAreListedByTheirPathInTheDataFolderBreadthFirst)
{
    const QString attachments = DataFolders.attachmentFolder;
    QDir().mkpath(attachments + u"b/deeper"_s);
    QDir().mkpath(attachments + u"c"_s);
    // Writes the UTF-16 code units as they lie in memory, two bytes each and without a byte order
    // mark. The file is closed when the lambda returns, so its content is on disk before the
    // search starts.
    const auto write = [](const QString& path, const QString& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    write(attachments + u"a.txt"_s, u"one key\r\n"_s);
    // Written second but expected last, as it lies one level deeper than the others: the order
    // comes from the levels, not from when a file was made. Its hit is on the second line, hence
    // the (2).
    write(attachments + u"b/deeper/d.txt"_s, u"x\r\nfour key\r\n"_s);
    write(attachments + u"b/b.txt"_s, u"two key\r\n"_s);
    // A name without a dot, which "*.*" must match all the same.
    write(attachments + u"c/c"_s, u"three key\r\n"_s);
    EXPECT_EQ(MakeQuickFindTargetPath(QuickFindAttachments, {}), attachments + u"*.*"_s);

    QuickSearch run(engine, neighbours, RequestFor(QuickFindAttachments, u"key"_s));
    run.RunToEnd();
    EXPECT_EQ(
        neighbours.lines,
        (QStringList{u"1:Attachment/a.txt(1): one key\r\n"_s, u"1:Attachment/b/b.txt(1): two key\r\n"_s,
                     u"1:Attachment/c/c(1): three key\r\n"_s, u"1:Attachment/b/deeper/d.txt(2): four key\r\n"_s}));
    // The log folder is the one above the filter logs, without its sub-folders.
    EXPECT_EQ(MakeQuickFindTargetPath(QuickFindLogFolder, {}), DataFolders.dataFolder + u"Log/*.*"_s);
    EXPECT_FALSE(IsSubFolderTarget(QuickFindLogFolder));
}

TEST_F(QuickSearchRun, AStopKeepsTheHitsFoundSoFar)
{
    // The first inbox alone holds 4 hits, so ending with exactly 2 shows that the stop is asked
    // for between hits within a file, not just between files.
    neighbours.stopAfterHits = 2;
    QuickSearch run(engine, neighbours, RequestFor(QuickFindAllAccounts, u"会議"_s));
    run.RunToEnd();
    EXPECT_EQ(neighbours.lines.size(), 2);
    EXPECT_EQ(neighbours.closed, 0);
    EXPECT_EQ(neighbours.ended, 1);
    // The run ended in the middle of a file, which it must close for the engine to be used again.
    EXPECT_FALSE(engine.IsFileOpen());

    // The run's own stop, asked for between steps, ends it at the next.
    RecordingNeighbours second;
    QuickSearch stopped(engine, second, RequestFor(QuickFindAllAccounts, u"会議"_s));
    // Asked for before the first step, so that step does no searching and returns false. With no
    // hits the document is closed.
    stopped.RequestStop();
    EXPECT_FALSE(stopped.Step());
    EXPECT_TRUE(stopped.Ended());
    EXPECT_EQ(second.closed, 1);
}

TEST_F(QuickSearchRun, NothingFoundClosesTheDocumentAndTheSummaryCountsFilesAndHits)
{
    struct Box {
        QString text, caption;
    };
    QList<Box> boxes;
    // Records each box and answers OK in place of showing it, so the run does not wait for a user.
    const platform::ModalHook previous = platform::SetModalHook([&](const platform::ModalRequest& request) {
        boxes.append({request.text, request.caption});
        return platform::IDOK;
    });
    QuickSearch::Request request = RequestFor(QuickFindAllAccounts, u"見つからない"_s);
    request.showSummary = true;
    QuickSearch run(engine, neighbours, request);
    run.RunToEnd();
    EXPECT_EQ(neighbours.closed, 1);
    ASSERT_EQ(boxes.size(), 1);
    // The summary still comes when nothing was found, and it counts all three message files as
    // searched.
    EXPECT_EQ(boxes[0].text, u"検索したファイルの数： 3\n\n見つかった個数        ： 0"_s);
    EXPECT_EQ(boxes[0].caption, u"クイック検索"_s);

    const ScopedSetting english(EnglishUiSwitch, 1);
    request.text = u"meeting"_s;
    // The assignment clears the recorder in place and yields that same object, so the run reports
    // to the one checked below, with its counts back at zero.
    QuickSearch found(engine, neighbours = RecordingNeighbours(), request);
    found.RunToEnd();
    EXPECT_EQ(neighbours.closed, 0);
    ASSERT_EQ(boxes.size(), 2);
    // The switch to English shows in the caption; the count text is expected in the same wording
    // as before.
    EXPECT_EQ(boxes[1].text, u"検索したファイルの数： 3\n\n見つかった個数        ： 4"_s);
    EXPECT_EQ(boxes[1].caption, u"Quick Find"_s);
    // The hook refers to the local boxes list, so it has to be replaced before the test returns.
    platform::SetModalHook(previous);
}

TEST_F(QuickSearchRun, AStepGivesTheWindowBackAfterABoundedPiece)
{
    QString text;
    // 500 lines with two hits each make the 1000 hits expected below.
    for (int i = 0; i < 500; ++i)
        text += u"hit hit\r\n"_s;
    QFile file(DataFolders.attachmentFolder + u"many.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // The file object lives on to the end of the test, so it is closed here to get its buffered
    // text to disk before the search.
    file.close();

    QuickSearch run(engine, neighbours, RequestFor(QuickFindAttachments, u"hit"_s));
    int steps = 0;
    while (run.Step()) {
        ++steps;
        // Checked after each step, so a single step that went over its limit would show even if
        // the total came out right.
        EXPECT_LE(neighbours.lines.size(), steps * QuickSearch::kHitsPerStep);
    }
    EXPECT_EQ(run.Hits(), 1000);
    // Only steps that returned true are counted. Were the limit 100, ten of them would be needed,
    // so the step that brings the last hit may not yet report the end.
    EXPECT_GE(steps, 1000 / QuickSearch::kHitsPerStep);
}

// A result line goes back to its file: "0:" by the folder's display path to its message file,
// "1:" below the data folder only; anything else unchanged, and a hit line cut at its bracket.
TEST_F(QuickSearchRun, ResultLinesLeadBackToTheirFiles)
{
    const QString data = DataFolders.dataFolder;
    struct Row {
        const char* name;
        QString pathPart;
        QString expected;
    };
    // An empty expected path means that the line leads to no file. A ".." is judged by where the
    // path ends up: one that returns below the data folder is accepted and tidied, one that ends
    // outside gives nothing. Paths without a prefix come back as they are, and so does "1:" with
    // nothing behind it.
    const Row rows[] = {
        {"a mail folder by its display path", u"0:仕事/受信/プロジェクト"_s, GetMailboxPath(project)},
        {"a file below the data folder", u"1:Attachment/b/b.txt"_s, data + u"Attachment/b/b.txt"_s},
        {"a climb out of the data folder", u"1:../../etc/passwd"_s, QString()},
        {"a climb that comes back in", u"1:Attachment/../Attachment/a.txt"_s, data + u"Attachment/a.txt"_s},
        {"the data folder itself", u"1:."_s, QString()},
        {"a display path of no folder", u"0:どこにもない"_s, QString()},
        {"a display path that climbs out", u"0:仕事/../../../../etc/passwd"_s, QString()},
        {"an ordinary path", u"/tmp/notes.txt"_s, u"/tmp/notes.txt"_s},
        {"a device named by a hostile line", u"/dev/zero"_s, u"/dev/zero"_s},
        {"too short to carry a prefix", u"1:"_s, u"1:"_s},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ResolveQuickFindPath(row.pathPart), row.expected) << row.name;

    // The engine's hit text made a result line and cut again.
    const QString mailbox = GetMailboxPath(work);
    // The engine puts the full file path before the bracket. Only that path is replaced, by "0:"
    // and the display path; the rest is kept to the letter.
    const QString line = MakeQuickFindResultLine(QuickFindCurrentFolder, mailbox, mailbox + u"(12): 会議(室)は三階"_s);
    EXPECT_EQ(line, u"0:仕事/受信(12): 会議(室)は三階"_s);
    TagLineParts parts;
    // The cut is made at the bracket holding the line number, so the later (室) stays in the text.
    // The text starts right after the colon and keeps its leading space.
    ASSERT_TRUE(SplitTagLine(line, &parts));
    EXPECT_EQ(parts.path, u"0:仕事/受信"_s);
    EXPECT_EQ(parts.line, 12);
    EXPECT_EQ(parts.text, u" 会議(室)は三階"_s);
    EXPECT_EQ(ResolveQuickFindPath(parts.path), mailbox);
    // Neither this folder nor the file was created: a result line is made from the paths alone.
    const QString other = data + u"Template/定型.txt"_s;
    EXPECT_EQ(MakeQuickFindResultLine(QuickFindTemplateFolder, other, other + u"(3):本文"_s),
              u"1:Template/定型.txt(3):本文"_s);
    // No bracket at all, a line number that is no number, no opening bracket, and a negative line
    // number.
    for (const QString& broken : {u"no bracket here"_s, u"x(abc):text"_s, u"):text"_s, u"x(-1):y"_s})
        EXPECT_FALSE(SplitTagLine(broken, &parts)) << broken.toStdString();
}
