#pragma once
// CPageLayout (dialog 110 "ページレイアウトの設定"): margins, header and footer, spacings, first
// numbers, line numbers and the print font of the print settings, as PageLayoutValues.
#include "editor/print/prt_maneger.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class CPageLayout : public QDialog {
    Q_OBJECT
public:
    static constexpr int TemplateId = 110;
    static constexpr int TopId = 140, BottomId = 142, LeftId = 144, RightId = 146;
    static constexpr int HeaderTextId = 178, HeaderPrintId = 179, HeaderNoPrintId = 180, HeaderLeftId = 181;
    static constexpr int FooterTextId = 190, FooterPrintId = 191, FooterNoPrintId = 192, FooterLeftId = 193;
    static constexpr int LineSpacingId = 134, CharSpacingId = 135;
    static constexpr int FirstPageId = 148, FirstLineId = 150;
    static constexpr int LineNumbersId = 136;
    static constexpr int HelpId = 9;
    static constexpr int FontId = 137;
    static constexpr int kSpacingChoices = 8;

    explicit CPageLayout(const PageLayoutValues& values, QWidget* parent = nullptr);

    PageLayoutValues Values() const;

protected:
    void accept() override;

private:
    void ChooseFont();

    PageLayoutValues m_values;
    QSpinBox* m_margins[4] = {};
    QLineEdit* m_header = nullptr;
    QLineEdit* m_footer = nullptr;
    QButtonGroup* m_headerPrint = nullptr;
    QButtonGroup* m_headerPosition = nullptr;
    QButtonGroup* m_footerPrint = nullptr;
    QButtonGroup* m_footerPosition = nullptr;
    QComboBox* m_lineSpacing = nullptr;
    QComboBox* m_charSpacing = nullptr;
    QSpinBox* m_firstPage = nullptr;
    QSpinBox* m_firstLine = nullptr;
    QCheckBox* m_lineNumbers = nullptr;
};

// The page layout command: the dialog on the stored settings (through the modal hand-over), the
// values stored back on OK. With a recorded layout record (a macro playing) the record's values
// are taken without a window. The record of what was applied goes to record when given. True
// when the settings were stored.
bool RunPageLayout(QWidget* parent, const QByteArray* played, QByteArray* record);
