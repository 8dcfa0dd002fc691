#pragma once
// CSpellOptionDialog: the spell check's options (template 209, "オプション"): which main
// dictionaries are used and how deep the engine looks for suggestions. At least one dictionary
// must stay chosen.

#include <QDialog>

class QCheckBox;
class QSpinBox;

class CSpellOptionDialog : public QDialog {
public:
    static constexpr int TemplateId = 209;
    static constexpr int UsDicCheckId = 597;
    static constexpr int BrDicCheckId = 598;
    static constexpr int DepthEditId = 599;
    static constexpr int DepthSpinId = 600;
    static constexpr int HelpId = 9;
    static constexpr int MaxDepth = 100;

    explicit CSpellOptionDialog(QWidget* parent = nullptr);

    // In before DoModal, out after OK.
    int m_useUsDic = 1;
    int m_useBrDic = 0;
    int m_suggestDepth = 30;

    // IDOK (1) or IDCANCEL (2).
    int DoModal();

protected:
    void accept() override;

private:
    QCheckBox* m_us = nullptr;
    QCheckBox* m_br = nullptr;
    QSpinBox* m_depth = nullptr;
};
