// The workspace and the user's own programs. A workspace written beforehand (by a script, from the
// file format's table) gives a new composer its wrap column and paints its highlight word in the
// workspace's colour; a damaged one says so and the start goes on with the defaults. 外部ビューワ
// on two selected messages with one allowed at a time beeps and starts the viewer once, on one
// numbered copy in the Work folder; what an external editor changed in its work file comes back
// into the composer when the user returns to the program.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "app/tesmo_cabinet.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/data_folder.h"
#include "foundation/device_units.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "support/beep_counter.h"
#include "support/modal_recorder.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QImage>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTest>
#include <QtEndian>

namespace {

// The workspace file as a script writes it from the format's table: format 1, no window records,
// the default header with wrap column 72 and red (COLORREF 0x000000FF) highlight words, one word.
constexpr char kWorkspaceScript[] = R"(
import struct, sys
path, wrap = sys.argv[1], int(sys.argv[2])
header = [80, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
          0x80CCCC99, 0x80FFFF00, 0x00FF0000, 0x000000FF, 0x00FF0000, 0x00FF0000, 0x00C0C0C0,
          0x00008000, 0, 0x00FFFFFF, 0x8000FF00, 0, 1]
header[0] = wrap
header[17] = 0x000000FF
header[24] = 1
font = struct.pack('<5i8B', 13, 0, 0, 0, 400, 0, 0, 0, 128, 3, 2, 1, 50) + 'MS UI Gothic'.encode('utf-16-le').ljust(64, b'\0')
body = struct.pack('<26I', *header) + font
body += struct.pack('<I', 1) + '至急'.encode('utf-16-le') + b'\0\0'
open(path, 'wb').write(struct.pack('<II', 1 << 24, 8) + body)
)";

// A program that records its arguments, then the text of its last argument.
QString WriteRecordingProgram(const QString& folder, const QString& record)
{
    // $0 in the script is this path, so its scratch file lies beside it as record-program.sh.tmp.
    const QString program = folder + u"/record-program.sh"_s;
    QFile script(program);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // The loops put each argument on a line of its own and leave the last one in $last, whose text
    // is then appended. All of it is built in the scratch file and moved to the record's name at
    // the end, so a test waiting for that name doesn't read half a record. The record's path is
    // spliced in between double quotes, so it must hold no $, backquote or double quote.
    script.write(R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > "$0.tmp"
for a in "$@"; do last="$a"; done
cat "$last" >> "$0.tmp"
mv "$0.tmp" ")" + record.toUtf8()
                 + "\"\n");
    // Closed before it is run: this flushes the text, and Linux refuses to execute a file still
    // open for writing.
    script.close();
    // A file made by open() has no execute bit, and without one it could not be started by its
    // path.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return program;
}

// Fixture whose helpers have a fixed order: WriteWorkspace and WriteProfile come before
// StartProgram, because the start is to find what they leave, while NewComposer and WaitForRecord
// need the running program.
class ExternalPrograms : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        // A skip or fatal failure in the base returns only from the base's own function, so it has
        // to be asked for here.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([](const QString& inbox) {
            StoreTextMail(inbox, u"見積もりの件"_s, 9, u"見積もりを添付します。\n"_s, "viewer");
            StoreTextMail(inbox, u"Meeting notes"_s, 10, u"Notes from Monday.\n"_s, "viewer");
        }));
        // Only the path is set. Nothing creates the file until the recording program has run,
        // which makes its existence the signal WaitForRecord looks for.
        record = folder + u"/record.txt"_s;
        program = WriteRecordingProgram(folder, record);
    }

    // The wrap column is the one value that varies: 72 gives a workspace the program accepts, 9
    // one it reports as damaged, with the file's length and all other bytes the same.
    void WriteWorkspace(int wrap)
    {
        QProcess python;
        // After -c and the script's text, Python passes the rest on as sys.argv[1] and
        // sys.argv[2]. They go as a list with no shell in between, so nothing needs quoting.
        python.start(u"python3"_s,
                     {u"-c"_s, QString::fromUtf8(kWorkspaceScript), folder + u"/zizida.cab"_s, QString::number(wrap)});
        // This is false when python3 could not be started at all, too, not just after 20 seconds.
        ASSERT_TRUE(python.waitForFinished(20000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    }

    // Entry 0 is the program's first argument; the text of the file named last follows the
    // arguments. Started with a single path on a file holding "Notes from Monday.", the record
    // gives the path as entry 0 and the text as entry 1. The list is empty only when the record
    // could not be opened, since splitting even an empty string yields one entry.
    QStringList WaitForRecord()
    {
        // EXPECT, because ASSERT can return only from a void function. After a timeout the open
        // below fails and the caller gets the empty list.
        EXPECT_TRUE(user.WaitFor([&] { return QFile::exists(record); }, u"the program to be started"_s, 10000));
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n');
    }

    // Returns null when no composition opened or it holds no editor, so callers check the result
    // first.
    CTesmoEV* NewComposer()
    {
        EXPECT_TRUE(user.RunCommand(kFileNewCommand));
        QMdiSubWindow* composition = WaitForComposition(u"the new message to open"_s);
        return composition ? composition->findChild<CTesmoEV*>() : nullptr;
    }

    QString record;
    QString program;
};

TEST_F(ExternalPrograms, AWorkspaceWrittenBeforeGivesNewComposersItsWrapAndHighlightColour)
{
    ASSERT_NO_FATAL_FAILURE(WriteWorkspace(72));
    StartProgram();
    CTesmoEV* editor = NewComposer();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Document().Layout().wrapColumn, 72u);
    // The click gives the editor the focus, so that Ctrl+V reaches it.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    // This has to be the very word the script listed, or nothing would be highlighted.
    QGuiApplication::clipboard()->setText(u"至急"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_V, Qt::ControlModifier));
    QApplication::processEvents();
    // The highlight word is painted red: a probe of the view finds red glyph pixels.
    const QImage shown = editor->viewport()->grab().toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // COLORREF keeps red in its low byte, so 0x000000FF is (255, 0, 0) and counts. A glyph
            // edge blended half with white, about (255, 128, 128), does not, and neither does
            // black text.
            red += c.red() > 180 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
        }
    EXPECT_GT(red, 5) << "no red pixels in the composer";
    user.Screenshot(u"workspace_highlight_word"_s);
    editor->Document().SetModifiedFlag(false);
}

TEST_F(ExternalPrograms, TheCloseWritesOneRecordPerSavedComposerAndKeepsTheRest)
{
    ASSERT_NO_FATAL_FAILURE(WriteWorkspace(72));
    QFile written(folder + u"/zizida.cab"_s);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    written.close();
    StartProgram();
    // Five composers; three are saved as files, two never are.
    for (int i = 0; i < 5; ++i) {
        CTesmoEV* editor = NewComposer();
        ASSERT_NE(editor, nullptr);
        // Composers 0, 2 and 4 get a file and a path; 1 and 3 stay without, and must leave no
        // record.
        if (i % 2 == 0) {
            const QString path = folder + u"/下書き%1.txt"_s.arg(i);
            ASSERT_TRUE(editor->Document().OnSaveDocument(path));
            editor->Document().SetPathName(path);
            editor->Document().SetModifiedFlag(false);
        }
    }
    // The records are written by the close, so the file is read again only after it.
    CloseProgram();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray after = written.readAll();
    // The two reads below take bytes 0 to 3 and 4 to 7.
    ASSERT_GE(after.size(), 8);
    // The top byte is the format, 1, and the low part counts the window records: the script's
    // 0x01000000 has become 0x01000003.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(after.data()), (1u << 24) | 3u);
    // The second number says where the header starts. The script wrote 8, straight after the two
    // numbers; the records now push it further back, so the comparison starts from the stored
    // offset.
    const qsizetype offset = qFromLittleEndian<std::uint32_t>(after.data() + 4);
    // The header and the words come back as the script wrote them.
    EXPECT_EQ(after.mid(offset, before.size() - 8), before.mid(8));
}

TEST_F(ExternalPrograms, ADamagedWorkspaceSaysSoAndTheStartGoesOnWithTheDefaults)
{
    ASSERT_NO_FATAL_FAILURE(WriteWorkspace(9));
    // Set up before the start, because the message appears while the program is starting.
    ModalRecorder boxes;
    StartProgram();
    EXPECT_TRUE(boxes.texts().contains(u"キャビネットファイルの内容が不正のため読み込めません。"_s))
        << boxes.texts().join(u'\n').toStdString();
    CTesmoEV* editor = NewComposer();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Document().Layout().wrapColumn, 80u);
}

TEST_F(ExternalPrograms, TheViewerGetsOneNumberedCopyWhenOnlyOneMayOpen)
{
    WriteProfile(u"Mailer"_s, u"ViewerPath"_s, program);
    WriteProfile(u"Mailer"_s, u"UnitOpeningCount"_s, u"1"_s);
    // The number after 999 is 1 again, written with three digits, hence $kov001.txt below.
    WriteProfile(u"Mailer"_s, u"ViewerEditNo"_s, u"999"_s);
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({u"見積もりの件"_s, u"Meeting notes"_s});
    SelectRow(u"見積もりの件"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_A, Qt::ControlModifier));
    // Created after the selection, so that only the command's beeps are counted.
    BeepCounter counter;
    // メール > 外部ビューワ.
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_OPEN_IN_VIEWER));
    const QStringList lines = WaitForRecord();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(u"/$kov001.txt"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].startsWith(DataFolders.workFolder)) << lines[0].toStdString();
    // Either message will do: the test does not fix which of the two selected ones is opened.
    EXPECT_TRUE(lines.join(u'\n').contains(u"添付します"_s) || lines.join(u'\n').contains(u"Notes from Monday"_s))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(beeps, 1);
    // The folder's path ends in a slash already, so the name is simply appended.
    EXPECT_FALSE(QFile::exists(DataFolders.workFolder + u"$kov002.txt"_s)) << "a second viewer was started";
}

TEST_F(ExternalPrograms, TheEditMenuSwitchesTheEditorsAutoStartAndShowsWhichIsOn)
{
    WriteProfile(u"Mailer"_s, u"AutoExternalEditor"_s, u"0"_s);
    WriteProfile(u"Mailer"_s, u"AutoHtmlEditor"_s, u"0"_s);
    StartProgram();
    // Both settings are globals that outlive this test; the guards put their values back at its
    // end.
    const ScopedSetting<int> keptText(AutoExternalEditor);
    const ScopedSetting<int> keptHtml(AutoHtmlEditor);
    ASSERT_NE(NewComposer(), nullptr);
    // The check marks as the user sees them on opening the menu.
    const auto checked = [&](int id) {
        QAction* action = user.Frame()->findChild<QAction*>(u"command-"_s + QString::number(id));
        // A missing action reads as unchecked, yet it cannot slip through: each of the four is
        // expected to be checked in one step.
        if (!action)
            return false;
        // Announcing each menu that holds the action lets the program refresh its check marks
        // without a menu being opened.
        for (QObject* owner : action->associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(owner))
                emit menu->aboutToShow();
        }
        return action->isChecked();
    };
    const struct {
        int id;
        int* setting;
        int value;
        int onId, offId;
    } steps[] = {
        {CMainFrame::ID_AUTO_EXTERNAL_EDITOR_ON, &AutoExternalEditor, 1, CMainFrame::ID_AUTO_EXTERNAL_EDITOR_ON,
         CMainFrame::ID_AUTO_EXTERNAL_EDITOR_OFF},
        {CMainFrame::ID_AUTO_EXTERNAL_EDITOR_OFF, &AutoExternalEditor, 0, CMainFrame::ID_AUTO_EXTERNAL_EDITOR_ON,
         CMainFrame::ID_AUTO_EXTERNAL_EDITOR_OFF},
        {CMainFrame::ID_AUTO_HTML_EDITOR_ON, &AutoHtmlEditor, 1, CMainFrame::ID_AUTO_HTML_EDITOR_ON,
         CMainFrame::ID_AUTO_HTML_EDITOR_OFF},
        {CMainFrame::ID_AUTO_HTML_EDITOR_OFF, &AutoHtmlEditor, 0, CMainFrame::ID_AUTO_HTML_EDITOR_ON,
         CMainFrame::ID_AUTO_HTML_EDITOR_OFF},
    };
    // Order matters: both settings start at 0, so each "on" step proves a change to 1 and the
    // "off" step after it the way back.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.id);
        ASSERT_TRUE(user.RunCommand(step.id));
        EXPECT_EQ(*step.setting, step.value);
        EXPECT_EQ(checked(step.onId), step.value == 1);
        EXPECT_EQ(checked(step.offId), step.value == 0);
    }
}

TEST_F(ExternalPrograms, TheDisplayFontGoesToEveryComposerAndIntoTheWorkspace)
{
    StartProgram();
    CTesmoEV* first = NewComposer();
    CTesmoEV* second = NewComposer();
    ASSERT_TRUE(first && second);
    const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    const auto chooseFont = [&](int points) {
        // Queued before the command, which does not return while the modal dialog is open.
        user.AnswerNextModal(u"OK"_s, [family, points](QWidget* dialog) {
            auto* fonts = qobject_cast<QFontDialog*>(dialog);
            ASSERT_NE(fonts, nullptr);
            QFont font(family);
            font.setPointSize(points);
            fonts->setCurrentFont(font);
        });
        ASSERT_TRUE(user.RunCommand(32780));
        ASSERT_TRUE(user.ModalAnswered(u"the font dialog"_s));
    };
    BeepCounter counter;
    ASSERT_NO_FATAL_FAILURE(chooseFont(14));
    EXPECT_EQ(beeps, 0);
    for (CTesmoEV* editor : {first, second})
        EXPECT_EQ(editor->Document().Layout().font.height, 14);
    // Read while the program is still running: the choice itself stores the font, not the close.
    QFile written(folder + u"/zizida.cab"_s);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    CTesmoCabinet stored;
    ASSERT_TRUE(ReadCabinetContent(stored, written.readAll()));
    EXPECT_EQ(stored.DisplaySettingsBlock().height, 14);
    EXPECT_EQ(stored.DisplaySettingsBlock().FaceName(), first->Document().Layout().font.FaceName());

    // Taller than 100 pixels: cut to that size, with a beep.
    ASSERT_NO_FATAL_FAILURE(chooseFont(200));
    // The same counter as before, so this is the first beep of both choices together.
    EXPECT_EQ(beeps, 1);
    // The limit is in pixels but the height is kept in points, so 100 pixels are converted. At 96
    // dots per inch they are 75 points, while the 200 points asked for would be about 267 pixels.
    EXPECT_EQ(first->Document().Layout().font.height, ScaleDeviceToPoints(ScreenResolution(), 100));
    for (CTesmoEV* editor : {first, second})
        editor->Document().SetModifiedFlag(false);
}

TEST_F(ExternalPrograms, WhatTheExternalEditorChangedComesBackWhenTheUserReturns)
{
    WriteProfile(u"Mailer"_s, u"UseExternalEditor"_s, u"1"_s);
    WriteProfile(u"Mailer"_s, u"ExternalEditorPath"_s, program);
    WriteProfile(u"Mailer"_s, u"AutoExternalEditor"_s, u"0"_s);
    WriteProfile(u"Mailer"_s, u"InvokeByPost"_s, u"0"_s);
    StartProgram();
    CTesmoEV* editor = NewComposer();
    ASSERT_NE(editor, nullptr);
    CTesmoDoc& doc = editor->Document();
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    QTest::keyClicks(editor, u"draft"_s);
    // With the automatic start switched off above, this call is what starts the editor.
    ASSERT_TRUE(doc.PreviewAsText(false));
    // Waiting for the record makes sure the program has already read the work file before the test
    // overwrites it.
    ASSERT_FALSE(WaitForRecord().isEmpty());
    const QString workFile = doc.externalEditorFile;
    ASSERT_FALSE(workFile.isEmpty());

    // The user edits in the other program, then comes back to this one: the system's notices of
    // the program going to the background and coming back (the offscreen platform sends none).
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    // Written between the two notices, as a real edit would be. WriteOnly truncates, so "draft" is
    // gone from the file.
    QFile file(workFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(u"書き直した本文\r\n"_s.toUtf8());
    // The text must be on disk before the program is told that it is active again.
    file.close();
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QString text;
    // The text is polled, since it need not be back when the signal returns; it is declared
    // outside so that a failure can print the last one seen.
    ASSERT_TRUE(user.WaitFor(
        [&] {
            doc.GetWholeText(text);
            return text.contains(u"書き直した本文"_s);
        },
        u"the edited text to come back"_s, 5000))
        << text.toStdString();
    doc.SetModifiedFlag(false);
}

}  // namespace
