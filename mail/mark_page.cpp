/*
 * Builds the settings page of the marks and moves values between its controls and the public
 * members marks, markX and markY. The owner fills the members and calls OnInitDialog to show them;
 * OnOK takes the controls back into the members. Colours go another way: the colour buttons read
 * marks directly and OnColorButton writes there at once, before any OnOK. The constructor already
 * calls OnInitDialog with the default members, so members set later need a further call to appear.
 */
#include "mail/mark_page.h"

#include "foundation/up_down_widgets.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/beep.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Returns the control with its own type, so that making it, giving it its number and storing it
// fit in one expression.
template <typename Control>
Control* WithId(Control* control, int id)
{
    control->setObjectName(QString::number(id));
    return control;
}

void Refuse(QLineEdit* field)
{
    platform::RefusalBeep();
    field->selectAll();
    field->setFocus();
}

}  // namespace

// Keeps a reference to the page's table, not a copy, so a new colour shows at the next repaint
// without being handed over. The table must live as long as the button is painted.
CMarkColorButton::CMarkColorButton(const MarkTable& marks, int row, QWidget* parent)
    : QPushButton(parent), marks_(marks), row_(row)
{
    setFixedSize(sizeHint());
}

void CMarkColorButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    // On the 36 by 22 button this leaves 23 by 11 pixels. The outline drawn by drawRect covers one
    // more each way, 24 by 12, which gives even margins of 6 pixels at the sides and 5 above and
    // below.
    const QRect swatch = rect().adjusted(6, 5, -7, -6);
    painter.fillRect(swatch, ColorFromColorRef(marks_[row_].colour));
    painter.setPen(Qt::black);
    painter.drawRect(swatch);
}

CMarkPage::CMarkPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"マーク"_s);
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(10);
    const QString headings[] = {u"色"_s, u"名称"_s, u"有効"_s, u"背景色"_s};
    for (int column = 0; column < 4; ++column)
        rows->addWidget(new QLabel(headings[column]), 0, column, column == 1 ? Qt::AlignLeft : Qt::AlignHCenter);
    for (int i = 0; i < kMarkCount; ++i) {
        colorButtons_[i] = WithId(new CMarkColorButton(marks, i), kFirstColorButtonId + i);
        nameEdits_[i] = WithId(new QLineEdit, kFirstNameEditId + i);
        nameEdits_[i]->setMinimumWidth(220);
        enabledChecks_[i] = WithId(new QCheckBox, kFirstEnabledCheckId + i);
        backgroundChecks_[i] = WithId(new QCheckBox, kFirstBackgroundCheckId + i);
        rows->addWidget(colorButtons_[i], i + 1, 0, Qt::AlignHCenter);
        rows->addWidget(nameEdits_[i], i + 1, 1);
        rows->addWidget(enabledChecks_[i], i + 1, 2, Qt::AlignHCenter);
        rows->addWidget(backgroundChecks_[i], i + 1, 3, Qt::AlignHCenter);
        connect(colorButtons_[i], &QPushButton::clicked, this, [this, i] { OnColorButton(i); });
    }
    rows->setColumnStretch(1, 1);

    auto* tools = new QGroupBox(u"ツールボタン"_s);
    auto* toolRow = new QHBoxLayout(tools);
    auto* xLabel = new QLabel(u"マークx(&X):"_s);
    markXEdit_ = MakeToolMarkField(kMarkXEditId, kMarkXSpinId, markXSpin_);
    xLabel->setBuddy(markXEdit_);
    auto* yLabel = new QLabel(u"マークy(&Y):"_s);
    markYEdit_ = MakeToolMarkField(kMarkYEditId, kMarkYSpinId, markYSpin_);
    yLabel->setBuddy(markYEdit_);
    toolRow->addWidget(xLabel);
    toolRow->addWidget(markXEdit_);
    toolRow->addWidget(markXSpin_);
    toolRow->addSpacing(24);
    toolRow->addWidget(yLabel);
    toolRow->addWidget(markYEdit_);
    toolRow->addWidget(markYSpin_);
    toolRow->addStretch();

    // Adding the grid and the group box to the page's layout makes the controls children of the
    // page. This has to come before setTabOrder, which links only widgets of the same window.
    auto* page = new QVBoxLayout(this);
    page->addLayout(rows);
    page->addWidget(tools);
    page->addStretch();

    // Tab goes row by row, as the page reads.
    QWidget* previous = nullptr;
    for (int i = 0; i < kMarkCount; ++i) {
        for (QWidget* control : std::initializer_list<QWidget*>{colorButtons_[i], nameEdits_[i], enabledChecks_[i],
                                                                backgroundChecks_[i]}) {
            if (previous)
                setTabOrder(previous, control);
            previous = control;
        }
    }
    setTabOrder(previous, markXEdit_);
    setTabOrder(markXEdit_, markYEdit_);
    OnInitDialog();
}

QLineEdit* CMarkPage::MakeToolMarkField(int editId, int spinId, QScrollBar*& spin)
{
    auto* edit = WithId(new QLineEdit, editId);
    // The validator lets 0 to 99 be typed, wider than the range 1 to 8 of the spin control. A 9
    // can therefore stand in the field until TakeToolMark refuses it.
    edit->setValidator(new QIntValidator(0, 99, edit));
    edit->setFixedWidth(40);
    spin = MakeUpDownBuddy(edit, spinId, kMinToolMark, kMaxToolMark);
    return edit;
}

void CMarkPage::OnInitDialog()
{
    for (int i = 0; i < kMarkCount; ++i) {
        nameEdits_[i]->setText(marks[i].name);
        // Only the lowest bit of the stored switches counts: 3 shows as checked, 2 as unchecked.
        // OnOK writes plain 0 or 1 back.
        enabledChecks_[i]->setChecked(marks[i].enabled & 1);
        backgroundChecks_[i]->setChecked(marks[i].background & 1);
        colorButtons_[i]->update();
    }
    markXEdit_->setText(QString::number(markX));
    markYEdit_->setText(QString::number(markY));
}

void CMarkPage::OnColorButton(int row)
{
    bool accepted = false;
    const quint32 chosen = ChooseColorWithCustom(marks[row].colour, &accepted);
    // Cancelling the chooser leaves the row's colour as it was.
    if (accepted)
        marks[row].colour = chosen;
    update();
    colorButtons_[row]->update();
}

bool CMarkPage::TakeToolMark(QLineEdit* edit, int& value)
{
    bool number = false;
    // Blanks around the number are ignored. Empty text or text that is no number fails like a
    // number out of range, and value is then left unchanged.
    const int typed = edit->text().trimmed().toInt(&number);
    if (!number || typed < kMinToolMark || typed > kMaxToolMark) {
        Refuse(edit);
        return false;
    }
    value = typed;
    return true;
}

// Rows are taken one after the other, so a refusal at row 3 leaves rows 0 to 2 already in marks.
// The members are a complete set only after true is returned.
bool CMarkPage::OnOK()
{
    for (int i = 0; i < kMarkCount; ++i) {
        const QString name = nameEdits_[i]->text();
        // The length counts UTF-16 units: 80 pass, 81 are refused.
        if (name.size() > kMaxMarkNameLength) {
            Refuse(nameEdits_[i]);
            return false;
        }
        marks[i].name = name;
        marks[i].enabled = enabledChecks_[i]->isChecked() ? 1 : 0;
        marks[i].background = backgroundChecks_[i]->isChecked() ? 1 : 0;
    }
    // The second field is looked at only when the first is good, so there is one beep and the
    // focus stays on the first bad field.
    return TakeToolMark(markXEdit_, markX) && TakeToolMark(markYEdit_, markY);
}
