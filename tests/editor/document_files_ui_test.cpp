// The program's own file dialog (its extra choices when opening and saving, the status texts and
// what OK hands back), Save As through it by keyboard, and the properties dialog.

#include "editor/document/prop_dialog.h"
#include "editor/document/tesmo_file_dialog.h"

#include "foundation/frame_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Looks through the dialog's whole widget tree for a child whose object name is the id in decimal.
// The class must match as well: a combo box asked for as a label comes back as null, just like a
// missing control.
template <typename T>
T* Control(QWidget& dialog, int id)
{
    return dialog.findChild<T*>(QString::number(id));
}

// The list keeps the combo's order, so comparing it checks the wording, the number and the
// position of the entries at once.
QStringList Items(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Collects the status texts in the order the dialog sends them. The callback holds a pointer to
// this recorder, so the recorder must outlive any dialog that was given its surroundings.
struct StatusRecorder {
    QStringList texts;
    FileDialogSurroundings Surroundings(bool htmlVisual = true)
    {
        FileDialogSurroundings s;
        s.htmlVisualAvailable = htmlVisual;
        s.cabinetName = u"仕事用"_s;
        s.statusText = [this](const QString& text) { texts << text; };
        return s;
    }
};

TEST(TesmoFileDialogTest, OpeningOffersTheModesAndCodesAndHandsThemBack)
{
    const ScopedSetting<int> keep{SaveCodeSelection, 1};
    // Index 3 is EUC in the code list checked below; it differs from the default 0, so a dialog
    // that ignored the setting would be noticed.
    const ScopedSetting<int> remembered{CodeSelection, 3};
    struct Case {
        const char* name;
        bool htmlVisual;
        int modeIndex;
        int openMode;
    };
    // The last two cases choose the same mode from different positions: without the HTML visual
    // entry the cabinet moves from index 5 to 4. The open mode therefore cannot be the bare combo
    // index.
    const Case cases[] = {
        {"binary", true, 2, OpenModeBinary},
        {"HTML visual", true, 4, OpenModeHtmlVisual},
        {"cabinet with HTML visual", true, 5, OpenModeCabinet},
        {"cabinet without HTML visual", false, 4, OpenModeCabinet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusRecorder status;
        {
            // The inner block destroys the dialog before the status texts are checked, because the
            // final clearing happens only when the dialog goes.
            CTesmoFileDialog dialog(true, u"txt"_s, {}, {}, nullptr, status.Surroundings(c.htmlVisual));
            dialog.OnInitDialog();
            auto* mode = Control<QComboBox>(dialog, CTesmoFileDialog::ModeOrLineEndComboId);
            auto* code = Control<QComboBox>(dialog, CTesmoFileDialog::CodeComboId);
            ASSERT_TRUE(mode && code);
            QStringList modes{u"自動"_s, u"テキスト"_s, u"バイナリ"_s, u"HTMLプレーン"_s};
            if (c.htmlVisual)
                modes << u"HTMLビジュアル"_s;
            modes << u"キャビネット"_s;
            EXPECT_EQ(Items(mode), modes);
            EXPECT_EQ(Items(code), (QStringList{u"自動"_s, u"シフトJIS"_s, u"JIS"_s, u"EUC"_s, u"Unicode"_s}));
            EXPECT_EQ(code->currentIndex(), 3);  // the remembered choice
            // The dialog is never shown, so isVisible would be false for every control. isHidden
            // tells only whether the control itself was hidden explicitly.
            EXPECT_FALSE(mode->isHidden());
            mode->setCurrentIndex(c.modeIndex);
            dialog.accept();
            EXPECT_EQ(dialog.openMode, c.openMode);
            EXPECT_EQ(dialog.codeChoice, 3);
        }
        // The cabinet's name while it is chosen; cleared when the dialog goes.
        if (c.openMode == OpenModeCabinet) {
            EXPECT_TRUE(status.texts.contains(u"現在のキャビネット：仕事用"_s));
        }
        // Stops the test here if nothing was recorded, since last() must not be called on an empty
        // list.
        ASSERT_FALSE(status.texts.isEmpty());
        EXPECT_EQ(status.texts.last(), QString());
    }

    // Without the kept selection the codes start at 自動.
    const ScopedSetting<int> notKept{SaveCodeSelection, 0};
    CTesmoFileDialog dialog(true, {}, {}, {});
    dialog.OnInitDialog();
    // CodeSelection is still 3 at this point, so index 0 shows that the remembered code is ignored
    // while SaveCodeSelection is 0.
    EXPECT_EQ(Control<QComboBox>(dialog, CTesmoFileDialog::CodeComboId)->currentIndex(), 0);
}

TEST(TesmoFileDialogTest, SavingShowsTheUnicodeNoteAndTheDocumentsCode)
{
    StatusRecorder status;
    CTesmoFileDialog dialog(false, {}, u"name.txt"_s, {}, nullptr, status.Surroundings());
    // The document's code and line end have to be set before OnInitDialog, which composes the
    // status text from them.
    dialog.currentCode = int(FileCodeEuc);
    dialog.currentLineEnd = int(FileLineEndLf);
    dialog.OnInitDialog();
    auto* lineEnd = Control<QComboBox>(dialog, CTesmoFileDialog::ModeOrLineEndComboId);
    auto* note = Control<QLabel>(dialog, CTesmoFileDialog::NoteId);
    EXPECT_EQ(Items(lineEnd), (QStringList{u"自動"_s, u"CRLF"_s, u"CR"_s, u"LF"_s}));
    EXPECT_TRUE(lineEnd->isHidden());
    EXPECT_TRUE(Control<QComboBox>(dialog, CTesmoFileDialog::CodeComboId)->isHidden());
    EXPECT_TRUE(Control<QLabel>(dialog, CTesmoFileDialog::SpareStaticId)->isHidden());
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), StringTableText(SaveAllCodesAsUnicodeNoteStringId));
    // Comparing the whole list also proves that initialising sends exactly one text. The clearing
    // text is not in it because the dialog is still alive.
    EXPECT_EQ(status.texts, QStringList{u"現在文書のコード=EUC 改行=LF"_s});

    // A binary document: the choices are disabled and the status bar says nothing.
    StatusRecorder binaryStatus;
    CTesmoFileDialog binary(false, {}, {}, {}, nullptr, binaryStatus.Surroundings());
    // Like the code and line end, this is read while the dialog initialises, so it is set first.
    binary.binary = true;
    binary.OnInitDialog();
    EXPECT_FALSE(Control<QComboBox>(binary, CTesmoFileDialog::ModeOrLineEndComboId)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(binary, CTesmoFileDialog::CodeComboId)->isEnabled());
    EXPECT_TRUE(binaryStatus.texts.isEmpty());
}

// Runs act on the modal dialog once it shows; a dialog still open after five seconds is closed,
// so that a test fails rather than waits.
void WhenModalShows(std::function<void(QWidget*)> act)
{
    // A modal dialog blocks its caller in a nested event loop, and a timer still fires inside that
    // loop. This helper must therefore be called before the dialog is run. The timer has no parent
    // and deletes itself on either way out.
    auto* poll = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // The helper returns before the first tick, so the clock is shared and the action is copied
    // into the lambda. Locals that the action captures by reference must live until the dialog has
    // closed.
    QObject::connect(poll, &QTimer::timeout, [poll, started, act] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog && dialog->isVisible()) {
            // Stopped before the action runs: if the action processes events, another tick could
            // otherwise run it a second time.
            poll->stop();
            poll->deleteLater();
            act(dialog);
            // With the dialog as context object, the call is dropped if the dialog is destroyed
            // first. The five seconds count from the end of the action.
            QTimer::singleShot(5000, dialog, [dialog] {
                if (auto* d = qobject_cast<QDialog*>(dialog); d && d->isVisible())
                    d->reject();
            });
        } else if (started->elapsed() > 5000) {
            // No modal dialog appeared within five seconds, so polling ends without running the
            // action.
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

TEST(TesmoFileDialogTest, SaveAsByKeyboard)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(u"saved copy.txt"_s);
    QString proposed;
    WhenModalShows([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), StringTableText(SaveAsDialogTitleStringId));
        auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
        if (!name)
            return;
        // Read before the field is overwritten, so that the test can check the proposed name after
        // the dialog has closed.
        proposed = name->text();
        // Typed character by character the name opens the completion list, which would take the
        // Return: the name is set whole, and Return accepts it.
        name->setFocus();
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    SaveAsRequest request;
    request.proposedName = u"proposal.txt"_s;
    // Returns only once the dialog has closed, so the action above has run by then and its
    // references to the locals were valid.
    const std::optional<SaveAsAnswer> answer = RunSaveAsDialog(request, nullptr);
    EXPECT_EQ(proposed, u"proposal.txt"_s);
    // Must hold before the answer is dereferenced below; a dialog closed by the time limit ends
    // the test here.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->path, path);
    EXPECT_EQ(answer->codeChoice, 0u);
    EXPECT_EQ(answer->lineEndChoice, 0u);

    // The first helper has used up its timer, so the second dialog needs its own. Escape cancels,
    // and cancelling gives an empty optional.
    WhenModalShows([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(RunSaveAsDialog(request, nullptr));
}

TEST(PropDialogTest, ShowsTheDocumentsFileAndHidesWhatIsUnknown)
{
    DocumentProperties properties;
    properties.name = u"メモ.txt"_s;
    properties.path = u"/home/u/メモ.txt"_s;
    properties.fileSize = 2050;
    properties.created = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    properties.modified = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58));
    properties.code = int(FileCodeJis);
    properties.lineEnd = int(FileLineEndCr);
    properties.displayRows = 12;
    properties.lines = 10;
    properties.editSize = 1024;
    CPropDialog dialog(properties);
    EXPECT_EQ(dialog.objectName(), u"171"_s);
    const auto text = [&](int id) { return Control<QLabel>(dialog, id)->text(); };
    EXPECT_EQ(text(CPropDialog::NameId), u"メモ.txt"_s);
    EXPECT_EQ(text(CPropDialog::PathId), u"/home/u/メモ.txt"_s);
    // Kilobytes are rounded up: 2050 bytes are two full units of 1024 and 2 bytes more, which
    // shows as 3KB.
    EXPECT_EQ(text(CPropDialog::FileSizeId), u"3KB ( 2050 Bytes )"_s);
    // Year, month and day in that order, each with two digits, then the time on the 24-hour clock.
    EXPECT_EQ(text(CPropDialog::CreatedId), u"24/01/02 03:04:05"_s);
    EXPECT_EQ(text(CPropDialog::ModifiedId), u"25/12/31 23:59:58"_s);
    EXPECT_EQ(text(CPropDialog::CodeId), u"JIS"_s);
    EXPECT_EQ(text(CPropDialog::LineEndId), u"CR"_s);
    EXPECT_EQ(text(CPropDialog::DisplayRowsId), u"12"_s);
    EXPECT_EQ(text(CPropDialog::LinesId), u"10"_s);
    // An exact multiple is not rounded further: 1024 bytes stay 1KB.
    EXPECT_EQ(text(CPropDialog::EditSizeId), u"1KB ( 1024 Bytes )"_s);
    EXPECT_FALSE(Control<QLabel>(dialog, CPropDialog::EditSizeLabelId)->isHidden());

    // Only the name is filled in; the other fields keep their defaults, as for a document without
    // a file.
    DocumentProperties untitled;
    untitled.name = u"無題"_s;
    CPropDialog empty(untitled);
    for (const int id : {CPropDialog::PathId, CPropDialog::FileSizeId, CPropDialog::CreatedId, CPropDialog::ModifiedId})
        EXPECT_EQ(Control<QLabel>(empty, id)->text(), u"-"_s) << id;
    // The edit size is treated differently from the rows above: its value and its label disappear
    // instead of showing a dash.
    EXPECT_TRUE(Control<QLabel>(empty, CPropDialog::EditSizeId)->isHidden());
    EXPECT_TRUE(Control<QLabel>(empty, CPropDialog::EditSizeLabelId)->isHidden());

    // A document shown outside edit mode knows neither its code and line end nor its rows.
    DocumentProperties shownOnly;
    shownOnly.name = u"受信"_s;
    // For these four fields -1 means unknown, and each of them then shows a dash.
    shownOnly.code = shownOnly.lineEnd = -1;
    shownOnly.displayRows = shownOnly.lines = -1;
    CPropDialog reading(shownOnly);
    for (const int id : {CPropDialog::CodeId, CPropDialog::LineEndId, CPropDialog::DisplayRowsId, CPropDialog::LinesId})
        EXPECT_EQ(Control<QLabel>(reading, id)->text(), u"-"_s) << id;
}

}  // namespace
