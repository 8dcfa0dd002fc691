/*
 * Builds the default-client dialog and moves its values between public members and widgets. The
 * constructor only makes the widgets, so the caller can still fill the members before DoModal.
 * showEvent then copies the members into the widgets, and accept checks the widgets and copies
 * them back. After a Cancel the members still hold what the caller put there.
 */
#include "app/default_client_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/beep.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* NoteLine(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Indented by three average characters, so the note reads as belonging to the control above
    // it.
    label->setIndent(label->fontMetrics().averageCharWidth() * 3);
    return label;
}

}  // namespace

CDefaultClientDialog::CDefaultClientDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"標準の設定"_s);
    mailer_ = new QCheckBox(u"標準のメーラーにする(&M)"_s, this);
    mailer_->setObjectName(QString::number(kMailerCheckId));
    // Made in the order they stand, which is the order Tab goes through them.
    account_ = new QComboBox(this);
    account_->setObjectName(QString::number(kAccountComboId));
    account_->setMinimumContentsLength(24);
    newsReader_ = new QCheckBox(u"標準のニュースリーダーにする(&N)"_s, this);
    newsReader_->setObjectName(QString::number(kNewsReaderCheckId));
    browser_ = new QComboBox(this);
    browser_->setObjectName(QString::number(kBrowserComboId));
    browser_->setMinimumContentsLength(24);
    browser_->addItem(u"Microsoft Internet Explorer"_s);
    auto* accountLabel = new QLabel(u"使用アカウント(&A):"_s, this);
    // The buddy makes the label's access key move the focus to the combo box.
    accountLabel->setBuddy(account_);
    auto* browserLabel = new QLabel(u"使用するブラウザ(&B):"_s, this);
    browserLabel->setBuddy(browser_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mailer_);
    layout->addWidget(NoteLine(u"メールアドレスをクリックで、Korviが起動します。"_s, this));
    auto* accountRow = new QFormLayout;
    accountRow->addRow(accountLabel, account_);
    layout->addLayout(accountRow);
    layout->addWidget(newsReader_);
    layout->addWidget(NoteLine(u"ニュースURLをクリックで、Korviが起動します。"_s, this));
    auto* browserRow = new QFormLayout;
    browserRow->addRow(browserLabel, browser_);
    layout->addLayout(browserRow);
    layout->addWidget(NoteLine(u"ブラウザは、Microsoft Internet Explorerが対象です。"_s, this));
    layout->addWidget(new QLabel(u"(注) 上記は、現在の状態を示しているわけではありません。"_s, this));

    auto* buttons = MakeOkCancelButtons(this);
    // The button is found by its object name, the command id in decimal, and the result is used
    // unchecked: MakeOkCancelButtons must give OK that name.
    buttons->findChild<QPushButton*>(QString::number(platform::IDOK))->setText(u"実行"_s);
    // What taking the program back out of the desktop's defaults should do is not settled: the
    // button is there and does nothing.
    auto* undo = new QPushButton(u"解除(&U)"_s, this);
    undo->setObjectName(QString::number(kUndoButtonId));
    undo->setAutoDefault(false);
    buttons->addButton(undo, QDialogButtonBox::ActionRole);
    buttons->addButton(MakeHelpButton(9, kHelpContext, this), QDialogButtonBox::HelpRole);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDefaultClientDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    mailer_->setChecked(m_mailer != 0);
    newsReader_->setChecked(m_newsReader != 0);
    // An index outside the list shows no browser at all. With the single entry added above, 0
    // selects it, while 1 or -1 leaves the box blank.
    browser_->setCurrentIndex(m_browser >= 0 && m_browser < browser_->count() ? m_browser : -1);
    // Cleared first, so that showing the dialog again does not double the lines.
    account_->clear();
    account_->addItem(u"アクティブなアカウント"_s);
    int selected = 0;
    for (int line = 0; line < m_accounts.size(); ++line) {
        account_->addItem(line < m_accountNames.size() ? m_accountNames[line] : QString());
        if (m_accounts[line] + 1 == m_chosenAccount)
            selected = line + 1;
    }
    account_->setCurrentIndex(selected);
    mailer_->setFocus(Qt::OtherFocusReason);
}

void CDefaultClientDialog::accept()
{
    // Both checks come before the first member is written, so a refused OK changes nothing and the
    // dialog stays open.
    if (!mailer_->isChecked() && !newsReader_->isChecked()) {
        platform::RefusalBeep();
        mailer_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int line = account_->currentIndex();
    if (line < 0) {
        platform::RefusalBeep();
        return;
    }
    m_chosenAccount = line == 0 ? 0 : m_accounts[line - 1] + 1;
    m_mailer = mailer_->isChecked() ? 1 : 0;
    m_newsReader = newsReader_->isChecked() ? 1 : 0;
    m_browser = browser_->currentIndex();
    QDialog::accept();
}

int CDefaultClientDialog::DoModal()
{
    return platform::RunModalDialog(u"CDefaultClientDialog"_s, [this] {
        // Translates Qt's result into the platform ids, because callers compare with IDOK.
        return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL);
    });
}
