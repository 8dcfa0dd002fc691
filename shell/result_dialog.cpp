/*
 * Shows which accounts received new mail in a two-column list and reports how the user closed it.
 * ShowResultDialogModal wraps the dialog in a modal request, whose run callback builds it on the
 * stack; DoModal then fills the list and enters the event loop. The two arrays are read through
 * the caller's pointers, never copied.
 */
#include "shell/result_dialog.h"

#include "foundation/message_box.h"
#include "platform/modal.h"
#include "transport/account_table.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// A negative n is stored as 0, so the list stays empty instead of the loop bound going wrong.
CResultDialog::CResultDialog(const int* counts, const int* accounts, int n, QWidget* parent)
    : QDialog(parent), accounts_(accounts), counts_(counts), count_(std::max(n, 0))
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(ApplicationTitle());
    auto* text = new QLabel(u"新着メールがあります"_s, this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QString::number(ListId));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({u"アカウント"_s, u"新着数"_s});
    list_->setColumnWidth(0, 200);
    list_->setColumnWidth(1, 50);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(u"確認"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(u"キャンセル"_s, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(list_);
    layout->addWidget(buttons);
}

void CResultDialog::OnInitDialog()
{
    list_->clear();
    if (!counts_ || !accounts_)
        return;
    for (int i = 0; i < count_; ++i) {
        // Counts of 3, 0 and 1 give two rows, for the first and the third account.
        if (counts_[i] == 0)
            continue;
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, TheAccountManager().GetAccountName(accounts_[i]));
        row->setText(1, QString::number(counts_[i]));
    }
}

int CResultDialog::DoModal()
{
    // Filling clears the list first, so a second call shows no doubled rows.
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void ShowResultDialogModal(const int* counts, const int* accounts, int n)
{
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = u"CResultDialog"_s;
    request.run = [counts, accounts, n] {
        CResultDialog dialog(counts, accounts, n);
        return dialog.DoModal();
    };
    platform::RunModal(request);
}
