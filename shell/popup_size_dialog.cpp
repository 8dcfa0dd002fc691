/*
 * Lets the user edit three pixel sizes of the new-mail pop-up. DoModal() fills the fields from the
 * public members and runs the dialog. Apply and OK share one range check but differ in where the
 * numbers go: Apply writes the program's live settings and has the main frame show a preview,
 * while OK puts them in the members for the caller to pick up.
 */
#include "shell/popup_size_dialog.h"

#include "foundation/mailer_settings.h"
#include "foundation/up_down_widgets.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "shell/main_frame.h"
#include "shell/new_mail_popup_window.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The limits serve twice, for the up-down controls and for the check of typed text, so both ways
// of entering a number obey the same range.
constexpr int kMinSide = 50;
constexpr int kMinListHeight = 10;
constexpr int kMaxSide = 3000;

// The value of the field within min..max; false (beep, field focused, its text selected) otherwise.
bool TakeNumber(QLineEdit* edit, int min, int max, int* value)
{
    bool number = false;
    // Blanks around the number are allowed. Empty text, other characters and numbers too large for
    // an int all clear the flag, and the caller's value is then left untouched.
    const int typed = edit->text().trimmed().toInt(&number);
    if (!number || typed < min || typed > max) {
        platform::RefusalBeep();
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return false;
    }
    *value = typed;
    return true;
}

}  // namespace

CPopupSizeDialog::CPopupSizeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"ポップアップ画面サイズ"_s);
    auto* grid = new QGridLayout;
    auto addField = [this, grid](int row, const QString& label, int editId, int spinId, int min, QLineEdit** edit,
                                 const QString& note) {
        auto* text = new QLabel(label, this);
        *edit = new QLineEdit(this);
        (*edit)->setObjectName(QString::number(editId));
        (*edit)->setFixedWidth(64);
        // The label's underlined letter moves the focus to this field.
        text->setBuddy(*edit);
        QScrollBar* spin = MakeUpDownBuddy(*edit, spinId, min, kMaxSide);
        auto* field = new QHBoxLayout;
        field->setSpacing(0);
        field->addWidget(*edit);
        field->addWidget(spin);
        field->addStretch();
        grid->addWidget(text, row, 0);
        grid->addLayout(field, row, 1);
        if (!note.isEmpty()) {
            auto* noteLabel = new QLabel(note, this);
            noteLabel->setWordWrap(true);
            // A note takes the row below its field across both columns. The field in row 1
            // therefore also uses row 2, and the next one starts at row 3.
            grid->addWidget(noteLabel, row + 1, 0, 1, 2);
        }
    };
    addField(0, u"幅(&W):"_s, kWidthEditId, kWidthSpinId, kMinSide, &widthEdit_, QString());
    addField(1, u"初期の高さ(&H):"_s, kHeightEditId, kHeightSpinId, kMinSide, &heightEdit_,
             u"↑大きくすると、上部のアカウント情報部が広がります。"_s);
    addField(3, u"最大の高さ(&M):"_s, kMaxHeightEditId, kMaxHeightSpinId, kMinListHeight, &maxHeightEdit_,
             u"↑大きくすると、下部の新着メッセージ部の最大長が広がります。"_s);

    auto* notes = new QLabel(
        u"※高さは、ポップアップ画面そのものの高さではありません。\n"
        u"※この設定は、定期受信時のポップアップ画面にも適用されます。"_s,
        this);
    notes->setWordWrap(true);

    auto* defaults = new QPushButton(u"標準設定(&F)"_s, this);
    defaults->setObjectName(QString::number(kDefaultsButtonId));
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter could
    // press this button instead of OK.
    defaults->setAutoDefault(false);
    auto* apply = new QPushButton(u"適用(&A)"_s, this);
    apply->setObjectName(QString::number(kApplyButtonId));
    apply->setAutoDefault(false);
    connect(defaults, &QPushButton::clicked, this, &CPopupSizeDialog::OnDefaults);
    connect(apply, &QPushButton::clicked, this, &CPopupSizeDialog::OnApply);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(u"1"_s);
    box->button(QDialogButtonBox::Cancel)->setObjectName(u"2"_s);
    box->button(QDialogButtonBox::Cancel)->setText(u"キャンセル"_s);
    // Goes to the override below, which can refuse to close the dialog.
    connect(box, &QDialogButtonBox::accepted, this, &CPopupSizeDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CPopupSizeDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addWidget(apply);
    buttons->addStretch();
    buttons->addWidget(box);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(notes);
    layout->addLayout(buttons);
}

int CPopupSizeDialog::DoModal()
{
    // The fields are filled at each run, so text left from an earlier run does not come back.
    widthEdit_->setText(QString::number(width));
    heightEdit_->setText(QString::number(height));
    maxHeightEdit_->setText(QString::number(maxHeight));
    // While it runs a previewed pop-up does not close by itself.
    const int wasOpen = std::exchange(PopupSizeDialogOpen, 1);
    const int answer = platform::RunModalDialog(u"CPopupSizeDialog"_s, [this] { return exec(); });
    // Puts back the value found before, not 0, so an outer run that had set the flag keeps it.
    PopupSizeDialogOpen = wasOpen;
    return answer;
}

void CPopupSizeDialog::OnDefaults()
{
    // Changes the fields only; the numbers take effect through Apply or OK.
    widthEdit_->setText(u"230"_s);
    heightEdit_->setText(u"160"_s);
    maxHeightEdit_->setText(u"200"_s);
}

bool CPopupSizeDialog::TakeFields(int* newWidth, int* newHeight, int* newMaxHeight)
{
    // The first refused field ends the check, so there is one beep and the focus stays on that
    // field. With 300, 20 and 200 the width passes, the height fails its minimum of 50 and the
    // third field is not looked at.
    return TakeNumber(widthEdit_, kMinSide, kMaxSide, newWidth)
           && TakeNumber(heightEdit_, kMinSide, kMaxSide, newHeight)
           && TakeNumber(maxHeightEdit_, kMinListHeight, kMaxSide, newMaxHeight);
}

void CPopupSizeDialog::OnApply()
{
    // Locals take the numbers first, so a refused field leaves all three live settings as they
    // were.
    int newWidth = 0, newHeight = 0, newMaxHeight = 0;
    if (!TakeFields(&newWidth, &newHeight, &newMaxHeight))
        return;
    NMPWidthPix = newWidth;
    NMPHeightPix = newHeight;
    NMPItemMaxHeightPix = newMaxHeight;
    // The preview is the pop-up of a receive that brought nothing.
    if (CMainFrame* frame = TheMainFrame())
        frame->ShowNewMailPopup(nullptr, 0);
}

void CPopupSizeDialog::accept()
{
    // On a refusal QDialog::accept() is not reached, and the dialog stays open for a correction.
    if (!TakeFields(&width, &height, &maxHeight))
        return;
    QDialog::accept();
}
