/*
 * Builds two small fixed-size dialogs in code. The parameter dialog copies m_parameter into its
 * edit field when shown and back only on OK, so the caller sets it before DoModal and reads it
 * afterwards. The waiting window has no such exchange: its constructor lays it out, places it and
 * shows it.
 */
#include "app/prompt_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/modal.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CPromptDialog::CPromptDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"パラメータの設定"_s);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::number(kParameterEditId));
    edit_->setMaxLength(kParameterUnits);
    edit_->setMinimumWidth(edit_->fontMetrics().averageCharWidth() * 40);
    auto* label = new QLabel(u"パラメータ(&P):"_s, this);
    label->setBuddy(edit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addWidget(MakeOkCancelButtons(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CPromptDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Cut here because setMaxLength limits the field, not m_parameter, which the caller may set to
    // any length.
    edit_->setText(m_parameter.left(kParameterUnits));
    edit_->selectAll();
    edit_->setFocus(Qt::OtherFocusReason);
}

// Cancel does not come through here, so m_parameter then keeps the caller's value.
void CPromptDialog::accept()
{
    m_parameter = edit_->text();
    QDialog::accept();
}

int CPromptDialog::DoModal()
{
    return platform::RunModalDialog(u"CPromptDialog"_s, [this] {
        return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL);
    });
}

CWaitProcDialog::CWaitProcDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint)
{
    setObjectName(QString::number(kTemplateId));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"PGP処理中..."_s, this));
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The final size is needed before centring. Around a centre of (500, 400), a 200 by 80 window
    // has its own centre at (99, 39) and moves to (401, 361). With neither parent nor screen the
    // rectangle is invalid and the move is left out.
    adjustSize();
    const QRect around
        = parent ? parent->window()->frameGeometry()
                 : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect());
    if (around.isValid())
        move(around.center() - rect().center());
    show();
}
