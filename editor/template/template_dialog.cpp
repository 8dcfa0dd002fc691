/*
 * Runs the shared dialog that keeps a list of titles with one text each. OnInitDialog reads the
 * texts and keeps a copy of the starting state; Add, Replace and Delete then change only m_titles
 * and contents_, which run in parallel, refill the list and select a row. OnOk compares the two
 * states, writes what is new or changed and then deletes the files of titles that are gone. The
 * list is sorted, so a row is not an index into m_titles: SelectedIndex translates. Derived
 * dialogs hook in through ExtraRows, AfterInitDialog, CheckContent and CheckBeforeOk.
 */
#include "editor/template/template_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The title as typed: every line trimmed, the lines joined without separators.
QString TrimmedTitle(const QString& typed)
{
    QString title;
    // " ab \n cd" gives "abcd"; a title of blanks alone becomes empty, which CheckTitle refuses.
    for (const QStringView line : QStringView(typed).split(u'\n'))
        title += line.trimmed();
    return title;
}

// Titles compare with A-Z folded to a-z only: the store's file names differ by anything else.
QString FoldedAscii(const QString& text)
{
    QString folded = text;
    // "Memo" and "MEMO" both fold to "memo" and clash, while full-width Ａ and ａ stay two titles.
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

// Each list item carries its index in m_titles under this role, since sorting moves the rows.
constexpr int kIndexRole = Qt::UserRole;

}  // namespace

CTemplateDialog::CTemplateDialog(const TemplateKind& kind, QWidget* parent) : QDialog(parent), kind_(kind)
{
    setObjectName(QString::number(kind_.templateId));
    setWindowTitle(kind_.caption);

    auto* titleLabel = new QLabel(kind_.titleLabel, this);
    titleEdit_ = new QLineEdit(this);
    titleEdit_->setObjectName(QString::number(kTemplateTitleEditId));
    titleLabel->setBuddy(titleEdit_);

    auto* listLabel = new QLabel(u"一覧(&L):"_s, this);
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kTemplateTitleListId));
    list_->setSortingEnabled(true);
    list_->setMinimumWidth(list_->fontMetrics().averageCharWidth() * 24);
    listLabel->setBuddy(list_);
    // The selection, not the current row: a list entering the focus by Tab makes its first row
    // current without choosing it, and what the user typed must stay.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });

    auto* contentLabel = new QLabel(kind_.contentLabel, this);
    // Just one of contentLine_ and contentEdit_ is created; the other methods test contentEdit_ to
    // tell which one is in use.
    if (kind_.singleLineContent) {
        contentLine_ = new QLineEdit(this);
        contentLine_->setObjectName(QString::number(kind_.contentEditId));
        contentLabel->setBuddy(contentLine_);
    } else {
        contentEdit_ = new QPlainTextEdit(this);
        contentEdit_->setObjectName(QString::number(kind_.contentEditId));
        contentEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
        contentEdit_->setTabChangesFocus(true);
        contentEdit_->setMinimumSize(contentEdit_->fontMetrics().averageCharWidth() * 52,
                                     contentEdit_->fontMetrics().height() * 10);
        contentLabel->setBuddy(contentEdit_);
    }

    auto* add = new QPushButton(u"追加(&A)"_s, this);
    add->setObjectName(QString::number(kTemplateAddButtonId));
    auto* replace = new QPushButton(u"置換(&R)"_s, this);
    replace->setObjectName(QString::number(kind_.replaceButtonId));
    auto* remove = new QPushButton(u"削除(&D)"_s, this);
    remove->setObjectName(QString::number(kTemplateDeleteButtonId));
    // An auto-default button could take Enter away from OK.
    for (QPushButton* button : {add, replace, remove})
        button->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(replace, &QPushButton::clicked, this, [this] { OnReplace(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    QPushButton* help = MakeHelpButton(kTemplateHelpButtonId, kind_.helpContext, this);
    help->setAutoDefault(false);
    buttons->addButton(help, QDialogButtonBox::HelpRole);

    auto* side = new QVBoxLayout;
    side->addWidget(listLabel);
    side->addWidget(list_, 1);
    auto* editButtons = new QHBoxLayout;
    editButtons->addWidget(add);
    editButtons->addWidget(replace);
    editButtons->addWidget(remove);
    editButtons->addStretch(1);
    auto* main = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(titleEdit_, 1);
    main->addLayout(titleRow);
    main->addWidget(contentLabel);
    if (contentEdit_) {
        main->addWidget(contentEdit_, 1);
    } else {
        main->addWidget(contentLine_);
        main->addStretch(1);
    }
    main->addLayout(editButtons);
    auto* body = new QHBoxLayout;
    body->addLayout(main, 3);
    body->addLayout(side, 2);
    // Stays empty here; a derived constructor fills it through ExtraRows(), above the common
    // controls.
    extraRows_ = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(extraRows_);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);

    // The Part's order: title, list, content, Add, Replace, Delete, then OK, Cancel, Help.
    setTabOrder(titleEdit_, list_);
    setTabOrder(list_, ContentField());
    setTabOrder(ContentField(), add);
    setTabOrder(add, replace);
    setTabOrder(replace, remove);
    setTabOrder(remove, buttons->button(QDialogButtonBox::Ok));
    setTabOrder(buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel));
    setTabOrder(buttons->button(QDialogButtonBox::Cancel), help);
}

// The lists are loaded before each showing. Add, Replace and Delete change m_titles at once and
// Cancel does not put it back, so the caller can rely on it only after IDOK.
int CTemplateDialog::DoModal()
{
    OnInitDialog();
    const int answer = platform::RunModalDialog(kind_.className, [this] { return exec(); });
    return answer == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CTemplateDialog::OnInitDialog()
{
    if (m_titles.size() > kind_.capacity)
        m_titles = m_titles.mid(0, kind_.capacity);
    // Copied after the cut: titles beyond the capacity are then unknown to OnOk, which leaves
    // their files alone instead of deleting them.
    startingTitles_ = m_titles;
    contents_.clear();
    for (const QString& title : m_titles)
        contents_.append(kind_.readContent(title));
    startingContents_ = contents_;
    FillList();
    if (!m_selectedTitle.isEmpty())
        ShowTitle(m_selectedTitle);
    else
        ShowListRow(kind_.showFirstWhenNoneChosen ? 0 : -1);
    titleEdit_->selectAll();
    titleEdit_->setFocus();
    // Last, so that a derived dialog can move the focus away from the title edit.
    AfterInitDialog();
}

void CTemplateDialog::FillList()
{
    // Clearing the list could otherwise run OnSelChange against half-built rows. The caller must
    // select a row afterwards, through ShowTitle or ShowListRow, to bring the edits up to date.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (int i = 0; i < m_titles.size(); ++i) {
        auto* item = new QListWidgetItem(m_titles[i]);
        item->setData(kIndexRole, i);
        list_->addItem(item);
    }
}

// A row out of range, such as -1, or 0 in an empty list, selects nothing and empties the fields.
// The list's signal is blocked and OnSelChange called by hand, so the fields are refreshed just
// once, and also when the selected row does not change.
void CTemplateDialog::ShowListRow(int row)
{
    {
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(row >= 0 && row < list_->count() ? row : -1);
        if (row < 0 || row >= list_->count())
            list_->clearSelection();
    }
    OnSelChange();
}

void CTemplateDialog::ShowTitle(const QString& title)
{
    // The list box's own exact search: the whole title, case ignored; the first entry otherwise.
    const QList<QListWidgetItem*> found = list_->findItems(title, Qt::MatchFixedString);
    ShowListRow(found.isEmpty() ? 0 : list_->row(found.first()));
}

// Gives the index into m_titles and contents_, or -1. A row that is current but not selected, as
// after Tab into the list, counts as no choice, so Replace and Delete do nothing then.
int CTemplateDialog::SelectedIndex() const
{
    const QListWidgetItem* item = list_->currentItem();
    if (!item || !item->isSelected())
        return -1;
    const int index = item->data(kIndexRole).toInt();
    return index >= 0 && index < m_titles.size() ? index : -1;
}

void CTemplateDialog::OnSelChange()
{
    const int index = SelectedIndex();
    titleEdit_->setText(index >= 0 ? m_titles[index] : QString());
    SetContentText(index >= 0 ? contents_[index] : QString());
}

QWidget* CTemplateDialog::ContentField() const
{
    return contentEdit_ ? static_cast<QWidget*>(contentEdit_) : contentLine_;
}

QString CTemplateDialog::ContentText() const
{
    return contentEdit_ ? contentEdit_->toPlainText() : contentLine_->text();
}

void CTemplateDialog::SetContentText(const QString& text)
{
    if (contentEdit_)
        contentEdit_->setPlainText(text);
    else
        contentLine_->setText(text);
}

void CTemplateDialog::Refuse(QWidget* field)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        text->selectAll();
    field->setFocus();
    platform::RefusalBeep();
}

// Puts the trimmed title in title and accepts it if it can name a file and no other entry has it.
// skip is the entry being replaced, which may keep its own title; -1 skips none. The loop ends at
// the first clash.
bool CTemplateDialog::CheckTitle(QString& title, int skip)
{
    title = TrimmedTitle(titleEdit_->text());
    bool valid = !title.isEmpty() && title.size() <= kMaxTemplateTitleChars && IsValidFileName(title);
    const QString folded = FoldedAscii(title);
    for (int i = 0; valid && i < m_titles.size(); ++i)
        valid = i == skip || FoldedAscii(m_titles[i]) != folded;
    if (!valid)
        Refuse(titleEdit_);
    return valid;
}

// The limit counts each line end as two: CheckContentField has converted the text, so "ab\ncd" of
// 5 characters is measured as 6.
bool CTemplateDialog::CheckContent(QString& content) const
{
    return !content.isEmpty() && content.size() <= kind_.contentLimit;
}

bool CTemplateDialog::CheckContentField(QString& content)
{
    // The edit's text as typed, with the line ends of the store's files.
    content = ContentText().replace(u'\n', u"\r\n"_s);
    // CheckContent is virtual and may rewrite content; Add and Replace store what it leaves there.
    if (CheckContent(content))
        return true;
    Refuse(ContentField());
    return false;
}

void CTemplateDialog::OnAdd()
{
    if (m_titles.size() >= kind_.capacity) {
        platform::RefusalBeep();
        return;
    }
    QString title;
    QString content;
    if (!CheckTitle(title, -1) || !CheckContentField(content))
        return;
    m_titles.append(title);
    contents_.append(content);
    FillList();
    ShowTitle(title);
}

// A rename from A to B keeps the entry's index. If B was not among the starting titles, OnOk later
// writes its file, and only then deletes the file of A.
void CTemplateDialog::OnReplace()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    QString title;
    QString content;
    if (!CheckTitle(title, index) || !CheckContentField(content))
        return;
    m_titles[index] = title;
    contents_[index] = content;
    FillList();
    ShowTitle(title);
}

void CTemplateDialog::OnDelete()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // Read before FillList resets the row. The row that moves up is selected next, or else the
    // last one: deleting row 2 of rows 0 to 2 leaves two, and min(2, 1) selects row 1.
    const int row = list_->currentRow();
    m_titles.removeAt(index);
    contents_.removeAt(index);
    FillList();
    ShowListRow(list_->count() == 0 ? -1 : std::min(row, list_->count() - 1));
}

bool CTemplateDialog::OnOk()
{
    if (!CheckBeforeOk())
        return false;
    // The files of new titles and changed texts are written first (each file is replaced
    // atomically); a file the dialog did not change is left as it is, so that one it could not
    // read (too long for the kind) is not written over. Only when all were written do the files
    // of renamed and deleted titles go: a failed write must not cost the user a template, so it
    // is said and the dialog stays open with nothing deleted.
    for (int i = 0; i < m_titles.size(); ++i) {
        // Exact case: a title renamed from "memo" to "Memo" is not found and gets a new file.
        const qsizetype before = startingTitles_.indexOf(m_titles[i]);
        if (before >= 0 && startingContents_[before] == contents_[i])
            continue;
        if (!kind_.writeContent(m_titles[i], contents_[i])) {
            MessageBoxById(AttachmentSaveFailedStringId, platform::MB_OK | platform::MB_ICONERROR);
            // The starting copies are not updated, so the next OK writes the files already done
            // again.
            return false;
        }
    }
    for (const QString& title : startingTitles_) {
        // File names differ by case here: a title renamed only in case keeps its new file.
        if (!m_titles.contains(title, Qt::CaseSensitive))
            kind_.deleteContent(title);
    }
    startingTitles_ = m_titles;
    startingContents_ = contents_;
    const int index = SelectedIndex();
    m_selectedTitle = index >= 0 ? m_titles[index] : QString();
    return true;
}

// The dialog closes only when OnOk succeeds; QDialog's own accept would end exec() at once.
void CTemplateDialog::accept()
{
    if (OnOk())
        QDialog::accept();
}
