/*
 * Puts two questions to the user before a message goes out and turns the answers into dialog
 * codes. InstallSendCheckDialogs registers two plain functions as runners, and each call of a
 * runner builds a new dialog on the stack, runs it and returns the code. The long-line dialog also
 * carries a setting in and out, whereas the recipient dialog only displays the record.
 */
#include "editor/document/send_check_dialog.h"

#include "editor/document/tesmo_doc.h"
#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "mail/parsed_message_record.h"
#include "platform/modal.h"
#include "transport/account_table.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

int RunLongLineDialog()
{
    CLongLineDialog dialog;
    // The setting goes in before DoModal and comes back after it whatever the answer, so a ticked
    // box outlives this dialog.
    dialog.dontShow = DsLongLineWarning;
    const int answer = dialog.DoModal();
    DsLongLineWarning = dialog.dontShow;
    return answer;
}

int RunRecipientDialog(const ParsedMessageRecord& record, int accountIndex)
{
    CAccountManeger& accounts = TheAccountManager();
    // The account index supplies both the name for the title and the news flag, which changes only
    // the label of the third list.
    CSendAdrCheckDialog dialog(record, accounts.GetAccountName(accountIndex),
                               accounts.HasAccountFlag(accountIndex, kFlagNews));
    return dialog.DoModal();
}

QPlainTextEdit* ListEdit(int id, const QString* entries, int count, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setReadOnly(true);
    QStringList lines;
    // Both bounds matter: count says how many entries are filled, and kMaxAddresses caps the reads
    // whatever count says. A count of 0 leaves the box empty.
    for (int i = 0; i < count && i < ParsedMessageRecord::kMaxAddresses; ++i)
        lines << entries[i];
    edit->setPlainText(lines.join(u'\n'));
    return edit;
}

}  // namespace

CLongLineDialog::CLongLineDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(ApplicationTitle());
    QLabel* icon = MakeWarningIcon(kIconId, this);
    auto* first = new QLabel(u"改行までを１行とした場合、１行がかなり長い行があります。"_s, this);
    auto* last = new QLabel(u"場合がありますが、よろしいですか？"_s, this);
    dontShowBox_ = new QCheckBox(u"以後、このワーニングを表示しない(&N)"_s, this);
    dontShowBox_->setObjectName(QString::number(kDontShowId));

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    // The lookup relies on MakeOkCancelButtons naming its buttons by IDOK and IDCANCEL. Only the
    // labels change here: Yes is still the accepting button and No the rejecting one, which
    // DoModal counts on.
    buttons->findChild<QPushButton*>(QString::number(platform::IDOK))->setText(u"はい(&Y)"_s);
    // "&N" is the check box's; No is answered with Escape.
    buttons->findChild<QPushButton*>(QString::number(platform::IDCANCEL))->setText(u"いいえ"_s);

    auto* texts = new QVBoxLayout;
    texts->addWidget(first);
    texts->addWidget(last);
    auto* message = new QHBoxLayout;
    message->addWidget(icon);
    message->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addWidget(dontShowBox_);
    layout->addWidget(buttons);
}

int CLongLineDialog::DoModal()
{
    dontShowBox_->setChecked(dontShow != 0);
    // Escape and closing the window end as No, since only Accepted counts as Yes.
    const bool yes = exec() == QDialog::Accepted;
    // No keeps the box too: the user may stop the warning and this send at once.
    dontShow = dontShowBox_->isChecked() ? 1 : 0;
    return yes ? platform::IDYES : platform::IDNO;
}

CSendAdrCheckDialog::CSendAdrCheckDialog(const ParsedMessageRecord& record, const QString& accountName, bool news,
                                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    // Subject "Plan", sender "Ann" and account "Work" give "Plan - From: Ann Work".
    setWindowTitle(record.subject + QStringView(TitleFromJoint).toString() + record.sender + u' ' + accountName);
    auto* form = new QFormLayout;
    form->addRow(u"&To:"_s, ListEdit(kToId, record.to, record.toCount, this));
    form->addRow(u"&Cc:"_s, ListEdit(kCcId, record.cc, record.ccCount, this));
    auto* bccLabel = new QLabel(news ? u"&Followup:"_s : u"&Bcc:"_s, this);
    bccLabel->setObjectName(QString::number(kBccLabelId));
    QPlainTextEdit* bcc = ListEdit(kBccId, record.bcc, record.bccCount, this);
    // A label made by hand gets no buddy from addRow, unlike the rows given as text, so it is set
    // here for the label's Alt key to reach the list.
    bccLabel->setBuddy(bcc);
    form->addRow(bccLabel, bcc);
    form->addRow(u"&Reply-To:"_s, ListEdit(kReplyToId, record.replyTo, record.replyToCount, this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
}

int CSendAdrCheckDialog::DoModal()
{
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void InstallSendCheckDialogs()
{
    SetSendCheckDialogRunners(&RunLongLineDialog, &RunRecipientDialog);
}
