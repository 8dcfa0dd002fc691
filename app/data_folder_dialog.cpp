/*
 * Asks whether the data should live in a folder of its own, and in which one. The constructor only
 * builds the controls; the caller's m_useFolder and m_path reach them when the dialog is shown,
 * and go back only when accept succeeds. So the caller sets both members before DoModal and reads
 * them after IDOK.
 */
#include "app/data_folder_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/folder_chooser_widgets.h"
#include "foundation/shared_controls_widgets.h"
#include "platform/beep.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One explanation line with its memo sign in front.
QHBoxLayout* MemoLine(int iconId, const QString& text, QWidget* parent)
{
    auto* icon = new CMemoIcon(parent);
    icon->setObjectName(QString::number(iconId));
    icon->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new QLabel(text, parent);
    label->setWordWrap(false);
    row->addWidget(label, 1);
    return row;
}

}  // namespace

CDataFolderDialog::CDataFolderDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"データフォルダ"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(MemoLine(kFirstIconId,
                               u"標準では、メールボックスやアドレス帳、各種設定情報等のデータは\n"
                               u"プログラム本体と同じフォルダに置かれます。これらのデータを\n"
                               u"別フォルダに置きたい場合に指定します。"_s,
                               this));
    useFolder_ = new QCheckBox(u"データは次のフォルダに置く(&S)"_s, this);
    useFolder_->setObjectName(QString::number(kUseFolderId));
    layout->addWidget(useFolder_);
    path_ = new QLineEdit(this);
    path_->setObjectName(QString::number(kPathEditId));
    path_->setMaxLength(kPathUnits);
    path_->setMinimumWidth(path_->fontMetrics().averageCharWidth() * 48);
    auto* browse = new QPushButton(u"参照(&B)"_s, this);
    browse->setObjectName(QString::number(kBrowseId));
    // An empty result from the folder chooser leaves the path as it was, so backing out loses
    // nothing typed.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = BrowseForFolder(path_->text(), this);
        if (!chosen.isEmpty())
            path_->setText(chosen);
    });
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(path_, 1);
    pathRow->addWidget(browse);
    layout->addLayout(pathRow);
    layout->addLayout(
        MemoLine(kFirstIconId + 1, u"複数のKorviで同じデータフォルダを指定しないようにご注意ください。"_s, this));
    auto* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(9, kHelpContext, this), QDialogButtonBox::HelpRole);
    layout->addWidget(buttons);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDataFolderDialog::showEvent(QShowEvent* event)
{
    // Filling the controls here rather than in the constructor lets the caller set the members
    // after creating the dialog.
    QDialog::showEvent(event);
    useFolder_->setChecked(m_useFolder != 0);
    path_->setText(m_path);
    useFolder_->setFocus(Qt::OtherFocusReason);
}

void CDataFolderDialog::accept()
{
    // An empty path is refused only while the box is checked; unchecked, the dialog closes with an
    // empty path too.
    if (useFolder_->isChecked() && path_->text().isEmpty()) {
        platform::RefusalBeep();
        path_->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_useFolder = useFolder_->isChecked() ? 1 : 0;
    // The path is handed back even with the box off, so the caller must look at m_useFolder before
    // using it.
    m_path = path_->text();
    QDialog::accept();
}

int CDataFolderDialog::DoModal()
{
    // Anything but an accepted dialog becomes IDCANCEL, and the members then still hold the
    // caller's values.
    return platform::RunModalDialog(u"CDataFolderDialog"_s, [this] {
        return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL);
    });
}
