/*
 * Asks for a group's name, parent, icon and memo and hands the answers back in the public members,
 * without changing a book. DoModal copies those members into the shared group fields and opens the
 * dialog. The override of accept writes them back only after its last check, so a refusal or a
 * Cancel leaves them as they were.
 */
#include "addressbook/new_group_name_dialog.h"

#include "addressbook/adr_maneger.h"
#include "foundation/dialog_buttons_widgets.h"
#include "platform/modal.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CNewGroupNameDialog::CNewGroupNameDialog(QWidget* parent) : QDialog(parent), fields_(this)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"新規グループ"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields_.form);
    layout->addWidget(MakeOkCancelButtons(this));
}

int CNewGroupNameDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CNewGroupNameDialog::OnInitDialog()
{
    fields_.ShowMemoLine(m_memoLine);
    fields_.memoLabel->setText(m_memoColumnTitle + u"(&0):"_s);
    if (m_isNew == 0)
        setWindowTitle(u"置換"_s);
    QStringList names;
    // Without a valid book index the parent box offers the root item alone.
    if (m_bookIndex >= 0 && size_t(m_bookIndex) < m_books.size())
        CAdrManeger::ListGroupNames(m_books[size_t(m_bookIndex)], names, true);
    FillGroupParentBox(fields_.parent, names, m_parentName);
    fields_.ShowName(m_name);
    fields_.name->setFocus(Qt::OtherFocusReason);
    fields_.name->selectAll();
}

void CNewGroupNameDialog::accept()
{
    const QString name = fields_.name->text().trimmed();
    if (name.isEmpty()) {
        RefuseGroupDialogField(fields_.name);
        return;
    }
    // A group being edited keeps its own name.
    const bool ownName = m_isNew == 0 && name == m_name;
    const int book = ownName ? -1 : FindBookWithGroup(m_books, name);
    if (book >= 0) {
        RefuseGroupNameInUse(fields_.name, m_books[size_t(book)].name);
        return;
    }
    // This test covers the group's own name too; only the in-use search is skipped for it.
    if (!IsValidGroupName(name)) {
        RefuseGroupDialogField(fields_.name);
        return;
    }
    // No maximum is set on the memo field, so its length is measured here: 100 characters pass,
    // 101 are refused.
    if (fields_.memo->text().size() > kMaxMemoLength) {
        RefuseGroupDialogField(fields_.memo);
        return;
    }
    QString parent;
    QString memoLine;
    if (!fields_.TakeChoices(parent, memoLine))
        return;
    m_name = name;
    m_parentName = parent;
    m_memoLine = memoLine;
    QDialog::accept();
}
