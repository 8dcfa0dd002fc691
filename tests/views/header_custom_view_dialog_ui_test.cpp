// The custom header view dialog by keyboard: the names come in one per line, a field picked from
// the list goes in at the caret, OK keeps the non-empty trimmed lines, and a text of more than 50
// lines or 4000 characters is refused with a beep while the dialog stays open.

#include "foundation/system_helpers.h"
#include "platform/modal.h"
#include "support/modal_dialog_driver.h"
#include "support/screenshot_support.h"
#include "views/dialogs/header_custom_view_dialog.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class BeepCounter : public MainWindowServices {
public:
    BeepCounter() { previous_ = SetMainWindowServices(this); }
    ~BeepCounter() override { SetMainWindowServices(previous_); }
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;
    bool AttachPaneHasItems() override { return false; }
    void Beep() override { ++beeps; }
    int beeps = 0;

private:
    MainWindowServices* previous_ = nullptr;
};

template <typename T>
T* Control(QWidget* parent, int id)
{
    return parent->findChild<T*>(QString::number(id));
}

QString Lines(int count, const QString& separator)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << u"X-Field-"_s + QString::number(i) + u':';
    return lines.join(separator);
}

TEST(HeaderCustomViewDialog, KeyboardPicksAFieldAndOkKeepsTheTrimmedNames)
{
    BeepCounter beeps;
    CHeaderCustomViewDialog dialog;
    dialog.names = {u"Subject:"_s, u"X-ML-Name:"_s};
    ModalDialogDriver driver([&](QDialog*) {
        auto* edit = Control<QPlainTextEdit>(&dialog, CHeaderCustomViewDialog::kNamesEditId);
        auto* fields = Control<QListWidget>(&dialog, CHeaderCustomViewDialog::kFieldListId);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(fields, nullptr);
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->toPlainText(), u"Subject:\nX-ML-Name:\n"_s);
        ASSERT_EQ(fields->count(), 19);
        EXPECT_EQ(fields->item(18)->text(), u"X-Priority:"_s);
        // The caret at the end; Enter on a list without a selection only beeps.
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
        EXPECT_TRUE(fields->hasFocus());
        QTest::keyClick(fields, Qt::Key_Return);
        EXPECT_EQ(beeps.beeps, 1);
        EXPECT_TRUE(fields->hasFocus());
        // Down to From: (the third) and Enter: it goes in at the caret, and the edit has the focus
        // again.
        QTest::keyClick(fields, Qt::Key_Down);
        QTest::keyClick(fields, Qt::Key_Down);
        ASSERT_EQ(fields->currentItem()->text(), u"From:"_s);
        QTest::keyClick(fields, Qt::Key_Return);
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->toPlainText(), u"Subject:\nX-ML-Name:\nFrom:\n"_s);
        EXPECT_TRUE(dialog.isVisible()) << "Enter on the list does not close the dialog";
        QTest::keyClicks(edit, u"  X-Spam:  "_s);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Return);
        Shoot(&dialog, u"header_custom_view_dialog"_s);
        // Tab leaves the edit for the list, the help button and OK.
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_TRUE(fields->hasFocus());
        QTest::keyClick(fields, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QString::number(platform::IDOK));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    });
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(dialog.names, (QStringList{u"Subject:"_s, u"X-ML-Name:"_s, u"From:"_s, u"X-Spam:"_s}));
}

TEST(HeaderCustomViewDialog, TooManyLinesOrCharactersAreRefusedAndTheDialogStaysOpen)
{
    BeepCounter beeps;
    CHeaderCustomViewDialog dialog;
    dialog.OnInitDialog();
    auto* edit = Control<QPlainTextEdit>(&dialog, CHeaderCustomViewDialog::kNamesEditId);
    const struct {
        const char* name;
        QString text;
        bool accepted;
        int names;
    } cases[] = {
        {"empty: no names", {}, true, 0},
        {"50 lines", Lines(50, u"\n"_s), true, 50},
        {"51 lines", Lines(51, u"\n"_s), false, 0},
        {"25 names with blank lines between: 49 lines", Lines(25, u"\n\n"_s), true, 25},
        {"more than 4000 characters on one line", QString(4001, u'x'), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int beepsBefore = beeps.beeps;
        dialog.names = {u"old"_s};
        edit->setPlainText(c.text);
        EXPECT_EQ(dialog.TakeNames(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dialog.names.size(), c.names);
            EXPECT_EQ(beeps.beeps, beepsBefore);
        } else {
            EXPECT_EQ(dialog.names, QStringList{u"old"_s});
            EXPECT_EQ(beeps.beeps, beepsBefore + 1);
            EXPECT_EQ(edit->textCursor().selectedText().size(), c.text.size()) << "the whole text selected";
        }
    }
}

TEST(HeaderCustomViewDialog, CancelKeepsTheNames)
{
    CHeaderCustomViewDialog dialog;
    dialog.names = {u"Date:"_s};
    ModalDialogDriver driver([&](QDialog*) {
        QTest::keyClicks(Control<QPlainTextEdit>(&dialog, CHeaderCustomViewDialog::kNamesEditId), u"To:"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(dialog.names, QStringList{u"Date:"_s});
}

}  // namespace
