// Compositions in the running program: New and Open make windows in the MDI area (a file already
// open brings its window back), Save As writes the file, Close asks about a modified message, and
// the timed auto-save waits for a pause in the typing before it stores the message in the drafts.

#include "started_app.h"

#include "app/app_command_neighbours.h"
#include "app/app_file_dialogs.h"
#include "app/composition_template.h"
#include "app/menu_bar.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"
#include "editor/view/tesmo_mcw_window.h"
#include "foundation/message_box.h"
#include "mail/folder_files.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/frame_shutdown_services.h"
#include "shell/main_frame.h"
#include "transport/com_info.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTest>

#include <algorithm>

namespace {

// The Open dialog answers with the paths it is given.
class ScriptedOpenDialog final : public FileDialogRunner {
public:
    // Ignores the request and returns a copy of paths, so a test sets paths before it dispatches
    // Open, and a second Open gets the same ones. It cannot play a cancelled dialog, as it has no
    // path that returns an empty optional.
    std::optional<FileDialogAnswer> Run(const FileDialogRequest&, QWidget*) override
    {
        FileDialogAnswer answer;
        answer.paths = paths;
        return answer;
    }
    QStringList paths;
};

// Starts the whole program with a scripted Open dialog and drives it through menu commands and key
// events. The helpers look up the active composition, its window and its editor at each call,
// because tests open and close them.
class CompositionTemplateTest : public StartedApp {
protected:
    void SetUp() override
    {
        // Set before the program starts, so no Open command can reach the former runner; that one
        // is kept for TearDown.
        previousRunner_ = SetFileDialogRunner(&openDialog_);
        StartApp(true);
        ASSERT_NE(TheCompositionTemplate(), nullptr);
        bar_ = TheMenuBar(*app);
        ASSERT_NE(bar_, nullptr);
        // The unique_ptr takes over the account object and frees it when SetUp ends, so the drafts
        // folder is copied into drafts_ for later use.
        std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(0));
        ASSERT_NE(job, nullptr);
        drafts_ = job->draftsFolder;
    }
    void TearDown() override
    {
        // The program stops first, while openDialog_ is still its runner. The former runner must
        // be back before the fixture dies, or the global pointer would be left on a destroyed
        // member.
        StartedApp::TearDown();
        SetFileDialogRunner(previousRunner_);
    }

    CompositionTemplate& Compositions() const { return *TheCompositionTemplate(); }
    QMdiArea& Area() const { return *app->mainFrame->MdiArea(); }
    CTesmoDoc* Active() const { return TheAppCommandNeighbours().ActiveComposition(); }

    // Dispatch hands back no document, so the result is whichever composition is active
    // afterwards. If New failed that could be an older one, which is why tests with several
    // compositions also compare the pointers.
    CTesmoDoc* NewComposition()
    {
        EXPECT_TRUE(bar_->Dispatch(kFileNewCommand));
        return Active();
    }
    CTesmoEV* EditorOf(const CTesmoDoc& doc) const
    {
        CTesmoMCW* window = Compositions().WindowOf(doc);
        return window ? window->findChild<CTesmoEV*>() : nullptr;
    }
    // Key events go straight to the editor widget, so the typing takes the editor's normal input
    // path. A failed ASSERT leaves just this helper, not the test that called it.
    void Type(const CTesmoDoc& doc, const QString& keys)
    {
        CTesmoEV* editor = EditorOf(doc);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, keys);
    }
    static QString TextOf(const CTesmoDoc& doc)
    {
        QString text;
        doc.GetWholeText(text);
        return text;
    }
    // Index and status are read once, so the loop works on one snapshot. The status text is a row
    // of fixed-length records: that of message n begins at n * Length, and a '0' there leaves the
    // message out. Where the status text is too short, mid gives an empty string and the message
    // counts.
    QStringList Drafts() const
    {
        CMailManeger& manager = TheMailManager();
        const QString index = manager.ReadFolderIndex(drafts_);
        const QString status = manager.ReadFolderStatus(drafts_);
        QStringList texts;
        for (int n = 0; n < manager.CountFolderMessages(drafts_, nullptr); ++n)
            if (status.mid(n * FolderStatusRecord::Length, 1) != u"0"_s)
                texts << manager.ReadMessageText(drafts_, n, index);
        return texts;
    }
    // Lets the closed windows and documents go.
    static void Settle() { QCoreApplication::processEvents(); }

    MenuBar* bar_ = nullptr;
    QString drafts_;
    ScriptedOpenDialog openDialog_;
    FileDialogRunner* previousRunner_ = nullptr;
};

// Two bytes of mark, then two for each UTF-16 unit, so xyz gives 2 + 6 = 8 bytes. utf16() is in
// the host's byte order, so the result matches the mark on a little-endian machine.
QByteArray Utf16LeWithMark(const QString& text)
{
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

TEST_F(CompositionTemplateTest, NewOpensAnEmptyCompositionWindowInTheMdiArea)
{
    const qsizetype before = Area().subWindowList().size();
    CTesmoDoc* doc = NewComposition();
    ASSERT_NE(doc, nullptr);
    CTesmoMCW* window = Compositions().WindowOf(*doc);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Area().subWindowList().size(), before + 1);
    // currentSubWindow, unlike activeSubWindow, also answers while another application has the
    // focus, which can happen in a test run.
    EXPECT_EQ(Area().currentSubWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(doc->PathName().isEmpty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(app->mainFrame->GetActiveComposerFrame(), window);

    Type(*doc, u"abc"_s);
    EXPECT_EQ(TextOf(*doc), u"abc"_s);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(CompositionTemplateTest, OpeningAnOpenFileAgainBringsBackItsWindow)
{
    const QString path = temp.path() + u"/開く 文書.txt"_s;
    const QString text = u"開いた本文\r\n二行目"_s;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Utf16LeWithMark(text));
    // Closing flushes the bytes to disk before the program reads the file.
    file.close();

    openDialog_.paths = {path};
    ASSERT_TRUE(bar_->Dispatch(kFileOpenCommand));
    CTesmoDoc* opened = Active();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(TextOf(*opened), text);
    EXPECT_EQ(opened->PathName(), path);
    QMdiSubWindow* window = Compositions().WindowOf(*opened);

    // Another window in front, then the same file once more.
    ASSERT_NE(NewComposition(), opened);
    // Counted after the second window was made, so an equal count below means the repeated Open
    // added none.
    const qsizetype windows = Area().subWindowList().size();
    ASSERT_TRUE(bar_->Dispatch(kFileOpenCommand));
    EXPECT_EQ(Active(), opened);
    EXPECT_EQ(Area().currentSubWindow(), window);
    EXPECT_EQ(Area().subWindowList().size(), windows);
    EXPECT_EQ(Compositions().Documents().size(), 2u);
}

TEST_F(CompositionTemplateTest, SaveAsWritesTheChosenFile)
{
    CTesmoDoc* doc = NewComposition();
    ASSERT_NE(doc, nullptr);
    Type(*doc, u"xyz"_s);
    const QString path = temp.path() + u"/保存.txt"_s;
    int asked = 0;
    // The lambda holds asked and path by reference, so it is valid just as long as this test's
    // locals. The counter shows that one command asks once.
    Compositions().saveAsDialog = [&](const SaveAsRequest&, QWidget*) {
        ++asked;
        SaveAsAnswer answer;
        answer.path = path;
        return std::optional<SaveAsAnswer>(answer);
    };

    ASSERT_TRUE(bar_->Dispatch(SaveAsCommandId));
    EXPECT_EQ(asked, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the mark and the typed text and nothing more; no line end is added.
    EXPECT_EQ(file.readAll(), Utf16LeWithMark(u"xyz"_s));
    EXPECT_EQ(doc->PathName(), path);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Compositions().FindDocument(path), doc);
}

TEST_F(CompositionTemplateTest, ClosingAModifiedCompositionAsksFirst)
{
    struct Case {
        const char* name;
        int answer;
        bool windowGoes;
        int draftsStored;
    };
    const Case cases[] = {
        {"cancel keeps the window", IDCANCEL, false, 0},
        {"no closes without storing", IDNO, true, 0},
        {"yes stores a draft, then closes", IDYES, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTesmoDoc* doc = NewComposition();
        ASSERT_NE(doc, nullptr);
        Type(*doc, u"closing"_s);
        // Turns null when the window is destroyed, so the check below can tell without touching a
        // dead object.
        QPointer<CTesmoMCW> window = Compositions().WindowOf(*doc);
        // Taken now, because doc may be gone by the time the box text is compared.
        const QString title = doc->Title();
        // The rows share one drafts folder, so each measures its own change instead of the total.
        const qsizetype draftsBefore = Drafts().size();
        ModalRecorder boxes;
        boxes.queueAnswer(c.answer);

        ASSERT_TRUE(bar_->Dispatch(CloseCommandId));
        Settle();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.texts().constFirst(),
                  QString(StringTableText(SaveToDraftsQuestionStringId)).replace(u"%1"_s, title));
        EXPECT_EQ(window.isNull(), c.windowGoes);
        // For a destroyed window data() is null, and the list holds no null entry, so contains
        // gives false as those rows need.
        EXPECT_EQ(Area().subWindowList().contains(window.data()), !c.windowGoes);
        EXPECT_EQ(Drafts().size() - draftsBefore, c.draftsStored);
        const std::vector<CTesmoDoc*> open = Compositions().Documents();
        // Compares the address without following it; doc is dereferenced below just for the row
        // that keeps its window.
        EXPECT_EQ(std::find(open.begin(), open.end(), doc) == open.end(), c.windowGoes);
        if (!c.windowGoes) {
            EXPECT_TRUE(doc->IsModified());
        }
    }
}

TEST_F(CompositionTemplateTest, AutoSaveWaitsForAPauseInTheTypingThenStoresADraftAndKeepsEditing)
{
    const ScopedSetting<int> autoSave{AutoSave, 1};
    // A period of 10 s starts a countdown of 5 s, and a key during the countdown starts those 5 s
    // over.
    const ScopedSetting<int> interval{AutoSaveIntervalSec, 10};
    const ScopedSetting<int> wait{AutoSaveWaitSec, 5};
    const ScopedSetting<int> running{AutoSaveCountdownRunning, 0};
    const ScopedSetting<int> seconds{AutoSaveCountdownSeconds, 0};
    CMainFrame& frame = *app->mainFrame;

    CTesmoDoc* sent = NewComposition();
    ASSERT_NE(sent, nullptr);
    Type(*sent, u"already sent"_s);
    sent->sentFlag = true;
    CTesmoDoc* doc = NewComposition();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc, sent);
    Type(*doc, u"a"_s);

    // One second of the frame's clock: the period every 10 s, the countdown's tick while it runs.
    // The toolkit's own timers are stopped so that only this clock moves the countdown.
    int now = 0;
    const auto second = [&] {
        ++now;
        // Read before the period's handler, so a countdown started in this second gets its first
        // tick in the next one and lasts its full 5 s.
        const bool counting = AutoSaveCountdownRunning != 0;
        if (now % AutoSaveIntervalSec == 0)
            frame.OnTimer(5);
        if (counting)
            frame.OnTimer(6);
        frame.KillTimer(5);
        frame.KillTimer(6);
    };

    while (now < 30) {
        second();
        // Keys fall at 4, 8 and so on to 28, after that second's ticks. The gap of 4 s is shorter
        // than the wait of 5, so the countdown begun at 10 cannot run out.
        if (now % 4 == 0)
            Type(*doc, u"a"_s);
    }
    EXPECT_TRUE(Drafts().isEmpty()) << "a key at least every 4 s keeps the auto-save waiting";
    EXPECT_TRUE(doc->IsModified());

    // The last key came at 28 s: five quiet seconds end at 33 s.
    while (now < 32)
        second();
    // At 32 four quiet seconds have passed. The period at 30 must not have restarted the
    // countdown, or it could not end with the next second.
    EXPECT_TRUE(Drafts().isEmpty());
    second();
    const QStringList drafts = Drafts();
    ASSERT_EQ(drafts.size(), 1) << "only the unsent composition is stored";
    EXPECT_TRUE(drafts.constFirst().contains(TextOf(*doc)));
    EXPECT_FALSE(doc->IsModified());
    // Still modified, so the auto-save passed over it although it too had unsaved text.
    EXPECT_TRUE(sent->IsModified());

    // The window stays and takes more typing.
    ASSERT_TRUE(Compositions().Owns(*doc));
    EXPECT_TRUE(Compositions().WindowOf(*doc)->isVisible());
    const QString before = TextOf(*doc);
    Type(*doc, u"b"_s);
    EXPECT_EQ(TextOf(*doc), before + u"b"_s);
    EXPECT_TRUE(doc->IsModified());

    // Many quiet periods later the sent one is still not stored.
    for (int i = 0; i < 60; ++i)
        second();
    // The 60 seconds from 34 to 93 hold the periods at 40, 50 and on to 90, time enough for the
    // typed b to be stored again.
    EXPECT_EQ(Drafts().size(), 1) << "the edited one replaced its own draft; the sent one never joined";
    EXPECT_TRUE(sent->IsModified());
}

}  // namespace
