/*
 * Asks for a string to insert, the place for it and whether to record the action. The caller sets
 * m_string, m_position and m_record, runs DoModal and reads the same members back; showEvent loads
 * them into the controls and accept stores them, so a cancel leaves them unchanged. The list of
 * variables is a typing aid: a double click puts the item's token into the edit.
 */
#include "editor/view/insert_text_dialog.h"

#include "foundation/system_helpers.h"
#include "mail/dollar_variables.h"
#include "platform/help.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

using namespace Qt::StringLiterals;

namespace {

// The index in this table is the value kept in m_position, so the names must stay in the order of
// the position constants, up to ClipboardEnd.
constexpr const char16_t* kPositionNames[] = {
    u"カーソル", u"行頭", u"行末", u"クリップボードテキストの行頭", u"クリップボードの先頭", u"クリップボードの最終",
};

}  // namespace

CInsertTextDialog::CInsertTextDialog(bool recording, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"文字列の挿入"_s);
    m_positions = new QComboBox(this);
    m_positions->setObjectName(QString::number(PositionComboId));
    for (const char16_t* name : kPositionNames)
        m_positions->addItem(QString::fromUtf16(name));
    m_variables = new QListWidget(this);
    m_variables->setObjectName(QString::number(VariableListId));
    int widest = 0;
    // The interface language picks the table; the span lets one loop serve both.
    const std::span<const QStringView> texts = EnglishInterface != 0
                                                   ? std::span<const QStringView>(DollarVariableHelpTextsEnglish)
                                                   : std::span<const QStringView>(DollarVariableHelpTexts);
    for (const QStringView text : texts) {
        m_variables->addItem(text.toString());
        widest = std::max(widest, m_variables->fontMetrics().horizontalAdvance(text.toString()));
    }
    // Every description whole, beside the scroll bar.
    m_variables->setMinimumWidth(widest + 2 * m_variables->frameWidth() + 32);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(StringEditId));
    // The limit holds for typed text and for tokens inserted from the list alike.
    m_edit->setMaxLength(int(MaxStringLength));
    m_recordCheck = new QCheckBox(u"操作を記録する(R)"_s, this);
    m_recordCheck->setObjectName(QString::number(RecordCheckId));
    // The choice to record is greyed while a recording is already running; its check mark is still
    // shown and stored.
    m_recordCheck->setEnabled(!recording);

    auto* positionLabel = new QLabel(u"挿入位置(&P):"_s, this);
    positionLabel->setBuddy(m_positions);
    auto* listLabel = new QLabel(u"特殊文字(&M):"_s, this);
    listLabel->setBuddy(m_variables);
    auto* editLabel = new QLabel(u"文字列(&S):"_s, this);
    editLabel->setBuddy(m_edit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(u"1"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"キャンセル"_s);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(u"2"_s);
    QPushButton* help = buttons->addButton(u"ヘルプ(&H)"_s, QDialogButtonBox::HelpRole);
    help->setObjectName(QString::number(HelpId));
    connect(buttons, &QDialogButtonBox::accepted, this, &CInsertTextDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CInsertTextDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowApplicationHelp(HelpTopic); });
    connect(m_variables, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // insert() puts the token at the cursor and replaces a selection if there is one. The
        // focus then returns to the edit so that typing can go on.
        m_edit->insert(TokenOfItem(item->text()));
        m_edit->setFocus();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(positionLabel);
    layout->addWidget(m_positions);
    layout->addWidget(listLabel);
    layout->addWidget(m_variables, 1);
    layout->addWidget(editLabel);
    layout->addWidget(m_edit);
    layout->addWidget(m_recordCheck);
    layout->addWidget(buttons);
}

// The token is the part before the first blank: "ab cd" gives "ab". An item without a blank is
// taken whole.
QString CInsertTextDialog::TokenOfItem(const QString& item)
{
    const qsizetype blank = item.indexOf(u' ');
    return blank < 0 ? item : item.left(blank);
}

// Returns 1 for accepted and 2 for anything else.
int CInsertTextDialog::DoModal()
{
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CInsertTextDialog::showEvent(QShowEvent* event)
{
    // An index outside the list is pulled to the nearest end, so -1 selects the first name.
    m_positions->setCurrentIndex(std::clamp(m_position, 0, int(ClipboardEnd)));
    // A longer string is cut to the length the edit accepts. It is then selected whole, so that
    // typing replaces it.
    m_edit->setText(m_string.left(MaxStringLength));
    m_recordCheck->setChecked(m_record != 0);
    m_edit->selectAll();
    m_edit->setFocus();
    QDialog::showEvent(event);
}

// The members are stored before QDialog::accept ends the modal run, so they are ready when DoModal
// returns.
void CInsertTextDialog::accept()
{
    m_string = m_edit->text();
    m_position = m_positions->currentIndex();
    m_record = m_recordCheck->isChecked() ? 1 : 0;
    QDialog::accept();
}
