#include "editor/compose/editor_dialog.h"

#include "foundation/mailer_settings.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

CEditorDialog::CEditorDialog(QWidget* parent)
    : ExternalProgramDialog({kDialogId,
                             u"外部エディタ"_s,
                             {kUseCheckId, u"外部エディタを使用(&O)"_s},
                             {kPathEditId, u"プログラム(&2):"_s},
                             {kBrowseButtonId, u"参照(&3)"_s},
                             {kParametersEditId, u"パラメータ(&4):"_s},
                             {kAutoStartCheckId, u"自動起動(&5)"_s}},
                            parent)
{}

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
    if (RefusesMissingProgram())
        return;
    m_use = m_useCheck->isChecked() ? 1 : 0;
    m_path = m_pathEdit->text();
    m_parameters = m_parametersEdit->text();
    m_autoStart = m_autoStartCheck->isChecked() ? 1 : 0;
    QDialog::accept();
}
