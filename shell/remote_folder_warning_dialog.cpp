/*
 * Runs a modal yes/cancel question for the frame and passes back the answer together with the
 * check box's state. InstallRemoteFolderWarningDialog hands RunWarningDialog to the frame as its
 * runner. Each run builds a new dialog, seeds it with the caller's flag and writes the flag back
 * only after a yes.
 */
#include "shell/remote_folder_warning_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/message_box.h"
#include "platform/modal.h"
#include "shell/frame_services.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

int RunWarningDialog(int* showAgain)
{
    CWarningFroRemoteDialog dialog;
    dialog.showAgain = *showAgain;
    const int answer = dialog.DoModal();
    // On cancel the caller's flag stays as it was, so unticking the box counts only together with
    // a yes.
    if (answer == platform::IDOK)
        *showAgain = dialog.showAgain;
    return answer;
}

}  // namespace

CWarningFroRemoteDialog::CWarningFroRemoteDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(ApplicationTitle());
    QLabel* icon = MakeWarningIcon(kIconId, this);
    auto* text = new QLabel(
        u"本コマンドを実行すると、「 リモート 」フォルダ中の\n"
        "現在のメールはすべて削除されますが、よろしいですか？"_s,
        this);
    showAgainBox_ = new QCheckBox(u"次回も本メッセージを表示する(&W)"_s, this);
    showAgainBox_->setObjectName(QString::number(kShowAgainId));

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    // The button is looked up by its object name, the decimal text of IDOK; only its caption
    // changes, not its role.
    buttons->findChild<QPushButton*>(QString::number(platform::IDOK))->setText(u"はい(&Y)"_s);

    auto* message = new QHBoxLayout;
    message->addWidget(icon);
    message->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addWidget(showAgainBox_);
    layout->addWidget(buttons);
}

int CWarningFroRemoteDialog::DoModal()
{
    showAgainBox_->setChecked(showAgain != 0);
    if (exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    showAgain = showAgainBox_->isChecked() ? 1 : 0;
    return platform::IDOK;
}

void InstallRemoteFolderWarningDialog()
{
    SetRemoteFolderWarningRunner(&RunWarningDialog);
}
