/*
 * Three modal folder dialogs and the checkable list that one of them uses. Callers fill a dialog's
 * public fields and call DoModal, which copies them into the widgets, runs the dialog through
 * platform::RunModalDialog and reads the widgets back only after OK. The platform codes IDOK and
 * IDCANCEL report the answer. Widgets carry their numeric control ids as object names, so they can
 * be found by id.
 */
#include "views/dialogs/folder_dialogs.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/message_box.h"
#include "foundation/sorting.h"
#include "platform/modal.h"
#include "views/tree/folder_tree.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

CNewFolderDialog::CNewFolderDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"新規フォルダ"_s);
    auto* group = new QGroupBox(u"サーバー側の処理"_s, this);
    auto* groupLayout = new QVBoxLayout(group);
    // The order matters: the index of a text is also the value stored in serverChoice and the
    // offset from kCreateFolderId.
    const QString texts[3] = {u"フォルダを作成(&F)"_s, u"ノードを作成(&N)"_s, u"作成しない(&E)"_s};
    for (int i = 0; i < 3; ++i) {
        choices_[i] = new QRadioButton(texts[i], group);
        choices_[i]->setObjectName(QString::number(kCreateFolderId + i));
        groupLayout->addWidget(choices_[i]);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(MakeOkCancelButtons(this));
}

void CNewFolderDialog::ShowChoice()
{
    // The value is used as an array index next, so anything out of range falls back to
    // kCreateFolder first.
    if (serverChoice < kCreateFolder || serverChoice > kCreateNothing)
        serverChoice = kCreateFolder;
    choices_[serverChoice]->setChecked(true);
    choices_[serverChoice]->setFocus();
}

int CNewFolderDialog::DoModal()
{
    ShowChoice();
    const int answer = platform::RunModalDialog(
        u"CNewFolderDialog"_s, [this] { return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL; });
    // Cancel overwrites the field too, so a caller that reads only serverChoice still creates
    // nothing on the server.
    if (answer != platform::IDOK) {
        serverChoice = kCreateNothing;
        return platform::IDCANCEL;
    }
    // Radio buttons with the same parent exclude each other, so at most one index matches. With
    // the third one checked, serverChoice becomes 2.
    for (int i = 0; i < 3; ++i)
        if (choices_[i]->isChecked())
            serverChoice = i;
    return platform::IDOK;
}

CRemoveFolderDialog::CRemoveFolderDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(ApplicationTitle());
    // The question sign, as the box that asks the same for a local folder shows it.
    auto* icon = new QLabel(this);
    icon->setObjectName(QString::number(kIconId));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    questionLabel_ = new QLabel(this);
    questionLabel_->setObjectName(QString::number(kQuestionId));
    questionLabel_->setWordWrap(true);
    questionLabel_->setMinimumWidth(360);
    removeBox_ = new QCheckBox(u"サーバー側のフォルダも削除(&D)"_s, this);
    removeBox_->setObjectName(QString::number(kRemoveOnServerId));
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    // The lookup depends on MakeOkCancelButtons naming its buttons by their platform ids; the
    // pointer is used directly, so those names must stay.
    buttons->findChild<QPushButton*>(QString::number(platform::IDOK))->setText(u"はい(&Y)"_s);
    QPushButton* no = buttons->findChild<QPushButton*>(QString::number(platform::IDCANCEL));
    no->setText(u"いいえ(&N)"_s);
    // "No" is the answer Enter gives: a folder with its mail is not deleted by accident.
    no->setDefault(true);
    no->setFocus();
    auto* message = new QHBoxLayout;
    message->addWidget(icon, 0, Qt::AlignTop);
    message->addWidget(questionLabel_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addWidget(removeBox_);
    layout->addWidget(buttons);
}

void CRemoveFolderDialog::ShowFields()
{
    questionLabel_->setText(question);
    removeBox_->setChecked(removeOnServer != 0);
}

int CRemoveFolderDialog::DoModal()
{
    ShowFields();
    const int answer = platform::RunModalDialog(
        u"CRemoveFolderDialog"_s, [this] { return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL; });
    // After Cancel, removeOnServer keeps the value the caller passed in, even if the user toggled
    // the box.
    if (answer != platform::IDOK)
        return platform::IDCANCEL;
    removeOnServer = removeBox_->isChecked() ? 1 : 0;
    return platform::IDOK;
}

CCheckListBox::CCheckListBox(QWidget* parent) : QListWidget(parent) {}

// Constructing the item with the list as parent appends it, so its row is the new count less one:
// the third item gives 2. The checkable flag lets the user toggle the box.
int CCheckListBox::AddItem(const QString& text, int data, bool checked)
{
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(Qt::UserRole, data);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return count() - 1;
}

bool CCheckListBox::GetCheck(int index) const
{
    // item() gives null for a row outside the list, which then counts as unchecked.
    const QListWidgetItem* entry = item(index);
    return entry && entry->checkState() == Qt::Checked;
}

// Exchanges the text, the user data and the check state, while the item objects stay in their
// rows. The current row therefore does not follow the moved entry; Move sets it afterwards.
// Invalid rows and a swap with itself do nothing.
void CCheckListBox::SwapItems(int a, int b)
{
    QListWidgetItem* first = item(a);
    QListWidgetItem* second = item(b);
    if (!first || !second || first == second)
        return;
    const QString text = first->text();
    const QVariant data = first->data(Qt::UserRole);
    const Qt::CheckState check = first->checkState();
    first->setText(second->text());
    first->setData(Qt::UserRole, second->data(Qt::UserRole));
    first->setCheckState(second->checkState());
    second->setText(text);
    second->setData(Qt::UserRole, data);
    second->setCheckState(check);
}

CForderDialog::CForderDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"表示順"_s);
    auto* label = new QLabel(u"表示順(&O):"_s, this);
    list_ = new CCheckListBox(this);
    list_->setObjectName(QString::number(kListId));
    list_->setMinimumSize(220, 240);
    label->setBuddy(list_);
    auto* up = new QPushButton(u"上へ(&U)"_s, this);
    up->setObjectName(QString::number(kUpId));
    // Keeps this button from becoming the default when it has the focus, so Enter does not reorder
    // the list.
    up->setAutoDefault(false);
    auto* down = new QPushButton(u"下へ(&D)"_s, this);
    down->setObjectName(QString::number(kDownId));
    down->setAutoDefault(false);
    connect(up, &QPushButton::clicked, this, &CForderDialog::OnUp);
    connect(down, &QPushButton::clicked, this, &CForderDialog::OnDown);
    auto* note = new QLabel(u"チェックされているフォルダ以外は通常の順で表示されます。"_s, this);
    note->setWordWrap(true);
    auto* side = new QVBoxLayout;
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(middle);
    layout->addWidget(note);
    layout->addWidget(MakeOkCancelButtons(this));
}

// Reduces paths to bare names, sorts them, then puts the standard folders first. Only the last dot
// is cut: "x/a.b.c" gives "a.b". A path without a slash or a dot is kept whole.
QStringList CForderDialog::SortedSiblingNames(const QStringList& files)
{
    std::vector<QString> sorted;
    for (const QString& file : files) {
        const QString name = file.mid(file.lastIndexOf(u'/') + 1);
        const qsizetype dot = name.lastIndexOf(u'.');
        sorted.push_back(dot >= 0 ? name.left(dot) : name);
    }
    SortStringArrayByIndex(sorted, true);
    QStringList names;
    // Each standard name found moves to the front in this fixed order, by exact comparison. Sorted
    // names A, 送信, 受信 become 受信, 送信, A.
    for (const QStringView standard : {u"受信", u"送信", u"ごみ箱", u"待ち", u"草稿"}) {
        const auto found = std::find(sorted.begin(), sorted.end(), standard);
        if (found != sorted.end()) {
            names.append(*found);
            sorted.erase(found);
        }
    }
    for (const QString& name : sorted)
        names.append(name);
    return names;
}

void CForderDialog::OnInitDialog()
{
    QStringList files;
    CFolderTree::ListSiblingFolderFiles(folderPath, &files);
    QStringList items = names.mid(0, kMaxNames);
    // Taken before the siblings are added: rows below this number come from the saved order and
    // start checked. With names holding B and siblings A, B, C, the list shows B checked, then A
    // and C unchecked.
    const int ordered = int(items.size());
    for (const QString& name : SortedSiblingNames(files)) {
        // The limit covers saved names and siblings together, so saved ones take precedence.
        if (items.size() >= kMaxNames)
            break;
        if (!items.contains(name, Qt::CaseInsensitive))
            items.append(name);
    }
    list_->clear();
    for (int i = 0; i < items.size(); ++i)
        list_->AddItem(items[i], i, i < ordered);
    list_->setFocus();
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

void CForderDialog::Move(int step)
{
    const int row = list_->currentRow();
    const int target = row + step;
    // A missing selection is row -1, and a step past either end is ignored: row 0 with step -1
    // gives target -1.
    if (list_->count() < 2 || row < 0 || target < 0 || target >= list_->count())
        return;
    list_->SwapItems(row, target);
    list_->setCurrentRow(target);
}

void CForderDialog::OnUp()
{
    Move(-1);
}

void CForderDialog::OnDown()
{
    Move(1);
}

// Rebuilds names from the checked rows in their displayed order; with none checked it ends up
// empty. DoModal calls this only after OK, so Cancel leaves the caller's order intact.
void CForderDialog::OnOK()
{
    names.clear();
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->GetCheck(i))
            names.append(list_->item(i)->text());
    }
}

int CForderDialog::DoModal()
{
    OnInitDialog();
    const int answer = platform::RunModalDialog(
        u"CForderDialog"_s, [this] { return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL; });
    if (answer != platform::IDOK)
        return platform::IDCANCEL;
    OnOK();
    return platform::IDOK;
}
