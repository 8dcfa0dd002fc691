/*
 * Reads a typed list of tab positions and runs the customize page that contains it. The page's
 * values exist twice, in the public members and in the controls: OnInitDialog copies members to
 * controls, and OnValidatePage copies them back. The caller therefore fills the members before
 * OnInitDialog and reads them after OnValidatePage has returned 1. A tab text that
 * ReadTabPositionText rejects makes the page refuse with 0.
 */
#include "settings/customize/another_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/frame_settings.h"
#include "platform/beep.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

bool ReadTabPositionText(QStringView text, QList<int>& stops)
{
    if (text.size() > kMaxTabPositionTextChars)
        return false;
    // Empty text is a valid answer here, meaning no positions, and must be settled before
    // ParseTabPosition sees it.
    if (text.isEmpty()) {
        stops.clear();
        return true;
    }
    // The program's own reading of a stored list, whose only difference is what empty means.
    QList<int> read;
    // Parsing goes into a local list, so a text that fails halfway leaves the caller's stops as
    // they were. By the page's rules "5,9" arrives as 4 and 8, while "9,5" is refused because the
    // numbers must rise.
    if (!ParseTabPosition(text, read))
        return false;
    stops = read;
    return true;
}

namespace {

// The numeric control id becomes the object name, so id 289 is found as "289".
QCheckBox* PageCheck(QWidget* parent, int id, const QString& text)
{
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(QString::number(id));
    return check;
}

}  // namespace

CAnotherDialog::CAnotherDialog(QWidget* parent) : CustomizePage(parent)
{
    setObjectName(QString::number(TemplateId));

    auto* display = new QGroupBox(u"表示"_s, this);
    compositionFont_ = PageCheck(display, CompositionFontId, u"未確定文字列フォントを表示フォントに一致(&C)"_s);
    zenSpace_ = PageCheck(display, ZenSpaceId, u"全角空白を表示(&Z)"_s);
    lineEndMarks_ = PageCheck(display, LineEndMarksId, u"改行マークを表示(&E)"_s);
    tabMarks_ = PageCheck(display, TabMarksId, u"タブマークを表示(&B)"_s);
    marksOnView_ = PageCheck(display, MarksOnViewId, u"ビューでも表示(&U)"_s);
    auto* displayLayout = new QVBoxLayout(display);
    displayLayout->addWidget(compositionFont_);
    displayLayout->addWidget(zenSpace_);
    displayLayout->addWidget(lineEndMarks_);
    displayLayout->addWidget(tabMarks_);
    displayLayout->addWidget(marksOnView_);

    auto* margins = new QGroupBox(u"余白(1/10 ミリ)"_s, this);
    top_ = MakeNumberField(TopMarginId, TopMarginSpinId, 0, MaxMargin, margins);
    left_ = MakeNumberField(LeftMarginId, LeftMarginSpinId, 0, MaxMargin, margins);
    auto* topLabel = new QLabel(u"上端(&T):"_s, margins);
    topLabel->setBuddy(top_);
    auto* leftLabel = new QLabel(u"左端(&F):"_s, margins);
    leftLabel->setBuddy(left_);
    auto* marginLayout = new QHBoxLayout(margins);
    marginLayout->addWidget(topLabel);
    marginLayout->addWidget(top_);
    marginLayout->addSpacing(16);
    marginLayout->addWidget(leftLabel);
    marginLayout->addWidget(left_);
    marginLayout->addStretch(1);

    auto* counting = new QGroupBox(u"行番号の計算方法"_s, this);
    // Both radio buttons have the same parent, which makes them exclusive in Qt. OnInitDialog
    // relies on this: it checks one and the other clears itself.
    wrapped_ = new QRadioButton(u"折り返し行も１行(&V)"_s, counting);
    wrapped_->setObjectName(QString::number(WrappedLinesCountId));
    lineEnd_ = new QRadioButton(u"改行マークまでが１行(&N)"_s, counting);
    lineEnd_->setObjectName(QString::number(LineEndCountsId));
    auto* countingLayout = new QHBoxLayout(counting);
    countingLayout->addWidget(wrapped_);
    countingLayout->addWidget(lineEnd_);
    countingLayout->addStretch(1);

    auto* editing = new QGroupBox(u"編集"_s, this);
    tabSwitch_ = PageCheck(editing, TabPositionSwitchId, u"「タブキーで空白を入力」時、次のタブ位置に従う(&J)"_s);
    tabText_ = new QLineEdit(editing);
    tabText_->setObjectName(QString::number(TabPositionTextId));
    // The width is only a minimum for display. No maximum length is set on the field, so a text of
    // 96 characters can be typed and is refused in OnValidatePage.
    tabText_->setMinimumWidth(tabText_->fontMetrics().averageCharWidth() * 48);
    auto* tabLabel = new QLabel(u"タブ位置(&P):"_s, editing);
    tabLabel->setBuddy(tabText_);
    auto* editingLayout = new QGridLayout(editing);
    editingLayout->addWidget(tabSwitch_, 0, 0, 1, 2);
    editingLayout->addWidget(tabLabel, 1, 0);
    editingLayout->addWidget(tabText_, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(display);
    layout->addWidget(margins);
    layout->addWidget(counting);
    layout->addWidget(editing);
    layout->addStretch(1);
}

void CAnotherDialog::OnInitDialog()
{
    compositionFont_->setChecked(m_compositionFont != 0);
    top_->setValue(m_topMargin);
    left_->setValue(m_leftMargin);
    zenSpace_->setChecked(m_zenSpace != 0);
    marksOnView_->setChecked(m_marksOnView != 0);
    lineEndMarks_->setChecked(m_lineEndMarks != 0);
    tabMarks_->setChecked(m_tabMarks != 0);
    tabSwitch_->setChecked(m_tabPositionSwitch != 0);
    (m_lineNumberMode != 0 ? lineEnd_ : wrapped_)->setChecked(true);
    // OnValidatePage parses this text again even if the user never touched it, so what
    // FormatTabPosition writes has to be readable by ReadTabPositionText, or the page could not be
    // left.
    tabText_->setText(FormatTabPosition(m_tabPositions));
}

int CAnotherDialog::OnValidatePage()
{
    // The counting mode is taken before the tab text is checked, so it is stored even when the
    // page refuses. The other members change only once the text has been accepted.
    m_lineNumberMode = lineEnd_->isChecked() ? 1 : 0;
    QList<int> stops;
    if (!ReadTabPositionText(tabText_->text(), stops)) {
        platform::RefusalBeep();
        // Focus and selection go to the rejected text so that typing replaces it. The 0 returned
        // below makes CCustomDP stay on this page, both on a change of item and on OK.
        tabText_->setFocus();
        tabText_->selectAll();
        return 0;
    }
    m_tabPositions = stops;
    m_compositionFont = compositionFont_->isChecked() ? 1 : 0;
    // The clamp keeps the stored margins within 0 to 500 tenths of a millimetre, that is at most
    // 50 mm, whatever range the spin boxes have.
    m_topMargin = std::clamp(top_->value(), 0, MaxMargin);
    m_leftMargin = std::clamp(left_->value(), 0, MaxMargin);
    m_zenSpace = zenSpace_->isChecked() ? 1 : 0;
    m_marksOnView = marksOnView_->isChecked() ? 1 : 0;
    m_lineEndMarks = lineEndMarks_->isChecked() ? 1 : 0;
    m_tabMarks = tabMarks_->isChecked() ? 1 : 0;
    m_tabPositionSwitch = tabSwitch_->isChecked() ? 1 : 0;
    return 1;
}
