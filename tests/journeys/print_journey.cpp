// Printing a composer: the user sets the page layout (margins, the header "&f &p", line numbers),
// prints to a PDF file through the print dialog and reads it back with pdftotext; previews and closes the preview, and
// the composer is editable again; after a restart the page layout still stands.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "editor/document/tesmo_doc.h"
#include "editor/print/page_layout_dialog.h"
#include "editor/print/ed_preview_window.h"
#include "editor/print/prt_maneger.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/mailer_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

namespace {

class Printing : public Journey {
protected:
    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
    }
    bool NeedsServers() const override { return false; }

    // The print dialog answered with its PDF file.
    void AnswerPrintDialog(const QString& pdf)
    {
        // The button as the user reads it: without its mnemonic, "(&P)" in Japanese.
        const QString print
            = QPrintDialog::tr("&Print").remove(QRegularExpression(u"\\(&.\\)"_s)).remove(u'&').trimmed();
        user.AnswerNextModal(print, [pdf](QWidget* dialog) {
            // The file printer is the last entry of the printer list, after any real printers.
            if (auto* printers = dialog->findChild<QComboBox*>(u"printers"_s))
                printers->setCurrentIndex(printers->count() - 1);
            auto* file = dialog->findChild<QLineEdit*>(u"filename"_s);
            ASSERT_NE(file, nullptr);
            file->setText(pdf);
        });
    }

    static QString PdfText(const QString& pdf)
    {
        QProcess run;
        run.start(QStandardPaths::findExecutable(u"pdftotext"_s), {u"-raw"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
        run.waitForFinished(60000);
        // The font's shared glyphs read back as their compatibility forms (the Kangxi radical for 行):
        // the normal form gives the text that was printed.
        // pdftotext also guesses a space between wide glyphs that stand a cell apart.
        QString text = QString::fromUtf8(run.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        for (qsizetype i = text.size() - 2; i > 0; --i) {
            if (text[i] == u' ' && text[i - 1].unicode() >= 0x2E80 && text[i + 1].unicode() >= 0x2E80)
                text.remove(i, 1);
        }
        return text;
    }
};

TEST_F(Printing, PageLayoutPrintToPdfPreviewAndRestart)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    StartProgram();

    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    QMdiSubWindow* composition = WaitForComposition(u"the new message to open"_s);
    ASSERT_NE(composition, nullptr);
    auto* editor = composition->findChild<CTesmoEV*>();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return editor->hasFocus(); }, u"the text to take the focus"_s, 5000));
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << u"打ち合わせの議事録 %1 行目 minutes"_s.arg(i);
    QGuiApplication::clipboard()->setText(lines.join(u"\r\n"_s));
    ASSERT_TRUE(user.PressKey(Qt::Key_V, Qt::ControlModifier));
    ASSERT_TRUE(user.WaitFor([&] { return editor->Document().TextLength() > 3000; }, u"the text to be pasted"_s, 5000));
    const QString title = editor->Document().Title();

    // ページレイアウトの設定: margins of 20 mm, the header "&f &p", line numbers on.
    user.AnswerNextModal(u"OK"_s, [](QWidget* dialog) {
        for (int id : {CPageLayout::TopId, CPageLayout::BottomId, CPageLayout::LeftId, CPageLayout::RightId}) {
            auto* margin = dialog->findChild<QSpinBox*>(QString::number(id));
            ASSERT_NE(margin, nullptr);
            margin->setValue(20);
        }
        auto* header = dialog->findChild<QLineEdit*>(QString::number(CPageLayout::HeaderTextId));
        ASSERT_NE(header, nullptr);
        header->setText(u"&f &p"_s);
        auto* numbers = dialog->findChild<QCheckBox*>(QString::number(CPageLayout::LineNumbersId));
        ASSERT_NE(numbers, nullptr);
        numbers->setChecked(true);
    });
    ASSERT_TRUE(user.RunCommand(kPageLayoutCommandId));
    ASSERT_TRUE(user.ModalAnswered(u"the page layout dialog"_s));
    EXPECT_EQ(ThePrtManeger().settings.topMargin, 200);
    EXPECT_EQ(ThePrtManeger().settings.headerText, u"&f &p"_s);

    // 印刷 to a PDF file.
    const QString pdf = home.path() + u"/議事録.pdf"_s;
    AnswerPrintDialog(pdf);
    ASSERT_TRUE(user.RunCommand(kPrintCommandId));
    ASSERT_TRUE(user.ModalAnswered(u"the print dialog"_s));
    ASSERT_TRUE(user.WaitFor([&] { return QFileInfo(pdf).size() > 0; }, u"the PDF to be written"_s, 20000));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(title + u" 1"_s)) << text.left(600).toStdString();
    EXPECT_TRUE(text.contains(title + u" 2"_s));
    EXPECT_TRUE(text.contains(u"00001 打ち合わせの議事録 1 行目 minutes"_s));
    EXPECT_TRUE(text.contains(u"00150 打ち合わせの議事録 150 行目 minutes"_s));
    EXPECT_TRUE(text.contains(u"- 1 -"_s));
    EXPECT_GE(text.count(u'\f'), 2) << "one form feed a page in pdftotext's output";

    // 印刷プレビュー, closed again: the composer takes the keyboard back.
    user.AnswerNextModal(u"閉じる"_s, [](QWidget* preview) {
        auto* print = preview->findChild<QPushButton*>(QString::number(EdPreviewWindow::PrintButtonId));
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->isEnabled(), EnEditFrame == 0);
    });
    ASSERT_TRUE(user.RunCommand(kPrintPreviewCommandId));
    ASSERT_TRUE(user.ModalAnswered(u"the print preview"_s));
    ASSERT_TRUE(user.WaitFor([&] { return editor->hasFocus(); }, u"the composer to be edited again"_s, 5000));

    user.AnswerNextModal(u"いいえ"_s);
    CloseProgram();

    // After a restart the page layout stands.
    ThePrtManeger().settings = DefaultPrintSettings(false);
    StartProgram();
    EXPECT_EQ(ThePrtManeger().settings.headerText, u"&f &p"_s);
    EXPECT_EQ(ThePrtManeger().settings.leftMargin, 200);
    EXPECT_EQ(ThePrtManeger().settings.lineNumbers, 1);
}

}  // namespace
