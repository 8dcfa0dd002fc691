/*
 * Drives the two attachment panes, CAttachmentView for a received mail and CTesmoAttach for a
 * composition, through commands, keys and drags, and checks which files they open, save, delete,
 * unlink or add. A test fills a pane from paths, selects rows and runs a command; the pane then
 * calls its neighbours, the desktop starter, the message boxes and the refusal beep, all of which
 * are recorded here. Answering overrides the pane's dialogs, popup and drag with prepared replies.
 * The fixture writes new sample files for each test and gives the global settings known values,
 * which a test may change before it acts.
 */
#include "views/message/attachment_panes.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/stored_attachments.h"
#include "platform/beep.h"
#include "views/message/app_path_chooser.h"
#include "support/mail_window_document.h"
#include "support/modal_recorder.h"
#include "support/recording_desktop_starter.h"
#include "support/scoped_environment.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <vector>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kOpenQuestion
    = u"添付ファイルには、ウィルスやマシン環境を壊す可能性のあるものが含まれている場合がありますが、実行してよろしいですか？\n\n出所不明の添付ファイルは、「いいえ」を選択した後、削除することをお勧めします。"_s;
const QString kSaveFailed = u"エラーが発生し保存できません。書き込み禁止になっていないか確認してみてください。"_s;
const QString kDragDisabled
    = u"添付ファイルの Drag&Drop 操作は、セキュリティの関係上、標準では無効です。使用する場合、メーラー設定の該当オプションスイッチを有効にしてください。"_s;
// Holds the name a.txt, so it fits only a deletion of that single file.
const QString kDeleteOne
    = u"\"a.txt\"を削除しますが、よろしいですか？\n\nご注意：添付ファイルは、同一メッセージ(コピーメッセージ)がある場合、それらで共有されています。"_s;

// countBeep takes no arguments, so its count lives outside the class. Each BeepCounter sets it
// back to 0, which means only one may be in use at a time.
int Beeps = 0;
void countBeep()
{
    ++Beeps;
}

class BeepCounter {
public:
    BeepCounter() : previous_(platform::SetRefusalBeep(countBeep)) { Beeps = 0; }
    ~BeepCounter() { platform::SetRefusalBeep(previous_); }
    int count() const { return Beeps; }

private:
    platform::RefusalBeepFunction previous_;
};

using Target = AttachmentPaneNeighbours::FocusTarget;

// Records what a pane asks of the window around it. Its account is 3 and that of
// CompositionDocument is 2, so a plug-in event shows which of the two the pane took its account
// from.
class RecordingPaneNeighbours : public AttachmentPaneNeighbours {
public:
    void ShowAttachmentPane(bool show) override { shown << show; }
    void SetAttachmentPaneHeight(int height) override { heights << height; }
    void MoveFocus(Target target) override { focus << target; }
    void PaneActivated() override {}
    int CurrentAccount() const override { return 3; }
    bool IsImapAccount() const override { return imap; }
    void SendPluginEvent(int event, int account) override { events << QPair(event, account); }
    void OfferMenuToPlugins(QMenu*, int kind, int) override { menuKinds << kind; }
    void RemoveAttachmentRefs(const QStringList& paths) override { unlinked << paths; }
    QStringList SelectedMessageAttachmentPaths() override { return messagePaths; }
    // One list answers both questions: an empty messagePaths also means that no single message is
    // selected.
    bool IsOneMessageSelected() override { return !messagePaths.isEmpty(); }
    bool StoreReceivedMessage(const QByteArray& bytes) override
    {
        stored << bytes;
        return true;
    }
    void OpenComposerForMailto(const QString& path) override { composed << path; }
    void OpenComposerDocument(const QString& path) override { composed << u"doc:"_s + path; }
    void UpdateButtonLabels() override { ++labelUpdates; }
    void PreviewText() override {}
    bool CanPreviewText() override { return false; }
    QStringList OpenWithPrograms() override { return programs; }
    void SetOpenWithPrograms(const QStringList& list) override { programs = list; }

    bool imap = false;
    QList<bool> shown;
    QList<int> heights;
    QList<Target> focus;
    QList<QPair<int, int>> events;
    QList<int> menuKinds;
    QList<QStringList> unlinked;
    QStringList messagePaths, composed, programs;
    QList<QByteArray> stored;
    int labelUpdates = 0;
};

// A pane whose dialogs, popup and drag answer from the test.
template <typename Pane>
class Answering : public Pane {
public:
    using Pane::Pane;

    QString ChooseSaveTarget(const QString& proposed) override
    {
        // The proposal is noted whatever the answer is, so a test can see a file being offered for
        // saving while saveTarget stays empty.
        saveProposals << proposed;
        return saveTarget;
    }
    QStringList ChooseFilesToAdd() override { return filesToAdd; }
    QString ChooseProgram(QStringList& programs, const QString&) override
    {
        // The pane's own list grows by the chosen program, as when the user adds one in the
        // dialog; the pane is then expected to give the list back through SetOpenWithPrograms.
        programs << chosenProgram;
        return chosenProgram;
    }
    Qt::DropAction RunDrag(QMimeData* data, Qt::DropActions actions) override
    {
        // The URLs are copied out first because the data is deleted below. RunDrag owns it, as a
        // QDrag owns the data set on it.
        dragUrls = data->urls();
        offered = actions;
        delete data;
        return dropAction;
    }
    QAction* ExecMenu(QMenu& menu, const QPoint&) override
    {
        menuTexts.clear();
        for (QAction* action : menu.actions())
            if (!action->isSeparator())
                menuTexts << action->text();
        return nullptr;
    }
    // startDrag is protected in the Qt item views, and this-> is needed because the base class is
    // a template parameter.
    void Drag() { this->startDrag(Qt::CopyAction | Qt::MoveAction); }

    void Select(std::initializer_list<int> rows)
    {
        this->selectionModel()->clear();
        for (const int row : rows)
            this->selectionModel()->select(this->model()->index(row, 0), QItemSelectionModel::Select);
        // Makes the first listed row current without touching the selection just built. The list
        // must not be empty, since its first element is read.
        this->selectionModel()->setCurrentIndex(this->model()->index(*rows.begin(), 0), QItemSelectionModel::NoUpdate);
    }
    void SelectAllRows() { this->selectAll(); }

    QStringList saveProposals, filesToAdd, menuTexts;
    QString saveTarget, chosenProgram;
    QList<QUrl> dragUrls;
    Qt::DropActions offered;
    Qt::DropAction dropAction = Qt::CopyAction;
};

// A composition's document: its own attachment list, in the account of the composition.
class CompositionDocument : public MailWindowDocument {
public:
    bool IsTesmoDocument() const override { return true; }
    void SetModifiedFlag(bool value) override { modified = value; }
    int AccountIndex() const override { return 2; }
    QStringList AttachmentPaths() const override { return attachments; }
    void SetAttachmentPaths(const QStringList& paths) override { attachments = paths; }

    QStringList attachments;
    bool modified = false;
};

// A throw-away desktop whose program for plain text is an editor entry of the test's own, as
// xdg-mime answers it; the editor is recorded, never started.
class TextEditorDesktop {
public:
    TextEditorDesktop()
    {
        // Without xdg-mime the environment stays as it is and editor stays empty, which is the
        // sign for the test to skip.
        if (QStandardPaths::findExecutable(u"xdg-mime"_s).isEmpty() || !root_.isValid())
            return;
        QDir().mkpath(root_.filePath(u"data/applications"_s));
        QDir().mkpath(root_.filePath(u"config"_s));
        // The MIME database stays reachable while the data folders are the test's own.
        QFile::link(u"/usr/share/mime"_s, root_.filePath(u"data/mime"_s));
        editor = root_.filePath(u"editor.sh"_s);
        WriteAll(editor, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WriteAll(
            root_.filePath(u"data/applications/korvi-editor.desktop"_s),
            "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + editor.toUtf8() + " %f\nMimeType=text/plain;\n");
        // The default has to name the entry by its file name, korvi-editor.desktop, as written
        // just above.
        WriteAll(root_.filePath(u"config/mimeapps.list"_s),
                 "[Default Applications]\ntext/plain=korvi-editor.desktop\n");
        // Home and search folders both point into the temporary root, so entries and defaults of
        // the machine that runs the test can't answer instead.
        environment_.set("XDG_DATA_HOME", root_.filePath(u"data"_s));
        environment_.set("XDG_DATA_DIRS", root_.filePath(u"data"_s));
        environment_.set("XDG_CONFIG_HOME", root_.filePath(u"config"_s));
        environment_.set("XDG_CONFIG_DIRS", root_.filePath(u"config"_s));
        // xdg-utils picks a desktop's own tools by these variables; with them unset it takes its
        // generic way, which reads the files written above.
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DE", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "XDG_MENU_PREFIX"})
            environment_.unset(name);
    }

    // Empty when xdg-mime (xdg-utils) is not installed.
    QString editor;

private:
    // Declared first and so destroyed last: the folder outlives environment_, whose variables
    // point into it.
    QTemporaryDir root_;
    ScopedEnvironment environment_;
};

class AttachmentPanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DataFolders.attachmentFolder = root.filePath(u"Attachment/"_s);
        // Message folders lie one level below the attachment folder. The closing slash counts,
        // because file names are simply appended to it.
        folder = DataFolders.attachmentFolder + u"20261216_0001/"_s;
        ASSERT_TRUE(QDir().mkpath(folder));
        pdf = write(u"manual.pdf"_s, "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");
        png = write(u"photo.png"_s,
                    QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"));
        text = write(u"a.txt"_s, "plain text\n");
        elf = folder + u"true-copy"_s;
        ASSERT_TRUE(QFile::copy(u"/bin/true"_s, elf));
        // The content alone has to give it away: no execute permission, no telling name.
        ASSERT_TRUE(QFile::setPermissions(elf, QFile::ReadOwner | QFile::WriteOwner));
        script = write(u"notes"_s, "#!/bin/sh\necho hi\n");
        desktopEntry = write(u"viewer.desktop"_s, "[Desktop Entry]\nType=Application\nExec=/bin/true\n");
        // notes and true-copy give nothing away by their names, and this file gives nothing away
        // by its content.
        pif = write(u"report.doc.pif"_s, "harmless looking text\n");
        // Blanks, quotes, a semicolon and $HOME would be split or expanded by a shell, so this
        // name shows whether a path is handed on untouched.
        japanese = write(u"見積 書 'a';$HOME.txt"_s, "見積\n");
    }

    QString write(const QString& name, const QByteArray& bytes, const QString& in = {})
    {
        // Without a folder argument the file goes into the fixture's message folder; any other
        // folder has to end with a slash.
        const QString path = (in.isEmpty() ? folder : in) + name;
        WriteAll(path, bytes);
        return path;
    }

    // The local files handed to the desktop's opener.
    QStringList opened() const
    {
        QStringList files;
        // Each start is expected to hold one file URL. A different number of arguments is turned
        // into a marker text, so the comparison fails instead of reading past the list, and a
        // plain path instead of a URL would come out empty.
        for (const auto& start : desktop.starts)
            files << (start.arguments.size() == 1 ? QUrl(start.arguments[0]).toLocalFile() : u"<bad arguments>"_s);
        return files;
    }

    ScopedSetting<DataFolderPaths> folders{DataFolders};
    // The tests assign these global settings directly, so each starts from a known value here. The
    // questions before opening, the size in labels and moving on a drop are off unless a test
    // turns them on.
    ScopedSetting<int> checkLevel{AheaderCheckLevel, 1};
    ScopedSetting<int> checkBase{CheckSecurityBase, 0};
    ScopedSetting<int> existingBrowser{UseExistingIE, 1};
    ScopedSetting<int> warning4{WarningSecurity4, 0};
    ScopedSetting<int> warning2{WarningSecurity2, 0};
    ScopedSetting<int> sizeInLabel{DispAttachSize, 0};
    ScopedSetting<int> smallIcons{SmallAttachIcon, 0};
    ScopedSetting<int> noDrag{DisableDDForAttach, 0};
    ScopedSetting<int> dropMove{EnableDropMoveAttachment, 0};
    ScopedSetting<int> unlinkOnDelete{EnUnlinkAttachOnDeleting, 0};
    ScopedSetting<int> rereadEml{RereadEmlOnOpen, 0};
    ScopedSetting<int> moveByShift{MoveByRShift, 0};
    ScopedSetting<int> roundOrder{RShiftRoundOrder, 0};
    ScopedSetting<QString> saveFolder{AttachmentSaveFPath, QString()};
    QTemporaryDir root;
    QString folder, pdf, png, text, elf, script, desktopEntry, pif, japanese;
    RecordingPaneNeighbours neighbours;
    RecordingDesktopStarter desktop;
    BeepCounter beeps;
    ModalRecorder boxes;
};

TEST_F(AttachmentPanesTest, ExecutablesAreKnownByContentAndByName)
{
    // Three files with harmless names, each betrayed by one thing alone: the MZ start, the execute
    // permission, or the text of a desktop entry.
    const QString mz = write(u"invoice.pdf"_s, "MZ\x90\x00\x03\x00\x00\x00");
    const QString runnable = write(u"readme.txt"_s, "text\n");
    ASSERT_TRUE(QFile::setPermissions(runnable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString hiddenEntry = write(u"letter.txt"_s, "[Desktop Entry]\nExec=/bin/true\n");
    // The last five rows name files that are never created, so the name alone must decide there,
    // and photo.JPG.EXE shows that the extension is compared without regard to case.
    const struct {
        const char* what;
        QString path;
        bool executable;
    } cases[] = {
        {"pdf", pdf, false},
        {"png", png, false},
        {"text", text, false},
        {"Japanese name with shell characters", japanese, false},
        {"ELF without execute bit or extension", elf, true},
        {"#! script without extension", script, true},
        {"desktop entry by name and content", desktopEntry, true},
        {"desktop entry under a text name", hiddenEntry, true},
        {"text behind a second .pif extension", pif, true},
        {"PE start under a .pdf name", mz, true},
        {"execute permission on a text", runnable, true},
        {"upper-case program name that need not exist", folder + u"photo.JPG.EXE"_s, true},
        {"script names", folder + u"run.vbs"_s, true},
        {"command file", folder + u"go.cmd"_s, true},
        {"PowerShell", folder + u"setup.ps1"_s, true},
        {"shortcut", folder + u"link.lnk"_s, true},
    };
    for (const auto& row : cases)
        EXPECT_EQ(IsExecutableAttachment(row.path), row.executable) << row.what;
}

// At most 50 paths are looked at, and of those only the files that exist are listed, in order.
TEST_F(AttachmentPanesTest, FillListsTheExistingFilesOfTheFirstFifty)
{
    QStringList paths;
    QStringList expected;
    // Paths 3, 13, 23, 33 and 43 don't exist yet still use up places, so the first fifty give 45
    // rows. Path 50 exists but lies past the limit and must not be listed.
    for (int i = 0; i < 51; ++i) {
        if (i % 10 == 3) {
            paths << folder + u"missing%1.txt"_s.arg(i);
            continue;
        }
        paths << write(u"f%1.txt"_s.arg(i), "x");
        if (i < 50)
            expected << paths.back();
    }
    Answering<CAttachmentView> pane(&neighbours);
    pane.FillFromPaths(paths, false);
    EXPECT_EQ(pane.CopyAttachmentPaths(), expected);
    EXPECT_EQ(pane.model()->rowCount(), expected.size());
    EXPECT_EQ(neighbours.heights.size(), 1);
    // The lookup ignores case, as the upper-cased path shows, and an empty path matches nothing.
    EXPECT_TRUE(pane.FindAttachmentPath(expected[5].toUpper()));
    EXPECT_FALSE(pane.FindAttachmentPath(QString()));

    // The keep-size flag leaves the frame's row alone; nothing that exists leaves the pane empty.
    pane.FillFromPaths({text}, true);
    EXPECT_EQ(neighbours.heights.size(), 1);
    pane.FillFromPaths({folder + u"gone.txt"_s}, false);
    EXPECT_FALSE(pane.HasItems());
    EXPECT_EQ(pane.model()->rowCount(), 0);
}

TEST_F(AttachmentPanesTest, LabelsCarryTheSizeOnTheLineTheIconSizeAllows)
{
    // One byte over 1024, so the size is rounded up to 2 KB. The second argument picks the layout:
    // true keeps the size on the name's line, false puts it on a line of its own.
    const QString kilobytes = write(u"big.bin.txt"_s, QByteArray(1025, 'x'));
    DispAttachSize = 0;
    EXPECT_EQ(AttachmentLabel(kilobytes, true), u"big.bin.txt"_s);
    DispAttachSize = 1;
    EXPECT_EQ(AttachmentLabel(kilobytes, true), u"big.bin.txt (2 KB)"_s);
    EXPECT_EQ(AttachmentLabel(kilobytes, false), u"big.bin.txt\n(2 KB)"_s);
}

// A large-icon label wraps its name onto the lines the size leaves, between Japanese characters,
// at blanks, or inside a word wider than the cell; only the last line is cut; every line fits.
TEST_F(AttachmentPanesTest, LargeIconLabelsWrapWithinTheCell)
{
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    // The width follows the font of the machine, so the rows can't name exact lines. They are
    // checked by rules: how many lines, how wide, and where the cut is.
    const int width = metrics.averageCharWidth() * 16;
    const QString longJapanese = u"令和六年度第三四半期営業成績報告書及び次年度計画案最終確定版.docx"_s;
    const QString longWord = u"supercalifragilisticexpialidocious-quarterly-report.pdf"_s;
    const struct {
        const char* what;
        QString label;
        QString wholeName;  // the name as the lines give it back when nothing was cut
        bool cut;
        QString sizeLine;
    } cases[] = {
        {"short name", u"photo.png\n(1 KB)"_s, u"photo.png"_s, false, u"(1 KB)"_s},
        {"Japanese on two lines", u"2024年度 営業報告 最終版.docx\n(97 KB)"_s, u"2024年度 営業報告 最終版.docx"_s,
         false, u"(97 KB)"_s},
        {"Latin words", u"minutes of the meeting.txt\n(1 KB)"_s, u"minutes of the meeting.txt"_s, false, u"(1 KB)"_s},
        {"Japanese too long", longJapanese + u"\n(1,234 KB)"_s, {}, true, u"(1,234 KB)"_s},
        {"the break as the item views hand it over",
         longJapanese + QChar::LineSeparator + u"(5 KB)"_s,
         {},
         true,
         u"(5 KB)"_s},
        {"one word wider than the cell", longWord + u"\n(3 KB)"_s, {}, true, u"(3 KB)"_s},
        {"no size: three lines for the name", longJapanese, {}, true, {}},
    };
    for (const auto& row : cases) {
        const QStringList lines = LargeIconLabelLines(row.label, font, width, Qt::ElideRight);
        ASSERT_FALSE(lines.isEmpty()) << row.what;
        EXPECT_LE(lines.size(), kLargeIconLabelLines) << row.what;
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), width) << row.what << ": " << line.toStdString();
        QStringList nameLines = lines;
        // The size keeps the last line for itself, which leaves one line less for the name.
        if (!row.sizeLine.isEmpty()) {
            EXPECT_EQ(nameLines.takeLast(), row.sizeLine) << row.what;
        }
        if (row.cut) {
            // A name may be cut only when every line left for it is used, and then the ellipsis
            // stands at the end of the last one alone.
            EXPECT_EQ(nameLines.size(), kLargeIconLabelLines - (row.sizeLine.isEmpty() ? 0 : 1)) << row.what;
            EXPECT_TRUE(nameLines.last().endsWith(QChar(0x2026))) << row.what;
            for (qsizetype i = 0; i + 1 < nameLines.size(); ++i)
                EXPECT_FALSE(nameLines[i].contains(QChar(0x2026))) << row.what;
        } else {
            // Lines end at blanks or between Japanese characters: put back, they give the name.
            EXPECT_GE(nameLines.size(), 1) << row.what;
            // A break between Japanese characters drops nothing and a break at a blank drops the
            // blank, so the lines are joined once without and once with a space, and one of the
            // two must give the name.
            const QString joined = nameLines.join(u""_s);
            EXPECT_TRUE(joined == row.wholeName || nameLines.join(u' ') == row.wholeName)
                << row.what << ": " << nameLines.join(u'|').toStdString();
        }
    }
    // With room for "minutes of the" and two pixels more, the next word can't fit and has to begin
    // the second line.
    EXPECT_EQ(LargeIconLabelLines(u"minutes of the meeting.txt"_s, font,
                                  metrics.horizontalAdvance(u"minutes of the"_s) + 2, Qt::ElideRight),
              (QStringList{u"minutes of the"_s, u"meeting.txt"_s}));
}

// Only files that are not programs reach the desktop's opener, one argument each; a program is
// offered for saving instead, whatever its name pretends.
TEST_F(AttachmentPanesTest, OpenHandsOnlyNonExecutablesToTheDesktop)
{
    Answering<CAttachmentView> pane(&neighbours);
    // Eight files are selected: four reach xdg-open and four are proposed for saving. Refusing a
    // program is not a beep, as the count of 0 shows.
    const QStringList all = {pdf, png, text, elf, script, desktopEntry, pif, japanese};
    pane.FillFromPaths(all, false);
    ASSERT_EQ(pane.model()->rowCount(), all.size());
    pane.SelectAllRows();
    EXPECT_TRUE(pane.RunCommand(AttachmentOpenCommand));

    EXPECT_EQ(opened(), (QStringList{pdf, png, text, japanese}));
    for (const auto& start : desktop.starts)
        EXPECT_EQ(start.program, u"xdg-open"_s);
    EXPECT_EQ(pane.saveProposals, (QStringList{elf, script, desktopEntry, pif}));
    EXPECT_EQ(beeps.count(), 0);
}

TEST_F(AttachmentPanesTest, OpeningMoreThanTwentyFilesOpensTheFirstTwentyAndBeepsOnce)
{
    QStringList paths;
    for (int i = 0; i < 25; ++i)
        paths << write(u"n%1.txt"_s.arg(i, 2, 10, QChar(u'0')), "x");
    Answering<CAttachmentView> pane(&neighbours);
    pane.FillFromPaths(paths, false);
    pane.SelectAllRows();
    pane.RunCommand(AttachmentOpenCommand);
    // The five files past the limit are left out together, with one beep and not five.
    EXPECT_EQ(opened(), paths.mid(0, 20));
    EXPECT_EQ(beeps.count(), 1);
}

// With WarningSecurity4 on, No (the default) opens nothing; Yes opens. The composition pane asks too.
TEST_F(AttachmentPanesTest, SecurityQuestionGuardsOpening)
{
    WarningSecurity4 = 1;
    Answering<CAttachmentView> pane(&neighbours);
    pane.FillFromPaths({text}, false);
    pane.Select({0});
    // No answer is queued, so the box takes its default button; MB_DEFBUTTON2 makes that the
    // second one, No.
    pane.RunCommand(AttachmentOpenCommand);
    EXPECT_EQ(boxes.texts(), QStringList{kOpenQuestion});
    ASSERT_EQ(boxes.flags().size(), 1);
    EXPECT_TRUE(boxes.flags()[0] & MB_DEFBUTTON2);
    EXPECT_TRUE(desktop.starts.isEmpty());

    boxes.queueAnswer(IDYES);
    pane.RunCommand(AttachmentOpenCommand);
    EXPECT_EQ(opened(), QStringList{text});

    CompositionDocument document;
    Answering<CTesmoAttach> composition(&document, &neighbours);
    composition.FillFromPaths({pdf});
    composition.Select({0});
    // The queued Yes was used up by the question before, so the composition's question gets No
    // again: three boxes in all, and still only one file opened.
    composition.RunCommand(AttachmentOpenCommand);
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(opened(), QStringList{text});
}

// Opening in the editor hands every file to the desktop's program for texts, whatever the file's
// own kind, its path as the one argument; a program among them is offered for saving instead, a
// page with active content asks first, and of 22 selected files the first 20 are handled.
TEST_F(AttachmentPanesTest, OpenInEditorHandsFilesToTheProgramForTexts)
{
    const TextEditorDesktop textDesktop;
    if (textDesktop.editor.isEmpty())
        GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
    const QString kActiveHtmlQuestion
        = u"このHTMLには、悪意を持って作成された場合、マシン環境を壊す可能性のあるコントロール指定が含まれていますが、"
          "このまま開いてよろしいですか？\n\n出所不明の添付ファイルは、削除することをお勧めします。"_s;
    // The extension decides which program counts as the one for texts. At the end of the test it
    // is set to one without a program, and nothing may open.
    const ScopedSetting<QString> textExtension(TextFileNormalExt, u"txt"_s);
    WarningSecurity2 = 1;
    const QString page = write(u"page.html"_s, "<html><SCRIPT>alert(1)</SCRIPT></html>\n");
    QStringList paths{pdf, elf, page, japanese};
    QStringList expected{pdf, japanese};
    // The selection is 4 files and then 18 texts, 22 in all. The limit of 20 takes in the first 16
    // texts, so elf and page use up places although neither is opened: 2 + 16 = 18 starts.
    for (int i = 0; i < 18; ++i) {
        paths << write(u"e%1.txt"_s.arg(i, 2, 10, QChar(u'0')), "x");
        if (i < 16)
            expected << paths.back();
    }
    Answering<CAttachmentView> pane(&neighbours);
    pane.FillFromPaths(paths, false);
    ASSERT_EQ(pane.model()->rowCount(), 22);
    pane.SelectAllRows();
    EXPECT_TRUE(pane.RunCommand(AttachmentOpenInEditorCommand));

    QStringList edited;
    for (const auto& start : desktop.starts) {
        EXPECT_EQ(start.program, textDesktop.editor);
        // The editor gets a plain path here, whereas xdg-open gets a file URL, so opened() would
        // not do.
        edited << (start.arguments.size() == 1 ? start.arguments[0] : u"<bad arguments>"_s);
    }
    EXPECT_EQ(edited, expected);
    EXPECT_EQ(pane.saveProposals, QStringList{elf});
    EXPECT_EQ(boxes.texts(), QStringList{kActiveHtmlQuestion}) << "declined by its default No";
    EXPECT_EQ(beeps.count(), 1);

    // The security question guards it as it guards opening; without a program for texts nothing
    // opens (the desktop's handler of the file's own kind is not the editor).
    desktop.starts.clear();
    // Nothing starts from here on: first the question is declined by default, then the program for
    // texts can't be found. One check at the end covers both.
    pane.Select({0});
    WarningSecurity4 = 1;
    pane.RunCommand(AttachmentOpenInEditorCommand);
    EXPECT_EQ(boxes.texts().last(), kOpenQuestion);
    WarningSecurity4 = 0;
    TextFileNormalExt = u"no-such-extension-here"_s;
    pane.RunCommand(AttachmentOpenInEditorCommand);
    EXPECT_TRUE(desktop.starts.isEmpty());
}

// The chosen program is started directly with the attachment's path as its one argument, however
// the name reads to a shell; a program among the attachments is never handed on.
TEST_F(AttachmentPanesTest, OpenWithProgramPassesThePathAsOneArgument)
{
    Answering<CAttachmentView> pane(&neighbours);
    pane.chosenProgram = u"/usr/bin/viewer"_s;
    pane.FillFromPaths({japanese, pif}, false);
    pane.Select({0});
    pane.RunCommand(AttachmentOpenWithCommand);
    ASSERT_EQ(desktop.starts.size(), 1);
    EXPECT_EQ(desktop.starts[0].program, u"/usr/bin/viewer"_s);
    EXPECT_EQ(desktop.starts[0].arguments, QStringList{japanese});
    // The dialog's list goes back to the data file.
    EXPECT_EQ(neighbours.programs, QStringList{u"/usr/bin/viewer"_s});

    pane.Select({1});
    // The program chosen is the same as before, but report.doc.pif is itself a program by name, so
    // no second start follows and it is proposed for saving.
    pane.RunCommand(AttachmentOpenWithCommand);
    EXPECT_EQ(desktop.starts.size(), 1);
    EXPECT_EQ(pane.saveProposals, QStringList{pif});

    // Two rows selected: the command is not offered.
    pane.Select({0, 1});
    EXPECT_FALSE(pane.RunCommand(AttachmentOpenWithCommand));
}

TEST_F(AttachmentPanesTest, SaveAsCopiesAndReportsAFailedCopy)
{
    QTemporaryDir target;
    Answering<CAttachmentView> pane(&neighbours);
    pane.FillFromPaths({japanese}, false);
    pane.Select({0});
    pane.saveTarget = target.filePath(u"copy.txt"_s);
    pane.RunCommand(AttachmentSaveAsCommand);
    EXPECT_EQ(ReadAll(pane.saveTarget), ReadAll(japanese));
    EXPECT_TRUE(boxes.texts().isEmpty());
    // A successful save remembers the folder, with a slash at the end, so the next proposal is
    // that folder plus the attachment's own name and not the name saved under.
    EXPECT_EQ(AttachmentSaveFPath, target.path() + u'/');

    // The next proposal is in the remembered folder.
    pane.saveTarget = target.filePath(u"no such folder/copy.txt"_s);
    // The target folder does not exist, so the copy fails and the error box is shown.
    pane.RunCommand(AttachmentSaveAsCommand);
    EXPECT_EQ(pane.saveProposals.last(), target.path() + u"/見積 書 'a';$HOME.txt"_s);
    EXPECT_EQ(boxes.texts(), QStringList{kSaveFailed});
}

// Deleting stays inside the attachment folder; the emptied folder of a message goes with its last file.
TEST_F(AttachmentPanesTest, DeleteStaysInsideTheAttachmentFolderAndRemovesTheEmptiedFolder)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(u"keep.txt"_s);
    WriteAll(outside, "keep");
    const QString other = DataFolders.attachmentFolder + u"20261216_0002/"_s;
    ASSERT_TRUE(QDir().mkpath(other));
    const QString single = write(u"a.txt"_s, "x", other);

    Answering<CAttachmentView> pane(&neighbours);
    pane.FillFromPaths({single, outside}, false);
    pane.SelectAllRows();
    // One Yes covers both selected files. The file outside the folder is refused with a beep and
    // stays listed, and one plug-in event is sent for the whole command.
    boxes.queueAnswer(IDYES);
    pane.RunCommand(AttachmentDeleteCommand);
    EXPECT_FALSE(QFile::exists(single));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(pane.CopyAttachmentPaths(), QStringList{outside});
    EXPECT_EQ(neighbours.events, (QList<QPair<int, int>>{{AttachmentsDeletedPluginEvent, 3}}));

    // The last file of a folder: the folder goes, and the focus moves to the message list.
    pane.FillFromPaths({text}, false);
    pane.Select({0});
    boxes.queueAnswer(IDYES);
    pane.RunCommand(AttachmentDeleteCommand);
    EXPECT_EQ(boxes.texts().last(), kDeleteOne);
    EXPECT_FALSE(pane.HasItems());
    EXPECT_TRUE(QFileInfo::exists(folder)) << "other files are still in it";
    // Only this second deletion empties the pane. After the first one a row was left, so the focus
    // stayed where it was.
    EXPECT_EQ(neighbours.focus, QList<Target>{Target::MessageList});

    const QString lone = write(u"lone.txt"_s, "x", other);
    pane.FillFromPaths({lone}, false);
    pane.Select({0});
    boxes.queueAnswer(IDYES);
    pane.RunCommand(AttachmentDeleteCommand);
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(DataFolders.attachmentFolder));

    // Declined, or an IMAP4 account: nothing changes.
    pane.FillFromPaths({pdf}, false);
    pane.Select({0});
    pane.RunCommand(AttachmentDeleteCommand);
    neighbours.imap = true;
    pane.DeleteAttachment(pdf);
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(AttachmentPanesTest, CompositionPaneAddsUpToFiftyAndBeepsForTheRest)
{
    QStringList paths;
    for (int i = 0; i < 48; ++i)
        paths << write(u"c%1.txt"_s.arg(i), "x");
    CompositionDocument document;
    Answering<CTesmoAttach> pane(&document, &neighbours);
    // The document's list comes first: OnUpdate fills the pane from it, and adding or removing
    // writes the pane's list back.
    document.attachments = paths;
    pane.OnUpdate(34);
    ASSERT_EQ(pane.CopyAttachmentPaths().size(), 48);
    EXPECT_EQ(neighbours.shown, QList<bool>{true});

    // Two places are free. The upper-cased path counts as a file already present and is passed
    // over without taking a place, pdf and png make 50, and text is turned away; one beep is all
    // that is heard.
    pane.filesToAdd = {pdf, paths[0].toUpper(), png, text};
    pane.RunCommand(AttachmentAddCommand);
    EXPECT_EQ(pane.CopyAttachmentPaths(), paths + QStringList({pdf, png}));
    EXPECT_EQ(document.attachments, pane.CopyAttachmentPaths());
    EXPECT_TRUE(document.modified);
    EXPECT_EQ(neighbours.labelUpdates, 1);
    EXPECT_EQ(neighbours.events.last(), QPair(AttachmentsFilledPluginEvent, 2)) << "the document's account";
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_FALSE(pane.IsCommandEnabled(AttachmentAddCommand));
    pane.RunCommand(AttachmentAddCommand);
    EXPECT_EQ(beeps.count(), 2);

    // Removing every row hides the row and hands the focus to the document's view.
    pane.SelectAllRows();
    pane.RunCommand(AttachmentRemoveCommand);
    EXPECT_TRUE(document.attachments.isEmpty());
    EXPECT_EQ(neighbours.shown.last(), false);
    EXPECT_EQ(neighbours.focus, QList<Target>{Target::DocumentView});
}

TEST_F(AttachmentPanesTest, KeysOfBothPanes)
{
    CompositionDocument document;
    // A row sends one key to a fresh pane with a.txt selected and names what must follow: a focus
    // move, the start of a question or the kind of the menu opened. Empty fields mean that it must
    // not happen, so "mail Ctrl+Left without the setting" does nothing at all.
    const struct {
        const char* what;
        bool composition;
        int key;
        Qt::KeyboardModifiers modifiers;
        int moveByShift, roundOrder;
        QList<Target> focus;
        QString box;       // the start of the question asked
        QString menuKind;  // "14" or "15" when the context menu opened
    } cases[] = {
        {"mail Delete asks to delete", false, Qt::Key_Delete, Qt::NoModifier, 0, 0, {}, u"\"a.txt\"を削除"_s, {}},
        {"mail Shift+Delete asks to unlink",
         false,
         Qt::Key_Delete,
         Qt::ShiftModifier,
         0,
         0,
         {},
         u"\"a.txt\"の添付指定"_s,
         {}},
        {"mail Tab", false, Qt::Key_Tab, Qt::NoModifier, 0, 0, {Target::FolderTree}, {}, {}},
        {"mail Shift+Tab", false, Qt::Key_Backtab, Qt::ShiftModifier, 0, 0, {Target::ReadingView}, {}, {}},
        {"mail Esc", false, Qt::Key_Escape, Qt::NoModifier, 0, 0, {Target::ReadingView}, {}, {}},
        {"mail menu key", false, Qt::Key_Menu, Qt::NoModifier, 0, 0, {}, {}, u"14"_s},
        {"mail Ctrl+Left without the setting", false, Qt::Key_Left, Qt::ControlModifier, 0, 0, {}, {}, {}},
        {"mail Ctrl+Left", false, Qt::Key_Left, Qt::ControlModifier, 1, 0, {Target::FolderTree}, {}, {}},
        {"mail Ctrl+Down", false, Qt::Key_Down, Qt::ControlModifier, 1, 0, {Target::ReadingView}, {}, {}},
        {"mail Ctrl+Up round order", false, Qt::Key_Up, Qt::ControlModifier, 1, 1, {Target::ReadingView}, {}, {}},
        {"mail Ctrl+Right round order", false, Qt::Key_Right, Qt::ControlModifier, 1, 1, {Target::FolderTree}, {}, {}},
        {"composition Tab", true, Qt::Key_Tab, Qt::NoModifier, 0, 0, {Target::FixedTextTree}, {}, {}},
        {"composition Shift+Tab", true, Qt::Key_Backtab, Qt::ShiftModifier, 0, 0, {Target::DocumentView}, {}, {}},
        {"composition Esc", true, Qt::Key_Escape, Qt::NoModifier, 0, 0, {Target::DocumentView}, {}, {}},
        {"composition menu key", true, Qt::Key_Menu, Qt::NoModifier, 0, 0, {}, {}, u"15"_s},
    };
    for (const auto& row : cases) {
        // Ctrl with an arrow key moves the focus only while the first setting is on; the second
        // selects the round order.
        MoveByRShift = row.moveByShift;
        RShiftRoundOrder = row.roundOrder;
        neighbours.focus.clear();
        neighbours.menuKinds.clear();
        // A recorder for this row alone starts its count at 0. No answer is queued in it, so the
        // delete and unlink questions are declined and a.txt must still exist at the end of the
        // row.
        ModalRecorder rowBoxes;
        std::unique_ptr<AttachmentPane> pane;
        if (row.composition) {
            // Select belongs to Answering, so the pane is prepared through its full type before
            // the base pointer takes it over.
            auto* composition = new Answering<CTesmoAttach>(&document, &neighbours);
            composition->FillFromPaths({text, pdf});
            composition->Select({0});
            pane.reset(composition);
        } else {
            auto* mail = new Answering<CAttachmentView>(&neighbours);
            mail->FillFromPaths({text, pdf}, false);
            mail->Select({0});
            pane.reset(mail);
        }
        QKeyEvent press(QEvent::KeyPress, row.key, row.modifiers);
        // sendEvent delivers at once and leaves the event to its creator, so a local event will do
        // and the results can be read on the next line.
        QApplication::sendEvent(pane.get(), &press);
        // As vectors: Qt 6.4 compares two empty lists with memcmp on null data.
        EXPECT_EQ(std::vector(neighbours.focus.begin(), neighbours.focus.end()),
                  std::vector(row.focus.begin(), row.focus.end()))
            << row.what;
        EXPECT_EQ(rowBoxes.count(), row.box.isEmpty() ? 0 : 1) << row.what;
        // The count is tested again because the check above doesn't stop the test, and texts()[0]
        // needs an entry.
        if (!row.box.isEmpty() && rowBoxes.count() == 1) {
            EXPECT_TRUE(rowBoxes.texts()[0].startsWith(row.box)) << row.what;
        }
        EXPECT_EQ(neighbours.menuKinds.isEmpty() ? QString() : QString::number(neighbours.menuKinds[0]), row.menuKind)
            << row.what;
        EXPECT_TRUE(QFile::exists(text)) << row.what;
    }

    // Delete and Insert of the composition pane remove and add.
    Answering<CTesmoAttach> composition(&document, &neighbours);
    // These two keys also have to write through to the document: a.txt leaves its list, then
    // photo.png is added at the end.
    composition.FillFromPaths({text, pdf});
    composition.Select({0});
    QKeyEvent remove(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&composition, &remove);
    EXPECT_EQ(document.attachments, QStringList{pdf});
    composition.filesToAdd = {png};
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(&composition, &insert);
    EXPECT_EQ(document.attachments, (QStringList{pdf, png}));
}

// Dragged files leave as file URLs; the files go only when the target reports a move.
TEST_F(AttachmentPanesTest, DraggingOffersFileUrlsAndDeletesOnlyOnAMove)
{
    Answering<CAttachmentView> pane(&neighbours);
    pane.FillFromPaths({japanese, text}, false);
    pane.SelectAllRows();
    std::unique_ptr<QMimeData> data(pane.MakeDragData());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(japanese), QUrl::fromLocalFile(text)}));
    // The URL encodes the blanks and Japanese characters of the name; turning it back has to give
    // the same path.
    EXPECT_EQ(data->urls()[0].toLocalFile(), japanese);

    DisableDDForAttach = 1;
    pane.Drag();
    // With dragging disabled the pane shows the notice and never gets as far as RunDrag, so
    // dragUrls stays empty.
    EXPECT_EQ(boxes.texts(), QStringList{kDragDisabled});
    EXPECT_TRUE(pane.dragUrls.isEmpty());

    DisableDDForAttach = 0;
    pane.dropAction = Qt::MoveAction;
    pane.Drag();
    // Drag asks for copy and move, but the pane must narrow this to copy. The target's answer of a
    // move is then ignored and the file stays.
    EXPECT_EQ(pane.offered, Qt::CopyAction) << "move is not offered without EnableDropMoveAttachment";
    EXPECT_TRUE(QFile::exists(japanese));

    EnableDropMoveAttachment = 1;
    pane.dropAction = Qt::CopyAction;
    pane.Drag();
    EXPECT_EQ(pane.offered, Qt::CopyAction | Qt::MoveAction);
    EXPECT_TRUE(QFile::exists(japanese));

    pane.dropAction = Qt::MoveAction;
    pane.Drag();
    EXPECT_FALSE(QFile::exists(japanese));
    EXPECT_FALSE(QFile::exists(text));
    EXPECT_FALSE(pane.HasItems());
}

// A message kept as an attachment is stored again when it has a sender; without one it beeps and,
// from 開く, opens as a file.
TEST_F(AttachmentPanesTest, RereadingStoresOnlyMessagesWithASender)
{
    const ScopedSetting emlExtension(EmlExt, u".eml"_s);
    RereadEmlOnOpen = 1;
    // EML in capitals still counts as the message extension. In the other file the From: line
    // comes after the blank line that ends the headers, so it is body text and the message has no
    // sender.
    const QString message = write(u"fwd.EML"_s, "Subject: x\r\nFrom: a@example.jp\r\n\r\nbody\r\n");
    const QString noSender = write(u"draft.eml"_s, "Subject: x\r\n\r\nFrom: in the body\r\n");
    Answering<CAttachmentView> pane(&neighbours);
    pane.FillFromPaths({message, noSender}, false);
    pane.SelectAllRows();
    pane.RunCommand(AttachmentOpenCommand);
    EXPECT_EQ(neighbours.stored, QList<QByteArray>{ReadAll(message)});
    EXPECT_EQ(opened(), QStringList{noSender});
    EXPECT_EQ(beeps.count(), 1);

    // Rereading by command stores the first message a second time; the one without a sender beeps
    // again.
    pane.RunCommand(AttachmentRereadCommand);
    EXPECT_EQ(neighbours.stored.size(), 2);
    EXPECT_EQ(beeps.count(), 2);
}

// Unlinking takes the selected files, or without a selection the files of the selected message;
// an IMAP4 account refuses both deleting and unlinking.
TEST_F(AttachmentPanesTest, UnlinkFallsBackToTheSelectedMessage)
{
    const QString kUnlinkMany
        = u"現在選択中の添付ファイル、または現在のメッセージの添付指定を解除しますが、よろしいですか？"_s;
    Answering<CAttachmentView> pane(&neighbours);
    pane.FillFromPaths({text, pdf}, false);
    // No row is selected, so the paths of the selected message are used. They come from the
    // neighbours and not from the rows of the pane.
    neighbours.messagePaths = {text, pdf};
    boxes.queueAnswer(IDYES);
    pane.RunCommand(AttachmentUnlinkCommand);
    EXPECT_EQ(boxes.texts(), QStringList{kUnlinkMany});
    EXPECT_EQ(neighbours.unlinked, QList<QStringList>({{text, pdf}}));
    EXPECT_TRUE(QFile::exists(text)) << "unlinking never deletes";

    neighbours.imap = true;
    pane.Select({0});
    EXPECT_FALSE(pane.IsCommandEnabled(AttachmentDeleteCommand));
    EXPECT_FALSE(pane.IsCommandEnabled(AttachmentUnlinkCommand));
    // Run although disabled, each command beeps once and asks nothing, so the box count stays at
    // 1.
    pane.RunCommand(AttachmentDeleteCommand);
    pane.RunCommand(AttachmentUnlinkCommand);
    EXPECT_EQ(beeps.count(), 2);
    EXPECT_EQ(boxes.count(), 1);
}

// The store writes attachment files without any execute permission, whatever the content.
TEST_F(AttachmentPanesTest, StoredAttachmentFilesAreNeverExecutable)
{
    // With a mask of 0 the system takes no permission bits away, so the mode found on the file is
    // what the store asked for.
    UmaskForTest openMask(0);
    const QString program = folder + u"stored-program"_s;
    ASSERT_TRUE(WriteAttachmentFile(program, ReadAll(u"/bin/true"_s)));
    // 0111 covers the execute bits of owner, group and others.
    EXPECT_EQ(ModeOf(program) & 0111, 0u);
}

TEST_F(AttachmentPanesTest, ProgramDialogKeepsTwentyDistinctProgramsAndSelectsTheChosenOne)
{
    QStringList programs;
    for (int i = 0; i < 19; ++i)
        programs << u"/opt/p%1"_s.arg(i);
    // The dialog starts with 19 programs and room for one more, and its second argument makes row
    // 4 current.
    CAppPathDialog dialog(programs, u"/opt/p4"_s);
    auto* list = dialog.findChild<QListWidget*>(u"554"_s);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->currentRow(), 4);
    for (const char* id : {"555", "556", "IDOK", "IDCANCEL", "IDHELP"})
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QString::fromLatin1(id))) << id;

    // The first is refused as a duplicate, the second fills the list to 20, and the third finds no
    // room. Each refusal beeps, hence 2.
    EXPECT_FALSE(dialog.AddProgram(u"/opt/p3"_s));
    EXPECT_TRUE(dialog.AddProgram(u"/opt/new"_s));
    EXPECT_FALSE(dialog.AddProgram(u"/opt/one too many"_s));
    EXPECT_EQ(beeps.count(), 2);
    EXPECT_EQ(dialog.Programs().size(), 20);

    // Removing the last row selects the new last row.
    dialog.RemoveSelected();
    // The program added last was the selected row, so removing it gives the first 19 back, and the
    // choice confirmed by IDOK is the new last row, /opt/p18.
    EXPECT_EQ(dialog.Programs(), programs);
    EXPECT_EQ(list->currentRow(), 18);
    dialog.findChild<QPushButton*>(u"IDOK"_s)->click();
    EXPECT_EQ(dialog.ChosenProgram(), u"/opt/p18"_s);
}

}  // namespace
