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

CResultDialog::CResultDialog(const int* counts, const int* accounts, int n, QWidget* parent)
    : QDialog(parent), accounts_(accounts), counts_(counts), count_(std::max(n, 0))
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(ApplicationTitle());
    auto* text = new QLabel(QStringLiteral("新着メールがあります"), this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QString::number(ListId));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("アカウント"), QStringLiteral("新着数")});
    list_->setColumnWidth(0, 200);
    list_->setColumnWidth(1, 50);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("確認"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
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
        if (counts_[i] == 0)
            continue;
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, TheAccountManager().GetAccountName(accounts_[i]));
        row->setText(1, QString::number(counts_[i]));
    }
}

int CResultDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void ShowResultDialogModal(const int* counts, const int* accounts, int n)
{
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = QStringLiteral("CResultDialog");
    request.run = [counts, accounts, n] {
        CResultDialog dialog(counts, accounts, n);
        return dialog.DoModal();
    };
    platform::RunModal(request);
}
