// The reservation dialog: the kind switch, the periodic message's checks and what OK returns.
#include "foundation/mailer_settings.h"
#include "platform/clock.h"
#include "support/fake_clock.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "transport/rsv_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Both periodic tests expect this as the first recorded box, whether OK then succeeds or not, so
// choosing the kind warns but does not block.
const QString Unsupported = u"定期送信は未サポートです。通常予約を選択してください。"_s;

// The dialog's controls carry their decimal id as object name. A wrong id or a wrong type T gives
// null, which callers use without a check.
template <typename T>
T* Control(QWidget& dialog, int id)
{
    return dialog.findChild<T*>(QString::number(id));
}

// The files argument lands between the schedule and the condition heading, so it must be a whole
// section with its own heading and CR LF, or empty for a block that names no file.
QString PeriodicText(const QString& files)
{
    return u"// Start Korvi Sending Info\r\n[送信日時]\r\n毎日 9:00, 18:00\r\n"_s + files
           + u"[送信条件]\r\n現在時刻以降に何れかのファイルが更新された場合にのみ送信\r\n"
             u"// End Korvi Sending Info\r\n\r\n本文\r\n"_s;
}

class RsvDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // The file goes into dir_ and so lasts until the fixture is gone; the dialog can find it when
    // OK is pressed.
    QString File(const QString& name)
    {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return file.fileName();
    }
    // Chooses the kind as the user does and presses OK; whether the dialog closed.
    static bool ChooseAndOk(CRsvDialog& dialog, int kind)
    {
        auto* combo = Control<QComboBox>(dialog, CRsvDialog::kKindId);
        combo->setCurrentIndex(kind);
        // setCurrentIndex alone does not emit activated, the signal of a user's choice, so the
        // helper emits it itself.
        emit combo->activated(kind);
        dialog.accept();
        // A refused accept leaves the dialog's result at its initial value, Rejected, which reads
        // as false here.
        return dialog.result() == QDialog::Accepted;
    }

    QTemporaryDir dir_;
    ScopedSetting<int> enabled_{EnSendReserve, 1};
    ScopedSetting<QString> title_{RsvBoxTitle, u"予約"_s};
    // Noon lies between the block's 9:00 and 18:00, so the next due time must be 18:00 on the same
    // day.
    FakeClock clock_{QDateTime(QDate(2026, 12, 15), QTime(12, 0))};
};

TEST_F(RsvDialogTest, PeriodicKindWarnsYetCompletesWithAValidBlock)
{
    ModalRecorder boxes;
    CRsvDialog dialog(PeriodicText(u"[添付ファイル]\r\n"_s + File(u"a.pdf"_s) + u"\r\n"_s), 0, u"件名"_s);
    EXPECT_EQ(dialog.windowTitle(), u"送信予約 : 件名"_s);
    ASSERT_TRUE(ChooseAndOk(dialog, CRsvDialog::KindPeriodic));
    EXPECT_EQ(boxes.texts(), QStringList{Unsupported});
    EXPECT_EQ(dialog.kind, CRsvDialog::KindPeriodic);
    EXPECT_EQ(dialog.nextDueTime, QDateTime(QDate(2026, 12, 15), QTime(18, 0)).toSecsSinceEpoch());
    EXPECT_EQ(dialog.initialStamp, QDateTime(QDate(2026, 12, 15), QTime(12, 0)).toSecsSinceEpoch());
    EXPECT_FALSE(Control<QLabel>(dialog, CRsvDialog::kDateLabelId)->isEnabled());
}

TEST_F(RsvDialogTest, PeriodicKindRefusesABadBlockOrMissingFiles)
{
    struct Case {
        const char* name;
        QString text;
        QString message;
    } cases[] = {
        {"no block", u"本文だけ\r\n"_s,
         u"定期送信するためには、メール本文先頭に送信情報が必要です。その送信情報が無いか、または形式が不正です。送信情報の詳細は、ヘルプを参照してください。"_s},
        {"no files", PeriodicText(QString()),
         u"本文用テキストファイル、または添付ファイル指定が1個も無いか、または指定のファイルが存在しません。"_s},
        {"missing file", PeriodicText(u"[本文用テキストファイル]\r\n/no/such/file.txt\r\n"_s),
         u"本文用テキストファイル、または添付ファイル指定が1個も無いか、または指定のファイルが存在しません。"_s},
    };
    for (const Case& c : cases) {
        ModalRecorder boxes;
        CRsvDialog dialog(c.text, 0, QString());
        EXPECT_FALSE(ChooseAndOk(dialog, CRsvDialog::KindPeriodic)) << c.name;
        // The order counts: the warning comes when the kind is chosen, the refusal when OK is
        // pressed.
        EXPECT_EQ(boxes.texts(), (QStringList{Unsupported, c.message})) << c.name;
    }
}

TEST_F(RsvDialogTest, ApplyChecksAndStoresTheBoxName)
{
    ModalRecorder boxes;
    CRsvDialog dialog(u"本文\r\n"_s, 0, QString());
    auto* apply = Control<QPushButton>(dialog, CRsvDialog::kApplyId);
    auto* title = Control<QLineEdit>(dialog, CRsvDialog::kBoxTitleId);
    EXPECT_FALSE(apply->isEnabled());
    title->setText(u"予約/送信"_s);
    // A QLineEdit does not emit textEdited for setText, so the signal that enables Apply is sent
    // by hand.
    emit title->textEdited(title->text());
    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    EXPECT_EQ(RsvBoxTitle, u"予約"_s) << "a name with a path character is refused";
    EXPECT_TRUE(apply->isEnabled());
    // No textEdited is needed now, because the refused name has left Apply enabled.
    title->setText(u"あとで送る"_s);
    apply->click();
    EXPECT_EQ(RsvBoxTitle, u"あとで送る"_s);
    EXPECT_FALSE(apply->isEnabled());

    dialog.reservedTime = QDateTime(QDate(2026, 12, 24), QTime(9, 30));
    EXPECT_TRUE(ChooseAndOk(dialog, CRsvDialog::KindPlain));
    EXPECT_EQ(dialog.kind, CRsvDialog::KindPlain);
    // This covers the whole test: neither the refused name nor the plain OK may open a recorded
    // box.
    EXPECT_TRUE(boxes.texts().isEmpty());
}

}  // namespace
