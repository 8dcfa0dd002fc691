/*
 * Builds a one-field dialog and runs it, with m_folder as both input and output. The constructor
 * makes the widgets; the caller then sets m_reply, m_replyAll and m_folder, and DoModal reads them
 * just before the window opens, so they have to be set before that call.
 */
#include "editor/document/new_by_this_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int CommandHelpContextBase = 65536;
}

CNewByThisDialog::CNewByThisDialog(int commandId, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"このフォルダプロパティで新規メッセージ"_s);
    auto* label = new QLabel(u"使用するプロパティを持つフォルダ(&F):"_s, this);
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QString::number(FolderId));
    folder_->setMaxLength(MaxFolderChars);
    folder_->setMinimumWidth(folder_->fontMetrics().averageCharWidth() * 80);
    label->setBuddy(folder_);
    auto* note = new QLabel(u"(注)本機能は操作記録しマクロ化して使います。"_s, this);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    // The help context is the base plus the command: command 100 gives 65636.
    QPushButton* help = MakeHelpButton(HelpId, CommandHelpContextBase + commandId, this);
    buttons->addButton(help, QDialogButtonBox::HelpRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(folder_);
    layout->addWidget(note);
    layout->addWidget(buttons);
    setTabOrder(folder_, buttons->findChild<QPushButton*>(QString::number(platform::IDOK)));
}

int CNewByThisDialog::DoModal()
{
    // m_reply wins when both flags are set; with neither, the constructor's title for a new
    // message stays.
    if (m_reply)
        setWindowTitle(u"このﾌｫﾙﾀﾞﾌﾟﾛﾊﾟﾃｨで返信"_s);
    else if (m_replyAll)
        setWindowTitle(u"このﾌｫﾙﾀﾞﾌﾟﾛﾊﾟﾃｨで全員へ返信"_s);
    folder_->setText(m_folder.left(MaxFolderChars));
    folder_->selectAll();
    folder_->setFocus();
    const int answer = platform::RunModalDialog(u"CNewByThisDialog"_s, [this] { return exec(); });
    // Escape and closing the window count as Cancel too, and m_folder then keeps the caller's
    // path.
    if (answer != QDialog::Accepted)
        return platform::IDCANCEL;
    m_folder = folder_->text();
    return platform::IDOK;
}
