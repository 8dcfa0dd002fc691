/*
 * Edits a table of conversion pairs in rows of line edits, working on a copy held in the dialog's
 * own members. A caller fills the members with TakeTable, runs DoModal and, after an accepted run,
 * fetches the result with GiveTable. showEvent turns the members into edit texts, and accept turns
 * the texts back into items and checks them. A class is written in an edit by its name, so the
 * same text form serves typing, the class list and the stored items.
 */
#include "editor/view/free_conv_dialog.h"

#include "platform/beep.h"
#include "platform/help.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A literal is shown as its own text, any other item by the name of its class.
QString ItemText(const ConvItem& item)
{
    return item.codeType == kConvLiteral ? item.text : CConvManeger::ClassName(item.codeType);
}

// The reverse of ItemText: a text that names a class becomes that class with no text of its own,
// since ClassOfName gives 0 for no match; everything else is a literal.
ConvItem ItemOf(const QString& text)
{
    const qint32 code = CConvManeger::ClassOfName(text);
    return code != 0 ? ConvItem{code, QString()} : ConvItem{kConvLiteral, text};
}

}  // namespace

CFreeConvDialog::CFreeConvDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"自由変換"_s);
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(ClassListId));
    for (const qint32 code : CConvManeger::ListOrder())
        m_list->addItem(CConvManeger::ClassName(code));
    m_list->setMinimumWidth(m_list->fontMetrics().horizontalAdvance(u"＜半角英大文字＞"_s) + 40);
    auto* listLabel = new QLabel(u"コード種別(&T):"_s, this);
    listLabel->setBuddy(m_list);

    auto* rows = new QGridLayout;
    rows->addWidget(new QLabel(u"変換前"_s, this), 0, 1);
    rows->addWidget(new QLabel(u"変換後"_s, this), 0, 3);
    // One group spans both columns, so that a single edit at a time is the target of the class
    // list.
    auto* radios = new QButtonGroup(this);
    for (int row = 0; row < CConvManeger::kMaxPairs; ++row) {
        auto* beforeRadio = new QRadioButton(QString::number(row + 1), this);
        beforeRadio->setObjectName(QString::number(FirstBeforeRadioId + row));
        auto* afterRadio = new QRadioButton(QString(), this);
        afterRadio->setObjectName(QString::number(FirstAfterRadioId + row));
        radios->addButton(beforeRadio);
        radios->addButton(afterRadio);
        // The before buttons fill the first kMaxPairs places and the after buttons the rest: with
        // ten rows, row 2 has places 2 and 12. ChooseClass finds the edit from this order.
        m_radios[std::size_t(row)] = beforeRadio;
        m_radios[std::size_t(CConvManeger::kMaxPairs + row)] = afterRadio;
        auto* before = new QLineEdit(this);
        before->setObjectName(QString::number(FirstBeforeEditId + row));
        auto* after = new QLineEdit(this);
        after->setObjectName(QString::number(FirstAfterEditId + row));
        before->setMinimumWidth(before->fontMetrics().horizontalAdvance(u"＜全角カタカナ＞＜"_s));
        after->setMinimumWidth(before->minimumWidth());
        m_beforeEdits[std::size_t(row)] = before;
        m_afterEdits[std::size_t(row)] = after;
        // Typing into an edit makes it the one the list writes into.
        connect(before, &QLineEdit::selectionChanged, beforeRadio, [beforeRadio] { beforeRadio->setChecked(true); });
        connect(after, &QLineEdit::selectionChanged, afterRadio, [afterRadio] { afterRadio->setChecked(true); });
        rows->addWidget(beforeRadio, row + 1, 0);
        rows->addWidget(before, row + 1, 1);
        rows->addWidget(afterRadio, row + 1, 2);
        rows->addWidget(after, row + 1, 3);
    }
    // One button must be checked from the start, or ChooseClass would find no edit to write into.
    m_radios[0]->setChecked(true);
    // Two signals are needed: the row change covers the keyboard, the click covers the row that is
    // already current, as when the same class goes into a second edit. A click on another row may
    // run ChooseClass twice, which writes the same text again.
    connect(m_list, &QListWidget::currentRowChanged, this, &CFreeConvDialog::ChooseClass);
    connect(m_list, &QListWidget::itemClicked, this, [this] { ChooseClass(m_list->currentRow()); });

    m_newDocumentCheck = new QCheckBox(u"新規文書へ出力(&N)"_s, this);
    m_newDocumentCheck->setObjectName(QString::number(NewDocumentCheckId));
    m_escapeCheck = new QCheckBox(u"エスケープシーケンスを使用(&E)"_s, this);
    m_escapeCheck->setObjectName(QString::number(EscapeCheckId));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* run = buttons->addButton(u"実行"_s, QDialogButtonBox::AcceptRole);
    run->setObjectName(u"1"_s);
    run->setDefault(true);
    QPushButton* cancel = buttons->addButton(u"キャンセル"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"2"_s);
    QPushButton* help = buttons->addButton(u"ヘルプ(&H)"_s, QDialogButtonBox::HelpRole);
    help->setObjectName(QString::number(HelpId));
    connect(buttons, &QDialogButtonBox::accepted, this, &CFreeConvDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFreeConvDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowApplicationHelp(HelpTopic); });

    auto* left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(m_list, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(rows, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_newDocumentCheck);
    layout->addWidget(m_escapeCheck);
    layout->addWidget(buttons);
}

// Fills the members only; the edits follow in showEvent, so call this before DoModal.
void CFreeConvDialog::TakeTable(const CConvManeger& table)
{
    m_newDocument = table.newDocument;
    m_escapeSequence = table.escapeSequence;
    m_pairCount = table.pairCount;
    m_before = table.before;
    m_after = table.after;
}

// Copies the members, which change on a successful accept. After a cancel they still hold what
// TakeTable brought.
void CFreeConvDialog::GiveTable(CConvManeger& table) const
{
    table.newDocument = m_newDocument;
    table.escapeSequence = m_escapeSequence;
    table.pairCount = m_pairCount;
    table.before = m_before;
    table.after = m_after;
}

// Returns 1 for accepted and 2 for anything else, the same numbers as the object names of the two
// buttons.
int CFreeConvDialog::DoModal()
{
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CFreeConvDialog::showEvent(QShowEvent* event)
{
    // Each show starts again from the members, so texts left over from a cancelled run vanish.
    // Rows from m_pairCount on are emptied, as their items are not in use.
    for (int row = 0; row < CConvManeger::kMaxPairs; ++row) {
        const bool used = row < m_pairCount;
        m_beforeEdits[std::size_t(row)]->setText(used ? ItemText(m_before[std::size_t(row)]) : QString());
        m_afterEdits[std::size_t(row)]->setText(used ? ItemText(m_after[std::size_t(row)]) : QString());
    }
    m_newDocumentCheck->setChecked(m_newDocument != 0);
    m_escapeCheck->setChecked(m_escapeSequence != 0);
    m_radios[0]->setChecked(true);
    m_beforeEdits[0]->setFocus();
    QDialog::showEvent(event);
}

void CFreeConvDialog::ChooseClass(int row)
{
    // The list reports -1 when it has no current row.
    if (row < 0)
        return;
    for (std::size_t i = 0; i < m_radios.size(); ++i) {
        if (!m_radios[i]->isChecked())
            continue;
        // Undoes the layout of m_radios: with ten rows, place 12 is the after edit of row 2.
        QLineEdit* edit = i < CConvManeger::kMaxPairs ? m_beforeEdits[i] : m_afterEdits[i - CConvManeger::kMaxPairs];
        edit->setText(m_list->item(row)->text());
        return;
    }
}

void CFreeConvDialog::Refuse(QLineEdit* edit)
{
    platform::RefusalBeep();
    edit->setFocus();
    edit->selectAll();
}

// Collects the rows in local arrays, so a refusal halfway leaves the members as they were. Each
// refusal returns without reaching QDialog::accept, which is what keeps the dialog open.
void CFreeConvDialog::accept()
{
    std::array<ConvItem, CConvManeger::kMaxPairs> before;
    std::array<ConvItem, CConvManeger::kMaxPairs> after;
    int count = 0;
    for (int row = 0; row < CConvManeger::kMaxPairs; ++row) {
        QLineEdit* beforeEdit = m_beforeEdits[std::size_t(row)];
        QLineEdit* afterEdit = m_afterEdits[std::size_t(row)];
        const QString from = beforeEdit->text();
        // A row without a before text is skipped, whatever its after text, and later rows move up:
        // with the first and third rows filled, the pairs land at 0 and 1 and the count is 2.
        if (from.isEmpty())
            continue;
        // The length counts UTF-16 units, and a text of exactly kMaxTextLength still passes.
        if (from.size() > CConvManeger::kMaxTextLength)
            return Refuse(beforeEdit);
        const ConvItem fromItem = ItemOf(from);
        const QString to = afterEdit->text();
        if (to.size() > CConvManeger::kMaxTextLength)
            return Refuse(afterEdit);
        // Nothing after a literal replaces it by nothing.
        if (to.isEmpty() && fromItem.codeType != kConvLiteral)
            return Refuse(afterEdit);
        const ConvItem toItem = to.isEmpty() ? ConvItem{kConvLiteral, QString()} : ItemOf(to);
        // The pair is judged by its two types alone, and the after edit is the one marked.
        if (!CConvManeger::IsAllowedPair(fromItem.codeType, toItem.codeType))
            return Refuse(afterEdit);
        before[std::size_t(count)] = fromItem;
        after[std::size_t(count)] = toItem;
        ++count;
    }
    // At least one pair is required; the first before edit is marked when all rows were skipped.
    if (count == 0)
        return Refuse(m_beforeEdits[0]);
    m_pairCount = count;
    m_before = before;
    m_after = after;
    m_newDocument = m_newDocumentCheck->isChecked() ? 1 : 0;
    m_escapeSequence = m_escapeCheck->isChecked() ? 1 : 0;
    QDialog::accept();
}
