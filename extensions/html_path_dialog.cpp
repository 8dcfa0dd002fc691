/*
 * Lets the user set up the external HTML editor on the common program form, with one check added
 * for new messages. Values travel from the settings to the public members, on showing to the
 * controls, on OK back to the members, and to the settings when StoreToSettings is called.
 */
#include "extensions/html_path_dialog.h"

#include "foundation/mailer_settings.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

CHtmlPathDialog::CHtmlPathDialog(QWidget* parent)
    : ExternalProgramDialog({kDialogId,
                             u"HTMLエディタ"_s,
                             {kUseEditorCheckId, u"HTMLエディタを使用(&U)"_s},
                             // The path has no mnemonic of its own: the dialog opens on it.
                             {kPathEditId, u"パス:"_s},
                             {kBrowseButtonId, u"参照(&R)"_s},
                             {kParametersEditId, u"パラメータ(&P):"_s},
                             {kAutoStartCheckId, u"自動起動(&G)"_s}},
                            parent)
{
    m_noAutoNewCheck = new QCheckBox(u"新規時は自動起動しない(&D)"_s, this);
    m_noAutoNewCheck->setObjectName(QString::number(kNoAutoStartForNewCheckId));
    // Added after the base constructor has finished, as AddCheck needs the layout and the tab
    // order's end set there.
    AddCheck(m_noAutoNewCheck);
}

void CHtmlPathDialog::LoadFromSettings()
{
    useEditor = UseHtmlEditor != 0;
    path = HtmlEditorPath;
    parameters = HtmlEditorParam;
    autoStart = AutoHtmlEditor != 0;
    noAutoStartForNew = NotAutoNew != 0;
}

void CHtmlPathDialog::StoreToSettings() const
{
    UseHtmlEditor = useEditor ? 1 : 0;
    HtmlEditorPath = path;
    HtmlEditorParam = parameters;
    AutoHtmlEditor = autoStart ? 1 : 0;
    NotAutoNew = noAutoStartForNew ? 1 : 0;
}

void CHtmlPathDialog::showEvent(QShowEvent* event)
{
    // Filled on showing and not in the constructor, so values the caller sets in between are the
    // ones displayed.
    m_useCheck->setChecked(useEditor);
    m_pathEdit->setText(path.left(kMaxTextLength));
    m_parametersEdit->setText(parameters.left(kMaxTextLength));
    m_autoStartCheck->setChecked(autoStart);
    m_noAutoNewCheck->setChecked(noAutoStartForNew);
    QDialog::showEvent(event);
    m_pathEdit->setFocus();
    m_pathEdit->selectAll();
}

void CHtmlPathDialog::accept()
{
    // Returning before the copies keeps the members unchanged while the dialog stays open; Cancel
    // leaves them unchanged too.
    if (RefusesMissingProgram())
        return;
    useEditor = m_useCheck->isChecked();
    path = m_pathEdit->text();
    parameters = m_parametersEdit->text();
    autoStart = m_autoStartCheck->isChecked();
    noAutoStartForNew = m_noAutoNewCheck->isChecked();
    QDialog::accept();
}
