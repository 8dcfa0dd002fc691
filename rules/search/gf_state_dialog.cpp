/*
 * Builds a small non-modal window showing the file being searched and the number found, which the
 * setters refresh while a search runs. The stop button and Esc both end in reject, which raises
 * the flag that StopRequested reports.
 */
#include "rules/search/gf_state_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CGFStateDialog::CGFStateDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"クイック検索"_s);
    setModal(false);

    searching_ = new QLabel(this);
    searching_->setObjectName(QString::number(SearchingTextId));
    searching_->setMinimumWidth(240);
    found_ = new QLabel(u"0"_s, this);
    found_->setObjectName(QString::number(FoundCountId));
    auto* stop = new QPushButton(u"中断"_s, this);
    stop->setObjectName(QString::number(StopId));
    stop->setDefault(true);
    connect(stop, &QPushButton::clicked, this, &CGFStateDialog::reject);

    auto* rows = new QGridLayout;
    rows->addWidget(new QLabel(u"検索中 : "_s, this), 0, 0);
    rows->addWidget(searching_, 0, 1);
    rows->addWidget(new QLabel(u"見つかった個数 : "_s, this), 1, 0);
    rows->addWidget(found_, 1, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(stop);
    buttonRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addLayout(buttonRow);
}

void CGFStateDialog::SetSearchingText(const QString& fileName)
{
    searching_->setText(fileName);
}

void CGFStateDialog::SetFoundCount(int n)
{
    found_->setText(QString::number(n));
}

void CGFStateDialog::reject()
{
    // The flag goes up first, so slots run by QDialog::reject already see it. deleteLater frees
    // the object once control is back in the event loop, so it must live on the heap and its
    // pointer must not be used after that.
    m_stop = 1;
    QDialog::reject();
    deleteLater();
}
