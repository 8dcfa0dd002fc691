// The frame's folder-context helpers: the receive-activity and periodic-receive busy tests, the
// first attachment folder of a stored message, the dropped files handed to a composition (whole
// paths, at most twenty), and closing every plain-file composition.

#include "frame_fakes.h"

#include "foundation/frame_settings.h"
#include "mail/parsed_message_record.h"
#include "shell/frame_bars.h"
#include "shell/imap_queueing.h"
#include "shell/mail_command_targets.h"
#include "support/scoped_setting.h"
#include "transport/worker_threads.h"

#include "foundation/data_folder.h"
#include "platform/modal.h"
#include "transport/dialup.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtEndian>

namespace {

TEST(ReceiveActivity, EachReceiveFlagCounts)
{
    const std::vector<std::atomic<int>*> flags
        = {&CommunicatingFlag, &SelectiveReceiveFlag, &ImapOnlineOperationFlag, &PatrolReceiveFlag, &TourReceiveFlag};
    for (std::atomic<int>* flag : flags)
        ASSERT_EQ(flag->load(), 0);
    EXPECT_FALSE(IsReceiveActivityRunning());
    for (std::atomic<int>* flag : flags) {
        *flag = 1;
        EXPECT_TRUE(IsReceiveActivityRunning());
        *flag = 0;
    }
    // A send alone is no receive.
    FrameOperationFlag = 1;
    EXPECT_FALSE(IsReceiveActivityRunning());
    FrameOperationFlag = 0;
}

TEST(FirstAttachmentFolder, TheFolderOfTheFirstFile)
{
    struct Case {
        const char* name;
        QStringList paths;
        QString folder;
    };
    const Case cases[] = {
        {"none", {}, QString()},
        {"one", {u"/data/添付/会議/agenda.txt"_s}, u"/data/添付/会議/"_s},
        {"the first of two", {u"/a/b/one.txt"_s, u"/c/two.txt"_s}, u"/a/b/"_s},
        {"a stored backslash path", {u"Attach\\2024\\x.pdf"_s}, u"Attach\\2024\\"_s},
        {"a bare name has no folder", {u"x.pdf"_s}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = std::make_unique<ParsedMessageRecord>();
        record->attachmentCount = int(c.paths.size());
        for (qsizetype i = 0; i < c.paths.size(); ++i)
            record->attachmentPaths[i] = c.paths[i];
        EXPECT_EQ(GetFirstAttachmentFolder(*record), c.folder);
    }
}

// Compositions by fake document pointers: the frame never looks inside them.
class FakeCompositions final : public MailCommandTargets, public FrameMessageTargets, public CompositionServices {
public:
    std::vector<CTesmoDoc*> docs;
    std::set<CTesmoDoc*> plainFiles;
    std::set<CTesmoDoc*> refuseClose;
    std::vector<CTesmoDoc*> closed;
    QStringList attached;
    QWidget* attachedTo = nullptr;
    QMdiSubWindow* composer = nullptr;

    CTesmoDoc* ComposerDocumentAt(int position) override
    {
        return position >= 0 && size_t(position) < docs.size() ? docs[size_t(position)] : nullptr;
    }
    bool IsPlainFileComposer(CTesmoDoc* doc) override { return plainFiles.contains(doc); }
    bool CloseComposerWithPrompt(CTesmoDoc* doc) override
    {
        if (refuseClose.contains(doc))
            return false;
        closed.push_back(doc);
        std::erase(docs, doc);
        plainFiles.erase(doc);
        return true;
    }
    void AddComposerAttachments(QWidget* view, const QStringList& paths) override
    {
        attachedTo = view;
        attached += paths;
    }
    bool IsCompositionFrame(const QMdiSubWindow* child) override { return child && child == composer; }

    // The tree with one folder selected and the mail window's layout.
    QString selectedFolder = u"/data/Account1/受信.ctx"_s;
    QStringList selectedPaths;
    std::array<int, 5> layout{220, 180, 1, 0, 640};
    std::vector<std::array<int, 5>> layoutsSet;
    std::optional<QString> TreeSelectedFolderPath() override { return selectedFolder; }
    bool SelectFolderByPath(const QString& path) override
    {
        selectedPaths << path;
        return true;
    }
    bool GetMailWindowLayout(std::array<int, 5>* current) override
    {
        *current = layout;
        return true;
    }
    void SetMailWindowLayout(const std::array<int, 5>& value) override { layoutsSet.push_back(value); }
};

// The account dialog's macro form as the dialog writes it: the index as four little-endian bytes.
class AccountChooser final : public DialupWindows {
public:
    int chosen = 3;
    int asked = 0;
    bool OpenDialWindow(const DialupBlock&) override { return false; }
    void CancelDialWindow() override {}
    void OpenDisconnectWaitWindow(int) override {}
    void CloseDisconnectWaitWindow() override {}
    int AskDialLogOn(QString*, QString*) override { return platform::IDCANCEL; }
    bool EscapeDown() override { return false; }
    bool DiscardPendingEscape() override { return false; }
    int ChooseAccount(int, int) override
    {
        ++asked;
        return chosen;
    }
    QByteArray WriteAccountParameter(int accountIndex) override
    {
        QByteArray data(4, '\0');
        qToLittleEndian<qint32>(accountIndex, data.data());
        return data;
    }
    int ReadAccountParameter(const QByteArray& data) override
    {
        return data.size() < 4 ? -1 : qFromLittleEndian<qint32>(data.constData());
    }
};

QByteArray Words(std::initializer_list<quint32> words)
{
    QByteArray data;
    for (const quint32 word : words) {
        char bytes[4];
        qToLittleEndian(word, bytes);
        data.append(bytes, 4);
    }
    return data;
}

QByteArray Utf16Z(const QString& text)
{
    QByteArray data;
    for (const QChar unit : text) {
        char bytes[2];
        qToLittleEndian(quint16(unit.unicode()), bytes);
        data.append(bytes, 2);
    }
    return data + QByteArray(2, '\0');
}

CTesmoDoc* Doc(int n)
{
    return reinterpret_cast<CTesmoDoc*>(quintptr(0x1000 + n * 0x10));
}

class FolderContextTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        previousTargets_ = SetMailCommandTargets(&fakes);
        previousMessages_ = SetFrameMessageTargets(&fakes);
        previousCompositions_ = SetCompositionServices(&fakes);
    }
    void TearDown() override
    {
        SetMailCommandTargets(previousTargets_);
        SetFrameMessageTargets(previousMessages_);
        SetCompositionServices(previousCompositions_);
        FrameFixture::TearDown();
    }
    FakeCompositions fakes;

private:
    MailCommandTargets* previousTargets_ = nullptr;
    FrameMessageTargets* previousMessages_ = nullptr;
    CompositionServices* previousCompositions_ = nullptr;
};

TEST_F(FolderContextTest, DroppedFilesGoWholeToTheActiveComposition)
{
    // Without a composition: a beep, nothing attached.
    const int beeps = services.beeps;
    QStringList paths;
    for (int i = 0; i < 25; ++i)
        paths << u"/tmp/drop/file"_s + QString::number(i) + u".txt"_s;
    // A path longer than the old 260-character limit stays whole: cut, it could name another file.
    paths[1] = u"/tmp/"_s + QString(300, u'長') + u".txt"_s;
    EXPECT_FALSE(frame->AddDroppedFilesToComposer(paths));
    EXPECT_EQ(services.beeps, beeps + 1);
    EXPECT_TRUE(fakes.attached.isEmpty());

    auto* view = new QWidget;
    fakes.composer = frame->MdiArea()->addSubWindow(view);
    fakes.composer->show();
    frame->MdiArea()->setActiveSubWindow(fakes.composer);
    ASSERT_EQ(frame->GetActiveComposerView(), view);
    EXPECT_TRUE(frame->AddDroppedFilesToComposer(paths));
    EXPECT_EQ(fakes.attachedTo, view);
    EXPECT_EQ(fakes.attached, paths.mid(0, 20));
    EXPECT_EQ(fakes.attached[1].size(), 309);
}

TEST_F(FolderContextTest, CloseAllViewsClosesPlainFilesUntilOneStays)
{
    fakes.docs = {Doc(1), Doc(2), Doc(3), Doc(4)};
    EXPECT_FALSE(frame->HasPlainFileDocument());
    EXPECT_TRUE(frame->HasNonFileComposer());
    EXPECT_FALSE(frame->OnUpdateFolderContextCommand(CMainFrame::ID_CLOSE_ALL_VIEWS));

    fakes.plainFiles = {Doc(1), Doc(3), Doc(4)};
    fakes.refuseClose = {Doc(3)};
    EXPECT_TRUE(frame->HasPlainFileDocument());
    EXPECT_TRUE(frame->OnUpdateFolderContextCommand(CMainFrame::ID_CLOSE_ALL_VIEWS));
    const ScopedSetting<int> untitled(CloseUntitledWithoutPrompt, 1);
    frame->OnCloseAllViews();
    // The message composition stays; the walk stopped at the file that was not closed.
    EXPECT_EQ(fakes.closed, std::vector<CTesmoDoc*>{Doc(1)});
    EXPECT_EQ(fakes.docs, (std::vector<CTesmoDoc*>{Doc(2), Doc(3), Doc(4)}));
    EXPECT_EQ(CloseUntitledWithoutPrompt, 1);

    fakes.refuseClose.clear();
    frame->OnCloseAllViews();
    EXPECT_EQ(fakes.docs, std::vector<CTesmoDoc*>{Doc(2)});
    EXPECT_FALSE(frame->HasPlainFileDocument());
    EXPECT_TRUE(frame->HasNonFileComposer());
}

// The commands whose dialogs exist for macros: recorded, each carries its dialog's choice as its
// parameter; played, each takes the recorded parameter and shows no dialog.
TEST_F(FolderContextTest, DialogCommandsRecordTheirChoiceAndTakeItBackWhenPlayed)
{
    int dialogs = 0;
    const platform::ModalHook previousHook = platform::SetModalHook([&](const platform::ModalRequest& request) {
        dialogs += request.kind == platform::ModalRequest::Kind::Dialog;
        return int(platform::IDOK);
    });
    AccountChooser chooser;
    DialupWindows* previousWindows = SetDialupWindows(&chooser);
    const ScopedSetting<DataFolderPaths> folders(DataFolders);
    DataFolders.baseFolder = u"/home/taro/korvi/"_s;
    const ScopedSetting<int> connectAccount(ConnectAccountIndex, 0);

    // Recorded: the layout dialog shown, its five values and a trailing 0 as the parameter.
    frame->OnFolderContextCommand(CMainFrame::ID_THIS_LAYOUT);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(services.recordedParameter, Words({220, 180, 1, 0, 640, 0}));
    ASSERT_EQ(fakes.layoutsSet.size(), 1u);
    EXPECT_EQ(fakes.layoutsSet[0], fakes.layout);

    // The folder dialog: the tree's folder as UTF-16 with its NUL.
    frame->OnFolderContextCommand(CMainFrame::ID_OPEN_THIS_FOLDER);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(services.recordedParameter, Utf16Z(fakes.selectedFolder));
    EXPECT_EQ(fakes.selectedPaths, QStringList{fakes.selectedFolder});

    // The account chooser of the receive from one account: the chosen index.
    frame->OnSendReceiveCommand(CMainFrame::ID_RECEIVE_FROM_ACCOUNT);
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_EQ(services.recordedParameter, chooser.WriteAccountParameter(3));

    // Played: no dialog; each command takes its values from the record and records them again.
    services.playing = true;
    services.playedParameter = Words({300, 90, 0, 1, 500, 0});
    frame->OnFolderContextCommand(CMainFrame::ID_THIS_LAYOUT);
    ASSERT_EQ(fakes.layoutsSet.size(), 2u);
    EXPECT_EQ(fakes.layoutsSet[1], (std::array<int, 5>{300, 90, 0, 1, 500}));
    EXPECT_EQ(services.recordedParameter, services.playedParameter);

    // A folder played as a path inside the data folder is made whole with it.
    services.playedParameter = Utf16Z(u"Account2/案件.ctx"_s);
    frame->OnFolderContextCommand(CMainFrame::ID_OPEN_THIS_FOLDER);
    EXPECT_EQ(fakes.selectedPaths.last(), u"/home/taro/korvi/Account2/案件.ctx"_s);
    // A parameter without a path changes nothing.
    services.playedParameter = QByteArray(2, '\0');
    frame->OnFolderContextCommand(CMainFrame::ID_OPEN_THIS_FOLDER);
    EXPECT_EQ(fakes.selectedPaths.size(), 2);

    services.playedParameter = chooser.WriteAccountParameter(1);
    frame->OnFolderContextCommand(CMainFrame::ID_DIALUP_CONNECT);
    EXPECT_EQ(ConnectAccountIndex, 1);
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_EQ(dialogs, 2);

    SetDialupWindows(previousWindows);
    platform::SetModalHook(previousHook);
}

}  // namespace
