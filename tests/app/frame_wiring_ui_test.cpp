// The frame of the running program as a user meets it: its message boxes on the screen, the
// compositions a mailto text opens (on the command line, from the automation object), the external
// editor started through the frame's posted request, and the tool bar's buttons, each of which runs
// its command or is disabled.

#include "started_app.h"

#include "app/app_command_neighbours.h"
#include "app/composition_template.h"
#include "app/menu_bar.h"
#include "app/mailto_composer.h"
#include "app/message_box_window.h"
#include "app/trash_at_exit.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"
#include "editor/view/tesmo_mcw_window.h"
#include "foundation/frame_settings.h"
#include "shell/main_frame.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/state_tests.h"
#include "mail/folder_paths.h"
#include "mail/menu_services.h"
#include "mail/parsed_message_record.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "views/message/tesmo_view.h"
#include "views/message/view_document.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/screenshot_support.h"
#include "transport/com_info.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// The texts of a box's buttons without their mnemonics, sorted.
QStringList ButtonTexts(const QMessageBox& box)
{
    // Turns "はい(&Y)" into "はい"; a text with neither suffix stays as it is. Sorting makes the
    // result independent of the button order.
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text().remove(u"(&Y)"_s).remove(u"(&N)"_s);
    texts.sort();
    return texts;
}

// Matches the start of the text, so "いいえ" also finds a button with a mnemonic after it. Null when
// no button fits.
QAbstractButton* ButtonNamed(const QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text().startsWith(text))
            return button;
    return nullptr;
}

TEST(ScreenMessageBoxTest, ButtonsDefaultsAndEscapeFollowTheFlags)
{
    struct Case {
        const char* name;
        unsigned flags;
        QStringList buttons;
        // What BoxAnswer gives after Enter, and in the next field after Escape.
        int defaultAnswer;
        int escapeAnswer;
        QMessageBox::Icon icon;
    };
    // The rows cover the rules that are easy to break: a lone OK answers Escape with IDOK,
    // MB_DEFBUTTON2 moves Enter to the second button, and a yes-or-no box, having no cancel
    // button, answers Escape with IDNO.
    const Case cases[] = {
        {"notice", MB_OK | MB_ICONINFORMATION, {u"OK"_s}, IDOK, IDOK, QMessageBox::Information},
        {"ok or cancel",
         MB_OKCANCEL | MB_ICONWARNING,
         {u"OK"_s, u"キャンセル"_s},
         IDOK,
         IDCANCEL,
         QMessageBox::Warning},
        {"ok or cancel, cancel first",
         MB_OKCANCEL | MB_DEFBUTTON2,
         {u"OK"_s, u"キャンセル"_s},
         IDCANCEL,
         IDCANCEL,
         QMessageBox::NoIcon},
        {"save question",
         MB_YESNOCANCEL | MB_ICONQUESTION,
         {u"はい"_s, u"いいえ"_s, u"キャンセル"_s},
         IDYES,
         IDCANCEL,
         QMessageBox::Question},
        {"yes or no, no first",
         MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR,
         {u"はい"_s, u"いいえ"_s},
         IDNO,
         IDNO,
         QMessageBox::Critical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made without a parent, so the unique_ptr is its only owner.
        std::unique_ptr<QMessageBox> box(MakeScreenMessageBox(u"本文 text"_s, u"Korvi"_s, c.flags, nullptr));
        // The platform lays the buttons out in its own order.
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(ButtonTexts(*box), expected);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->windowTitle(), u"Korvi"_s);

        // Enter presses the default button, Escape the escape button.
        QTimer::singleShot(0, box.get(), [&box] { QTest::keyClick(box.get(), Qt::Key_Return); });
        // Blocks until the box closes, which is why the key press was queued first; the zero timer
        // fires inside this call's event loop.
        box->exec();
        EXPECT_EQ(BoxAnswer(*box), c.defaultAnswer);
        // The same box is run a second time, so BoxAnswer must follow the latest run: for "ok or
        // cancel" it gives IDOK first and IDCANCEL now.
        QTimer::singleShot(0, box.get(), [&box] { QTest::keyClick(box.get(), Qt::Key_Escape); });
        box->exec();
        EXPECT_EQ(BoxAnswer(*box), c.escapeAnswer);
    }
}

class FrameWiringTest : public StartedApp {
protected:
    // The texts of the messages in the first account's drafts folder, read from the store on each
    // call; empty when no job can be made for the account. The job is only needed for the folder's
    // path and is owned here.
    QStringList Drafts() const
    {
        std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(0));
        if (!job)
            return {};
        CMailManeger& manager = TheMailManager();
        const QString index = manager.ReadFolderIndex(job->draftsFolder);
        QStringList texts;
        for (int n = 0; n < manager.CountFolderMessages(job->draftsFolder, nullptr); ++n)
            texts << manager.ReadMessageText(job->draftsFolder, n, index);
        return texts;
    }
};

TEST_F(FrameWiringTest, AQuestionOfTheRunningProgramWaitsOnTheScreenForItsAnswer)
{
    // The Screen form puts up real message boxes, which the test then finds as the active modal
    // widget.
    StartApp(true, MessageBoxForm::Screen);
    MenuBar* bar = TheMenuBar(*app);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->Dispatch(kFileNewCommand));
    CTesmoDoc* doc = TheAppCommandNeighbours().ActiveComposition();
    ASSERT_NE(doc, nullptr);
    // A QPointer becomes null when its window is destroyed; that is how the end of the test sees
    // that the composition has closed.
    QPointer<CTesmoMCW> window = TheCompositionTemplate()->WindowOf(*doc);
    ASSERT_NE(window, nullptr);
    auto* editor = window->findChild<CTesmoEV*>();
    ASSERT_NE(editor, nullptr);
    // Typing makes the document modified, which the question about saving depends on; the
    // assertion after it checks this before going on.
    QTest::keyClicks(editor, u"meeting"_s);
    ASSERT_TRUE(doc->IsModified());
    // Taken now, since the composition is expected to be gone when the question's text is
    // compared.
    const QString title = doc->Title();
    const qsizetype draftsBefore = Drafts().size();

    // Looked at while the box is up: the composition is still open behind it, waiting.
    QString shownText;
    // These locals carry what the timer's function sees out to the checks, because the box exists
    // only while Dispatch is running.
    QStringList shownButtons;
    bool stillOpenWhileAsking = false;
    bool overTheFrame = false;
    // Queued before the close command, which does not return until the question is answered. The
    // captures by reference hold, as the locals outlive that call.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box is up";
            return;
        }
        shownText = box->text();
        shownButtons = ButtonTexts(*box);
        stillOpenWhileAsking = !window.isNull() && window->isVisible();
        // The box must belong to the main frame, not stand as a window without a parent.
        overTheFrame = box->parentWidget() == app->mainFrame.get();
        Shoot(box, u"message_box_save_to_drafts"_s);
        if (QAbstractButton* no = ButtonNamed(*box, u"いいえ"_s))
            no->click();
    });
    ASSERT_TRUE(bar->Dispatch(CloseCommandId));
    // Lets events left over from the closing run before the window pointer is checked.
    QCoreApplication::processEvents();

    // The table's text has a "%1" where the title goes, so the expected question is built from the
    // same entry and not spelled out here.
    EXPECT_EQ(shownText, QString(StringTableText(SaveToDraftsQuestionStringId)).replace(u"%1"_s, title));
    QStringList expectedButtons{u"はい"_s, u"いいえ"_s, u"キャンセル"_s};
    expectedButtons.sort();
    EXPECT_EQ(shownButtons, expectedButtons);
    EXPECT_TRUE(stillOpenWhileAsking);
    EXPECT_TRUE(overTheFrame);
    EXPECT_TRUE(window.isNull());
    // The answer was No: the composition closes and the drafts folder gets no new message.
    EXPECT_EQ(Drafts().size(), draftsBefore);
}

// The composition's header fields, each address list joined with ", ".
QString FieldOf(const CTesmoDoc& doc, int field)
{
    const ParsedMessageRecord& header = doc.HeaderSet();
    const auto join = [](const QString* list, int count) { return QStringList(list, list + count).join(u", "_s); };
    switch (field) {
    case kHeaderToField:
        return join(header.to, header.toCount);
    case kHeaderCcField:
        return join(header.cc, header.ccCount);
    case kHeaderSubjectField:
        return header.subject;
    default:
        return {};
    }
}

class MailtoStartTest : public StartedApp {};

TEST_F(MailtoStartTest, AMailtoUrlOnTheCommandLineOpensACompositionAddressedAndTitledSo)
{
    // Set before StartApp so that the start finds it. The subject is percent-encoded UTF-8, three
    // bytes for each of the two characters of "会議" expected below, and the comma separates two
    // recipients.
    commandLineRest
        = u"mailto:taro@example.jp,jiro@example.jp?subject=%E4%BC%9A%E8%AD%B0&cc=hanako@example.jp&body=Hello"_s;
    StartApp(true);
    CTesmoDoc* doc = TheAppCommandNeighbours().ActiveComposition();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(FieldOf(*doc, kHeaderToField), u"taro@example.jp, jiro@example.jp"_s);
    EXPECT_EQ(FieldOf(*doc, kHeaderSubjectField), u"会議"_s);
    // Cc from the command line only when EnInvokingCcBcc says so (off by default).
    EXPECT_EQ(FieldOf(*doc, kHeaderCcField), QString());
    QString text;
    doc->GetWholeText(text);
    // Only the beginning is compared, so whatever the composition has after the body does not
    // matter.
    EXPECT_TRUE(text.startsWith(u"Hello"_s)) << text.toStdString();
    // The new composition must also be in front, not merely open behind the mail window.
    EXPECT_EQ(app->mainFrame->MdiArea()->activeSubWindow(), TheCompositionTemplate()->WindowOf(*doc));
}

TEST_F(FrameWiringTest, TheFramesPostedRequestsReachTheirHandlers)
{
    StartApp(true);
    CompositionTemplate& compositions = *TheCompositionTemplate();

    // +86, the automation object's open: a composition with Cc taken from the text.
    const std::size_t before = compositions.Documents().size();
    // The text travels as a plain pointer in the message's parameter. The test gives it away here
    // and neither uses nor deletes it afterwards. The message is only posted, so nothing has
    // opened until events are processed.
    ASSERT_TRUE(platform::PostFrameMessage(
        WM_OPEN_ADDRESS_REQUEST, 0, qintptr(new QString(u"mailto:jiro@example.jp?subject=Plan&cc=c@example.jp"_s))));
    QCoreApplication::processEvents();
    // Fatal on purpose: the next line takes the last document, which has to be the one just
    // opened.
    ASSERT_EQ(compositions.Documents().size(), before + 1);
    CTesmoDoc* opened = compositions.Documents().back();
    EXPECT_EQ(FieldOf(*opened, kHeaderToField), u"jiro@example.jp"_s);
    EXPECT_EQ(FieldOf(*opened, kHeaderSubjectField), u"Plan"_s);
    // Unlike the start from the command line, this way in takes the Cc without a setting being
    // switched on.
    EXPECT_EQ(FieldOf(*opened, kHeaderCcField), u"c@example.jp"_s);

    // A news URL given as an address opens no composition.
    EXPECT_EQ(::OpenComposerForMailto(u"news:fj.comp.mail"_s, QString(), false, false), nullptr);
    QCoreApplication::processEvents();
    // Counted after another round of events, so a composition opened by a posted request would be
    // noticed as well.
    EXPECT_EQ(compositions.Documents().size(), before + 1);
}

TEST_F(FrameWiringTest, TheExternalEditorStartedThroughTheFrameGetsTheCompositionsFile)
{
    StartApp(true);
    // The editor records its arguments and the file's text, as a user's editor would open it.
    const QString record = temp.path() + u"/editor-record.txt"_s;
    const QString editor = temp.path() + u"/record-editor.sh"_s;
    QFile script(editor);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its arguments one to a line and then the content of "$2", which is the
    // document because "--wait" is "$1". It collects all this in a side file and moves it to the
    // record's name at the end: the test waits for that name to exist and must not read a
    // half-written record.
    script.write(R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > "$0.tmp"
cat "$2" >> "$0.tmp"
mv "$0.tmp" ")" + record.toUtf8()
                 + "\"\n");
    // Closed before use, so that the whole script is on disk when it is started; it also needs the
    // execute permission set next.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // These settings come after StartApp, because the start-up reads the settings and could
    // overwrite values set earlier.
    const ScopedSetting byPost(InvokeByPost, 1);
    const ScopedSetting use(UseExternalEditor, 1);
    const ScopedSetting path(ExternalEditorPath, editor);
    const ScopedSetting parameters(ExternalEditorParam, u"--wait"_s);
    // The editor is started by the command below only: with the automatic start on (the default),
    // the new message started a second editor on the same file, and the two raced for the record.
    const ScopedSetting noAutoStart(AutoExternalEditor, 0);

    ASSERT_TRUE(TheMenuBar(*app)->Dispatch(kFileNewCommand));
    CTesmoDoc* doc = TheAppCommandNeighbours().ActiveComposition();
    ASSERT_NE(doc, nullptr);
    auto* view = TheCompositionTemplate()->WindowOf(*doc)->findChild<CTesmoEV*>();
    ASSERT_NE(view, nullptr);
    // This text reaches the record only if the composition's current content was written to the
    // file given to the editor.
    QTest::keyClicks(view, u"draft text"_s);

    // With InvokeByPost the command only posts the start; the frame's handler starts the editor.
    ASSERT_TRUE(doc->PreviewAsText(false));
    EXPECT_FALSE(QFile::exists(record));
    // Waiting this way also runs the event loop, which delivers the posted request to the frame.
    // The ten seconds are an upper limit; the wait ends as soon as the record exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000)) << "the editor was never started";
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(recorded.readAll()).split(u'\n');
    // Two arguments and at least one line of text, checked before the lines are indexed.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], u"--wait"_s);
    // The file's name is not fixed, so only its place in the work folder is checked.
    EXPECT_TRUE(lines[1].startsWith(DataFolders.workFolder)) << lines[1].toStdString();
    EXPECT_EQ(lines[2], u"draft text"_s);
}

// The mail tool bar's buttons whose commands belong to parts not built yet, with the part that
// builds each: they stay disabled until then, and a part that lands moves its row out.
struct UnbuiltButton {
    int command;
    const char* part;
};
constexpr UnbuiltButton kUnbuiltButtons[] = {
    {33202, "11.110"},  // メーラー設定
    {34337, "4.212"},   // メッセージ削除
};

// Null means that the command is not in the table and so has to work.
const UnbuiltButton* FindUnbuilt(int command)
{
    for (const UnbuiltButton& button : kUnbuiltButtons)
        if (button.command == command)
            return &button;
    return nullptr;
}

// An action carries its command number in data(); null when the bar has no button for the command.
QAction* ButtonOf(QToolBar& bar, int command)
{
    for (QAction* action : bar.actions())
        if (action->data().toInt() == command)
            return action;
    return nullptr;
}

TEST_F(FrameWiringTest, EveryToolBarButtonRunsItsCommandOrIsDisabled)
{
    StartApp(true);
    QToolBar* tools = app->mainFrame->MailBar();
    ASSERT_NE(tools, nullptr);
    QCoreApplication::processEvents();
    int buttons = 0;
    for (QAction* action : tools->actions()) {
        // An action without a number, such as a separator, reads as 0 and is passed over.
        const int command = action->data().toInt();
        if (command == 0)
            continue;
        ++buttons;
        SCOPED_TRACE(std::to_string(command) + " " + action->text().toStdString());
        // Checked in both directions: a listed button must be disabled and have no target, any
        // other must have one. A command that gains a target while its row is still in the table
        // therefore fails here.
        if (const UnbuiltButton* unbuilt = FindUnbuilt(command)) {
            EXPECT_FALSE(action->isEnabled()) << "part " << unbuilt->part;
            EXPECT_EQ(MenuBar::TargetOf(command), MenuBar::Target::None) << "built now: move it out of the table";
        } else {
            EXPECT_NE(MenuBar::TargetOf(command), MenuBar::Target::None) << "a button no command takes";
        }
    }
    // Keeps the test from passing on an empty or half-filled bar, where the loop would have little
    // or nothing to check.
    EXPECT_GE(buttons, 20);
}

TEST_F(FrameWiringTest, TheMailWindowsButtonsDoWhatTheySay)
{
    StartApp(true);
    QToolBar* tools = app->mainFrame->MailBar();
    ASSERT_NE(tools, nullptr);
    QCoreApplication::processEvents();
    // The header and HTML commands change these two settings themselves, so both are guarded
    // without a value of their own; the lock below is given 0.
    const ScopedSetting html(DisplayHtmlMail);
    const ScopedSetting header(RegulateViewHeader);
    const ScopedSetting htmlLock(AdminLocks.displayHtmlMail, 0);
    CChildFrame* mail = app->mailWindow;
    // Pairs a button's command with a reading of the state it should change. Each reading is
    // turned into text, so that counts, flags and settings can share one comparison.
    struct Case {
        int command;
        std::function<QString()> observe;
    };
    const Case cases[] = {
        {kNewMessageCommand, [] { return QString::number(TheCompositionTemplate()->Documents().size()); }},
        {CChildFrame::ID_MAXIMIZE_VIEW, [mail] { return QString::number(mail->IsViewPaneMaximized()); }},
        {MenuBar::ID_CYCLE_HEADER_VIEW, [] { return QString::number(RegulateViewHeader); }},
        {MenuBar::ID_TOGGLE_HTML_DISPLAY, [] { return QString::number(DisplayHtmlMail); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The new message's window takes the front: the mail window comes back before each click.
        app->mainFrame->MdiArea()->setActiveSubWindow(mail);
        // Lets the switch of windows take effect before the button's enabled state is looked at.
        QCoreApplication::processEvents();
        QAction* button = ButtonOf(*tools, c.command);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        const QString before = c.observe();
        button->trigger();
        QCoreApplication::processEvents();
        // Asks only for a difference: a new message takes the count of compositions from, say, 0
        // to 1, while the header view may step to any other value.
        EXPECT_NE(c.observe(), before);
    }
}

TEST(TrashAtExitTest, TheScheduleSaysWhichExitsEmptyTheTrash)
{
    // Places each date at 18:00, so last emptying and exit differ by whole days and the cases turn
    // on the date alone.
    const auto at = [](const char* date) {
        return QDateTime(QDate::fromString(QString::fromLatin1(date), Qt::ISODate), QTime(18, 0));
    };
    const auto seconds = [&at](const char* date) { return at(date).toSecsSinceEpoch(); };
    struct Case {
        const char* name;
        int type;
        // Seconds since the epoch, as the setting stores it; 0 stands for never emptied.
        qint64 lastEmptied;
        const char* now;
        bool due;
    };
    // Two rows guard against comparing only part of the date. 2026-10-13 and 2026-11-13 share the
    // day of the month, and 2025-12-17 and 2026-12-17 share day and month; in both the trash is
    // still due. On the listed weekdays it is due once: the second exit on Friday 2026-12-18 is
    // not.
    const Case cases[] = {
        {"every exit, emptied today already", 0, seconds("2026-12-18"), "2026-12-18", true},
        {"a type above 4 is every exit", 7, seconds("2026-12-18"), "2026-12-18", true},
        {"once a day, never yet", 1, 0, "2026-12-17", true},
        {"once a day, done today", 1, seconds("2026-12-17"), "2026-12-17", false},
        {"once a day, done yesterday", 1, seconds("2026-12-16"), "2026-12-17", true},
        {"Fridays, on a Friday", 2, seconds("2026-12-11"), "2026-12-18", true},
        {"Fridays, on a Thursday", 2, 0, "2026-12-17", false},
        {"Fridays, the 13th after the 13th a month before", 2, seconds("2026-10-13"), "2026-11-13", true},
        {"once a day, the same date a year later", 1, seconds("2025-12-17"), "2026-12-17", true},
        {"Fridays, a second exit that Friday", 2, seconds("2026-12-18"), "2026-12-18", false},
        {"Tuesdays and Fridays, on a Tuesday", 3, 0, "2026-12-15", true},
        {"Tuesdays and Fridays, on a Wednesday", 3, 0, "2026-12-16", false},
        {"Mondays, Wednesdays and Fridays, on a Monday", 4, 0, "2026-12-14", true},
        {"Mondays, Wednesdays and Fridays, on a Wednesday", 4, 0, "2026-12-16", true},
        {"Mondays, Wednesdays and Fridays, on a Tuesday", 4, 0, "2026-12-15", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrashEmptyingDue(c.type, c.lastEmptied, at(c.now)), c.due) << c.name;
}

TEST_F(FrameWiringTest, ANormalCloseEmptiesTheTrashWhenTheSettingSaysSo)
{
    StartApp(true);
    // Set once the start-up has read the settings.
    const ScopedSetting atEnd(EmptyTrashAtEnd, 1);
    // Type 0 is the schedule for every exit, so the result does not depend on the weekday on which
    // the test runs.
    const ScopedSetting type(EmptyTrashType, 0);
    const ScopedSetting allAccounts(EmptyTrashAllAccount, 0);
    // Starts at 0 so that the check after the close can tell that a time was recorded.
    const ScopedSetting lastEmptied(EmptyTrashBinDate, qint64(0));
    const QString trash = TheAccountManager().GetTrashFolderPath(0);
    StoreDemoMail(trash);
    // Mail in the inbox serves as the control: its count must be the same after the close.
    const QString inbox = StoreDemoMail();
    CMailManeger& manager = TheMailManager();
    const int inboxCount = manager.CountFolderMessages(inbox, nullptr);
    ASSERT_GT(manager.CountFolderMessages(trash, nullptr), 0);
    QString index, mailbox;
    GetIndexAndMailboxPaths(trash, index, mailbox);
    // Together with the count above this makes sure there is something to empty; otherwise the
    // zero sizes at the end would prove nothing.
    ASSERT_GT(QFileInfo(mailbox).size(), 0);

    // The emptying happens within this call, and the return value says that the frame agreed to
    // close.
    ASSERT_TRUE(app->mainFrame->close());

    EXPECT_EQ(manager.CountFolderMessages(trash, nullptr), 0);
    // The folder's file, its index and its mailbox must all be empty. A size of 0 is also what
    // QFileInfo gives for a file that does not exist, so a removed file passes too.
    for (const QString& file : {trash, index, mailbox})
        EXPECT_EQ(QFileInfo(file).size(), 0) << file.toStdString();
    EXPECT_GT(EmptyTrashBinDate, 0);
    EXPECT_EQ(manager.CountFolderMessages(inbox, nullptr), inboxCount);
}

TEST_F(FrameWiringTest, TheLowerSubsystemsQuestionsAreAnsweredByTheRunningProgram)
{
    StartApp(true);
    // The account table's waiting folder is the outbox; the inbox is not.
    EXPECT_TRUE(IsOutboxFolder(TheAccountManager().GetStandardFolderPath(0, 2)));
    EXPECT_FALSE(IsOutboxFolder(TheAccountManager().GetInboxFolderPath(0)));
    // The menus' key texts come from the menu table.
    EXPECT_EQ(TheMenuServices().MenuKeyText(33111), u"メッセージの受信(&R)\tCtrl+G"_s);
    // A number that is no menu command gives an empty text and not an error.
    EXPECT_EQ(TheMenuServices().MenuKeyText(1), QString());
    // The move menu's folders read with the account's name, as the tree shows them.
    const QString sent = TheAccountManager().GetStandardFolderPath(0, 1);
    // Stripping the data folder and putting it back must give the same path again, since the menus
    // work with the relative form.
    const QString relative = TheMenuServices().StripDataFolderPrefix(sent);
    EXPECT_EQ(TheMenuServices().MakeDataFolderPath(relative), sent);
    EXPECT_EQ(TheMenuServices().MakeFolderDisplayPath(relative, true),
              TheAccountManager().MakeFolderDisplayPathFromFull(sent));
    EXPECT_TRUE(TheMenuServices()
                    .MakeFolderDisplayPath(relative, true)
                    .startsWith(TheAccountManager().GetAccountName(0) + u'/'));
    // The folder tree's selection.
    CFolderTree* tree = app->mailWindow->Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(TheMenuServices().SelectedFolderPath(), tree->GetSelectedFolderPath());
    // The main frame minimised counts as such for the state tests.
    StateTestServices* installed = SetStateTestServices(nullptr);
    // The setter returns the services it replaces, so the line above got hold of the installed
    // ones by putting null in their place. They go back at once, before anything else can ask for
    // them.
    SetStateTestServices(installed);
    ASSERT_NE(installed, nullptr);
    // Asked before and after minimising, so that an answer that never changes would fail one of
    // the two checks.
    EXPECT_FALSE(installed->IsMainWindowMinimizedOrInTray());
    app->mainFrame->showMinimized();
    EXPECT_TRUE(installed->IsMainWindowMinimizedOrInTray());
}

}  // namespace
