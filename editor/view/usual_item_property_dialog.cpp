/*
 * Builds a modal options dialog and moves values between its public members and its controls. The
 * constructor only creates the widgets; DoModal fills them from the members, and accept copies
 * them back, so Cancel leaves the edited values behind in the controls. The check boxes are tied
 * to the members by position alone: the table in the constructor and the arrays in OnInitDialog
 * and accept must keep the same order.
 */
#include "editor/view/usual_item_property_dialog.h"

#include "platform/beep.h"
#include "platform/help.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CUsualItemPropertyDialog::CUsualItemPropertyDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"常用アイテムプロパティ"_s);
    const struct {
        int id;
        const char16_t* text;
    } checks[] = {
        {ByDoubleClickId, u"常用アイテムはダブルクリックで選択(&D)"},
        {BodyAtCaretId, u"定型本文はカーソル位置へ挿入(&C)"},
        {CutNameId, u"アドレスは名前の部分をカットして追加(&N)"},
        {GroupsOnlyAtRootId, u"アドレスのルートはグループ名のみ表示(&G)"},
        {NoRootLinesId, u"左端の連結線を非表示(&L)"},
        {CustomIconsId, u"カスタムアイコンを使用(&O)"},
    };
    auto* layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < std::size(checks); ++i) {
        m_checks[i] = new QCheckBox(QString::fromUtf16(checks[i].text), this);
        m_checks[i]->setObjectName(QString::number(checks[i].id));
        // Still created here to keep its index, 5, but placed below the form later.
        if (checks[i].id != CustomIconsId)
            layout->addWidget(m_checks[i]);
    }
    auto* form = new QFormLayout;
    m_label = new QLineEdit(this);
    m_label->setObjectName(QString::number(RootLabelId));
    // The limit also cuts text set by code, so a longer m_rootLabel comes back shortened after OK.
    m_label->setMaxLength(RootLabelLimit);
    m_list1Box = new QComboBox(this);
    m_list1Box->setObjectName(QString::number(List1Id));
    m_list2Box = new QComboBox(this);
    m_list2Box->setObjectName(QString::number(List2Id));
    auto* labelLabel = new QLabel(u"\"常用アドレス\"表示名(&I):"_s, this);
    // The & shortcut in a label's text moves the focus only through its buddy.
    labelLabel->setBuddy(m_label);
    auto* list1Label = new QLabel(u"追加アドレスリスト1(&J):"_s, this);
    list1Label->setBuddy(m_list1Box);
    auto* list2Label = new QLabel(u"追加アドレスリスト2(&K):"_s, this);
    list2Label->setBuddy(m_list2Box);
    form->addRow(labelLabel, m_label);
    form->addRow(list1Label, m_list1Box);
    form->addRow(list2Label, m_list2Box);
    layout->addLayout(form);
    layout->addWidget(m_checks[5]);
    layout->addWidget(new QLabel(u"☆ : 新規画面から適用"_s, this));
    layout->addWidget(new QLabel(u"★ : 次回起動時から有効"_s, this));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(u"キャンセル"_s, QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(u"ヘルプ(&H)"_s, QDialogButtonBox::HelpRole);
    help->setObjectName(QString::number(HelpId));
    // The slot is virtual, so OK runs this class's accept and copies the controls before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowApplicationHelp(HelpContext); });
    layout->addWidget(buttons);
}

void CUsualItemPropertyDialog::OnInitDialog()
{
    const bool values[] = {m_byDoubleClick, m_bodyAtCaret, m_cutName, m_groupsOnlyAtRoot, m_noRootLines, m_customIcons};
    for (std::size_t i = 0; i < std::size(values); ++i)
        m_checks[i]->setChecked(values[i]);
    m_label->setText(m_rootLabel);
    // The pairs hold pointers to the member strings, so clearing a name below changes the member
    // at once, even if the dialog is then cancelled.
    for (auto [box, name] : {std::pair{m_list1Box, &m_list1}, std::pair{m_list2Box, &m_list2}}) {
        box->clear();
        box->addItem(QString());
        box->addItems(m_bookNames);
        // A book that is gone is forgotten: the empty entry stands for none.
        const int found = name->isEmpty() ? -1 : box->findText(*name, Qt::MatchExactly);
        if (found < 0)
            name->clear();
        // The empty entry shifts the books by one: with books A and B, B is found at 2, while a
        // missing C gives -1 and selects 0.
        box->setCurrentIndex(found < 0 ? 0 : found);
    }
}

// On refusal name stays untouched.
bool CUsualItemPropertyDialog::TakeBookName(QComboBox* list, QString& name)
{
    if (list->currentIndex() < 0) {
        platform::RefusalBeep();
        list->setFocus();
        return false;
    }
    name = list->currentIndex() == 0 ? QString() : list->currentText();
    return true;
}

void CUsualItemPropertyDialog::accept()
{
    QString list1;
    QString list2;
    // Both names go into locals first, so a refusal changes no member and keeps the dialog open;
    // the first refused list keeps the focus because the second is not tried.
    if (!TakeBookName(m_list1Box, list1) || !TakeBookName(m_list2Box, list2))
        return;
    m_list1 = list1;
    m_list2 = list2;
    bool* values[]
        = {&m_byDoubleClick, &m_bodyAtCaret, &m_cutName, &m_groupsOnlyAtRoot, &m_noRootLines, &m_customIcons};
    for (std::size_t i = 0; i < std::size(values); ++i)
        *values[i] = m_checks[i]->isChecked();
    m_rootLabel = m_label->text();
    QDialog::accept();
}

int CUsualItemPropertyDialog::DoModal()
{
    // Runs on each call, so members set after construction are shown.
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}
