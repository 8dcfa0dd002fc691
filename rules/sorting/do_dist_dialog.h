#pragma once
// CDoDistDialog: which stored messages the sorting rules run over now, with which rule set and
// which of the actions (move, mark, sound).

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QRadioButton;

class CDoDistDialog : public QDialog {
public:
    static constexpr int TemplateId = 198;
    static constexpr int MoveId = 623;
    static constexpr int MarkId = 624;
    static constexpr int SoundId = 625;
    static constexpr int SimpleSortingId = 626;
    static constexpr int RuleSetId = 861;
    // The target radio buttons, 548 + target.
    static constexpr int FirstTargetId = 548;
    static constexpr int TargetCount = 5;
    static constexpr int HelpId = 9;
    // The help topic numbered after the dialog's template.
    static constexpr int HelpContext = 0x20000 + TemplateId;

    explicit CDoDistDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the members; on OK they hold the choices. IDOK or IDCANCEL.
    int DoModal();
    // The members into the controls, the target of DistributionTarget ticked.
    void OnInitDialog();
    // With none of the three actions ticked: a beep, 移動 focused, the dialog stays open.
    void accept() override;

    bool m_mark = true;
    bool m_move = true;
    bool m_sound = true;
    int m_ruleSet = 0;  // 0 受信, 1 送信, 2 ローカル
    bool m_simpleSorting = true;

private:
    QCheckBox* move_;
    QCheckBox* mark_;
    QCheckBox* sound_;
    QCheckBox* simpleSorting_;
    QComboBox* ruleSet_;
    std::array<QRadioButton*, TargetCount> targets_{};
};
