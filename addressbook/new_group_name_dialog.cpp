#include "addressbook/new_group_name_dialog.h"

#include "addressbook/address_icons_widgets.h"
#include "addressbook/adr_maneger.h"
#include "addressbook/group_add_dialog.h"
#include "foundation/dialog_buttons_widgets.h"
#include "platform/modal.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CNewGroupNameDialog::CNewGroupNameDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"新規グループ"_s);
    name_ = new QLineEdit(this);
    name_->setObjectName(QString::fromUtf16(NameName));
    name_->setMaxLength(kMaxGroupNameLength);
    name_->setMinimumWidth(260);
    parent_ = new QComboBox(this);
    parent_->setObjectName(QString::fromUtf16(ParentName));
    icon_ = new QComboBox(this);
    icon_->setObjectName(QString::fromUtf16(IconName));
    memo_ = new QLineEdit(this);
    memo_->setObjectName(QString::fromUtf16(MemoName));
    memoLabel_ = new QLabel(this);
    memoLabel_->setBuddy(memo_);

    auto* form = new QFormLayout;
    form->addRow(u"グループ名(&N):"_s, name_);
    form->addRow(u"親グループ(&P):"_s, parent_);
    form->addRow(u"アイコン(&I):"_s, icon_);
    form->addRow(memoLabel_, memo_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
}

int CNewGroupNameDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CNewGroupNameDialog::OnInitDialog()
{
    FillAddressIconBox(icon_);
    std::array<QString, kMemoFieldCount> memos;
    icon_->setCurrentIndex(CAdrManeger::ParseMemoLine(m_memoLine, memos));
    memo_->setText(memos[0]);
    memoLabel_->setText(m_memoColumnTitle + u"(&0):"_s);
    if (m_isNew == 0)
        setWindowTitle(u"置換"_s);
    QStringList names;
    if (m_bookIndex >= 0 && size_t(m_bookIndex) < m_books.size())
        CAdrManeger::ListGroupNames(m_books[size_t(m_bookIndex)], names, true);
    FillGroupParentBox(parent_, names, m_parentName);
    name_->setText(m_name);
    name_->setFocus(Qt::OtherFocusReason);
    name_->selectAll();
}

void CNewGroupNameDialog::accept()
{
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        RefuseGroupDialogField(name_);
        return;
    }
    // A group being edited keeps its own name.
    const bool ownName = m_isNew == 0 && name == m_name;
    const int book = ownName ? -1 : FindBookWithGroup(m_books, name);
    if (book >= 0) {
        RefuseGroupNameInUse(name_, m_books[size_t(book)].name);
        return;
    }
    if (!IsValidGroupName(name)) {
        RefuseGroupDialogField(name_);
        return;
    }
    if (memo_->text().size() > kMaxMemoLength) {
        RefuseGroupDialogField(memo_);
        return;
    }
    QString parent;
    if (!ChosenGroupParent(parent_, parent)) {
        RefuseGroupDialogField(parent_);
        return;
    }
    if (icon_->currentIndex() < 0) {
        RefuseGroupDialogField(icon_);
        return;
    }
    m_name = name;
    m_parentName = parent;
    m_memoLine = MakeGroupMemoLine(icon_->currentIndex(), memo_->text());
    QDialog::accept();
}
