/*
 * Shows a running search's account, folder progress and hit count, and lets the user interrupt it.
 * The dialog does no searching: its setters only update labels, and an interruption is recorded in
 * m_stop.
 */
#include "rules/search/query_state_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* MakeLabel(int id, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    label->setMinimumWidth(160);
    return label;
}

}  // namespace

CQueryStateDialog::CQueryStateDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"クエリー"_s);
    account_ = MakeLabel(AccountId, this);
    folder_ = MakeLabel(FolderTitleId, this);
    progress_ = MakeLabel(FolderProgressId, this);
    found_ = MakeLabel(FoundCountId, this);
    auto* stop = new QPushButton(u"中断"_s, this);
    stop->setObjectName(QString::number(StopId));
    // As the default button, it also reacts to Enter.
    stop->setDefault(true);
    connect(stop, &QPushButton::clicked, this, &CQueryStateDialog::reject);
    account_->setText(u"検索中 : "_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(account_);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(progress_);
    layout->addLayout(folderRow);
    layout->addWidget(found_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stop);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void CQueryStateDialog::SetAccountText(const QString& name)
{
    account_->setText(u"検索中 : "_s + name);
}

// An empty title clears the counter too, so no stale "( 3/12 )" stays beside a blank folder name.
void CQueryStateDialog::SetFolderProgress(const QString& title, int index, int count)
{
    folder_->setText(title);
    progress_->setText(title.isEmpty() ? QString() : u"( %1/%2 )"_s.arg(index).arg(count));
}

// Takes the newly found hits, not the total: after a total of 3, passing 2 shows 5.
void CQueryStateDialog::AddFoundCount(int n)
{
    m_found += n;
    found_->setText(u"見つかった件数 : %1"_s.arg(m_found));
}

// The stop button and Escape both end up here, so the flag is set either way before the dialog
// closes.
void CQueryStateDialog::reject()
{
    m_stop = 1;
    QDialog::reject();
}
