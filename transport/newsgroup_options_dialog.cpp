/*
 * Edits the options for receiving news: the mark, two switches and where a first load starts. The
 * opener sets the members and calls DoModal; OnInitDialog copies them to the controls, and accept
 * checks the article count before it writes any of them back. The mark list's row number is itself
 * the stored value, so the order in which the rows are added matters.
 */
#include "transport/newsgroup_options_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/message_box.h"
#include "foundation/up_down_widgets.h"
#include "mail/mark_manager.h"
#include "platform/modal.h"
#include "resources/string_ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CNewsgOptDialog::CNewsgOptDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"オプション"_s);

    auto* markLabel = new QLabel(u"本文を受信するマーク(&M):"_s, this);
    mark_ = new QComboBox(this);
    mark_->setObjectName(QString::number(kMarkId));
    markLabel->setBuddy(mark_);
    folderOrder_ = new QCheckBox(u"フォルダを購読グループの順に並べる(&S)"_s, this);
    folderOrder_->setObjectName(QString::number(kFolderOrderId));
    crossPosts_ = new QCheckBox(u"クロスポストされた記事を既読にする(&C)"_s, this);
    crossPosts_->setObjectName(QString::number(kCrossPostsId));

    auto* zeroBox = new QGroupBox(u"初回のロード"_s, this);
    // Having zeroBox as their common parent is what makes the two radio buttons exclude each
    // other.
    fromFirst_ = new QRadioButton(u"最初からロード(&T)"_s, zeroBox);
    fromFirst_->setObjectName(QString::number(kFromFirstId));
    latest_ = new QRadioButton(u"最新の(&N)"_s, zeroBox);
    latest_->setObjectName(QString::number(kLatestId));
    zeroCount_ = new QLineEdit(zeroBox);
    zeroCount_->setObjectName(QString::number(kZeroCountId));
    zeroCount_->setFixedWidth(zeroCount_->fontMetrics().horizontalAdvance(u"000000"_s) + 12);
    // The arrows get the same limits that accept checks.
    zeroCountSpin_ = MakeUpDownBuddy(zeroCount_, kZeroCountSpinId, kMinZeroCount, kMaxZeroCount);
    zeroCountSpin_->setParent(zeroBox);
    auto* articlesLabel = new QLabel(u"件をロード"_s, zeroBox);
    auto* zeroLayout = new QVBoxLayout(zeroBox);
    zeroLayout->addWidget(fromFirst_);
    zeroLayout->addLayout(LeftAlignedRow({latest_, zeroCount_, zeroCountSpin_, articlesLabel}));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(LeftAlignedRow({markLabel, mark_}));
    layout->addWidget(folderOrder_);
    layout->addWidget(crossPosts_);
    layout->addWidget(zeroBox);
    layout->addWidget(MakeOkCancelButtons(this));
}

void CNewsgOptDialog::OnInitDialog()
{
    // Emptied first, or a second DoModal on the same object would add all the rows again.
    mark_->clear();
    // Must stay the first row: it pushes each mark down by one, so mark 0 is row 1 and markIndex
    // needs no conversion in either direction.
    mark_->addItem(u"すべてのマーク"_s);
    for (int mark = 0; mark < kMarkCount; ++mark) {
        QString name;
        TheMarkManager().GetMarkName(mark, name);
        mark_->addItem(name);
    }
    // An index outside the list leaves no row chosen, and OK then stores it as -1, which is what
    // currentIndex gives.
    mark_->setCurrentIndex(markIndex >= 0 && markIndex < mark_->count() ? markIndex : -1);
    folderOrder_->setChecked(foldersInSubscriptionOrder != 0);
    crossPosts_->setChecked(crossPostsRead != 0);
    (zeroStartType == 1 ? latest_ : fromFirst_)->setChecked(true);
    zeroCount_->setText(QString::number(zeroStartCount));
}

int CNewsgOptDialog::DoModal()
{
    OnInitDialog();
    return platform::RunModalDialog(u"CNewsgOptDialog"_s, [this] {
        return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL);
    });
}

void CNewsgOptDialog::accept()
{
    bool number = false;
    const int count = zeroCount_->text().trimmed().toInt(&number);
    // The count is checked even when loading from the first article is chosen, since it is stored
    // either way. Empty or non-numeric text leaves number false; 9 and 30001 fail on the range, 10
    // and 30000 pass.
    if (!number || count < kMinZeroCount || count > kMaxZeroCount) {
        MessageBoxByStringId(IntegerRangeStringId, MB_OK | MB_ICONWARNING, QString::number(kMinZeroCount),
                             QString::number(kMaxZeroCount));
        zeroCount_->selectAll();
        zeroCount_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The members change only from here on, so a refused count leaves the opener's values as they
    // were. A start type other than 0 or 1 was shown as the first choice and comes back as 0
    // unless the user picks the other.
    zeroStartType = latest_->isChecked() ? 1 : 0;
    zeroStartCount = count;
    markIndex = mark_->currentIndex();
    foldersInSubscriptionOrder = folderOrder_->isChecked() ? 1 : 0;
    crossPostsRead = crossPosts_->isChecked() ? 1 : 0;
    QDialog::accept();
}
