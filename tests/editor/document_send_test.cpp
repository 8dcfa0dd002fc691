// The checks a composed message passes before it is sent or stored, as one table, and the
// helpers they use: machine-dependent characters and the external editor's arguments.

#include "document_fixture.h"

#include "foundation/data_folder.h"
#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

namespace {

// The send paths' neighbours: answers the subject prompt, the division count and the plug-ins,
// overflows an address list when asked, and records what was asked.
class FakeSendNeighbours : public CompositionSendNeighbours {
public:
    // Installing hands back the neighbours in force before, and the destructor puts exactly those
    // back, so fakes may be nested as long as the inner one goes first.
    FakeSendNeighbours() { previous_ = SetCompositionSendNeighbours(this); }
    ~FakeSendNeighbours() override { SetCompositionSendNeighbours(previous_); }

    int DispatchSendPluginEvent(int, int event, CTesmoDoc&) override
    {
        // The event is recorded before the answer is chosen, so the event that stops the check is
        // in the list too.
        events.push_back(event);
        return event == stopAtEvent ? 2 : 0;
    }
    int PromptSubject(CTesmoDoc& doc, QString* subject) override
    {
        // The base class runs the prompt first, so its dialog is recorded and the queued answer
        // decides the result. The subject is then overwritten whatever the answer was, since
        // nobody types into the dialog here.
        const int answer = CompositionSendNeighbours::PromptSubject(doc, subject);
        *subject = promptedSubject;
        return answer;
    }
    bool ExpandThroughAddressBooks(ParsedMessageRecord&, QString* overflow) override
    {
        *overflow = overflowList;
        // True means that the lists fit. A non-empty list name such as "Cc" makes the call fail
        // and is also the text that the message about too many addresses carries.
        return overflowList.isEmpty();
    }
    QStringList ConfirmationPatterns() override { return patterns; }
    int DivisionPartCount(const ParsedMessageRecord&) override { return divisionParts; }
    void FocusToField(CTesmoDoc&) override { ++toFocused; }
    void Reset()
    {
        stopAtEvent = 0;
        events.clear();
        overflowList.clear();
        patterns.clear();
        divisionParts = 1;
        toFocused = 0;
    }

    int stopAtEvent = 0;
    std::vector<int> events;
    QString promptedSubject = u"答えた件名"_s;
    QString overflowList;
    QStringList patterns;
    int divisionParts = 1;
    int toFocused = 0;

private:
    CompositionSendNeighbours* previous_ = nullptr;
};

// The fixture builds a message that passes the checks: one recipient, a subject, a short body and
// an account with an SMTP server. A test then spoils one thing, so the result can be put down to
// that change. What a test alters has to be set again by SetUp, because the table test calls it
// for each row on the same fixture object.
class SendCheckTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        neighbours_.Reset();
        MaxAttachmentFileMB = 1;
        // Lines of 101 units ask and lines of 99 do not. The latter are 101 units long with their
        // CR LF, so the line end is not counted.
        LongLineCharCount = 100;
        DsLongLineWarning = 0;
        CheckSendAdrWithGroupName = 1;
        EnDivPat = 0;
        ConfirmDivPat = 1;
        TheAccountManager().Slot(kWork)->smtpServer = u"smtp.example.jp"_s;
        // The new document is created before the assignment destroys the previous row's. TearDown
        // has taken view_ off that one by then.
        doc_ = CTesmoDoc::Create();
        ASSERT_TRUE(doc_);
        doc_->AddView(&view_);
        ParsedMessageRecord& header = doc_->HeaderSet();
        header.toCount = 1;
        header.to[0] = u"花子 <hanako@example.jp>"_s;
        header.subject = u"打ち合わせ"_s;
        SetText(*doc_, u"本文です。\r\n"_s);
        ASSERT_TRUE(folder_.isValid());
    }
    void TearDown() override
    {
        doc_->RemoveView(&view_);
        DocumentTest::TearDown();
    }

public:
    // Public because the rows reach it through a SendCheckTest reference: the test body belongs to
    // a derived class, which may not use a protected member of its base that way.
    QString FileOfSize(const QString& name, qint64 size)
    {
        const QString path = folder_.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
        // form. Opening for writing truncates what an earlier row left (two rows use over.bin),
        // and resize then gives the exact length.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
        return path;
    }

protected:
    // Members are destroyed in reverse order, so the document goes before the view and the
    // neighbours it may still call.
    FakeSendNeighbours neighbours_;
    RecordingView view_;
    std::unique_ptr<CTesmoDoc> doc_;
    QTemporaryDir folder_;
    // Every setting a row may change comes back after each test.
    ScopedSetting<int> maxMb_{MaxAttachmentFileMB};
    // Built with the fixture, before SetUp first assigns the settings, so the values kept are
    // those from before the test, however often SetUp runs in between.
    ScopedSetting<int> longLine_{LongLineCharCount};
    ScopedSetting<int> noLongLineWarning_{DsLongLineWarning};
    ScopedSetting<int> groupFirst_{CheckSendAdrWithGroupName};
    ScopedSetting<int> division_{EnDivPat};
    ScopedSetting<int> confirmDivision_{ConfirmDivPat};
};

// One case of the table. The document, the neighbours and the folder are handed to arrange
// separately because they are protected in the fixture. A result of 1 means go on and 0 means
// stop.
struct CheckRow {
    const char* name;
    std::function<void(SendCheckTest&, CTesmoDoc&, FakeSendNeighbours&, QTemporaryDir&)> arrange;
    bool quiet = false;
    std::vector<int> answers;  // queued for the boxes and dialogs, in order
    int expected = 1;
    // What was asked, in order: a dialog's class name, or the start of a box's text.
    QStringList asked;
};

// One unit of MaxAttachmentFileMB in bytes. With the setting at 1, a file of 1,048,576 bytes
// passes and one of 1,048,577 stops.
constexpr int kMiB = 1048576;

// Tests for a null second argument, not an empty one: an empty but non-null string still takes the
// form with two arguments.
QString Text(int id, const QString& a = QString(), const QString& b = QString())
{
    return b.isNull() ? FormatStringById(id, a) : FormatStringById(id, a, b);
}

}  // namespace

// Each row changes the ready message or its account, queues the answers, runs CheckBeforeSend and
// compares both the result and the list of what was asked. An empty list is a check too: it proves
// that the run stayed silent.
TEST_F(SendCheckTest, ChecksStopWithTheirMessagesOrGoOn)
{
    using D = CTesmoDoc;
    using N = FakeSendNeighbours;
    using F = QTemporaryDir;
    using T = SendCheckTest;
    const QString board = u"ボード"_s;
    const std::vector<CheckRow> rows = {
        {"a ready message goes on", [](T&, D&, N&, F&) {}, false, {}, 1, {}},
        {"an account without an SMTP server stops",
         [](T&, D&, N&, F&) { TheAccountManager().Slot(kWork)->smtpServer.clear(); },
         false,
         {},
         0,
         {Text(AccountInfoMissingStringId)}},
        {"an account without its address stops",
         [](T&, D&, N&, F&) {
             // Both fields are cleared together, so the row does not tell whether one of them
             // alone would stop the check.
             TheAccountManager().Slot(kWork)->mailAddress.clear();
             TheAccountManager().Slot(kWork)->displayName.clear();
         },
         false,
         {},
         0,
         {Text(AccountInfoMissingStringId)}},
        {"a web-board account without an address names its own fields",
         [](T&, D&, N&, F&) {
             // The account is not in the group either, as the next row shows with the flag alone.
             // Only the missing fields are reported, so that check has to come first.
             TheAccountManager().SetAccountFlag(kWork, true, kFlagWebBoard);
             TheAccountManager().Slot(kWork)->mailAddress.clear();
             TheAccountManager().Slot(kWork)->displayName.clear();
         },
         false,
         {},
         0,
         {Text(BoardAccountInfoMissingStringId)}},
        {"a web board that is not in the group stops",
         [](T&, D&, N&, F&) { TheAccountManager().SetAccountFlag(kWork, true, kFlagWebBoard); },
         false,
         {},
         0,
         {Text(BoardNotFoundStringId)}},
        {"an empty To stops and puts the focus on To",
         [](T&, D& doc, N&, F&) { doc.HeaderSet().toCount = 0; },
         false,
         {},
         0,
         {Text(NoRecipientStringId)}},
        {"an empty subject is asked for; Cancel stops",
         [](T&, D& doc, N&, F&) { doc.HeaderSet().subject.clear(); },
         false,
         {IDCANCEL},
         0,
         {u"CSubjectPromptDialog"_s}},
        {"an empty subject answered goes on",
         [](T&, D& doc, N&, F&) { doc.HeaderSet().subject.clear(); },
         false,
         {IDOK},
         1,
         {u"CSubjectPromptDialog"_s}},
        {"a quiet run with an empty subject stops silently",
         [](T&, D& doc, N&, F&) { doc.HeaderSet().subject.clear(); },
         true,
         {},
         0,
         {}},
        {"a machine-dependent symbol in the subject is asked about; No stops",
         [](T&, D& doc, N&, F&) {
             // The message must list each symbol once, in order of first appearance: "①と②と①" gives
             // "①②", and the plain kana between them is left out.
             TheAccountManager().SetAccountFlag(kWork, true, kFlagCheckMachineChars);
             doc.HeaderSet().subject = u"①と②と①"_s;
         },
         false,
         {IDNO},
         0,
         {Text(MachineCharactersQuestionStringId, u"件名"_s, u"①②"_s)}},
        {"machine-dependent symbols in the body, answered Yes, go on",
         [](T&, D& doc, N&, F&) {
             TheAccountManager().SetAccountFlag(kWork, true, kFlagCheckMachineChars);
             SetText(doc, u"㈱の話\r\n"_s);
         },
         false,
         {IDYES},
         1,
         {Text(MachineCharactersQuestionStringId, u"本文"_s, u"㈱"_s)}},
        {"machine-dependent symbols are not looked for without the account's option",
         [](T&, D& doc, N&, F&) { doc.HeaderSet().subject = u"①"_s; },
         false,
         {},
         1,
         {}},
        {"a missing attachment stops",
         [](T&, D& doc, N&, F& dir) {
             doc.HeaderSet().attachmentCount = 1;
             doc.HeaderSet().attachmentPaths[0] = dir.filePath(u"ない.bin"_s);
         },
         false,
         {},
         0,
         {u"添付ファイル "_s}},
        {"an attachment of exactly the size limit goes on",
         [](T& t, D& doc, N&, F&) {
             // The limit itself is allowed: only a size above it may stop the check.
             doc.HeaderSet().attachmentCount = 1;
             doc.HeaderSet().attachmentPaths[0] = t.FileOfSize(u"limit.bin"_s, kMiB);
         },
         false,
         {},
         1,
         {}},
        {"an attachment one byte over the limit stops",
         [](T& t, D& doc, N&, F&) {
             doc.HeaderSet().attachmentCount = 1;
             doc.HeaderSet().attachmentPaths[0] = t.FileOfSize(u"over.bin"_s, kMiB + 1);
         },
         false,
         {},
         0,
         {u"添付ファイル "_s}},
        {"a quiet run with an oversized attachment stops silently",
         [](T& t, D& doc, N&, F&) {
             doc.HeaderSet().attachmentCount = 1;
             doc.HeaderSet().attachmentPaths[0] = t.FileOfSize(u"over.bin"_s, kMiB + 1);
         },
         true,
         {},
         0,
         {}},
        {"a file attached after signing as PGP/MIME stops",
         [](T& t, D& doc, N&, F&) {
             // Both files exist and are 10 bytes long, so neither the missing-file check nor the
             // size check can be what stops here.
             doc.HeaderSet().flags |= ParsedMessageRecord::kMayCarryPgpFlag;
             doc.HeaderSet().attachmentCount = 2;
             doc.HeaderSet().attachmentPaths[0] = t.FileOfSize(u"Attach$_001.asc"_s, 10);
             doc.HeaderSet().attachmentPaths[1] = t.FileOfSize(u"later.txt"_s, 10);
         },
         false,
         {},
         0,
         {Text(PgpMimeAttachmentStringId)}},
        {"a line of 101 units with the limit 100 asks; No stops",
         [](T&, D& doc, N&, F&) { SetText(doc, QString(101, u'あ') + u"\r\n"_s); },
         false,
         {IDNO},
         0,
         {u"CLongLineDialog"_s}},
        {"a long line answered Yes goes on",
         [](T&, D& doc, N&, F&) { SetText(doc, QString(101, u'a')); },
         false,
         {IDYES},
         1,
         {u"CLongLineDialog"_s}},
        {"short lines of a long text do not ask",
         [](T&, D& doc, N&, F&) { SetText(doc, (QString(99, u'a') + u"\r\n"_s).repeated(3)); },
         false,
         {},
         1,
         {}},
        {"the long-line warning switched off does not ask",
         [](T&, D& doc, N&, F&) {
             DsLongLineWarning = 1;
             SetText(doc, QString(101, u'a'));
         },
         false,
         {},
         1,
         {}},
        {"a quiet run never asks about long lines",
         [](T&, D& doc, N&, F&) { SetText(doc, QString(101, u'a')); },
         true,
         {},
         1,
         {}},
        {"confirm-with-several and one recipient does not ask",
         [](T&, D&, N&, F&) { TheAccountManager().SetAccountFlag(kWork, true, kFlagConfirmSeveral); },
         false,
         {},
         1,
         {}},
        {"confirm-with-several and a Cc asks; Cancel stops",
         [](T&, D& doc, N&, F&) {
             TheAccountManager().SetAccountFlag(kWork, true, kFlagConfirmSeveral);
             doc.HeaderSet().ccCount = 1;
             doc.HeaderSet().cc[0] = u"jiro@example.jp"_s;
         },
         false,
         {IDCANCEL},
         0,
         {u"CSendAdrCheckDialog"_s}},
        {"a mode-0 pattern asks for a single recipient",
         [](T&, D&, N& n, F&) {
             TheAccountManager().SetAccountFlag(kWork, true, kFlagConfirmAddresses);
             n.patterns = {u"0EXAMPLE.JP"_s};
         },
         false,
         {IDOK},
         1,
         {u"CSendAdrCheckDialog"_s}},
        {"a mode-1 pattern waits for more than one recipient",
         [](T&, D&, N& n, F&) {
             // The domain matches here as well, but the message has only its one To address, so
             // mode 1 keeps quiet.
             TheAccountManager().SetAccountFlag(kWork, true, kFlagConfirmAddresses);
             n.patterns = {u"1example.jp"_s};
         },
         false,
         {},
         1,
         {}},
        {"an address list that overflows through the books stops",
         [](T&, D&, N& n, F&) { n.overflowList = u"Cc"_s; },
         false,
         {},
         0,
         {Text(TooManyAddressesStringId, u"Cc"_s)}},
        {"a plug-in that stops before the checks is heard",
         [](T&, D&, N& n, F&) { n.stopAtEvent = 1008; },
         false,
         {},
         0,
         {}},
        {"a plug-in that stops after the checks is heard",
         [](T&, D&, N& n, F&) { n.stopAtEvent = 1009; },
         false,
         {},
         0,
         {}},
        {"a quiet run asks no plug-in before the checks",
         [](T&, D&, N& n, F&) { n.stopAtEvent = 1008; },
         true,
         {},
         1,
         {}},
        {"the division prompt's Cancel stops",
         [](T&, D&, N& n, F&) {
             EnDivPat = 1;
             n.divisionParts = 3;
         },
         false,
         {IDCANCEL},
         0,
         {Text(DivisionQuestionStringId, u"3"_s)}},
        {"the division prompt's No goes on, whole",
         [](T&, D&, N& n, F&) {
             EnDivPat = 1;
             n.divisionParts = 3;
         },
         false,
         {IDNO},
         1,
         {Text(DivisionQuestionStringId, u"3"_s)}},
        {"one part asks nothing", [](T&, D&, N&, F&) { EnDivPat = 1; }, false, {}, 1, {}},
    };
    for (const CheckRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the fixture's message and account.
        TearDown();
        // The framework has already run SetUp once, and its closing TearDown ends the last row, so
        // the calls stay paired.
        SetUp();
        // A recorder of its own for each row keeps unused answers and recorded texts from reaching
        // the next one.
        ModalRecorder asked;
        for (int answer : row.answers)
            asked.queueAnswer(answer);
        row.arrange(*this, *doc_, neighbours_, folder_);
        EXPECT_EQ(doc_->CheckBeforeSend(kWork, row.quiet), row.expected);
        const QStringList texts = asked.texts();
        // Fatal, because the loop below indexes row.asked by the position in texts. The joined
        // texts tell what was asked when the counts differ.
        ASSERT_EQ(texts.size(), row.asked.size()) << texts.join(u" | "_s).toStdString();
        for (qsizetype i = 0; i < texts.size(); ++i)
            EXPECT_TRUE(texts[i].startsWith(row.asked[i])) << texts[i].toStdString();
    }
}

TEST_F(SendCheckTest, AnsweredSubjectAndDivisionChoiceReachTheMessage)
{
    ScopedSetting<int> division(EnDivPat, 1);
    neighbours_.divisionParts = 2;
    doc_->HeaderSet().subject.clear();
    ModalRecorder asked;
    // Answers are taken in the order of the questions: OK goes to the subject dialog and No to the
    // division prompt.
    asked.queueAnswer(IDOK);
    asked.queueAnswer(IDNO);
    ASSERT_EQ(doc_->CheckBeforeSend(kWork, false), 1);
    EXPECT_EQ(doc_->HeaderSet().subject, u"答えた件名"_s);
    EXPECT_TRUE(doc_->sendWhole);

    // One answer is enough now, because the first run stored the subject. Yes must also clear the
    // sendWhole that No had set.
    asked.queueAnswer(IDYES);
    ASSERT_EQ(doc_->CheckBeforeSend(kWork, false), 1);
    EXPECT_FALSE(doc_->sendWhole);
}

TEST_F(SendCheckTest, EmptyToFocusesTheField)
{
    // Both CheckBeforeSend and RecipientAddressList beep on an empty To, hence the count of 2 at
    // the end. The focus is counted after the first call only.
    doc_->HeaderSet().toCount = 0;
    EXPECT_EQ(doc_->CheckBeforeSend(kWork, false), 0);
    EXPECT_EQ(neighbours_.toFocused, 1);
    EXPECT_EQ(beepCount, 1);
    EXPECT_TRUE(doc_->RecipientAddressList().isEmpty());
    EXPECT_EQ(beepCount, 2);
}

// The address inside the angle brackets is taken without the display name, and an entry without
// brackets is taken whole. The three lists are joined with single blanks in the order To, Cc, Bcc.
TEST_F(SendCheckTest, RecipientListHoldsBareAddressesOfToCcAndBcc)
{
    ParsedMessageRecord& header = doc_->HeaderSet();
    header.ccCount = 1;
    header.cc[0] = u"\"次郎\" <jiro@example.jp>"_s;
    header.bccCount = 1;
    header.bcc[0] = u"no-angle"_s;
    EXPECT_EQ(doc_->RecipientAddressList(), u"hanako@example.jp jiro@example.jp no-angle"_s);
}

// The order is that of first appearance, not of character code: "②番と①番と②番" gives "②①". A text with
// no such character gives an empty result.
TEST(MachineDependentCharacters, FoundOnceEachInOrder)
{
    const struct {
        QString text;
        QString found;
    } rows[] = {
        {u"普通の文です。ABC"_s, QString()},
        {u"②番と①番と②番"_s, u"②①"_s},
        {u"㈱と㍉"_s, u"㈱㍉"_s},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FindMachineDependentCharacters(row.text), row.found) << row.text.toStdString();
}

// The configured text is split at blanks, with double quotes holding a part together, and the file
// name is added last without being split or unquoted. An empty configuration adds no empty
// argument.
TEST(ExternalEditorArguments, FileIsOneArgumentWhateverItsName)
{
    const struct {
        QString configured;
        QString file;
        QStringList expected;
    } rows[] = {
        {QString(), u"/tmp/$kor001.txt"_s, {u"/tmp/$kor001.txt"_s}},
        {u"-n +1"_s, u"/tmp/a b/$kor002.txt"_s, {u"-n"_s, u"+1"_s, u"/tmp/a b/$kor002.txt"_s}},
        {u"\"--title=A B\""_s,
         u"/tmp/it's \"q\" $HOME;rm.txt"_s,
         {u"--title=A B"_s, u"/tmp/it's \"q\" $HOME;rm.txt"_s}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ExternalEditorArguments(row.configured, row.file), row.expected);
}

// The external editor is a script in a folder whose name holds blanks, quotes and "$": it must
// get the work file as one argument, behind the configured ones, with no shell reading either.
TEST_F(DocumentTest, ExternalEditorGetsTheFileAsOneArgumentAndItsTextComesBack)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString folder = base.filePath(u"it's a \"work\" $HOME;folder"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString script = folder + u"/editor script.sh"_s;
    // Kept outside the oddly named folder: the path is put between single quotes in the script,
    // and the apostrophe in that folder's name would end the quoting.
    const QString log = base.filePath(u"arguments.txt"_s);
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes each argument on a line of its own, then appends a line to the last one, the file.
        file.write(
            "#!/bin/sh\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
            "for f in \"$@\"; do :; done\n"
            "printf 'edited\\r\\n' >> \"$f\"\n");
        // The move is the script's last step, so once the log exists it is complete and the line
        // has already been appended to the work file. The wait below relies on that.
        file.write(QStringLiteral("mv \"$0.tmp\" '%1'\n").arg(log).toUtf8());
        // Closed before it is run, since Linux refuses to execute a file that is still open for
        // writing.
        file.close();
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
    const ScopedSetting<int> use(UseExternalEditor, 1);
    const ScopedSetting<QString> path(ExternalEditorPath, script);
    const ScopedSetting<QString> parameters(ExternalEditorParam, u"--title \"A B\""_s);
    const ScopedSetting<int> byPost(InvokeByPost, 0);
    const ScopedSetting<QString> work(DataFolders.workFolder, folder + u'/');

    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    ASSERT_TRUE(doc);
    SetText(*doc, u"元の本文\r\n"_s);
    // Puts an entry into the undo store, so that the count of 0 after the reload proves that the
    // store was emptied.
    doc->RecordEdit(doc->UndoStore(), UndoKindInserted, 0, doc->TextLength(), true);
    ASSERT_GT(doc->UndoStore().Count(), 0);
    ASSERT_TRUE(doc->PreviewAsText(false));
    const QString file = doc->externalEditorFile;
    EXPECT_TRUE(file.startsWith(folder + u"/$kor"_s)) << file.toStdString();
    EXPECT_TRUE(file.endsWith(u".txt"_s));

    QElapsedTimer clock;
    clock.start();
    // The editor runs as a process of its own, so the test polls for its log for up to 20 seconds.
    // If it does not appear, the open below fails.
    while (!QFile::exists(log) && clock.elapsed() < 20000)
        QThread::msleep(10);
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Three lines mean three arguments: the quoted "A B" stayed together, and so did the file name
    // with its blanks and quotes.
    EXPECT_EQ(QString::fromUtf8(written.readAll()), u"--title\nA B\n"_s + file + u'\n');

    // The text read back replaces the old one and counts as a change of the document. Both stores
    // are emptied, as their records give positions in the text that was replaced.
    ASSERT_TRUE(doc->ReloadFromExternalEditor());
    EXPECT_EQ(TextOf(*doc), u"元の本文\r\nedited\r\n"_s);
    EXPECT_EQ(doc->UndoStore().Count(), 0);
    EXPECT_EQ(doc->RedoStore().Count(), 0);
    EXPECT_TRUE(doc->IsModified());
    // Unchanged since: nothing to take back.
    EXPECT_FALSE(doc->ReloadFromExternalEditor());
    // Gone: the name is forgotten.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(doc->ReloadFromExternalEditor());
    EXPECT_TRUE(doc->externalEditorFile.isEmpty());
}
