/*
 * Runs the modal dialogs that collect a batch of new addresses, the properties of one entry or a
 * book name. In each, DoModal brings values from the public m_ members into the widgets through
 * OnInitDialog and then blocks in exec. The accept override checks the widgets and writes the
 * members only after the last check has passed, so a cancelled or refused dialog leaves them as
 * they were. The caller therefore sets the members before DoModal and takes results from them only
 * after IDOK. Multi-line edits give LF line ends, which become CR LF before they reach the
 * members.
 */
#include "addressbook/adr_entry_dialog.h"

#include "addressbook/address_icons_widgets.h"
#include "addressbook/adr_maneger.h"
#include "foundation/dialog_buttons_widgets.h"
#include "foundation/line_ends.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "platform/beep.h"
#include "platform/help.h"
#include "platform/modal.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The object name is the control number in decimal; the same pointer comes back, so a widget can
// be made and numbered in one expression.
template <class Widget>
Widget* Numbered(Widget* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// A refused field: beep, focus, text selected.
void RefuseLineEdit(QLineEdit* edit)
{
    platform::RefusalBeep();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

void RefuseTextEdit(QPlainTextEdit* edit)
{
    platform::RefusalBeep();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

// Memo 0 titled "メモ" gives "メモ(&0):", so Alt+0 jumps to the field that is the label's buddy.
QString MemoLabelText(const MemoColumnNames& names, int k)
{
    return names[size_t(k)] + u"(&"_s + QString::number(k) + u"):"_s;
}

// Memo 0 always; memo n only when its column has a title.
bool MemoEnabled(const MemoColumnNames& names, int k)
{
    return k == 0 || !names[size_t(k)].isEmpty();
}

// The text's lines without the trailing line end an edit's last line may carry.
qsizetype LinesOf(QStringView text)
{
    return CountTextLines(text);
}

}  // namespace

bool BuildMemoRows(int mark, const std::array<QString, kMemoFieldCount>& fields, QString& rows)
{
    std::array<QString, kMemoFieldCount> texts;
    qsizetype rowCount = 0;
    for (size_t k = 0; k < fields.size(); ++k) {
        texts[k] = fields[k];
        // CR LF is first brought down to LF; replacing LF directly would turn an existing CR LF
        // into CR CR LF.
        texts[k].replace(u"\r\n"_s, u"\n"_s);
        texts[k].replace(u'\n', u"\r\n"_s);
        rowCount = std::max(rowCount, LinesOf(texts[k]));
    }
    // Lines past the limit are dropped without an error; only an overlong row makes the function
    // fail.
    rowCount = std::min<qsizetype>(rowCount, kMaxBookEntries);
    QString built;
    for (qsizetype row = 0; row < rowCount; ++row) {
        std::array<QString, kMemoFieldCount> parts;
        qsizetype total = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            parts[k] = GetTextLine(texts[k], row);
            total += parts[k].size();
        }
        // The sum counts the parts alone, not what MakeMemoLine adds: five parts of 100 make 500
        // and pass, 501 fails. The caller's rows stay untouched on failure, since they are
        // assigned after the loop.
        if (total > kMaxMemoRowLength)
            return false;
        built += MakeMemoLine(mark, parts) + u"\r\n"_s;
    }
    rows = built;
    return true;
}

bool IsFreeBookName(const QString& name, const QStringList& books, int renamingIndex)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !IsValidFileName(trimmed))
        return false;
    // Only A to Z fold: file names that differ in other letters' case are different books.
    const auto fold = [](QString text) {
        for (QChar& c : text)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        return text;
    };
    const QString folded = fold(trimmed);
    // The book being renamed is left out of the comparison, so it may keep its name or change only
    // the case of it. With -1 no index matches and every book is compared.
    for (int i = 0; i < books.size(); ++i)
        if (i != renamingIndex && fold(books.at(i)) == folded)
            return false;
    return true;
}

// ---- CNewAdrDialog

CNewAdrDialog::CNewAdrDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"新規アドレス"_s);
    auto* form = new QFormLayout;
    names_ = Numbered(new QPlainTextEdit, IDC_NAMES);
    addresses_ = Numbered(new QPlainTextEdit, IDC_ADDRESSES);
    for (QPlainTextEdit* edit : {names_, addresses_}) {
        edit->setTabChangesFocus(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setFixedHeight(70);
    }
    auto* namesLabel = new QLabel(u"名前(&N):"_s);
    namesLabel->setBuddy(names_);
    auto* addressesLabel = new QLabel(u"アドレス(&A):"_s);
    addressesLabel->setBuddy(addresses_);
    form->addRow(namesLabel, names_);
    form->addRow(addressesLabel, addresses_);
    icon_ = Numbered(new QComboBox, IDC_ICON);
    auto* iconLabel = new QLabel(u"アイコン(&I):"_s);
    iconLabel->setBuddy(icon_);
    form->addRow(iconLabel, icon_);
    for (int k = 0; k < kMemoFieldCount; ++k) {
        memos_[size_t(k)] = new QPlainTextEdit;
        memos_[size_t(k)]->setObjectName(u"memo"_s + QString::number(k));
        // A typed TAB would be taken for the separator between the fields of a memo row, so the
        // key moves the focus instead.
        memos_[size_t(k)]->setTabChangesFocus(true);
        memos_[size_t(k)]->setLineWrapMode(QPlainTextEdit::NoWrap);
        memos_[size_t(k)]->setFixedHeight(k == 0 ? 50 : 28);
        memoLabels_[size_t(k)] = new QLabel;
        memoLabels_[size_t(k)]->setBuddy(memos_[size_t(k)]);
        form->addRow(memoLabels_[size_t(k)], memos_[size_t(k)]);
    }
    note_ = Numbered(new QLabel(u"メモ1以降は表示メニュー:オプションで有効化できます。"_s), IDC_MEMO_NOTE);
    form->addRow(note_);
    bookLabel_ = Numbered(new QLabel(u"アドレス帳(&B):"_s), IDC_BOOK_LABEL);
    book_ = Numbered(new QComboBox, IDC_BOOK);
    bookLabel_->setBuddy(book_);
    form->addRow(bookLabel_, book_);
    newBook_ = Numbered(new QLineEdit, IDC_NEW_BOOK);
    newBook_->setMaxLength(kMaxEntryFieldLength);
    form->addRow(QString(), newBook_);
    // The book choice starts hidden and OnInitDialog shows it when m_chooseBook is set;
    // OnBookChanged relies on this hidden state.
    bookLabel_->hide();
    book_->hide();
    newBook_->hide();
    connect(book_, &QComboBox::currentIndexChanged, this, [this] { OnBookChanged(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    QPushButton* help = buttons->addButton(u"ヘルプ"_s, QDialogButtonBox::HelpRole);
    connect(help, &QPushButton::clicked, this, [] { ShowApplicationHelp(kNewAddressHelpContext); });
    layout->addWidget(buttons);
    resize(460, sizeHint().height());
}

int CNewAdrDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CNewAdrDialog::OnInitDialog()
{
    FillAddressIconBox(icon_);
    names_->setPlainText(m_names);
    addresses_->setPlainText(m_addresses);
    for (int k = 0; k < kMemoFieldCount; ++k) {
        memoLabels_[size_t(k)]->setText(MemoLabelText(m_memoColumnNames, k));
        memos_[size_t(k)]->setEnabled(MemoEnabled(m_memoColumnNames, k));
        memoLabels_[size_t(k)]->setEnabled(MemoEnabled(m_memoColumnNames, k));
    }
    note_->setVisible(m_memoColumnNames[1].isEmpty());
    if (m_chooseBook != 0) {
        bookLabel_->show();
        book_->show();
        // Clearing and filling the box changes its current index, and each change would run
        // OnBookChanged on a half-filled box. The blocker ends with this block, and the call after
        // it brings the new-name field up to date once.
        const QSignalBlocker quiet(book_);
        book_->clear();
        // Items carry their meaning as data: a book its index in m_books, the new-book item 1000.
        // The position in the box will not do, as the new-book item moves every book down by one.
        if (m_mayNameNewBook != 0)
            book_->addItem(u"(新規作成)"_s, kNewBookItemData);
        for (int i = 0; i < m_books.size(); ++i)
            book_->addItem(m_books.at(i), i);
        // A chosen name that is not in the box falls back to the first item: the new-book item
        // when it is offered, else book 0.
        const int chosen = book_->findText(m_chosenBook, Qt::MatchExactly | Qt::MatchCaseSensitive);
        book_->setCurrentIndex(chosen >= 0 ? chosen : 0);
    }
    OnBookChanged();
    if (m_replaceTitle != 0)
        setWindowTitle(u"置換"_s);
    std::array<QString, kMemoFieldCount> memos;
    const int mark = CAdrManeger::ParseMemoLine(GetTextLine(m_memoText, 0), memos);
    // A mark outside 0 to kMaxEntryMark is pulled to the nearest end, because accept refuses when
    // no icon is selected.
    icon_->setCurrentIndex(std::clamp(mark, 0, kMaxEntryMark));
    for (size_t k = 0; k < memos.size(); ++k)
        memos_[k]->setPlainText(memos[k]);
    // This comes last because OnBookChanged may have put the focus into the new-name field.
    names_->setFocus(Qt::OtherFocusReason);
}

void CNewAdrDialog::OnBookChanged()
{
    // isHidden tells whether the box itself was hidden, whatever the state of the dialog.
    // isVisible would be false during OnInitDialog, before the dialog is on the screen, and the
    // new-name field would stay hidden.
    const bool fresh = !book_->isHidden() && book_->currentData().toInt() == kNewBookItemData;
    newBook_->setVisible(fresh);
    if (fresh) {
        newBook_->setFocus(Qt::OtherFocusReason);
        newBook_->selectAll();
    }
}

void CNewAdrDialog::accept()
{
    QString addresses = addresses_->toPlainText();
    addresses.replace(u'\n', u"\r\n"_s);
    // The length is taken after the conversion, so a line end counts as two characters: "ab", LF,
    // "cd" is 5 characters in the edit and 6 here.
    if (addresses.size() > kMaxAddressTextLength) {
        RefuseTextEdit(addresses_);
        return;
    }
    QString chosen = m_chosenBook;
    if (m_chooseBook != 0) {
        const qsizetype lines = CountTextLines(addresses);
        const int data = book_->currentData().toInt();
        if (data == kNewBookItemData) {
            const QString name = newBook_->text().trimmed();
            if (name.isEmpty() || name.size() > kMaxEntryFieldLength || !IsFreeBookName(name, m_books, -1)) {
                RefuseLineEdit(newBook_);
                return;
            }
            // A new book is empty, so its room is the full kMaxBookEntries.
            if (lines > kMaxBookEntries) {
                RefuseTextEdit(addresses_);
                return;
            }
            chosen = name;
        } else if (data >= 0 && data < m_books.size()) {
            // m_freeEntries runs parallel to m_books. A missing count reads as 0 through value(),
            // so such a book takes no address.
            if (lines > m_freeEntries.value(data)) {
                RefuseTextEdit(addresses_);
                return;
            }
            chosen = m_books.at(data);
        } else {
            // Reached, for instance, when the box is empty: currentData is then invalid and reads
            // as 0, which is not below a book count of 0.
            platform::RefusalBeep();
            return;
        }
    }
    if (icon_->currentIndex() < 0) {
        platform::RefusalBeep();
        return;
    }
    std::array<QString, kMemoFieldCount> fields;
    for (size_t k = 0; k < fields.size(); ++k)
        fields[k] = memos_[k]->toPlainText();
    QString rows;
    if (!BuildMemoRows(icon_->currentIndex(), fields, rows)) {
        MessageBoxByStringId(MemoRowTooLongStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    QString names = names_->toPlainText();
    names.replace(u'\n', u"\r\n"_s);
    m_names = names;
    m_addresses = addresses;
    m_memoText = rows;
    m_chosenBook = chosen;
    QDialog::accept();
}

// ---- CAdrPropertyDialog

CAdrPropertyDialog::CAdrPropertyDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"プロパティ"_s);
    auto* form = new QFormLayout;
    const auto row = [&](const QString& label, QWidget* field) {
        auto* text = new QLabel(label);
        text->setBuddy(field);
        form->addRow(text, field);
    };
    name_ = Numbered(new QLineEdit, IDC_NAME);
    address_ = Numbered(new QLineEdit, IDC_ADDRESS);
    members_ = Numbered(new QLineEdit, IDC_MEMBERS);
    icon_ = Numbered(new QComboBox, IDC_ICON);
    name_->setMaxLength(kMaxEntryFieldLength);
    address_->setMaxLength(kMaxEntryFieldLength);
    members_->setMaxLength(kMaxMemberListLength);
    // Membership is only shown here; accept does not write m_members.
    members_->setReadOnly(true);
    row(u"名前(&N):"_s, name_);
    row(u"アドレス(&A):"_s, address_);
    row(u"グループ(&G):"_s, members_);
    row(u"アイコン(&I):"_s, icon_);
    for (int k = 0; k < kMemoFieldCount; ++k) {
        // The memo control numbers do not run in order, so each is looked up by index: memo 1 is
        // 846, memo 2 is 843.
        memos_[size_t(k)] = Numbered(new QLineEdit, kMemoControls[size_t(k)]);
        memoLabels_[size_t(k)] = new QLabel;
        memoLabels_[size_t(k)]->setBuddy(memos_[size_t(k)]);
        form->addRow(memoLabels_[size_t(k)], memos_[size_t(k)]);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
    resize(420, sizeHint().height());
}

int CAdrPropertyDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CAdrPropertyDialog::OnInitDialog()
{
    FillAddressIconBox(icon_);
    name_->setText(m_name);
    address_->setText(m_address);
    members_->setText(m_members);
    std::array<QString, kMemoFieldCount> memos;
    const int mark = CAdrManeger::ParseMemoLine(m_memoLine, memos);
    icon_->setCurrentIndex(std::clamp(mark, 0, kMaxEntryMark));
    for (int k = 0; k < kMemoFieldCount; ++k) {
        memoLabels_[size_t(k)]->setText(MemoLabelText(m_memoColumnNames, k));
        memos_[size_t(k)]->setText(memos[size_t(k)]);
        // A field without a title is disabled but still holds its text, so accept reads it back
        // and the entry keeps it.
        memos_[size_t(k)]->setEnabled(MemoEnabled(m_memoColumnNames, k));
    }
    name_->setFocus(Qt::OtherFocusReason);
}

void CAdrPropertyDialog::accept()
{
    const QString address = address_->text();
    if (address.isEmpty()) {
        RefuseLineEdit(address_);
        return;
    }
    if (icon_->currentIndex() < 0) {
        platform::RefusalBeep();
        return;
    }
    std::array<QString, kMemoFieldCount> memos;
    for (size_t k = 0; k < memos.size(); ++k)
        memos[k] = memos_[k]->text();
    const QString memoLine = MakeMemoLine(icon_->currentIndex(), memos);
    const QString name = name_->text();
    // This sum is what bounds the memo fields, for which no length is set. With name and address
    // at 100 each, the memo line may take 400, including what MakeMemoLine puts in besides the
    // fields.
    if (name.size() + memoLine.size() + address.size() > kMaxEntryTextLength) {
        MessageBoxByStringId(EntryTooLongStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    m_name = name;
    m_address = address;
    m_memoLine = memoLine;
    QDialog::accept();
}

// ---- CNewListNameDialog

CNewListNameDialog::CNewListNameDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"新規アドレス帳"_s);
    auto* form = new QFormLayout;
    name_ = Numbered(new QLineEdit, IDC_NAME);
    name_->setMaxLength(kMaxEntryFieldLength);
    auto* label = new QLabel(u"アドレス帳名(&N):"_s);
    label->setBuddy(name_);
    form->addRow(label, name_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
    resize(340, sizeHint().height());
}

int CNewListNameDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CNewListNameDialog::OnInitDialog()
{
    name_->setText(m_name);
    if (m_renamingIndex >= 0)
        setWindowTitle(u"名前の変更"_s);
    name_->setFocus(Qt::OtherFocusReason);
    name_->selectAll();
}

void CNewListNameDialog::accept()
{
    const QString name = name_->text().trimmed();
    // Renaming passes the book's own index, so its unchanged name does not count as taken; a new
    // book passes -1 and is compared with all.
    if (name.isEmpty() || !IsFreeBookName(name, m_books, m_renamingIndex)) {
        RefuseLineEdit(name_);
        return;
    }
    name_->setText(name);
    m_name = name;
    QDialog::accept();
}

// ---- The runner of the frame's adding command

bool NewAdrDialogWindow::Run(NewAddressDialogData& data)
{
    CNewAdrDialog dialog(QApplication::activeWindow());
    dialog.m_names = data.names;
    dialog.m_addresses = data.addresses;
    dialog.m_chooseBook = 1;
    dialog.m_books = data.books;
    dialog.m_freeEntries = data.freeEntries;
    dialog.m_chosenBook = data.chosenBook;
    dialog.m_mayNameNewBook = data.mayNameNewBook ? 1 : 0;
    // data is changed only after OK; a cancelled run returns false and leaves it as the caller
    // filled it.
    if (dialog.DoModal() != platform::IDOK)
        return false;
    data.names = dialog.m_names;
    data.addresses = dialog.m_addresses;
    data.comments = dialog.m_memoText;
    data.chosenBook = dialog.m_chosenBook;
    return true;
}
