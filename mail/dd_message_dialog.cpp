/*
 * Asks for the folder range and the size condition of deleting duplicate messages. Values travel
 * from the settings into the public members, from there into the controls when DoModal starts, and
 * back the same way when the dialog is accepted. AskDuplicateDeletion drives the whole round and
 * is the only place here that touches the settings.
 */
#include "mail/dd_message_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_range_widgets.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CDDMessageDialog::CDDMessageDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"重複メッセージの削除"_s);

    auto* rangeLabel = new QLabel(u"範囲(&A):"_s, this);
    range_ = MakeFolderRangeList(RangeId, this);
    // The buddy makes the label's Alt+A shortcut move the focus to the list.
    rangeLabel->setBuddy(range_);

    auto* conditions = new QGroupBox(u"重複とみなす条件"_s, this);
    // The box is reset on clicked rather than toggled: setChecked does not emit clicked, so
    // restoring the tick cannot trigger itself.
    sameMessageId_ = new QCheckBox(u"Message-Id: が同じ(&M)"_s, conditions);
    sameMessageId_->setObjectName(QString::number(SameMessageIdId));
    sameMessageId_->setChecked(true);
    // The Message-Id is what makes two messages duplicates; the box shows that it cannot be off.
    connect(sameMessageId_, &QCheckBox::clicked, sameMessageId_, [this] { sameMessageId_->setChecked(true); });
    sameSize_ = new QCheckBox(u"サイズが同じ(&S)"_s, conditions);
    sameSize_->setObjectName(QString::number(SameSizeId));

    auto* conditionRows = new QGridLayout(conditions);
    conditionRows->addWidget(sameMessageId_, 0, 0);
    conditionRows->addWidget(new QLabel(u"← ON 固定です。"_s, conditions), 0, 1);
    conditionRows->addWidget(new QLabel(u"かつ"_s, conditions), 1, 0);
    conditionRows->addWidget(sameSize_, 2, 0);
    conditionRows->addWidget(new QLabel(u"↑Message-Id: が同じの別メッセージが存在する\n"
                                        "可能性がありますので、通常は ON で使用します。"_s,
                                        conditions),
                             3, 0, 1, 2);
    conditionRows->setColumnStretch(1, 1);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(HelpId, HelpContext, this), QDialogButtonBox::HelpRole);

    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(rangeLabel);
    rangeRow->addWidget(range_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rangeRow);
    layout->addWidget(conditions);
    layout->addWidget(
        new QLabel(u"1. フォルダをまたがって重複チェックされることはありません。\n"
                   "2. Escキーで中断できます。"_s,
                   this));
    layout->addWidget(buttons);
}

void CDDMessageDialog::OnInitDialog()
{
    // An index of -1 leaves the list without a selection.
    range_->setCurrentIndex(m_range);
    sameMessageId_->setChecked(true);
    sameSize_->setChecked(m_sizeCondition != 0);
    range_->setFocus(Qt::OtherFocusReason);
}

// The members must be set before this call, because they are copied into the controls just before
// exec. Any result other than Accepted counts as a cancel.
int CDDMessageDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

// The controls are read only here, so a cancelled dialog leaves the members as they were.
void CDDMessageDialog::accept()
{
    m_range = range_->currentIndex();
    m_sizeCondition = sameSize_->isChecked() ? 1 : 0;
    QDialog::accept();
}

int AskDuplicateDeletion()
{
    // Stays -1 unless OK is chosen. The lambda writes it by reference, so RunModalDialog has to
    // finish the dialog before it returns.
    int range = -1;
    platform::RunModalDialog(u"CDDMessageDialog"_s, [&range] {
        CDDMessageDialog dialog;
        dialog.m_range = DDMessageTarget;
        // The setting is the inverse of the box: a skip value of 0 ticks "same size", and a ticked
        // box is stored as 0.
        dialog.m_sizeCondition = SkipSizeCheckForDm ? 0 : 1;
        const int answer = dialog.DoModal();
        if (answer == platform::IDOK) {
            // The list index is converted first, so the setting and the return value hold the same
            // stored range.
            range = StoredFolderRange(dialog.m_range);
            DDMessageTarget = range;
            SkipSizeCheckForDm = dialog.m_sizeCondition ? 0 : 1;
        }
        return answer;
    });
    return range;
}
