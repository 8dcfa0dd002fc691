/*
 * Asks the user for one list entry, an item and a text, in a modal dialog whose base class both
 * lists share. The caller fills the public members, DoModal copies them into the controls, and
 * accept checks the controls and writes them back when they pass. The reject dialog puts a warning
 * ahead of that check, and the spam dialog adds a check box whose state is stored through
 * KeepChoice.
 */
#include "rules/reject/spam_add_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/message_box.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QStringList RejectItemNames()
{
    return {u"From:"_s, u"To:"_s, u"Subject:"_s, u"X-Mailer:"_s, u"Received:"_s};
}

QStringList SpamItemNames()
{
    return {u"From:"_s, u"To:"_s, u"Subject:"_s, u"X-Mailer:"_s, u"本文:"_s};
}

SpamAddDialogBase::SpamAddDialogBase(int templateId, const QString& title, const QStringList& itemNames,
                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::number(templateId));
    setWindowTitle(title);
    item_ = new QComboBox(this);
    item_->setObjectName(QString::fromUtf16(ItemName));
    item_->addItems(itemNames);
    text_ = new QComboBox(this);
    text_->setObjectName(QString::fromUtf16(TextName));
    text_->setEditable(true);
    text_->setInsertPolicy(QComboBox::NoInsert);
    text_->setMinimumContentsLength(40);
    auto* form = new QFormLayout;
    form->addRow(u"この項目が(&T)"_s, item_);
    form->addRow(u"この文字列を含む時(&S)"_s, text_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so this swaps
    // in the candidate of a picked item while OnInitDialog has to set the text itself.
    connect(item_, &QComboBox::activated, this, [this](int index) {
        if (m_hasCandidates && index >= 0 && index < SpamItemCount)
            text_->setEditText(m_candidates[size_t(index)]);
    });
}

void SpamAddDialogBase::OnInitDialog()
{
    text_->clear();
    if (m_hasCandidates) {
        for (const QString& candidate : m_candidates)
            text_->addItem(candidate);
        if (m_prevType >= 0 && m_prevType < SpamItemCount)
            m_item = m_prevType;
        // Set after the addItem calls, because an editable combo takes the first item added as its
        // text. With candidates, m_text is not used.
        text_->setEditText(m_candidates[size_t(std::clamp(m_item, 0, SpamItemCount - 1))]);
    } else {
        text_->setEditText(m_text);
    }
    // An item out of range selects nothing, and accept then refuses until one is chosen.
    item_->setCurrentIndex(m_item >= 0 && m_item < SpamItemCount ? m_item : -1);
}

int SpamAddDialogBase::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void SpamAddDialogBase::accept()
{
    const int item = item_->currentIndex();
    const QString text = text_->currentText();
    if (item < 0) {
        platform::RefusalBeep();
        item_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (text.isEmpty() && item >= SpamItemMailer) {
        platform::RefusalBeep();
        text_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (text.size() > kMaxEntryTextLength) {
        platform::RefusalBeep();
        text_->setFocus(Qt::OtherFocusReason);
        text_->lineEdit()->selectAll();
        return;
    }
    // Reached once all checks have passed, so a refused OK leaves the members as they were.
    m_item = item;
    m_text = text;
    m_prevType = item;
    KeepChoice();
    QDialog::accept();
}

CRmaddDialog::CRmaddDialog(QWidget* parent)
    : SpamAddDialogBase(TemplateId, u"迷惑メールお断り : 受信せずに削除 へ追加"_s, RejectItemNames(), parent)
{
    static_cast<QVBoxLayout*>(layout())->addWidget(MakeOkCancelButtons(this));
}

// The condition repeats the base checks so that a text about to be refused, empty or of 201
// characters, brings no warning.
void CRmaddDialog::accept()
{
    // Received: catches every mail that passed a named server: warned, then taken.
    if (item_->currentIndex() == SpamItemLast && !text_->currentText().isEmpty()
        && text_->currentText().size() <= kMaxEntryTextLength)
        MessageBoxByStringId(RejectReceivedWarningStringId, MB_OK | MB_ICONWARNING);
    SpamAddDialogBase::accept();
}

CSpamAddDialog::CSpamAddDialog(QWidget* parent)
    : SpamAddDialogBase(TemplateId, u"迷惑メールお断り : 受信してごみ箱へ へ追加"_s, SpamItemNames(), parent)
{
    toTrash_ = new QCheckBox(u"追加と同時に、現在選択中のメールもごみ箱へ移動(&D)"_s, this);
    toTrash_->setObjectName(QString::fromUtf16(ToTrashName));
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->addWidget(toTrash_);
    box->addWidget(MakeOkCancelButtons(this));
}

// The base DoModal is not virtual, so this one must be called through CSpamAddDialog itself or the
// check box is not set up.
int CSpamAddDialog::DoModal()
{
    toTrash_->setEnabled(m_hasCandidates);
    toTrash_->setChecked(m_toTrash != 0);
    const int result = SpamAddDialogBase::DoModal();
    // After Cancel the caller reads 0, whatever it passed in.
    if (result != platform::IDOK)
        m_toTrash = 0;
    return result;
}

void CSpamAddDialog::KeepChoice()
{
    m_toTrash = toTrash_->isChecked() ? 1 : 0;
}
