/*
 * Asks for one line of text in a modal box. The constructor builds the field and buttons once;
 * DoModal copies m_subject into the field, runs the dialog and writes the text back only on
 * acceptance, so a cancelled prompt leaves the caller's value as it was.
 */
#include "editor/compose/subject_prompt_dialog.h"

#include "editor/compose/header_bar_rules.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CSubjectPromptDialog::CSubjectPromptDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"件名"_s);
    auto* label = new QLabel(u"件名(&S):"_s, this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::number(SubjectEditId));
    // The limit also cuts text set by setText, so an overlong m_subject is already shown
    // shortened.
    edit_->setMaxLength(SubjectPromptMaximum);
    edit_->setMinimumWidth(320);
    label->setBuddy(edit_);
    auto* buttons = new QDialogButtonBox(this);
    // The default button takes Enter, so typing a subject and pressing Enter accepts it.
    buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(u"キャンセル"_s, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(edit_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

int CSubjectPromptDialog::DoModal()
{
    edit_->setText(m_subject);
    edit_->setFocus();
    if (exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    // A pasted line break would end the header line: it stands as a blank, as in the field.
    m_subject = BlankLineBreaks(edit_->text()).left(SubjectPromptMaximum);
    return platform::IDOK;
}
