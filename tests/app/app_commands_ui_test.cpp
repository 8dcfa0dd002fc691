// The application's commands reaching the composition windows, the editors, the plug-ins and the
// macro recorder through their interface: a new message, the Open dialog's names, the recent files
// kept in a real profile, the frequently used folders, the help; and a later start's requests
// carried out on the running program.

#include "scripted_file_dialog.h"
#include "app/app_command_neighbours.h"
#include "app/app_file_dialogs.h"
#include "foundation/file_name_filters.h"
#include "app/recent_file_list.h"
#include "app/single_instance.h"
#include "app/tesmo_app.h"
#include "editor/document/tesmo_doc.h"
#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "platform/beep.h"
#include "platform/profile.h"
#include "shell/main_frame.h"
#include "support/beep_counter.h"
#include "support/recording_desktop_starter.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "views/message/update_hints.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

// The tests send commands to a CTesmoApp whose surroundings are replaced: the fixture installs
// recording neighbours, a scripted file dialog and a beep counter, and puts the earlier ones back
// afterwards. The neighbours write their calls as lines of text into one list, so a comparison
// checks the order as well as the calls. Compositions are made by the recording neighbours, with a
// view attached that keeps its layout hints and activations. InstanceRequests adds a main frame
// and the handler made by this function, so that a later start's request enters through
// OnDDECommand.
std::unique_ptr<InstanceRequestHandler> MakeAppInstanceRequests(CTesmoApp& app);

namespace {

// A composition's view: the re-layout hints it got and whether its frame came forward.
class RecordingView final : public DocumentView {
public:
    DocumentViewKind ViewKind() const override { return DocumentViewKind::TesmoView; }
    void OnUpdate(CTesmoDoc&, int hint, quintptr) override { hints.push_back(hint); }
    void ActivateFrame() override { ++activations; }
    std::vector<int> hints;
    int activations = 0;
};

// The composition windows, the editors, the plug-ins and the macro recorder, one line per call.
class RecordingNeighbours final : public AppCommandNeighbours {
public:
    QStringList calls;
    std::vector<QByteArray> macroParameters;
    // These switches choose the answers the application gets. With opens false, OpenComposition
    // still logs the attempt and then returns null.
    bool opens = true;
    bool folderFills = false;
    bool f1Assigned = false;
    bool takesAttachments = true;
    // Not owned: the test keeps the document alive for as long as it is the active one.
    CTesmoDoc* active = nullptr;
    // Declared before docs_, so the documents are destroyed first, while the views they hold
    // pointers to still exist.
    std::map<CTesmoDoc*, std::unique_ptr<RecordingView>> views;

    CTesmoDoc* FindOpenComposition(const QString& path) override
    {
        // Compares the path text as it stands, so a document is found again only if the
        // application asks with the same spelling it opened it with.
        const auto found = byPath_.find(path);
        return found == byPath_.end() ? nullptr : found->second;
    }
    CTesmoDoc* OpenComposition(const QString& path) override
    {
        calls << u"open "_s + path;
        if (!opens)
            return nullptr;
        docs_.push_back(CTesmoDoc::Create());
        CTesmoDoc* doc = docs_.back().get();
        auto view = std::make_unique<RecordingView>();
        doc->AddView(view.get());
        views[doc] = std::move(view);
        // Marked as changed on purpose, so that a test can see whether the application clears the
        // flag of a new message.
        doc->SetModifiedFlag(true);
        // A new message has an empty path and is not registered, so a second new message gets a
        // document of its own.
        if (!path.isEmpty())
            byPath_[path] = doc;
        return doc;
    }
    CTesmoDoc* ActiveComposition() override { return active; }
    void SetOpenReadOnly(CTesmoDoc&, bool readOnly) override { calls << u"read-only %1"_s.arg(readOnly); }
    void SaveCompositionAs(CTesmoDoc&) override { calls << u"save as"_s; }
    bool TakesAttachments(CTesmoDoc&) override { return takesAttachments; }
    void AttachFiles(CTesmoDoc&, const QStringList& paths) override { calls << u"attach "_s + paths.join(u','); }
    void AddAccountAddresses(CTesmoDoc&, int account) override { calls << u"addresses %1"_s.arg(account); }
    bool InitNewMessageFromFolder(CTesmoDoc&) override
    {
        calls << u"fill from folder"_s;
        // The answer decides about the signature: false means that the folder supplied no text and
        // the application adds one itself.
        return folderFills;
    }
    void AddToTabBar(CTesmoDoc&) override { calls << u"tab bar"_s; }
    void UpdateTabBarSelection() override { calls << u"tab selection"_s; }
    void StartHtmlEditor(CTesmoDoc&) override { calls << u"html editor"_s; }
    void StartExternalEditor(CTesmoDoc&) override { calls << u"external editor"_s; }
    void SendPluginEvent(int event, CTesmoDoc* doc) override
    {
        // The last figure tells whether a document came with the event, so "plug-in event 1006 1"
        // is event 1006 with one.
        calls << u"plug-in event %1 %2"_s.arg(event).arg(doc != nullptr);
    }
    void RecordMacroCommand(int kind, int id, const QByteArray& parameters) override
    {
        calls << u"record %1 %2"_s.arg(kind).arg(id);
        // Kept apart from the text line because the parameters are binary; index i here belongs to
        // the i-th "record" line.
        macroParameters.push_back(parameters);
    }
    bool IsF1Assigned() override { return f1Assigned; }
    QString FileDialogFilter() override { return u"テキスト(*.txt)|*.txt|すべてのファイル(*.*)|*.*||"_s; }

    // at() throws for a document that OpenComposition did not make, where operator[] would hand
    // back a null view.
    RecordingView& ViewOf(CTesmoDoc* doc) { return *views.at(doc); }

private:
    std::vector<std::unique_ptr<CTesmoDoc>> docs_;
    std::map<QString, CTesmoDoc*> byPath_;
};

class AppCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setters return what was installed before, which TearDown needs to put back.
        previousNeighbours_ = SetAppCommandNeighbours(&neighbours);
        previousDialog_ = SetFileDialogRunner(&dialog);
        // Keeps the recent-file list in the temporary folder, away from the user's own profile.
        app.profilePath = dir.filePath(u"korvi.ini"_s);
    }
    void TearDown() override
    {
        SetFileDialogRunner(previousDialog_);
        SetAppCommandNeighbours(previousNeighbours_);
        // A frequently used folder becomes the current directory, so the process must leave the
        // temporary folder before that is deleted.
        QDir::setCurrent(startFolder_);
    }

    // Creates an empty file and returns its path with links resolved, the form in which the
    // application passes paths to OpenComposition. A path built from dir alone could differ if the
    // temporary folder lies behind a link.
    QString MakeFile(const QString& name)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return QFileInfo(file).canonicalFilePath();
    }

    // The settings given a 0 start from it whatever an earlier test or the user's settings left;
    // all of them go back when the fixture is destroyed.
    const ScopedSetting<int> activeAccount_{ActiveAccountIndex, 0};
    const ScopedSetting<int> longTitle_{LongTitle, 0};
    const ScopedSetting<int> codeSelection_{CodeSelection, 0};
    const ScopedSetting<int> defaultExtension_{UseDefaultExtension, 0};
    const ScopedSetting<std::array<QString, 4>> folders_{FrequentlyUsedDirectory};
    const QString startFolder_ = QDir::currentPath();
    QTemporaryDir dir;
    // The folder as the system names it, links resolved.
    const QString root = QDir(dir.path()).canonicalPath();
    RecordingNeighbours neighbours;
    ScriptedFileDialog dialog;
    CTesmoApp app;

private:
    AppCommandNeighbours* previousNeighbours_ = nullptr;
    FileDialogRunner* previousDialog_ = nullptr;
    BeepCounter beepCounter_;
};

// ---- A new message

struct NewMessageCase {
    const char* name;
    bool accountAllowsHtml;
    // In the order of the settings they are copied to. notAutoNew works the other way round: 1
    // keeps the HTML editor from starting for new messages.
    int useHtmlEditor, autoHtmlEditor, notAutoNew, useExternalEditor, autoExternalEditor;
    const char* editor;  // the editor the message goes to, or empty
};

// Joins the fixture with the parameter, so that all rows of the table run against fresh neighbours
// and a fresh application.
class NewMessage : public AppCommands, public ::testing::WithParamInterface<NewMessageCase> {};

TEST_P(NewMessage, OpensFillsAndHandsToTheEditorTheSettingsName)
{
    const NewMessageCase& c = GetParam();
    const ScopedSetting html(UseHtmlEditor, c.useHtmlEditor);
    const ScopedSetting autoHtml(AutoHtmlEditor, c.autoHtmlEditor);
    const ScopedSetting notAutoNew(NotAutoNew, c.notAutoNew);
    const ScopedSetting external(UseExternalEditor, c.useExternalEditor);
    const ScopedSetting autoExternal(AutoExternalEditor, c.autoExternalEditor);
    // Needs no restoring here, as activeAccount_ does it; the number comes back in the "addresses
    // 2" line.
    ActiveAccountIndex = 2;
    // The flag lives in the account table and not in a setting, so it is saved by hand. It is put
    // back right after the command, before a failed ASSERT could leave the test.
    const bool flagWas = TheAccountManager().HasAccountFlag(2, kFlagAllowHtml);
    TheAccountManager().SetAccountFlag(2, c.accountAllowsHtml, kFlagAllowHtml);

    EXPECT_TRUE(app.OnCommand(kFileNewCommand));
    TheAccountManager().SetAccountFlag(2, flagWas, kFlagAllowHtml);

    // The order matters: the macro recorder hears of the command before a window opens, the editor
    // starts once the message is filled and on the tab bar, and the plug-ins are told last.
    QStringList expected{u"record 512 57600"_s, u"open "_s, u"addresses 2"_s, u"fill from folder"_s, u"tab bar"_s};
    // An empty editor name starts with the terminating zero, and then no editor line is expected.
    if (*c.editor)
        expected << QString::fromUtf8(c.editor);
    expected << u"plug-in event 1006 1"_s;
    EXPECT_EQ(neighbours.calls, expected);
    ASSERT_EQ(neighbours.views.size(), 1u);
    CTesmoDoc* doc = neighbours.views.begin()->first;
    // The neighbour handed the document over as changed, so the application must have cleared the
    // flag after filling it.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(neighbours.ViewOf(doc).activations, 1);
}

// The HTML editor needs the account's flag, both of its switches and notAutoNew at 0; failing
// that, the external editor needs both of its own. HtmlNotForThisAccount has the HTML switches 1,
// 1, 0 but no account flag, so it falls to the external editor.
INSTANTIATE_TEST_SUITE_P(Editors, NewMessage,
                         ::testing::Values(NewMessageCase{"NoEditor", false, 0, 0, 0, 0, 0, ""},
                                           NewMessageCase{"HtmlEditor", true, 1, 1, 0, 1, 1, "html editor"},
                                           NewMessageCase{"HtmlNotForThisAccount", false, 1, 1, 0, 1, 1,
                                                          "external editor"},
                                           NewMessageCase{"HtmlNotForNewMessages", true, 1, 1, 1, 0, 0, ""},
                                           NewMessageCase{"HtmlNotAutomatic", true, 1, 0, 0, 1, 1, "external editor"},
                                           NewMessageCase{"ExternalEditor", false, 0, 0, 0, 1, 1, "external editor"},
                                           NewMessageCase{"ExternalNotAutomatic", false, 0, 0, 0, 1, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppCommands, NewMessageGetsTheSignatureOnlyWhenTheFolderFillsNothing)
{
    // The first message gets nothing from the folder and so takes the signature; the second is
    // filled by the folder.
    for (const bool fills : {false, true}) {
        neighbours.folderFills = fills;
        app.OnFileNew();
    }
    ASSERT_EQ(neighbours.views.size(), 2u);
    // The signature's insertion re-lays the view out once more.
    std::vector<std::vector<int>> hints;
    for (const auto& [doc, view] : neighbours.views)
        hints.push_back(view->hints);
    // The map is ordered by document address, which says nothing about which message came first,
    // so the views are told apart by their number of hints.
    std::sort(hints.begin(), hints.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    EXPECT_EQ(hints[0], (std::vector<int>{UpdateHintRelayout, UpdateHintRelayout}));
    EXPECT_EQ(hints[1], (std::vector<int>{UpdateHintRelayout}));
}

TEST_F(AppCommands, NewMessageWithoutACompositionWindowBeepsAndGoesNoFurther)
{
    neighbours.opens = false;
    app.OnFileNew();
    // The command is recorded and the opening tried; addresses, folder text, tab bar and plug-ins
    // are not reached.
    EXPECT_EQ(neighbours.calls, (QStringList{u"record 512 57600"_s, u"open "_s}));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(app.NewMessageForAutomation(), nullptr);
}

TEST_F(AppCommands, AutomationsNewMessageIsNotFilledNorHandedOn)
{
    CTesmoDoc* doc = app.NewMessageForAutomation();
    ASSERT_NE(doc, nullptr);
    // Compared with the menu command there is no macro record, no address, no editor and no
    // plug-in event, and the tab bar has its selection updated without an addition.
    EXPECT_EQ(neighbours.calls, (QStringList{u"open "_s, u"tab selection"_s}));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(neighbours.ViewOf(doc).activations, 1);
}

// ---- Opening files

TEST_F(AppCommands, OpenDialogOpensAtMostTenNamesEachRecordedWithItsReadOnlyFlag)
{
    FileDialogAnswer answer;
    // Twelve names, f00.txt to f11.txt, against a limit of ten: f09.txt is the last one opened and
    // the other two are passed over.
    for (int i = 0; i < 12; ++i)
        answer.paths << MakeFile(u"f%1.txt"_s.arg(i, 2, 10, QChar(u'0')));
    answer.readOnly = true;
    answer.filterIndex = 2;
    answer.codeSelection = 3;
    dialog.answer = answer;

    EXPECT_TRUE(app.OnCommand(kFileOpenCommand));

    ASSERT_EQ(dialog.requests.size(), 1u);
    const FileDialogRequest& request = dialog.requests[0];
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.title, u"開く"_s);
    EXPECT_TRUE(request.multipleSelection);
    EXPECT_TRUE(request.fileMustExist);
    EXPECT_EQ(request.filter, neighbours.FileDialogFilter());
    // Filter numbers count from 1: the first filter goes with the extension txt here, and the
    // second with c in the next request.
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_EQ(request.defaultExtension, u"txt"_s);

    QStringList opened = neighbours.calls.filter(u"open "_s);
    ASSERT_EQ(opened.size(), 10);
    EXPECT_EQ(opened.first(), u"open "_s + answer.paths[0]);
    EXPECT_EQ(opened.last(), u"open "_s + answer.paths[9]);
    EXPECT_EQ(neighbours.calls.filter(u"read-only 1"_s).size(), 10);
    EXPECT_EQ(neighbours.calls.filter(u"record 512 57601"_s).size(), 10);

    // The path in UTF-16LE, a NUL, the flag as a 32-bit word: characters x 2 + 6 bytes.
    const QString& first = answer.paths[0];
    QByteArray block(reinterpret_cast<const char*>(first.utf16()), first.size() * 2);
    // The length is given because the bytes contain zeros, at the first of which append would
    // otherwise stop. The first two bytes end the path; 1 0 0 0 is the flag with its low byte
    // first.
    block.append("\0\0\1\0\0\0", 6);
    ASSERT_EQ(neighbours.macroParameters.size(), 10u);
    EXPECT_EQ(neighbours.macroParameters[0], block);
    EXPECT_EQ(neighbours.macroParameters[0].size(), first.size() * 2 + 6);

    // What the dialog chose is kept for the next one.
    EXPECT_EQ(app.fileDialogFilterIndex, 2);
    EXPECT_EQ(CodeSelection, 3);
    EXPECT_EQ(app.openReadOnly, 1);
    app.OnFileOpen();
    ASSERT_EQ(dialog.requests.size(), 2u);
    EXPECT_EQ(dialog.requests[1].filterIndex, 2);
    EXPECT_EQ(dialog.requests[1].defaultExtension, u"c"_s);
    // The next dialog starts in the folder of the files just chosen, with its links resolved.
    EXPECT_EQ(dialog.requests[1].initialFolder, root);
    EXPECT_EQ(dialog.requests[1].codeSelection, 3);
}

TEST_F(AppCommands, CancelledOpenDialogOpensNothing)
{
    // Without a scripted answer the dialog returns no names, which is a cancel. The empty call
    // list shows that the macro recorder is not told either.
    app.OnFileOpen();
    EXPECT_EQ(dialog.requests.size(), 1u);
    EXPECT_TRUE(neighbours.calls.isEmpty());
}

TEST_F(AppCommands, SaveDialogGivesTheDefaultExtensionOnlyWhenAsked)
{
    FileDialogAnswer answer;
    answer.paths << dir.filePath(u"out.txt"_s);
    answer.openMode = 2;
    answer.codeSelection = 1;
    dialog.answer = answer;
    // The two results come back through pointers, which the second call below leaves out.
    int openMode = 0;
    int code = 0;
    EXPECT_EQ(app.PromptSaveFileName(u"save"_s, u"draft.txt"_s, &openMode, &code), dir.filePath(u"out.txt"_s));
    EXPECT_EQ(openMode, 2);
    EXPECT_EQ(code, 1);
    // Switched between the two calls, so the first request has an empty extension and the second
    // has txt; defaultExtension_ puts the setting back.
    UseDefaultExtension = 1;
    app.PromptSaveFileName(u"save"_s, {});
    ASSERT_EQ(dialog.requests.size(), 2u);
    EXPECT_FALSE(dialog.requests[0].open);
    EXPECT_FALSE(dialog.requests[0].multipleSelection);
    EXPECT_TRUE(dialog.requests[0].overwritePrompt);
    EXPECT_EQ(dialog.requests[0].fileName, u"draft.txt"_s);
    EXPECT_EQ(dialog.requests[0].defaultExtension, QString());
    EXPECT_EQ(dialog.requests[1].defaultExtension, u"txt"_s);
}

TEST(FileDialogFilters, PairsBecomeNameFiltersAndEveryFileMatchesAll)
{
    // The text is read as label and pattern in turn. Semicolons between patterns become spaces,
    // and *.* becomes *, which also matches names without a dot.
    EXPECT_EQ(NameFiltersOf(u"テキスト(*.txt)|*.txt|HTML(*.html;*.htm)|*.html;*.htm|すべてのファイル(*.*)|*.*||"_s),
              (QStringList{u"テキスト(*.txt) (*.txt)"_s, u"HTML(*.html;*.htm) (*.html *.htm)"_s,
                           u"すべてのファイル(*.*) (*)"_s}));
    EXPECT_TRUE(NameFiltersOf(QString()).isEmpty());
    QString eleven;
    // Eleven pairs against a limit of ten, so the last one is dropped.
    for (int i = 0; i < 11; ++i)
        eleven += u"d%1|*.%1|"_s.arg(i);
    EXPECT_EQ(NameFiltersOf(eleven).size(), 10);
    // Counted from 1 like the dialog's filters: 3 gives cpp, while 4 and 0 have no extension of
    // their own.
    EXPECT_EQ(DefaultExtensionForFilter(3), u"cpp"_s);
    EXPECT_EQ(DefaultExtensionForFilter(4), QString());
    EXPECT_EQ(DefaultExtensionForFilter(0), QString());
}

TEST_F(AppCommands, DocumentAlreadyOpenIsBroughtForwardNotOpenedTwice)
{
    const QString path = MakeFile(u"letter.txt"_s);
    const ScopedSetting title(LongTitle, 1);
    // The path ends at the closing quote; the word after it is dropped, as the single "open" line
    // shows.
    CTesmoDoc* first = app.OpenDocumentFile(u"\""_s + path + u"\" trailing"_s);
    ASSERT_NE(first, nullptr);
    // The shown title is the full path, with the From joined to it.
    EXPECT_TRUE(first->Title().startsWith(path + QString::fromUtf16(TitleFromJoint))) << first->Title().toStdString();
    // A different spelling of the same file. It is brought to its canonical form before the
    // search, or the neighbour would not find it and a second window would open.
    CTesmoDoc* second = app.OpenDocumentFile(root + u"/./letter.txt"_s);
    EXPECT_EQ(second, first);
    EXPECT_EQ(neighbours.calls, (QStringList{u"open "_s + path}));
    EXPECT_EQ(neighbours.ViewOf(first).activations, 1);
}

TEST_F(AppCommands, LinkOpensTheFileItNames)
{
    const QString path = MakeFile(u"target.txt"_s);
    const QString link = dir.filePath(u"link.txt"_s);
    ASSERT_TRUE(QFile::link(path, link));
    // The link is resolved before opening, so the document carries the target's path and not the
    // link's.
    app.OpenFileFromList(link);
    EXPECT_EQ(neighbours.calls, (QStringList{u"open "_s + path}));
}

// ---- Recent files

TEST_F(AppCommands, RecentFilesComeFromTheProfileAndGoBackToIt)
{
    const QString kept = MakeFile(u"kept.txt"_s);
    const QString opened = MakeFile(u"opened.txt"_s);
    const QString gone = dir.filePath(u"gone.txt"_s);
    ASSERT_TRUE(platform::WritePrivateProfileString(u"Recent File List", u"File1", kept, app.profilePath));
    ASSERT_TRUE(platform::WritePrivateProfileString(u"Recent File List", u"File2", gone, app.profilePath));

    app.LoadStdProfileSettings(3);
    // Loading does not look for the files: the entry whose file is gone still counts, so items 0
    // and 1 are enabled and item 2 is not.
    EXPECT_EQ(app.RecentFileMenuTexts().size(), 2);
    EXPECT_TRUE(app.IsCommandEnabled(kFirstRecentFile + 1));
    EXPECT_FALSE(app.IsCommandEnabled(kFirstRecentFile + 2));

    // A file that is gone leaves the list when chosen; one opened elsewhere comes to the top.
    EXPECT_TRUE(app.OnCommand(kFirstRecentFile + 1));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(neighbours.calls.isEmpty());
    // The list is now opened, kept, as the missing file left it. Item 1 is therefore kept in the
    // next step, and choosing it moves it to the top.
    app.OpenDocumentFile(opened);
    app.OnCommand(kFirstRecentFile + 1);
    EXPECT_EQ(neighbours.calls, (QStringList{u"open "_s + opened, u"open "_s + kept}));
    ASSERT_TRUE(app.SaveStdProfileSettings());

    // A second application on the same profile reads what the first one saved, in the order kept,
    // opened.
    CTesmoApp later;
    later.profilePath = app.profilePath;
    later.LoadStdProfileSettings(3);
    EXPECT_EQ(later.recentFileList->Entries(), (QStringList{kept, opened}));
}

TEST_F(AppCommands, AFailedOpenIsNotARecentFile)
{
    app.LoadStdProfileSettings(4);
    // The file exists, so the failure comes from the composition window alone.
    neighbours.opens = false;
    EXPECT_EQ(app.OpenDocumentFile(MakeFile(u"a.txt"_s)), nullptr);
    EXPECT_TRUE(app.recentFileList->Entries().isEmpty());
    EXPECT_FALSE(app.IsCommandEnabled(kFirstRecentFile));
}

// ---- Frequently used folders

TEST_F(AppCommands, FrequentFoldersAreEnabledByHowManyAreSet)
{
    // The third case leaves a gap: /a and /c are set, so items 0 and 1 are enabled and not 0 and
    // 2. The items stand for the set folders in order, without the empty places.
    const std::vector<std::pair<std::array<QString, 4>, int>> cases
        = {{{}, 0}, {{u"/a"_s}, 1}, {{u"/a"_s, {}, u"/c"_s}, 2}, {{u"/a"_s, u"/b"_s, u"/c"_s, u"/d"_s}, 4}};
    for (const auto& [set, count] : cases) {
        FrequentlyUsedDirectory = set;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(app.IsCommandEnabled(FrequentFolderFirstCommand + i), i < count) << count << " set, item " << i;
    }
}

TEST_F(AppCommands, FrequentFolderSkipsEmptyEntriesAndOpensThereOnce)
{
    QDir(root).mkdir(u"third"_s);
    const QString third = root + u"/third"_s;
    FrequentlyUsedDirectory = {root, QString(), third + u"/"_s, QString()};
    app.lastDialogFolder = u"/last"_s;

    // Item 1 is the second folder that is set, so the empty place is skipped and third is used,
    // with its closing slash removed.
    app.OnFrequentFolder(1, false);
    app.OnFileOpen();

    ASSERT_EQ(dialog.requests.size(), 2u);
    EXPECT_EQ(dialog.requests[0].initialFolder, third);
    EXPECT_EQ(QDir::currentPath(), third);
    // The folder serves one dialog; the next returns to the last dialog folder, which the
    // cancelled first dialog left alone.
    EXPECT_EQ(dialog.requests[1].initialFolder, u"/last"_s);
    EXPECT_EQ(beeps, 0);
}

TEST_F(AppCommands, FrequentFolderWithCtrlSavesTheActiveComposition)
{
    FrequentlyUsedDirectory = {root};
    app.OnFrequentFolder(0, true);
    EXPECT_EQ(dialog.requests.size(), 1u) << "no composition is active: Open";

    std::unique_ptr<CTesmoDoc> composition = CTesmoDoc::Create();
    neighbours.active = composition.get();
    app.OnFrequentFolder(0, true);
    // Still the one dialog from before: with an active composition the save goes to the neighbours
    // and no Open dialog appears.
    EXPECT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(neighbours.calls, (QStringList{u"save as"_s}));
    // The neighbour's save asks for no file name, so the folder is still waiting for the next
    // dialog.
    EXPECT_EQ(app.frequentFolderOnce, root);
}

TEST_F(AppCommands, FrequentFolderThatCannotBeEnteredBeeps)
{
    FrequentlyUsedDirectory = {dir.filePath(u"missing"_s)};
    app.OnFrequentFolder(0, false);
    EXPECT_EQ(beeps, 1);
    // A folder that is set but cannot be entered beeps and still shows the dialog. Item 1 below
    // has no folder at all, so it beeps and shows nothing.
    EXPECT_EQ(dialog.requests.size(), 1u);
    app.OnFrequentFolder(1, false);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(dialog.requests.size(), 1u);
}

// ---- Help

TEST_F(AppCommands, HelpFileEndingFollowsTheHtmlHelpSwitch)
{
    struct Case {
        int htmlHelp;
        QString path;
        QString expected;
    };
    // The ending is matched without regard to case and replaced by .chm. A bare .hlp has no name
    // before it and stays, as do other endings and the switch at 0.
    const std::vector<Case> cases = {{1, u"/p/KORVI.HLP"_s, u"/p/KORVI.chm"_s},
                                     {1, u"a.hlp"_s, u"a.chm"_s},
                                     {1, u".hlp"_s, u".hlp"_s},
                                     {1, u"/p/korvi.txt"_s, u"/p/korvi.txt"_s},
                                     {0, u"/p/korvi.hlp"_s, u"/p/korvi.hlp"_s}};
    for (const Case& c : cases) {
        const ScopedSetting html(EnHtmlHelp, c.htmlHelp);
        app.helpFilePath = c.path;
        EXPECT_EQ(app.HelpFilePath(), c.expected) << c.path.toStdString();
    }
}

TEST_F(AppCommands, HelpOpensTheHelpFileOnTheDesktop)
{
    const ScopedSetting html(EnHtmlHelp, 1);
    const QString chm = MakeFile(u"korvi.chm"_s);
    // Names the .hlp file, which does not exist; with the switch on, the .chm created above is
    // what gets opened.
    app.helpFilePath = root + u"/korvi.hlp"_s;
    RecordingDesktopStarter desktop;

    EXPECT_TRUE(app.OnCommand(kHelpIndexCommand));
    app.WinHelp(120, kHelpContext);
    app.WinHelp(0, 2);  // not a request to show anything
    // With F1 assigned to something else the help key opens no help; once the assignment is gone
    // it does.
    neighbours.f1Assigned = true;
    app.OnCommand(kHelpKeyCommand);
    neighbours.f1Assigned = false;
    app.OnCommand(kHelpKeyCommand);

    // The three starts are the index command, the context request and the second help key; the
    // request with 2 and the first help key add none.
    ASSERT_EQ(desktop.starts.size(), 3);
    for (const auto& start : desktop.starts)
        EXPECT_EQ(start.arguments, QStringList{QUrl::fromLocalFile(chm).toString()});

    // No none.chm exists either, so there is a beep in place of a start and the count stays at
    // three.
    app.helpFilePath = dir.filePath(u"none.hlp"_s);
    app.OnHelpIndex();
    EXPECT_EQ(desktop.starts.size(), 3);
    EXPECT_EQ(beeps, 1);
}

TEST_F(AppCommands, OtherIdsAreNotTheApplications)
{
    // False tells the caller that the command was not taken; the empty call list below shows that
    // it was not recorded as a macro step either.
    EXPECT_FALSE(app.OnCommand(33730));
    EXPECT_FALSE(app.IsCommandEnabled(33730));
    EXPECT_TRUE(app.IsCommandEnabled(kFileNewCommand));
    EXPECT_TRUE(neighbours.calls.isEmpty());
}

// ---- A later start's requests

class InstanceRequests : public AppCommands {
protected:
    void SetUp() override
    {
        AppCommands::SetUp();
        app.mainFrame = std::make_shared<CMainFrame>();
        // Made after the neighbours and the main frame are in place, since the requests it carries
        // out work on both.
        handler_ = MakeAppInstanceRequests(app);
        previousHandler_ = SetInstanceRequestHandler(handler_.get());
    }
    void TearDown() override
    {
        // The handler is taken out of use before it is destroyed, and the frame goes before the
        // base class puts the earlier neighbours back.
        SetInstanceRequestHandler(previousHandler_);
        handler_.reset();
        app.mainFrame.reset();
        AppCommands::TearDown();
    }
    // Address, macro, flags and files, in that order. An empty field keeps its separator, so the
    // others stay in their places.
    static QString FourFields(const QString& address, const QString& macro, int flags, const QString& files)
    {
        const QChar separator(kRequestFieldSeparator);
        return address + separator + macro + separator + QString::number(flags) + separator + files;
    }
    void Request(const QString& argument) { app.OnDDECommand(MakeOpenRequest(argument), 1); }

private:
    std::unique_ptr<InstanceRequestHandler> handler_;
    InstanceRequestHandler* previousHandler_ = nullptr;
};

TEST_F(InstanceRequests, PlainPathOpensAsADocument)
{
    const QString path = MakeFile(u"plain.txt"_s);
    app.mainFrame->show();
    // Without separators the whole argument is taken as one path.
    Request(path);
    EXPECT_EQ(neighbours.calls, (QStringList{u"open "_s + path}));
}

TEST_F(InstanceRequests, SendAndAttachGoToTheActiveComposition)
{
    const QString a = MakeFile(u"a.txt"_s);
    const QString b = MakeFile(u"b.txt"_s);
    std::unique_ptr<CTesmoDoc> composition = CTesmoDoc::Create();
    neighbours.active = composition.get();
    app.mainFrame->show();
    using Block = CTesmoApp::CommandLineBlock;
    // The files field holds both paths with a space between them, and they arrive as one attach
    // call. Nothing else is logged, so no new composition was opened for them.
    Request(FourFields({}, {}, Block::kAttachFlag | Block::kSendFlag, a + u" "_s + b));
    EXPECT_EQ(neighbours.calls, (QStringList{u"attach "_s + a + u","_s + b}));

    // A composition that takes no attachments: nothing is attached to it.
    neighbours.calls.clear();
    neighbours.takesAttachments = false;
    Request(FourFields({}, {}, Block::kAttachFlag | Block::kSendFlag, a));
    // Looks for attach lines alone, leaving open what else the application may do with the
    // request.
    EXPECT_TRUE(neighbours.calls.filter(u"attach"_s).isEmpty());
}

TEST_F(InstanceRequests, MinimisedFrameIsRestoredAfterTheRequest)
{
    app.mainFrame->showMinimized();
    ASSERT_TRUE(app.mainFrame->isMinimized());
    Request(FourFields({}, {}, 2, {}));
    EXPECT_TRUE(app.mainFrame->isMinimized()) << "restored by the posted command, not during the request";
    // Delivers the command that the request posted, which is what restores the frame.
    QCoreApplication::processEvents();
    EXPECT_FALSE(app.mainFrame->isMinimized());
}

}  // namespace
