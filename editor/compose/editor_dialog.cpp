#include "editor/compose/editor_dialog.h"

#include "foundation/mailer_settings.h"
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

CEditorDialog::CEditorDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(u"外部エディタ"_s);

    m_useCheck = new QCheckBox(u"外部エディタを使用(&O)"_s, this);
    m_useCheck->setObjectName(QString::number(kUseCheckId));
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setObjectName(QString::number(kPathEditId));
    m_pathEdit->setMaxLength(kMaxTextLength);
    auto* browse = new QPushButton(u"参照(&3)"_s, this);
    browse->setObjectName(QString::number(kBrowseButtonId));
    browse->setAutoDefault(false);
    m_parametersEdit = new QLineEdit(this);
    m_parametersEdit->setObjectName(QString::number(kParametersEditId));
    m_parametersEdit->setMaxLength(kMaxTextLength);
    m_autoStartCheck = new QCheckBox(u"自動起動(&5)"_s, this);
    m_autoStartCheck->setObjectName(QString::number(kAutoStartCheckId));

    auto* pathLabel = new QLabel(u"プログラム(&2):"_s, this);
    pathLabel->setBuddy(m_pathEdit);
    auto* parametersLabel = new QLabel(u"パラメータ(&4):"_s, this);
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
    connect(buttons, &QDialogButtonBox::accepted, this, &CEditorDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEditorDialog::reject);
    connect(browse, &QPushButton::clicked, this, &CEditorDialog::OnBrowse);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_useCheck);
    layout->addLayout(grid);
    layout->addWidget(m_autoStartCheck);
    layout->addWidget(buttons);
    setTabOrder(m_useCheck, m_pathEdit);
    setTabOrder(m_pathEdit, browse);
    setTabOrder(browse, m_parametersEdit);
    setTabOrder(m_parametersEdit, m_autoStartCheck);
}

void CEditorDialog::TakeValues()
{
    m_useCheck->setChecked(m_use != 0);
    m_pathEdit->setText(m_path.left(kMaxTextLength));
    m_parametersEdit->setText(m_parameters.left(kMaxTextLength));
    m_autoStartCheck->setChecked(m_autoStart != 0);
}

void CEditorDialog::showEvent(QShowEvent* event)
{
    TakeValues();
    QDialog::showEvent(event);
}

void CEditorDialog::LoadFromSettings()
{
    m_use = UseExternalEditor;
    m_path = ExternalEditorPath;
    m_parameters = ExternalEditorParam;
    m_autoStart = AutoExternalEditor;
}

void CEditorDialog::StoreToSettings() const
{
    UseExternalEditor = m_use;
    ExternalEditorPath = m_path;
    ExternalEditorParam = m_parameters;
    AutoExternalEditor = m_autoStart;
}

void CEditorDialog::accept()
{
    // An editor in use needs its program.
    if (m_useCheck->isChecked() && m_pathEdit->text().isEmpty()) {
        platform::RefusalBeep();
        m_pathEdit->setFocus();
        m_pathEdit->selectAll();
        return;
    }
    m_use = m_useCheck->isChecked() ? 1 : 0;
    m_path = m_pathEdit->text();
    m_parameters = m_parametersEdit->text();
    m_autoStart = m_autoStartCheck->isChecked() ? 1 : 0;
    QDialog::accept();
}

QString CEditorDialog::ChooseProgramFile()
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

void CEditorDialog::OnBrowse()
{
    const QString path = ChooseProgramFile();
    if (path.isEmpty())
        return;
    m_pathEdit->setText(path);
    m_pathEdit->selectAll();
    m_pathEdit->setFocus();
}
