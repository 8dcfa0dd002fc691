/*
 * Asks whether to load all groups or only those since a date. DoModal copies the preset members
 * into the controls and runs the window, and accept reads them back, closing only when a typed
 * date passes ParseDate. The member holds a date as eight bare digits, while the field shows it
 * with slashes.
 */
#include "transport/newsgroup_load_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/beep.h"
#include "platform/modal.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// "YYYY/MM/DD": ten characters.
constexpr qsizetype kShownDateLength = 10;
constexpr qsizetype kStoredDateLength = 8;

}  // namespace

CNewsgLoadDialog::CNewsgLoadDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"サーバからロード"_s);
    allGroups_ = new QRadioButton(u"すべてのニュースグループ(&A)"_s, this);
    allGroups_->setObjectName(QString::number(kAllGroupsId));
    newGroups_ = new QRadioButton(u"新規のニュースグループ(&N)"_s, this);
    newGroups_->setObjectName(QString::number(kNewGroupsId));
    auto* dateLabel = new QLabel(u"次の日付以降(&D):"_s, this);
    date_ = new QLineEdit(this);
    date_->setObjectName(QString::number(kDateId));
    date_->setMaxLength(kShownDateLength);
    date_->setFixedWidth(date_->fontMetrics().horizontalAdvance(u"0000/00/00"_s) + 16);
    dateLabel->setBuddy(date_);
    auto* format = new QLabel(u"(YYYY/MM/DD)"_s, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(allGroups_);
    layout->addWidget(newGroups_);
    layout->addLayout(LeftAlignedRow({dateLabel, date_, format}, 20));
    layout->addSpacing(6);
    layout->addWidget(MakeOkCancelButtons(this));

    // A button emits clicked only when it is pressed itself, not when it loses its check to the
    // other, so both are connected.
    connect(allGroups_, &QRadioButton::clicked, this, &CNewsgLoadDialog::EnableDate);
    connect(newGroups_, &QRadioButton::clicked, this, &CNewsgLoadDialog::EnableDate);
}

void CNewsgLoadDialog::OnInitDialog()
{
    if (date.size() == kStoredDateLength)
        date_->setText(date.mid(0, 4) + u'/' + date.mid(4, 2) + u'/' + date.mid(6, 2));
    else
        date_->setText(date);
    (kind == NewGroups ? newGroups_ : allGroups_)->setChecked(true);
    // setChecked does not emit clicked, so the date field must be set by hand here.
    EnableDate();
    allGroups_->setFocus(Qt::OtherFocusReason);
}

int CNewsgLoadDialog::DoModal()
{
    // The controls are filled from the members here, so the opener must set kind and date before
    // calling DoModal.
    OnInitDialog();
    return platform::RunModalDialog(u"CNewsgLoadDialog"_s, [this] {
        return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL);
    });
}

void CNewsgLoadDialog::EnableDate()
{
    date_->setEnabled(newGroups_->isChecked());
}

QString CNewsgLoadDialog::ParseDate(const QString& text)
{
    if (text.size() != kShownDateLength)
        return {};
    // Positions 4 and 7 are skipped whatever they hold: 2024-01-31 gives 20240131 just as
    // 2024/01/31 does.
    const QString digits = text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2);
    // toInt alone would let a sign or blanks through, and these digits are also what gets stored.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return {};
    }
    const int year = digits.left(4).toInt();
    // A day the calendar lacks (2024/02/30) would only make the server refuse NEWGROUPS later.
    if (year < kMinYear || year > kMaxYear || !QDate::isValid(year, digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt()))
        return {};
    return digits;
}

void CNewsgLoadDialog::accept()
{
    kind = newGroups_->isChecked() ? NewGroups : AllGroups;
    const QString text = date_->text();
    if (!text.isEmpty()) {
        const QString parsed = ParseDate(text);
        // Returning before QDialog::accept keeps the window open, with the text selected for
        // retyping.
        if (parsed.isEmpty()) {
            platform::RefusalBeep();
            date_->selectAll();
            date_->setFocus(Qt::OtherFocusReason);
            return;
        }
        date = parsed;
    }
    QDialog::accept();
}
