/*
 * Registers extra header templates through the shared template dialog and adds two combos above
 * it, the account and the From text. The kind record hands the base class its limits, labels and
 * store functions; the base then runs AfterInitDialog at the end of each start, CheckContent on
 * Add and Replace, and CheckBeforeOk before it writes files. Picking an account only refills the
 * From edit; m_from and m_accountIndex change when OK passes the checks here.
 */
#include "editor/template/exheader_dialog.h"

#include "foundation/message_box.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

TemplateKind ExtraHeaderKind()
{
    TemplateKind kind;
    kind.className = u"CExheaderDialog"_s;
    kind.templateId = CExheaderDialog::TemplateId;
    kind.caption = u"拡張"_s;
    kind.capacity = kMaxExtraHeaderTitles;
    kind.contentLimit = kExtraHeaderContentLimit;
    kind.replaceButtonId = CExheaderDialog::ReplaceButtonId;
    kind.helpContext = CExheaderDialog::HelpContext;
    kind.titleLabel = u"拡張ヘッダ(&T):"_s;
    kind.contentLabel = u"内容(&B):"_s;
    kind.readContent = CTemplateManeger::ReadExtraHeaderContent;
    kind.writeContent = CTemplateManeger::WriteExtraHeaderContent;
    kind.deleteContent = CTemplateManeger::DeleteExtraHeaderContent;
    return kind;
}

// The accounts the combo offers: the folder tree's top-level accounts in tree order, or every
// used account when there is no tree; at most kMaxAccounts.
std::vector<int> OfferedAccounts()
{
    const CAccountManeger& accounts = TheAccountManager();
    std::vector<int> offered;
    for (const int index : AccountServices().TreeAccountOrder()) {
        // An index the tree names but the account table does not hold as used is skipped; the rest
        // keep the tree's order.
        if (accounts.IsAccountUsed(index) && offered.size() < size_t(kMaxAccounts))
            offered.push_back(index);
    }
    // Also reached when the tree names accounts but none of them is in use.
    if (offered.empty()) {
        for (int index = 0; index < kMaxAccounts; ++index) {
            if (accounts.IsAccountUsed(index))
                offered.push_back(index);
        }
    }
    return offered;
}

}  // namespace

CExheaderDialog::CExheaderDialog(QWidget* parent) : CTemplateDialog(ExtraHeaderKind(), parent)
{
    auto* accountLabel = new QLabel(u"アカウント(&C):"_s, this);
    account_ = new QComboBox(this);
    account_->setObjectName(QString::number(AccountComboId));
    accountLabel->setBuddy(account_);
    // activated comes only from a choice by the user, so filling the combo in AfterInitDialog does
    // not replace the caller's From text.
    connect(account_, &QComboBox::activated, this, [this] { OnAccountChanged(); });

    auto* fromLabel = new QLabel(u"&From:"_s, this);
    from_ = new QComboBox(this);
    from_->setObjectName(QString::number(FromComboId));
    from_->setEditable(true);
    // Enter in the edit must not add the typed text to the list of account addresses.
    from_->setInsertPolicy(QComboBox::NoInsert);
    from_->lineEdit()->setMaxLength(MaxFromChars);
    from_->setMinimumWidth(from_->fontMetrics().averageCharWidth() * 40);
    fromLabel->setBuddy(from_);

    auto* grid = new QGridLayout;
    grid->addWidget(accountLabel, 0, 0);
    grid->addWidget(account_, 0, 1);
    grid->addWidget(fromLabel, 1, 0);
    grid->addWidget(from_, 1, 1);
    grid->setColumnStretch(1, 1);
    ExtraRows()->addLayout(grid);
    ExtraRows()->addWidget(new QLabel(u"(注) XXX: YYY 形式で指定.。"_s, this));

    // The account and its From come first, then the common controls.
    setTabOrder(account_, from_);
    setTabOrder(from_, TitleEdit());
}

void CExheaderDialog::AfterInitDialog()
{
    const CAccountManeger& accounts = TheAccountManager();
    {
        const QSignalBlocker quiet(from_);
        from_->clear();
        for (int index = 0; index < kMaxAccounts; ++index) {
            if (accounts.IsAccountUsed(index))
                from_->addItem(accounts.MakeFromAddress(index));
        }
        // Set after the items: the first item added to an empty combo becomes current and puts its
        // own text in the edit.
        from_->setEditText(m_from);
        from_->lineEdit()->selectAll();
    }
    m_accountIndexes = OfferedAccounts();
    {
        const QSignalBlocker quiet(account_);
        account_->clear();
        for (const int index : m_accountIndexes)
            account_->addItem(accounts.GetAccountName(index), index);
        // findData gives -1 for an account that is not offered, and the first row stands in: with
        // accounts 2 and 0 offered and m_accountIndex 5, account 2 is shown. An empty combo gets
        // no current row.
        const int preset = account_->findData(m_accountIndex);
        account_->setCurrentIndex(preset >= 0 ? preset : (account_->count() > 0 ? 0 : -1));
    }
    const bool choosing = m_accountChoice != 0;
    account_->setEnabled(choosing);
    from_->setEnabled(choosing);
    if (choosing)
        account_->setFocus();
}

void CExheaderDialog::OnAccountChanged()
{
    // With no current row currentData() is invalid and toInt() gives 0, which can be a real
    // account index, so currentIndex() is tested as well.
    const int index = account_->currentData().toInt();
    if (account_->currentIndex() >= 0 && TheAccountManager().IsAccountUsed(index))
        from_->setEditText(TheAccountManager().MakeFromAddress(index));
}

bool CExheaderDialog::CheckContent(QString& content) const
{
    if (!CTemplateDialog::CheckContent(content))
        return false;
    // Only whole header lines of the user's own fields: anything else would add or hide a field.
    bool error = false;
    const QString lines = TheMailManager().NormalizeExtraHeaderText(content, content.size(), &error);
    if (error || lines.isEmpty())
        return false;
    // The dialog stores this normalized text, not the text as typed.
    content = lines;
    return true;
}

bool CExheaderDialog::CheckBeforeOk()
{
    if (m_accountChoice != 0 && account_->currentIndex() < 0) {
        account_->setFocus();
        platform::RefusalBeep();
        return false;
    }
    // A pasted line break would end the From line of the message: it stands as a blank.
    QString from = from_->currentText();
    // One character for one: "a\r\nb" becomes a, two blanks, b, so the length stays the same for
    // the check below.
    from.replace(u'\r', u' ').replace(u'\n', u' ');
    if (from.size() > MaxFromChars) {
        MessageBoxByStringId(FieldTooLongStringId, platform::MB_OK | platform::MB_ICONWARNING,
                             QString::number(MaxFromChars));
        from_->setFocus();
        return false;
    }
    // With the choice off the caller's account index stays as it came in, while the From text is
    // still handed back.
    if (m_accountChoice != 0)
        m_accountIndex = account_->currentData().toInt();
    m_from = from;
    return true;
}
