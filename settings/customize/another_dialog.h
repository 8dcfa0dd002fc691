#pragma once
// CAnotherDialog (dialog 377, the customize dialog's page "その他"): how the editor shows line-end,
// tab and full-width blank marks, its margins, how line numbers count, whether the input method's
// font follows the display font, and the tab positions that the Tab key's blanks may follow.

#include "foundation/customize_page_widgets.h"

#include <QList>
#include <QString>
#include <QStringView>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The tab positions of the page's text: numbers counted from 1 separated by commas, a trailing
// comma allowed, at most 20, each 2..250 and larger than the one before; kept counted from 0.
// Empty gives no positions. False (stops untouched) for a text of 96 characters or more or one
// that breaks a rule.
inline constexpr int kMaxTabPositionTextChars = 95;
bool ReadTabPositionText(QStringView text, QList<int>& stops);

class CAnotherDialog : public CustomizePage {
public:
    static constexpr int TemplateId = 377;
    static constexpr int CompositionFontId = 289;
    static constexpr int TopMarginId = 282, TopMarginSpinId = 283;
    static constexpr int LeftMarginId = 280, LeftMarginSpinId = 281;
    static constexpr int ZenSpaceId = 305;
    static constexpr int MarksOnViewId = 113;
    static constexpr int LineEndMarksId = 107;
    static constexpr int TabMarksId = 108;
    static constexpr int TabPositionSwitchId = 167;
    static constexpr int TabPositionTextId = 163;
    static constexpr int WrappedLinesCountId = 131;
    static constexpr int LineEndCountsId = 132;
    static constexpr int MaxMargin = 500;

    explicit CAnotherDialog(QWidget* parent = nullptr);

    // The members the customize dialog fills and reads back.
    int m_compositionFont = 1;
    int m_topMargin = 15;  // tenths of a millimetre
    int m_leftMargin = 15;
    int m_zenSpace = 0;
    int m_marksOnView = 0;
    int m_lineEndMarks = 1;
    int m_tabMarks = 0;
    int m_tabPositionSwitch = 0;
    // 0: every wrapped line counts; 1: a line ends at its line-end mark.
    int m_lineNumberMode = 0;
    QList<int> m_tabPositions;  // counted from 0

    void OnInitDialog() override;
    int OnValidatePage() override;

private:
    QCheckBox* compositionFont_ = nullptr;
    QSpinBox* top_ = nullptr;
    QSpinBox* left_ = nullptr;
    QCheckBox* zenSpace_ = nullptr;
    QCheckBox* marksOnView_ = nullptr;
    QCheckBox* lineEndMarks_ = nullptr;
    QCheckBox* tabMarks_ = nullptr;
    QCheckBox* tabSwitch_ = nullptr;
    QLineEdit* tabText_ = nullptr;
    QRadioButton* wrapped_ = nullptr;
    QRadioButton* lineEnd_ = nullptr;
};
