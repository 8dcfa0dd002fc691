#pragma once
// CFreeConvDialog: the free-conversion dialog (template 141, "自由変換"): ten rows of a "before"
// and an "after" item, each a literal text or a class name chosen from the list into the edit
// whose radio button is checked. "実行" accepts only rows the table allows; a refused row keeps the
// dialog open with the offending edit selected.

#include "editor/text/conv_maneger.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

class CFreeConvDialog : public QDialog {
public:
    static constexpr int TemplateId = 141;
    static constexpr int ClassListId = 305;
    static constexpr int FirstBeforeEditId = 285;
    static constexpr int FirstAfterEditId = 295;
    static constexpr int FirstBeforeRadioId = 306;
    static constexpr int FirstAfterRadioId = 316;
    static constexpr int NewDocumentCheckId = 326;
    static constexpr int EscapeCheckId = 327;
    static constexpr int HelpId = 9;
    static constexpr int HelpTopic = 98424;

    explicit CFreeConvDialog(QWidget* parent = nullptr);

    int m_newDocument = 0;
    int m_escapeSequence = 0;
    int m_pairCount = 0;
    std::array<ConvItem, CConvManeger::kMaxPairs> m_before;
    std::array<ConvItem, CConvManeger::kMaxPairs> m_after;

    // The table into the dialog and back.
    void TakeTable(const CConvManeger& table);
    void GiveTable(CConvManeger& table) const;
    int DoModal();

    // "実行": the rows read and checked; the dialog closes only when they pass.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ChooseClass(int row);
    // Refuses: a beep and the edit selected.
    void Refuse(QLineEdit* edit);

    QListWidget* m_list = nullptr;
    std::array<QLineEdit*, CConvManeger::kMaxPairs> m_beforeEdits{};
    std::array<QLineEdit*, CConvManeger::kMaxPairs> m_afterEdits{};
    std::array<QRadioButton*, 2 * CConvManeger::kMaxPairs> m_radios{};
    QCheckBox* m_newDocumentCheck = nullptr;
    QCheckBox* m_escapeCheck = nullptr;
};
