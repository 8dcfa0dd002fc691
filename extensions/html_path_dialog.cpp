#include "extensions/html_path_dialog.h"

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

CHtmlPathDialog::CHtmlPathDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(u"HTMLエディタ"_s);

    m_useCheck = new QCheckBox(u"HTMLエディタを使用(&U)"_s, this);
    m_useCheck->setObjectName(QString::number(kUseEditorCheckId));
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setObjectName(QString::number(kPathEditId));
    m_pathEdit->setMaxLength(kMaxTextLength);
    auto* browse = new QPushButton(u"参照(&R)"_s, this);
    browse->setObjectName(QString::number(kBrowseButtonId));
    browse->setAutoDefault(false);
    m_parametersEdit = new QLineEdit(this);
    m_parametersEdit->setObjectName(QString::number(kParametersEditId));
    m_parametersEdit->setMaxLength(kMaxTextLength);
    m_autoStartCheck = new QCheckBox(u"自動起動(&G)"_s, this);
    m_autoStartCheck->setObjectName(QString::number(kAutoStartCheckId));
    m_noAutoNewCheck = new QCheckBox(u"新規時は自動起動しない(&D)"_s, this);
    m_noAutoNewCheck->setObjectName(QString::number(kNoAutoStartForNewCheckId));

    // The path has no mnemonic of its own: the dialog opens on it.
    auto* pathLabel = new QLabel(u"パス:"_s, this);
    pathLabel->setBuddy(m_pathEdit);
    auto* parametersLabel = new QLabel(u"パラメータ(&P):"_s, this);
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
    connect(buttons, &QDialogButtonBox::accepted, this, &CHtmlPathDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CHtmlPathDialog::reject);
    connect(browse, &QPushButton::clicked, this, &CHtmlPathDialog::OnBrowse);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_useCheck);
    layout->addLayout(grid);
    layout->addWidget(m_autoStartCheck);
    layout->addWidget(m_noAutoNewCheck);
    layout->addWidget(buttons);
    setTabOrder(m_useCheck, m_pathEdit);
    setTabOrder(m_pathEdit, browse);
    setTabOrder(browse, m_parametersEdit);
    setTabOrder(m_parametersEdit, m_autoStartCheck);
    setTabOrder(m_autoStartCheck, m_noAutoNewCheck);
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
    // An editor in use needs its program.
    if (m_useCheck->isChecked() && m_pathEdit->text().isEmpty()) {
        platform::RefusalBeep();
        m_pathEdit->setFocus();
        return;
    }
    useEditor = m_useCheck->isChecked();
    path = m_pathEdit->text();
    parameters = m_parametersEdit->text();
    autoStart = m_autoStartCheck->isChecked();
    noAutoStartForNew = m_noAutoNewCheck->isChecked();
    QDialog::accept();
}

QString CHtmlPathDialog::ChooseProgramFile()
{
    // Programs on Linux carry no extension: the filter shows every file.
    QFileDialog dialog(this, u"参照"_s);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({u"すべてのファイル (*)"_s});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void CHtmlPathDialog::OnBrowse()
{
    const QString path = ChooseProgramFile();
    if (path.isEmpty())
        return;
    m_pathEdit->setText(path);
    m_pathEdit->selectAll();
    m_pathEdit->setFocus();
}
