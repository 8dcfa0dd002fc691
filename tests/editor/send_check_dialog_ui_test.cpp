// The questions of the checks before sending, driven by keys: the long-line question keeps its
// check box on either answer, the recipient confirmation shows each list one entry a line.

#include "editor/document/send_check_dialog.h"
#include "foundation/mailer_settings.h"
#include "mail/parsed_message_record.h"
#include "platform/modal.h"
#include "support/dialog_keyboard.h"
#include "support/scoped_setting.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the dialog's DoModal while keys go to it once it is shown.
template <typename Dialog, typename Keys>
int AnswerByKeys(Dialog& dialog, Keys keys)
{
    // The zero timer is queued before DoModal blocks, so it fires once the dialog's own event loop
    // runs. The dialog is also the timer's context object, so the call is dropped if the dialog is
    // gone by then.
    QTimer::singleShot(0, &dialog, [&dialog, keys] {
        ShowActive(&dialog);
        keys(dialog);
    });
    // Blocks until one of the keys ends the dialog, so a key sequence that leaves it open would
    // hang the test here.
    return dialog.DoModal();
}

}  // namespace

// Each row opens a fresh dialog, ticks the box, answers, and then reads both the returned id and
// the dontShow field.
TEST(LongLineDialog, BothAnswersKeepTheCheckBox)
{
    const struct {
        const char* name;
        Qt::Key answerKey;
        int expected;
    } rows[] = {{"Yes", Qt::Key_Y, platform::IDYES}, {"No", Qt::Key_N, platform::IDNO}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CLongLineDialog dialog;
        // Child widgets are looked up by object name, which is the control id written in decimal.
        ASSERT_NE(dialog.findChild<QLabel*>(QString::number(CLongLineDialog::kIconId)), nullptr);
        auto* box = dialog.findChild<QCheckBox*>(QString::number(CLongLineDialog::kDontShowId));
        ASSERT_NE(box, nullptr);
        // Starting from 0 means the 1 expected below can come only from the ticked box.
        dialog.dontShow = 0;
        const int answer = AnswerByKeys(dialog, [&row, box](CLongLineDialog& d) {
            // The box by its mnemonic first; "&N" is the box's, so No is answered with Escape.
            box->setFocus();
            // Space toggles the check box that has the focus, here from clear to ticked.
            QTest::keyClick(box, Qt::Key_Space);
            QTest::keyClick(&d, row.answerKey == Qt::Key_Y ? Qt::Key_Y : Qt::Key_Escape,
                            row.answerKey == Qt::Key_Y ? Qt::AltModifier : Qt::NoModifier);
        });
        EXPECT_EQ(answer, row.expected);
        // Checked for Escape as well: leaving with No must still carry the box's state into the
        // field.
        EXPECT_EQ(dialog.dontShow, 1);
    }
}

TEST(SendAdrCheckDialog, ShowsTheListsAndTheSenderInItsTitle)
{
    // The cc and reply-to lists stay unset, so their fields must come out empty below.
    auto record = std::make_unique<ParsedMessageRecord>();
    record->subject = u"会議"_s;
    record->sender = u"山田 <yamada@example.jp>"_s;
    record->toCount = 2;
    record->to[0] = u"a@example.jp"_s;
    record->to[1] = u"b@example.jp"_s;
    record->bccCount = 1;
    record->bcc[0] = u"c@example.jp"_s;
    // The news flag changes the caption of the bcc field, while the title and the lists stay the
    // same.
    for (const bool news : {false, true}) {
        CSendAdrCheckDialog dialog(*record, u"仕事"_s, news);
        EXPECT_EQ(dialog.windowTitle(), u"会議 - From: 山田 <yamada@example.jp> 仕事"_s);
        // A missing field fails the expectations and yields an empty string, so the test goes on
        // without touching a null pointer.
        auto text = [&dialog](int id) {
            auto* edit = dialog.findChild<QPlainTextEdit*>(QString::number(id));
            EXPECT_NE(edit, nullptr);
            EXPECT_TRUE(edit && edit->isReadOnly());
            return edit ? edit->toPlainText() : QString();
        };
        EXPECT_EQ(text(CSendAdrCheckDialog::kToId), u"a@example.jp\nb@example.jp"_s);
        EXPECT_EQ(text(CSendAdrCheckDialog::kCcId), QString());
        EXPECT_EQ(text(CSendAdrCheckDialog::kBccId), u"c@example.jp"_s);
        EXPECT_EQ(text(CSendAdrCheckDialog::kReplyToId), QString());
        auto* label = dialog.findChild<QLabel*>(QString::number(CSendAdrCheckDialog::kBccLabelId));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), news ? u"&Followup:"_s : u"&Bcc:"_s);
    }
    CSendAdrCheckDialog dialog(*record, u"仕事"_s, false);
    EXPECT_EQ(AnswerByKeys(dialog, [](CSendAdrCheckDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }),
              platform::IDCANCEL);
    // A second dialog object is used for Return, as the first one has already been ended by
    // Escape.
    CSendAdrCheckDialog again(*record, u"仕事"_s, false);
    EXPECT_EQ(AnswerByKeys(again, [](CSendAdrCheckDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }), platform::IDOK);
}
