/*
 * Builds the common form for naming an external program from the ids and texts a derived dialog
 * passes in. The base class lays out the controls, answers the browse button and offers the check
 * for a missing program; filling the fields and taking them back is left to the derived class,
 * which also has to call RefusesMissingProgram from its own accept. Further checks go in through
 * AddCheck, which extends both the layout and the tab order.
 */
#include "extensions/external_program_dialog.h"

#include "platform/beep.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ExternalProgramDialog::ExternalProgramDialog(const Form& form, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(form.dialogId));
    setWindowTitle(form.title);

    m_useCheck = new QCheckBox(form.use.text, this);
    m_useCheck->setObjectName(QString::number(form.use.id));
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setObjectName(QString::number(form.path.id));
    m_pathEdit->setMaxLength(kMaxTextLength);
    auto* browse = new QPushButton(form.browse.text, this);
    browse->setObjectName(QString::number(form.browse.id));
    // Buttons in a dialog are auto-default in Qt, so without this Enter in a field could open the
    // file dialog instead of pressing OK.
    browse->setAutoDefault(false);
    m_parametersEdit = new QLineEdit(this);
    m_parametersEdit->setObjectName(QString::number(form.parameters.id));
    m_parametersEdit->setMaxLength(kMaxTextLength);
    m_autoStartCheck = new QCheckBox(form.autoStart.text, this);
    m_autoStartCheck->setObjectName(QString::number(form.autoStart.id));

    auto* pathLabel = new QLabel(form.path.text, this);
    // The buddy receives the focus when the label's mnemonic is pressed.
    pathLabel->setBuddy(m_pathEdit);
    auto* parametersLabel = new QLabel(form.parameters.text, this);
    parametersLabel->setBuddy(m_parametersEdit);

    auto* grid = new QGridLayout;
    grid->addWidget(pathLabel, 0, 0);
    grid->addWidget(m_pathEdit, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(parametersLabel, 1, 0);
    grid->addWidget(m_parametersEdit, 1, 1, 1, 2);
    grid->setColumnMinimumWidth(1, 280);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"OK"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"キャンセル"_s);
    // accept is virtual, so the signal reaches the derived class's override, where the missing
    // program is refused.
    connect(buttons, &QDialogButtonBox::accepted, this, &ExternalProgramDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExternalProgramDialog::reject);
    connect(browse, &QPushButton::clicked, this, &ExternalProgramDialog::OnBrowse);

    m_checks = new QVBoxLayout;
    m_checks->addWidget(m_autoStartCheck);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_useCheck);
    layout->addLayout(grid);
    layout->addLayout(m_checks);
    layout->addWidget(buttons);
    setTabOrder(m_useCheck, m_pathEdit);
    setTabOrder(m_pathEdit, browse);
    setTabOrder(browse, m_parametersEdit);
    setTabOrder(m_parametersEdit, m_autoStartCheck);
    // Remembered so that AddCheck can continue the chain from here.
    m_lastInTabOrder = m_autoStartCheck;
}

void ExternalProgramDialog::AddCheck(QCheckBox* check)
{
    m_checks->addWidget(check);
    // The check must belong to this dialog, since Qt links the tab order only within one window.
    // Moving the end on afterwards puts a second added check behind the first.
    setTabOrder(m_lastInTabOrder, check);
    m_lastInTabOrder = check;
}

bool ExternalProgramDialog::RefusesMissingProgram()
{
    // An unused editor may have an empty path. Only emptiness is tested, not whether the file
    // exists.
    if (!m_useCheck->isChecked() || !m_pathEdit->text().isEmpty())
        return false;
    platform::RefusalBeep();
    m_pathEdit->setFocus();
    m_pathEdit->selectAll();
    return true;
}

QString ExternalProgramDialog::ChooseProgramFile()
{
    // Programs on Linux carry no extension: the filter shows every file.
    QFileDialog dialog(this, u"参照"_s);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters({u"すべてのファイル (*)"_s});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void ExternalProgramDialog::OnBrowse()
{
    const QString path = ChooseProgramFile();
    // Cancelling leaves the path as it was typed.
    if (path.isEmpty())
        return;
    m_pathEdit->setText(path);
    m_pathEdit->selectAll();
    m_pathEdit->setFocus();
}
