// The main frame's quick search command: refused while it runs or while mail is sent or
// received; otherwise its dialog (answered by keyboard) writes the options and histories back
// and the search steps on the timer into a new document, which a stop before any hit closes.

#include "app/app_command_neighbours.h"
#include "app/quick_search_command.h"
#include "app/tesmo_app.h"
#include "editor/document/tesmo_doc.h"
#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "rules/search/find_replace_maneger_a.h"
#include "rules/search/quick_find_dialog.h"
#include "shell/main_frame.h"
#include "support/beep_counter.h"
#include "support/scoped_setting.h"
#include "transport/com_info.h"
#include "views/message/update_hints.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The result document's view: the lines appended to it.
class AppendedLines final : public DocumentView {
public:
    DocumentViewKind ViewKind() const override { return DocumentViewKind::TesmoView; }
    void OnUpdate(CTesmoDoc&, int hint, quintptr arg) override
    {
        // For this hint the argument is the address of zero-terminated UTF-16 text. It is copied
        // into a QString at once, so the list does not depend on how long the sender keeps it.
        // Other hints are ignored.
        if (hint == UpdateHintAppendText)
            lines << QString::fromUtf16(reinterpret_cast<const char16_t*>(arg));
    }
    QStringList lines;
};

class ResultDocuments final : public AppCommandNeighbours {
public:
    // Stands in for opening a composition window: the document stays owned here and the caller
    // gets a plain pointer. One view is added to each document, so the lines of all of them gather
    // in one list.
    CTesmoDoc* OpenComposition(const QString&) override
    {
        docs.push_back(CTesmoDoc::Create());
        docs.back()->AddView(&view);
        return docs.back().get();
    }
    std::vector<std::unique_ptr<CTesmoDoc>> docs;
    AppendedLines view;
};

class QuickSearchCommandTest : public ::testing::Test {
protected:
    // Installs the replacements and writes the files before the main frame is made, so a command
    // finds the folder, the hook and the document source ready.
    void SetUp() override
    {
        previousNeighbours_ = SetAppCommandNeighbours(&documents);
        DataFolders = DataFolderPaths();
        DataFolders.dataFolder = DataFolders.baseFolder = dir.path() + u'/';
        DataFolders.attachmentFolder = dir.path() + u"/Attachment/"_s;
        // Making the subfolder makes the attachment folder above it too, which the first file
        // below needs.
        QDir().mkpath(DataFolders.attachmentFolder + u"sub"_s);
        Write(u"a.txt"_s, u"one needle\r\n"_s);
        Write(u"sub/b.txt"_s, u"x\r\nneedle and needle\r\n"_s);
        // Message boxes are noted and answered without being shown, while a dialog really runs and
        // gets its keys from a timer.
        previousHook_ = platform::SetModalHook([this](const platform::ModalRequest& request) -> int {
            if (request.kind == platform::ModalRequest::Kind::MessageBox) {
                boxes << request.text;
                return platform::IDOK;
            }
            // The dialog by keyboard: the text typed, Enter.
            QTimer::singleShot(0, [this] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                auto* text = dialog->findChild<QComboBox*>(QString::number(CQuickFindDialog::TextId));
                // The field may already hold text, so it is selected first and the typing replaces
                // it.
                text->lineEdit()->selectAll();
                QTest::keyClicks(text->lineEdit(), typed);
                QTest::keyClick(text->lineEdit(), Qt::Key_Return);
            });
            // Blocks until the dialog closes, which is why the keys are queued before it.
            return request.run();
        });
        app.mainFrame = std::make_shared<CMainFrame>();
    }
    void TearDown() override
    {
        // The frame goes first, while the hook and the neighbours it was made under are still
        // installed.
        app.mainFrame.reset();
        platform::SetModalHook(previousHook_);
        SetAppCommandNeighbours(previousNeighbours_);
    }
    void Write(const QString& name, const QString& text)
    {
        QFile file(DataFolders.attachmentFolder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes bare UTF-16 without a byte order mark, two bytes a unit: "one needle" with its
        // line end is 12 units, so 24 bytes.
        file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    void WaitForTheEnd(QuickSearchCommand* command)
    {
        // The wait keeps the event loop turning, and the search needs that because it advances on
        // a timer. It gives up after five seconds.
        EXPECT_TRUE(QTest::qWaitFor([command] { return !command->IsRunning(); }, 5000));
    }

    QTemporaryDir dir;
    // These guards are fixture members, so they save the globals before SetUp() changes them and
    // restore them after TearDown().
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> target_{QuickFindTarget, 5};
    const ScopedSetting<int> progress_{DispQuickFinding, 0};
    const ScopedSetting<int> summary_{DispQuickFindResult, 0};
    const ScopedSetting<int> throwFindStr_{ThrowFindStr, 0};
    const ScopedSetting<std::atomic<int>> sending_{SendJobFlag};
    // The search engine is shared by the whole program, and a search writes its text, path and
    // subfolder option there.
    const ScopedSetting<QStringList> searchHistory_{TheFindReplaceManegerA().searchHistory};
    const ScopedSetting<QStringList> pathHistory_{TheFindReplaceManegerA().pathHistory};
    const ScopedSetting<int> subFolders_{TheFindReplaceManegerA().searchSubFolders};
    ResultDocuments documents;
    QStringList boxes;
    QString typed = u"needle"_s;
    CTesmoApp app;

private:
    AppCommandNeighbours* previousNeighbours_ = nullptr;
    BeepCounter beepCounter_;
    platform::ModalHook previousHook_;
};

}  // namespace

TEST_F(QuickSearchCommandTest, TheDialogsTextIsSearchedAndEveryHitAppended)
{
    QuickSearchCommand* command = TheQuickSearchCommand(app);
    ASSERT_NE(command, nullptr);
    // Returns once the dialog is answered, with the search only started. That leaves room to issue
    // the second command while the first runs.
    command->OnQuickFind();
    ASSERT_TRUE(command->IsRunning());
    // A second command while the first runs is refused with a beep.
    command->OnQuickFind();
    EXPECT_EQ(beeps, 1);
    WaitForTheEnd(command);

    // Each line gives the path below the data folder, the line number in brackets and the whole
    // line of text. There is one entry per hit, not per line: the second line of b.txt holds the
    // word twice and so appears twice.
    EXPECT_EQ(documents.view.lines, (QStringList{u"1:Attachment/a.txt(1): one needle\r\n"_s,
                                                 u"1:Attachment/sub/b.txt(2): needle and needle\r\n"_s,
                                                 u"1:Attachment/sub/b.txt(2): needle and needle\r\n"_s}));
    // The refused second command opened no document of its own.
    ASSERT_EQ(documents.docs.size(), 1u);
    const CFindReplaceManegerA& engine = TheFindReplaceManegerA();
    EXPECT_EQ(engine.searchHistory.value(0), u"needle"_s);
    EXPECT_EQ(engine.pathHistory.value(0), DataFolders.attachmentFolder + u"*.*"_s);
    EXPECT_EQ(engine.searchSubFolders, 1);
    // The status text still names the last file searched, without its folder.
    EXPECT_EQ(app.mainFrame->StatusText(), u"検索中 b.txt"_s);
}

TEST_F(QuickSearchCommandTest, RefusedWhileMailIsSentAndStoppedByEsc)
{
    QuickSearchCommand* command = TheQuickSearchCommand(app);
    SendJobFlag = 1;
    command->OnQuickFind();
    // The box is the only window the hook notes, and no document is opened, so the refusal comes
    // before the search is set up.
    EXPECT_EQ(boxes, QStringList{StringTableText(NotWhileCommunicatingStringId)});
    EXPECT_FALSE(command->IsRunning());
    EXPECT_TRUE(documents.docs.empty());
    // Cleared so that the same command object is accepted on the next call.
    SendJobFlag = 0;

    // Esc before the first step: nothing is found and the result document goes.
    command->OnQuickFind();
    ASSERT_TRUE(command->IsRunning());
    QTest::keyClick(app.mainFrame.get(), Qt::Key_Escape);
    WaitForTheEnd(command);
    EXPECT_TRUE(documents.view.lines.isEmpty());
}
