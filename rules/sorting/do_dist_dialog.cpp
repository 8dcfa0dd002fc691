/*
 * Lays out the controls once in the constructor and carries the choices between them and the
 * public members around each showing. DoModal fills the controls through OnInitDialog and then
 * runs the dialog; accept copies them back. A cancelled dialog therefore leaves the members as
 * they were. The target is kept in the shared setting DistributionTarget instead of a member, so
 * the next dialog starts with the last accepted one.
 */
#include "rules/sorting/do_dist_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CDoDistDialog::CDoDistDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"振り分け"_s);

    auto* ruleSetLabel = new QLabel(u"使用条件(&I):"_s, this);
    ruleSet_ = new QComboBox(this);
    ruleSet_->setObjectName(QString::number(RuleSetId));
    // The order of the entries gives the values of m_ruleSet, which is stored as the combo box
    // index.
    ruleSet_->addItems({u"受信"_s, u"送信"_s, u"ローカル"_s});
    ruleSetLabel->setBuddy(ruleSet_);

    auto* targetBox = new QGroupBox(u"対象"_s, this);
    auto* targetLayout = new QVBoxLayout(targetBox);
    const QString texts[TargetCount]
        = {u"受信フォルダのメール(&R)"_s, u"送信フォルダの送信済みメール(&S)"_s, u"両方のメール(&B)"_s,
           u"現在開いているフォルダのメール(&C)"_s, u"現在選択中のメール(&E)"_s};
    for (int i = 0; i < TargetCount; ++i) {
        // The common parent makes the radio buttons exclude each other. The loop index is both the
        // target's value and its offset from FirstTargetId, so target 3 has the id 551.
        targets_[size_t(i)] = new QRadioButton(texts[i], targetBox);
        targets_[size_t(i)]->setObjectName(QString::number(FirstTargetId + i));
        targetLayout->addWidget(targets_[size_t(i)]);
    }

    auto* actionBox = new QGroupBox(u"動作"_s, this);
    move_ = new QCheckBox(u"移動(&M)"_s, actionBox);
    move_->setObjectName(QString::number(MoveId));
    mark_ = new QCheckBox(u"マーク付加(&K)"_s, actionBox);
    mark_->setObjectName(QString::number(MarkId));
    sound_ = new QCheckBox(u"サウンド(&G)"_s, actionBox);
    sound_->setObjectName(QString::number(SoundId));
    simpleSorting_ = new QCheckBox(u"移動では、簡易振り分け設定も適用する(&F)"_s, actionBox);
    simpleSorting_->setObjectName(QString::number(SimpleSortingId));
    auto* actionLayout = new QVBoxLayout(actionBox);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(move_);
    actionRow->addWidget(mark_);
    actionRow->addWidget(sound_);
    actionRow->addStretch(1);
    actionLayout->addLayout(actionRow);
    actionLayout->addWidget(simpleSorting_);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(HelpId, HelpContext, this), QDialogButtonBox::HelpRole);

    auto* ruleRow = new QHBoxLayout;
    ruleRow->addWidget(ruleSetLabel);
    ruleRow->addWidget(ruleSet_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ruleRow);
    layout->addWidget(targetBox);
    layout->addWidget(actionBox);
    layout->addWidget(buttons);
}

void CDoDistDialog::OnInitDialog()
{
    move_->setChecked(m_move);
    mark_->setChecked(m_mark);
    sound_->setChecked(m_sound);
    simpleSorting_->setChecked(m_simpleSorting);
    // A rule set out of range is pulled to the nearest entry: 7 selects index 2.
    ruleSet_->setCurrentIndex(std::clamp(m_ruleSet, 0, 2));
    // The clamp keeps an out-of-range setting from indexing past the array; 9 ticks the last
    // button, 4.
    targets_[size_t(std::clamp(DistributionTarget, 0, TargetCount - 1))]->setChecked(true);
    targets_[size_t(std::clamp(DistributionTarget, 0, TargetCount - 1))]->setFocus(Qt::OtherFocusReason);
}

int CDoDistDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CDoDistDialog::accept()
{
    // The simple sorting box does not count as an action, since it only adds to moving. The return
    // comes before any member is written.
    if (!move_->isChecked() && !mark_->isChecked() && !sound_->isChecked()) {
        platform::RefusalBeep();
        move_->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_move = move_->isChecked();
    m_mark = mark_->isChecked();
    m_sound = sound_->isChecked();
    m_simpleSorting = simpleSorting_->isChecked();
    m_ruleSet = ruleSet_->currentIndex();
    // At most one button is ticked; if none were, the setting would keep its value.
    for (int i = 0; i < TargetCount; ++i) {
        if (targets_[size_t(i)]->isChecked())
            DistributionTarget = i;
    }
    // Closes the dialog with Accepted, which DoModal turns into IDOK.
    QDialog::accept();
}
