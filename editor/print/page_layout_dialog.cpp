/*
 * Edits the page layout for printing, or replays a recorded one, and puts the result into the
 * print manager's settings. RunPageLayout takes the present values from the settings and gets new
 * ones from the dialog or from the record; both ways then meet in one apply step. The dialog works
 * on its own copy: the controls are read back only by Values(), while the font, which has no
 * control of its own, is changed in that copy by ChooseFont. Cancelling therefore leaves the
 * settings alone.
 */
#include "editor/print/page_layout_dialog.h"

#include "foundation/frame_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/beep.h"
#include "platform/help.h"
#include "platform/modal.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Upper limit of all four margin boxes. The first page and first line numbers share the limit
// below.
constexpr int kMaxMarginMm = 1000;
constexpr int kMaxFirstNumber = 30000;

// A value out of range is shown at the nearest limit, and OK then returns that limit: a margin of
// 1200 comes back as 1000, one of -5 as 0.
QSpinBox* NumberBox(QWidget* parent, int id, int maximum, int value)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::number(id));
    box->setRange(0, maximum);
    box->setValue(std::clamp(value, 0, maximum));
    return box;
}

QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// One line of the header or the footer: text, print or not, and its position.
QGroupBox* BandGroup(const QString& title, int textId, int printId, int leftId, const QString& text, int radio,
                     int position, QLineEdit*& edit, QButtonGroup*& print, QButtonGroup*& where, QWidget* parent)
{
    // The edit and both button groups are handed back through the reference parameters, because
    // Values() reads them later. The group box owns them all.
    auto* group = new QGroupBox(parent);
    auto* grid = new QGridLayout(group);
    edit = new QLineEdit(text.left(kHeaderFooterTextLength), group);
    edit->setObjectName(QString::number(textId));
    edit->setMaxLength(kHeaderFooterTextLength);
    grid->addWidget(Label(title, edit, group), 0, 0);
    grid->addWidget(edit, 0, 1, 1, 4);
    // All five radio buttons have the same parent, so without two button groups, checking a
    // position would uncheck the print choice.
    print = new QButtonGroup(group);
    grid->addWidget(new QLabel(u"印刷"_s, group), 1, 0);
    const QStringList printTexts = {u"する"_s, u"しない"_s};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QRadioButton(printTexts[i], group);
        button->setObjectName(QString::number(printId + i));
        print->addButton(button, i);
        grid->addWidget(button, 1, 1 + i);
    }
    // 0 means print and any other stored value counts as do not print, so a 7 would come back as
    // 1. One button is checked from the start, so checkedId() does not give -1.
    print->button(radio == 0 ? 0 : 1)->setChecked(true);
    where = new QButtonGroup(group);
    grid->addWidget(new QLabel(u"位置"_s, group), 2, 0);
    const QStringList whereTexts = {u"左端"_s, u"中央"_s, u"右端"_s};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(whereTexts[i], group);
        button->setObjectName(QString::number(leftId + i));
        where->addButton(button, i);
        grid->addWidget(button, 2, 1 + i);
    }
    where->button(std::clamp(position, 0, 2))->setChecked(true);
    return group;
}

// The index counts half millimetres: 3 gives 3 / 2 = 1 with an odd rest and reads "+1.5 mm", 4
// reads "+2.0 mm".
QComboBox* SpacingBox(QWidget* parent, int id, int index)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::number(id));
    box->addItem(u"0"_s);
    for (int i = 1; i < CPageLayout::kSpacingChoices; ++i)
        box->addItem(u"+%1.%2 mm"_s.arg(i / 2).arg(i % 2 == 0 ? 0 : 5));
    // An index outside the choices selects nothing, and accept() then refuses until the user picks
    // one.
    box->setCurrentIndex(index >= 0 && index < CPageLayout::kSpacingChoices ? index : -1);
    return box;
}

}  // namespace

// m_values keeps the whole input, so what has no control here, such as the font, is still there
// when Values() builds its result.
CPageLayout::CPageLayout(const PageLayoutValues& values, QWidget* parent) : QDialog(parent), m_values(values)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"ページレイアウトの設定"_s);
    auto* margins = new QGroupBox(u"余白 (mm)"_s, this);
    auto* marginGrid = new QGridLayout(margins);
    const std::array<std::pair<int, QString>, 4> marginFields
        = {{{TopId, u"上部(&T):"_s}, {BottomId, u"下部(&B):"_s}, {LeftId, u"左端(&E):"_s}, {RightId, u"右端(&R):"_s}}};
    // Must stay in the order of marginFields, top, bottom, left, right; Values() reads m_margins
    // by the same positions.
    const std::array<int, 4> marginValues = {values.top, values.bottom, values.left, values.right};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = NumberBox(margins, marginFields[i].first, kMaxMarginMm, marginValues[i]);
        // Two fields to a row, each a label and a box: the right margin, i = 3, lands in row 1,
        // columns 2 and 3.
        marginGrid->addWidget(Label(marginFields[i].second, m_margins[i], margins), i / 2, (i % 2) * 2);
        marginGrid->addWidget(m_margins[i], i / 2, (i % 2) * 2 + 1);
    }
    QGroupBox* header
        = BandGroup(u"ヘッダ(&J):"_s, HeaderTextId, HeaderPrintId, HeaderLeftId, values.headerText, values.headerRadio,
                    values.headerPosition, m_header, m_headerPrint, m_headerPosition, this);
    QGroupBox* footer
        = BandGroup(u"フッタ(&F):"_s, FooterTextId, FooterPrintId, FooterLeftId, values.footerText, values.footerRadio,
                    values.footerPosition, m_footer, m_footerPrint, m_footerPosition, this);

    auto* other = new QGridLayout;
    m_lineSpacing = SpacingBox(this, LineSpacingId, values.lineSpacingIndex);
    m_charSpacing = SpacingBox(this, CharSpacingId, values.charSpacingIndex);
    m_firstPage = NumberBox(this, FirstPageId, kMaxFirstNumber, values.firstPage);
    m_firstLine = NumberBox(this, FirstLineId, kMaxFirstNumber, values.firstLine);
    other->addWidget(Label(u"行間(&L):"_s, m_lineSpacing, this), 0, 0);
    other->addWidget(m_lineSpacing, 0, 1);
    other->addWidget(Label(u"文字間(&C):"_s, m_charSpacing, this), 0, 2);
    other->addWidget(m_charSpacing, 0, 3);
    other->addWidget(Label(u"頁番号初期値(&P):"_s, m_firstPage, this), 1, 0);
    other->addWidget(m_firstPage, 1, 1);
    other->addWidget(Label(u"行番号初期値(&N):"_s, m_firstLine, this), 1, 2);
    other->addWidget(m_firstLine, 1, 3);
    m_lineNumbers = new QCheckBox(u"行番号を印刷する(&O)"_s, this);
    m_lineNumbers->setObjectName(QString::number(LineNumbersId));
    m_lineNumbers->setChecked(values.lineNumbers != 0);
    other->addWidget(m_lineNumbers, 2, 0, 1, 4);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(u"1"_s);
    QPushButton* cancel = buttons->addButton(u"キャンセル"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"2"_s);
    QPushButton* font = buttons->addButton(u"印刷用フォント設定(&A)..."_s, QDialogButtonBox::ActionRole);
    font->setObjectName(QString::number(FontId));
    QPushButton* help = buttons->addButton(u"ヘルプ(&H)"_s, QDialogButtonBox::HelpRole);
    help->setObjectName(QString::number(HelpId));
    // The buttons are connected one by one, and OK goes through the accept() below with its check
    // of the spacings.
    connect(ok, &QPushButton::clicked, this, &CPageLayout::accept);
    connect(cancel, &QPushButton::clicked, this, &CPageLayout::reject);
    connect(font, &QPushButton::clicked, this, &CPageLayout::ChooseFont);
    connect(help, &QPushButton::clicked, this, [] { ShowApplicationHelp(kPageLayoutHelpContext); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(margins);
    layout->addWidget(header);
    layout->addWidget(footer);
    layout->addLayout(other);
    layout->addWidget(buttons);
}

// Starts from m_values and overwrites what the controls show. Call it after an accepted dialog,
// since before that a spacing index may still be -1.
PageLayoutValues CPageLayout::Values() const
{
    PageLayoutValues v = m_values;
    v.top = m_margins[0]->value();
    v.bottom = m_margins[1]->value();
    v.left = m_margins[2]->value();
    v.right = m_margins[3]->value();
    v.headerText = m_header->text();
    v.footerText = m_footer->text();
    v.headerRadio = m_headerPrint->checkedId();
    v.headerPosition = m_headerPosition->checkedId();
    v.footerRadio = m_footerPrint->checkedId();
    v.footerPosition = m_footerPosition->checkedId();
    v.lineSpacingIndex = m_lineSpacing->currentIndex();
    v.charSpacingIndex = m_charSpacing->currentIndex();
    v.firstPage = m_firstPage->value();
    v.firstLine = m_firstLine->value();
    v.lineNumbers = m_lineNumbers->isChecked() ? 1 : 0;
    return v;
}

// A spacing box without a selection would hand index -1 to the settings, so the dialog beeps and
// stays open.
void CPageLayout::accept()
{
    if (m_lineSpacing->currentIndex() < 0 || m_charSpacing->currentIndex() < 0) {
        platform::RefusalBeep();
        return;
    }
    QDialog::accept();
}

void CPageLayout::ChooseFont()
{
    // The printer's fonts: the dialog is started from the print font at its screen size.
    QFont start(PrinterFaceFor(m_values.font.FaceName()));
    // A height of 101 or more is read as hundredths of a point, so 1200 and 12 both open the
    // dialog at 12 points. The division drops the rest: 1050 gives 10.
    const int points = std::abs(m_values.font.height) >= 101 ? m_values.font.height / 100 : m_values.font.height;
    start.setPointSize(std::max(points, 1));
    // Only an accepted font dialog replaces this value; until then it equals the starting font.
    QFont chosen = start;
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = u"QFontDialog"_s;
    request.run = [&] {
        QFontDialog dialog(start, this);
        dialog.setOption(QFontDialog::MonospacedFonts);
        if (dialog.exec() != QDialog::Accepted)
            return platform::IDCANCEL;
        chosen = dialog.selectedFont();
        return platform::IDOK;
    };
    // A cancelled font dialog leaves m_values.font as it was.
    if (platform::RunModal(request) != platform::IDOK)
        return;
    // No taller than the tallest font a setting takes at the screen's resolution.
    const int screenDpi = std::max(ScreenResolution(), 1);
    // Converts the pixel limit to points, rounding down. At 96 dpi a pixel is 72 / 96 = 0.75
    // point, so the limit in points is three quarters of the one in pixels.
    const int maxPoints = kMaxChosenFontPixels * 72 / screenDpi;
    int size = chosen.pointSize() > 0 ? chosen.pointSize() : int(std::lround(chosen.pointSizeF()));
    // A font that is too tall is cut to the limit with a beep, not refused, so the chosen face and
    // style still count.
    if (size > maxPoints) {
        size = maxPoints;
        platform::RefusalBeep();
    }
    // The dialog was opened with the mapped face, so an unchanged choice comes back under that
    // name. Storing it would replace the user's face with its printer substitute.
    const QString stored = m_values.font.FaceName();
    // A face the program maps for the printer keeps its stored name.
    if (PrinterFaceFor(stored) != chosen.family())
        m_values.font.SetFaceName(chosen.family());
    // Stored in whole points, at least 1, even if the old height was in hundredths.
    m_values.font.height = std::max(size, 1);
    // Only two weights are kept: anything lighter than bold, demi-bold included, becomes 400, and
    // heavier ones become 700.
    m_values.font.weight = chosen.weight() >= QFont::Bold ? 700 : 400;
    m_values.font.italic = chosen.italic() ? 1 : 0;
}

// With played the layout comes from that record and no dialog appears. The result is false when
// the user cancels or the record cannot be read; settings and record are then left untouched.
bool RunPageLayout(QWidget* parent, const QByteArray* played, QByteArray* record)
{
    CPrtManeger& manager = ThePrtManeger();
    // Both ways start from the present settings, as the dialog shows them and the record is read
    // over them.
    PageLayoutValues values = LayoutValuesFromSettings(manager.settings);
    if (played) {
        if (!ReadPageLayoutRecord(*played, values))
            return false;
    } else {
        const int answer = platform::RunModalDialog(u"CPageLayout"_s, [&] {
            CPageLayout dialog(values, parent);
            if (dialog.exec() != QDialog::Accepted)
                return platform::IDCANCEL;
            // Read while the dialog still exists, since its controls go with it at the end of this
            // lambda.
            values = dialog.Values();
            return platform::IDOK;
        });
        if (answer != platform::IDOK)
            return false;
    }
    // The only place that changes the settings, reached only with a complete set of values.
    ApplyLayoutValues(values, manager.settings);
    if (record)
        *record = PageLayoutRecord(values);
    return true;
}
