/*
 * Builds and runs two modal dialogs whose controls are created in the constructor and filled by
 * OnInitDialog. A caller sets the public members and then calls DoModal, which fills the controls
 * from them, runs the dialog and reports IDOK or IDCANCEL. The text input hands its result back
 * through m_text; the text display gives back nothing but the answer.
 */
#include "foundation/input_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/message_box.h"
#include "foundation/system_helpers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int QuestionIconSize = 32;
constexpr int ErrorTextColumns = 60;
constexpr int ErrorTextLines = 10;
}  // namespace

CInputDialog::CInputDialog(QWidget* parent) : QDialog(parent), m_label(u"文字列(&S):"_s)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"入力"_s);

    label_ = new QLabel(this);
    label_->setObjectName(QString::number(kLabelId));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::number(kEditId));
    edit_->setMaxLength(kMaxChars);
    edit_->setMinimumWidth(edit_->fontMetrics().averageCharWidth() * 40);
    // The buddy lets the mnemonic in the label, Alt+S in the default text, move the focus to the
    // edit.
    label_->setBuddy(edit_);
    secondLabel_ = new QLabel(this);
    secondLabel_->setObjectName(QString::number(kSecondLabelId));
    secondLabel_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(edit_);
    layout->addWidget(secondLabel_);
    layout->addWidget(MakeOkCancelButtons(this));
}

void CInputDialog::OnInitDialog()
{
    // An empty m_title leaves the present title alone; on a dialog used again it does not bring
    // back an earlier one.
    if (!m_title.isEmpty())
        setWindowTitle(m_title);
    label_->setText(m_label);
    secondLabel_->setText(m_secondLabel);
    // Hidden, an empty second label takes no room in the layout.
    secondLabel_->setVisible(!m_secondLabel.isEmpty());
    edit_->setText(m_text.left(kMaxChars));
    edit_->selectAll();
    edit_->setFocus(Qt::OtherFocusReason);
}

int CInputDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Returning without calling QDialog::accept keeps the dialog open. m_text changes only on success,
// so after a cancel it still holds what the caller put there. Blanks alone count as text.
void CInputDialog::accept()
{
    if (edit_->text().isEmpty()) {
        MessageBeep();
        edit_->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_text = edit_->text();
    QDialog::accept();
}

CErroraDialog::CErroraDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(ApplicationTitle());

    auto* picture = new QLabel(this);
    picture->setObjectName(QString::number(kPictureId));
    picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(QuestionIconSize));
    picture->setAlignment(Qt::AlignTop);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QString::number(kTextId));
    text_->setReadOnly(true);
    // Tab moves on to the buttons instead of typing into the read-only text.
    text_->setTabChangesFocus(true);
    const QFontMetrics metrics = text_->fontMetrics();
    text_->setMinimumSize(metrics.averageCharWidth() * ErrorTextColumns, metrics.lineSpacing() * ErrorTextLines);

    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    // The stretch of 1 gives the text the extra width when the dialog is widened.
    row->addWidget(text_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(MakeOkCancelButtons(this));
}

void CErroraDialog::OnInitDialog()
{
    text_->setPlainText(m_text);
}

int CErroraDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
