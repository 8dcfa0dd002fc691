/*
 * Edits a list of attachment paths and an encoding choice in a modal dialog. DoModal fills the
 * widgets from m_paths and m_encoding, and copies them back only after acceptance. In between, the
 * list widget itself holds the working state: AddPaths and DeleteSelected change it directly, and
 * ListedPaths reads it back for both the duplicate check and the final result. The Add button gets
 * its files through chooseFiles, which starts out as ChooseAttachmentFiles.
 */
#include "editor/document/attachment_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/disp_attach_warning_dialog.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "views/message/attachment_panes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int HelpContextBase = 65536;

// "Name|pattern|...||" as file dialog filters "Name (pattern)".
QStringList FilterList(const QString& pairs)
{
    // Skipping empty parts drops the closing bars: "All|*.*||" leaves two parts and yields the
    // single filter "All (*)".
    const QStringList parts = pairs.split(u'|', Qt::SkipEmptyParts);
    QStringList filters;
    // Parts are read in pairs, so a name left without a pattern at the end is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // "*.*" names every file; on this system a name need not have a dot.
        const QString pattern = parts.at(i + 1) == u"*.*"_s ? u"*"_s : parts.at(i + 1);
        filters << parts.at(i) + u" ("_s + pattern + u")"_s;
    }
    return filters;
}

}  // namespace

QStringList ChooseAttachmentFiles(QWidget* parent)
{
    QFileDialog dialog(parent, StringTableText(AddAttachmentTitleStringId));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(FilterList(StringTableText(AllFilesFilterStringId)));
    const int answer = platform::RunModalDialog(u"CFileDialog"_s, [&dialog] { return dialog.exec(); });
    // A cancelled choice becomes an empty list, for which AddPaths does nothing.
    return answer == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

CAttachmentDialog::CAttachmentDialog(int commandId, QWidget* parent)
    : QDialog(parent), chooseFiles(ChooseAttachmentFiles)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"添付"_s);

    auto* encodingLabel = new QLabel(u"エンコード形式(&E):"_s, this);
    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QString::number(EncodingId));
    encoding_->addItems({u"Base64"_s, u"uuencode"_s, u"BinHex"_s});
    encodingLabel->setBuddy(encoding_);

    auto* listLabel = new QLabel(u"添付ファイル(&T):"_s, this);
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(ListId));
    list_->setMinimumSize(list_->fontMetrics().averageCharWidth() * 60, list_->fontMetrics().height() * 8);
    listLabel->setBuddy(list_);

    auto* add = new QPushButton(u"追加(&A)..."_s, this);
    add->setObjectName(QString::number(AddId));
    // Push buttons in a dialog are auto-default; left so, Enter on a focused Add would press it
    // instead of the dialog's default button.
    add->setAutoDefault(false);
    auto* remove = new QPushButton(u"削除(&D)..."_s, this);
    remove->setObjectName(QString::number(DeleteId));
    remove->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] {
        // A full list is refused before the file dialog opens. AddPaths checks the room again,
        // because one choice can bring several files.
        if (list_->count() >= kMaxAttachmentPaths) {
            platform::RefusalBeep();
            return;
        }
        AddPaths(chooseFiles(this));
    });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteSelected(); });

    auto* note = new QLabel(u" * エディタ画面、ビュー画面へのDrag&Dropでも添付できます"_s, this);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    QPushButton* help = MakeHelpButton(HelpId, HelpContextBase + commandId, this);
    help->setAutoDefault(false);
    buttons->addButton(help, QDialogButtonBox::HelpRole);

    auto* encodingRow = new QHBoxLayout;
    encodingRow->addWidget(encodingLabel);
    encodingRow->addWidget(encoding_);
    encodingRow->addStretch(1);
    auto* side = new QVBoxLayout;
    side->addWidget(add);
    side->addWidget(remove);
    side->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(list_, 1);
    listRow->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(encodingRow);
    layout->addWidget(listLabel);
    layout->addLayout(listRow, 1);
    layout->addWidget(note);
    layout->addWidget(buttons);

    setTabOrder(encoding_, list_);
    setTabOrder(list_, add);
    setTabOrder(add, remove);
}

int CAttachmentDialog::DoModal()
{
    // An index outside the three entries, such as -1 or 3, shows the first one, and OK then stores
    // 0 in m_encoding.
    encoding_->setCurrentIndex(m_encoding >= 0 && m_encoding < encoding_->count() ? m_encoding : 0);
    list_->clear();
    // Paths beyond the limit are not shown, so after OK they are gone from m_paths too. These
    // paths go in as given, without the cleaning and duplicate check of AddPaths.
    list_->addItems(m_paths.mid(0, kMaxAttachmentPaths));
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    const int answer = platform::RunModalDialog(u"CAttachmentDialog"_s, [this] { return exec(); });
    if (answer != QDialog::Accepted)
        return platform::IDCANCEL;
    m_paths = ListedPaths();
    m_encoding = encoding_->currentIndex();
    return platform::IDOK;
}

void CAttachmentDialog::AddPaths(const QStringList& chosen)
{
    bool someLeftOut = false;
    for (const QString& choice : chosen) {
        if (choice.isEmpty())
            continue;
        // Cleaned before the comparison, so that "/a//b.txt" and "/a/b.txt" count as the same
        // file.
        const QString path = QDir::cleanPath(choice);
        // The list is read afresh for each path, which also catches a repeat within the same
        // choice. This comes before the room check, so a path already listed in a full list causes
        // no beep.
        if (ListedPaths().contains(path))
            continue;
        if (list_->count() >= kMaxAttachmentPaths) {
            someLeftOut = true;
            continue;
        }
        ConfirmAttachmentOpen(path);
        list_->addItem(path);
    }
    // One beep for the whole choice, however many paths were left out.
    if (someLeftOut)
        platform::RefusalBeep();
}

void CAttachmentDialog::DeleteSelected()
{
    const int row = list_->currentRow();
    // A list can have a current row that is not selected; nothing is deleted then.
    if (row < 0 || !list_->currentItem() || !list_->currentItem()->isSelected())
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list_->takeItem(row);
    // The following path has moved up into the same row. Deleting row 2 of three leaves two items,
    // and min(2, 1) selects row 1, the new last.
    if (list_->count() > 0)
        list_->setCurrentRow(std::min(row, list_->count() - 1));
}

QStringList CAttachmentDialog::ListedPaths() const
{
    QStringList paths;
    for (int i = 0; i < list_->count(); ++i)
        paths << list_->item(i)->text();
    return paths;
}
