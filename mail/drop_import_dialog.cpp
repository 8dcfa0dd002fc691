#include "mail/drop_import_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "platform/modal.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct KindButton {
    int id;
    int kind;
    QStringView text;
};

constexpr KindButton KindButtons[] = {
    {CDropImportDialog::EmlFileId, CDropImportDialog::EmlFileKind, u"emlファイル(*.eml)"},
    {CDropImportDialog::UnicodeMailboxId, CDropImportDialog::UnicodeMailboxKind,
     u"Korviメールボックス(unicode)(*.mbx)"},
    {CDropImportDialog::RawLogMailboxId, CDropImportDialog::RawLogMailboxKind, u"Korviメールボックス(生ログ)(*.mbx)"},
    {CDropImportDialog::UnixMboxId, CDropImportDialog::UnixMboxKind, u"UNIX MBOX(*.txt; *.mbx; *.*)"},
};

// The button of a kind; kinds the dialog does not offer (3 to 6, or out of range) fall to eml.
int ButtonOfKind(int kind)
{
    for (const KindButton& button : KindButtons) {
        if (button.kind == kind)
            return button.id;
    }
    return CDropImportDialog::EmlFileId;
}

int KindOfButton(int id)
{
    for (const KindButton& button : KindButtons) {
        if (button.id == id)
            return button.kind;
    }
    return CDropImportDialog::EmlFileKind;
}

}  // namespace

CDropImportDialog::CDropImportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"インポート"_s);

    // The separator string only travels with the dialog: none of the kinds offered here uses it.
    separator_ = new QLineEdit(this);
    separator_->setObjectName(QString::number(SeparatorId));
    separator_->setMaxLength(MaxTextChars);
    separator_->hide();

    auto* targetLabel = new QLabel(u"インポート先(&T):"_s, this);
    target_ = new QLineEdit(this);
    target_->setObjectName(QString::number(TargetId));
    target_->setMaxLength(MaxTextChars);
    target_->setReadOnly(true);
    target_->setMinimumWidth(target_->fontMetrics().averageCharWidth() * 56);
    targetLabel->setBuddy(target_);

    auto* types = new QGroupBox(u"ファイルの種類"_s, this);
    auto* typeRows = new QVBoxLayout(types);
    kinds_ = new QButtonGroup(this);
    for (const KindButton& button : KindButtons) {
        auto* radio = new QRadioButton(button.text.toString(), types);
        radio->setObjectName(QString::number(button.id));
        kinds_->addButton(radio, button.id);
        typeRows->addWidget(radio);
    }

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(HelpId, HelpContext, this), QDialogButtonBox::HelpRole);

    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(targetLabel);
    targetRow->addWidget(target_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(targetRow);
    layout->addWidget(types);
    layout->addWidget(
        new QLabel(u"添付ファイルや開くファイルとしてDropしたい場合には、\n"
                   "キャンセルボタン押下後、フォルダ画面外へDropします。"_s,
                   this));
    layout->addWidget(buttons);
}

void CDropImportDialog::OnInitDialog()
{
    separator_->setText(m_text1.left(MaxTextChars));
    target_->setText(m_text2.left(MaxTextChars));
    target_->setCursorPosition(0);
    QAbstractButton* checked = kinds_->button(ButtonOfKind(m_importKind));
    m_importKind = KindOfButton(kinds_->id(checked));
    checked->setChecked(true);
    checked->setFocus(Qt::OtherFocusReason);
}

void CDropImportDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Files come from another program's window; the question must not stay behind it.
    raise();
    activateWindow();
}

int CDropImportDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CDropImportDialog::accept()
{
    m_text1 = separator_->text();
    m_text2 = target_->text();
    m_importKind = KindOfButton(kinds_->checkedId());
    QDialog::accept();
}

bool AskDropImportType(const QString& targetName)
{
    return platform::RunModalDialog(u"CDropImportDialog"_s,
                                    [&targetName] {
                                        CDropImportDialog dialog;
                                        dialog.m_text1 = DropImportSepStr;
                                        dialog.m_text2 = targetName;
                                        dialog.m_importKind = DropImportType;
                                        const int answer = dialog.DoModal();
                                        if (answer == platform::IDOK) {
                                            DropImportSepStr = dialog.m_text1;
                                            DropImportType = dialog.m_importKind;
                                        }
                                        return answer;
                                    })
           == platform::IDOK;
}
