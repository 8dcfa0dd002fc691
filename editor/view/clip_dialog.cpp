/*
 * Shows a ring of saved texts newest first, lets the user edit them and leaves the slot of the
 * accepted one in chosenSlot. InitFromFields builds rowToSlot from count and nextSlot, and list
 * rows reach entries through that table. The edit box is a working copy of the selected entry: its
 * text goes back into entries when the row changes or the dialog is accepted, and an over-long
 * text blocks both. ShowText sets the baseline for EditedText, so an edit must be read before
 * another entry is shown.
 */
#include "editor/view/clip_dialog.h"

#include "editor/view/tesmo_ev_window.h"
#include "foundation/dialog_buttons_widgets.h"
#include "foundation/frame_settings.h"
#include "platform/beep.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Help topics of commands are numbered from here.
constexpr int kCommandHelpContextBase = 65536;

}  // namespace

QString ClipRowSummary(const QString& text)
{
    QString row = text.left(CClipDialog::kRowSummaryLength);
    // Control characters become spaces, so a line break or tab cannot break up the one-line row.
    for (QChar& c : row) {
        if (c.unicode() < 0x20)
            c = u' ';
    }
    return row;
}

CClipDialog::CClipDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"履歴から貼り付け"_s);
    auto* listLabel = new QLabel(u"履歴(&I):"_s, this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(HistoryListId));
    listLabel->setBuddy(m_list);
    auto* editLabel = new QLabel(u"内容(&C):"_s, this);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QString::number(ContentEditId));
    m_edit->setTabChangesFocus(true);
    editLabel->setBuddy(m_edit);
    const int em = fontMetrics().averageCharWidth();
    m_list->setMinimumSize(em * 60, fontMetrics().height() * 8);
    m_edit->setMinimumHeight(fontMetrics().height() * 6);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(HelpId, kCommandHelpContextBase + PasteFromHistoryCommand, this),
                       QDialogButtonBox::HelpRole);
    connect(m_list, &QListWidget::currentRowChanged, this, &CClipDialog::OnSelectionChange);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(m_list, 1);
    layout->addWidget(editLabel);
    layout->addWidget(m_edit, 1);
    layout->addWidget(buttons);
}

bool CClipDialog::InitFromFields()
{
    if (count <= 0 || count > CClipManeger::kClipSlots || nextSlot > count) {
        chosenSlot = CClipManeger::kNoSlot;
        return false;
    }
    selectedRow = -1;
    for (int row = 0; row < count; ++row) {
        // With count 5 and nextSlot 2 the rows get slots 1, 0, 4, 3, 2. At row 2 the first
        // remainder is -1, since % keeps the sign, and adding count brings it to 4.
        const int slot = ((nextSlot - 1 - row) % count + count) % count;
        rowToSlot[std::size_t(row)] = slot;
        if (slot == chosenSlot)
            selectedRow = row;
    }
    FillList();
    ShowText(selectedRow >= 0 ? entries[std::size_t(rowToSlot[std::size_t(selectedRow)])] : QString());
    m_list->setFocus();
    return true;
}

bool CClipDialog::DoModal()
{
    if (!InitFromFields())
        return false;
    return platform::RunModalDialog(u"CClipDialog"_s, [this] { return exec(); }) == QDialog::Accepted;
}

void CClipDialog::FillList()
{
    // Refilling would otherwise emit currentRowChanged and run OnSelectionChange in the middle of
    // the rebuild.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (int row = 0; row < count; ++row)
        m_list->addItem(ClipRowSummary(entries[std::size_t(rowToSlot[std::size_t(row)])]));
    m_list->setCurrentRow(selectedRow);
}

void CClipDialog::ShowText(const QString& text)
{
    m_edit->setPlainText(text);
    // Read back because the widget turns CR LF into a plain newline; comparing with the entry
    // itself would report an edit nobody made.
    m_shownPlain = m_edit->toPlainText();
}

QString CClipDialog::EditedText(const QString& entry) const
{
    QString text = m_edit->toPlainText();
    // An untouched text returns the stored entry with its own line ends; an edited one gets CR LF
    // throughout.
    if (text == m_shownPlain)
        return entry;
    text.replace(u'\n', u"\r\n"_s);
    return text;
}

bool CClipDialog::StoreEdit(int reselectRow)
{
    if (selectedRow < 0)
        return true;
    QString& entry = entries[std::size_t(rowToSlot[std::size_t(selectedRow)])];
    const QString text = EditedText(entry);
    // Measured after the conversion, so each line break of an edited text counts as two units.
    if (text.size() > MaxClipLength) {
        platform::RefusalBeep();
        {
            // Unblocked, moving the selection back would re-enter OnSelectionChange with the same
            // over-long text and beep again.
            const QSignalBlocker quiet(m_list);
            m_list->setCurrentRow(reselectRow);
        }
        m_edit->selectAll();
        return false;
    }
    if (text != entry) {
        entry = text;
        FillList();
    }
    return true;
}

void CClipDialog::OnSelectionChange(int row)
{
    const int previous = selectedRow;
    // The summary follows an edit; the list is refilled with the new row selected.
    if (previous >= 0) {
        QString& entry = entries[std::size_t(rowToSlot[std::size_t(previous)])];
        const QString text = EditedText(entry);
        if (text.size() > MaxClipLength) {
            // Called for its refusal alone: it beeps and reselects the previous row, while
            // selectedRow and the typed text stay.
            StoreEdit(previous);
            return;
        }
        if (text != entry) {
            entry = text;
            // Set before FillList, which selects selectedRow; otherwise the list would jump back
            // to the row being left.
            selectedRow = row;
            FillList();
        }
    }
    selectedRow = row;
    ShowText(row >= 0 && row < count ? entries[std::size_t(rowToSlot[std::size_t(row)])] : QString());
}

void CClipDialog::accept()
{
    if (!StoreEdit(selectedRow))
        return;
    chosenSlot = selectedRow >= 0 && rowToSlot[std::size_t(selectedRow)] < count ? rowToSlot[std::size_t(selectedRow)]
                                                                                 : CClipManeger::kNoSlot;
    QDialog::accept();
}
