#include "mail/save_mail_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/modal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Entries of the format list and the form each one saves in.
constexpr int FormatOfEntry[]
    = {CSaveMailDialog::MailboxFormat, CSaveMailDialog::RebuiltFormat, CSaveMailDialog::FromSourceFormat};

int EntryOfFormat(int format)
{
    for (int entry = 0; entry < int(std::size(FormatOfEntry)); ++entry) {
        if (FormatOfEntry[entry] == format)
            return entry;
    }
    return 0;
}

}  // namespace

CSaveMailDialog::CSaveMailDialog(const QString& title, const QString& folder, const QString& nameFilters,
                                 QWidget* parent)
    : QFileDialog(parent, title, folder, nameFilters)
{
    // The program's own dialog, so that the extra row can sit below the file chooser.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontConfirmOverwrite, false);

    auto* extra = new QWidget(this);
    extra->setObjectName(QString::number(TemplateId));
    auto* formatLabel = new QLabel(u"形式(&F):"_s, extra);
    format_ = new QComboBox(extra);
    format_->setObjectName(QString::number(FormatId));
    format_->addItems(
        {u"メールボックス"_s, u"再構成して保存(添付ファイル付き)"_s, u"ソースから保存(添付ファイル付き)"_s});
    formatLabel->setBuddy(format_);
    auto* separatorLabel = new QLabel(u"区切り(&P):"_s, extra);
    separator_ = new QComboBox(extra);
    separator_->setObjectName(QString::number(SeparatorId));
    separator_->addItem(u"UNIX MBOX"_s);
    separatorLabel->setBuddy(separator_);
    // Every form is written with the one separator, so the list stays usable whatever is chosen.
    connect(format_, &QComboBox::currentIndexChanged, separator_, [this] { separator_->setEnabled(true); });
    auto* note
        = new QLabel(u"日本語、英語以外の文字を含む場合は、形式はメールボックス以外を選択してください。"_s, extra);
    note->setWordWrap(true);

    auto* rows = new QGridLayout(extra);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(formatLabel, 0, 0);
    rows->addWidget(format_, 0, 1);
    rows->addWidget(separatorLabel, 0, 2);
    rows->addWidget(separator_, 0, 3);
    rows->addWidget(MakeHelpButton(HelpId, HelpContext, extra), 0, 4);
    rows->addWidget(note, 1, 0, 1, 5);
    rows->setColumnStretch(1, 1);

    // The non-native dialog lays its parts out on a grid; the row goes under its last line.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(extra, grid->rowCount(), 0, 1, grid->columnCount());
    // The file list's size, type and date columns take what their texts need, the name the rest,
    // so that none of them is cut short.
    if (auto* list = findChild<QTreeView*>(u"treeView"_s)) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    resize(std::max(width(), 820), std::max(height(), 460));
}

void CSaveMailDialog::OnInitDialog()
{
    const int entry = EntryOfFormat(m_format);
    m_format = FormatOfEntry[entry];
    format_->setCurrentIndex(entry);
    // UNIX MBOX is the only separator.
    separator_->setCurrentIndex(0);
}

int CSaveMailDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CSaveMailDialog::accept()
{
    const int entry = format_->currentIndex();
    m_format = entry < 0 ? MailboxFormat : FormatOfEntry[entry];
    m_separator = UnixMboxSeparator;
    QFileDialog::accept();
}

QString CSaveMailDialog::GetPathName() const
{
    return selectedFiles().value(0);
}
