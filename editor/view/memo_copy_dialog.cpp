/*
 * Lets the user edit the subject, body and two options of a memo before it is made. DoModal copies
 * the public fields into the controls and runs the dialog; accept copies the controls back. After
 * a cancel the fields therefore still hold what the caller put there. Line ends are converted on
 * both ways, since the edit and the memo keep them differently.
 */
#include "editor/view/memo_copy_dialog.h"

#include "editor/view/tesmo_ev_window.h"
#include "foundation/dialog_buttons_widgets.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Help topics of commands are numbered from here; the dialog's topic is that of its command.
constexpr int kMemoHelpContextBase = 65536;

}  // namespace

CMemoCopyDialog::CMemoCopyDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"メモ帳へコピー"_s);
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QString::number(SubjectEditId));
    m_subject->setMaxLength(kSubjectLimit);
    auto* subjectLabel = new QLabel(u"件名(&S):"_s, this);
    subjectLabel->setBuddy(m_subject);
    m_body = new QPlainTextEdit(this);
    m_body->setObjectName(QString::number(BodyEditId));
    // Tab moves on to the check boxes instead of typing a tab into the body.
    m_body->setTabChangesFocus(true);
    auto* bodyLabel = new QLabel(u"本文(&B):"_s, this);
    bodyLabel->setBuddy(m_body);
    m_quoteHeader = new QCheckBox(u"元メールのヘッダ情報を引用(&R)"_s, this);
    m_quoteHeader->setObjectName(QString::number(QuoteHeaderCheckId));
    m_useSourceSender = new QCheckBox(u"元メールの差出人を使用(&E)"_s, this);
    m_useSourceSender->setObjectName(QString::number(UseSourceSenderCheckId));
    const int em = fontMetrics().averageCharWidth();
    // The minimum size follows the dialog's font: about 64 average characters by 12 lines.
    m_body->setMinimumSize(em * 64, fontMetrics().height() * 12);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(HelpId, kMemoHelpContextBase + CopyToMemoPadCommand, this),
                       QDialogButtonBox::HelpRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(subjectLabel);
    layout->addWidget(m_subject);
    layout->addWidget(bodyLabel);
    // The stretch factor gives the body the extra height when the dialog is enlarged.
    layout->addWidget(m_body, 1);
    layout->addWidget(m_quoteHeader);
    layout->addWidget(m_useSourceSender);
    layout->addWidget(buttons);
}

void CMemoCopyDialog::InitFromFields()
{
    // QLineEdit would cut the text to its maximum length anyway; the cut here states the same
    // limit.
    m_subject->setText(subject.left(kSubjectLimit));
    // The edit holds lines with LF; the memo's body keeps CR LF.
    QString shown = body.left(kBodyLimit);
    shown.replace(u"\r\n"_s, u"\n"_s);
    m_body->setPlainText(shown);
    m_quoteHeader->setChecked(quoteHeader != 0);
    m_useSourceSender->setChecked(useSourceSender != 0);
    m_subject->selectAll();
    m_subject->setFocus();
}

bool CMemoCopyDialog::DoModal()
{
    // The controls are filled on each run, so a caller may change the fields and run the same
    // dialog again.
    InitFromFields();
    return platform::RunModalDialog(u"CMemoCopyDialog"_s, [this] { return exec(); }) == QDialog::Accepted;
}

void CMemoCopyDialog::accept()
{
    subject = m_subject->text();
    // QPlainTextEdit has no length limit of its own, so a body typed or pasted too long is cut
    // here.
    body = m_body->toPlainText().left(kBodyLimit);
    // toPlainText parts lines with LF alone, so this makes no doubled CR: "a\nb" becomes "a\r\nb".
    body.replace(u"\n"_s, u"\r\n"_s);
    quoteHeader = m_quoteHeader->isChecked() ? 1 : 0;
    useSourceSender = m_useSourceSender->isChecked() ? 1 : 0;
    QDialog::accept();
}
