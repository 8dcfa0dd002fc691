/*
 * Asks about attaching a file that has the EmlExt extension, and carries the answer to "show
 * again" back into DispAttachWarning. ConfirmAttachmentOpen sorts out the paths that need no
 * question, then gives RunModal a function that builds the dialog, runs it and stores the check
 * box.
 */
#include "foundation/disp_attach_warning_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CDispAttachWarningDialog::CDispAttachWarningDialog(const QString& extension, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(ApplicationTitle());
    QLabel* icon = MakeWarningIcon(IconId, this);
    auto* text = new QLabel(u"拡張子が、\""_s + extension
                                + u"\" のファイルデータは、そのままカプセル化して添付されます。従って、データは、既にインターネットメッセージ形式でコード化されている必要があります。もし、コード化されていない場合、正しく送信されない可能性があります。"_s,
                            this);
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    showAgain_ = new QCheckBox(u"次回以降もこのワーニングを表示(&V)"_s, this);
    showAgain_->setObjectName(QString::number(ShowAgainId));
    showAgain_->setChecked(true);
    auto* message = new QHBoxLayout;
    message->addWidget(icon);
    // The stretch of 1 gives the text all the spare width, while the icon keeps its own size.
    message->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addWidget(showAgain_);
    layout->addWidget(MakeOkCancelButtons(this));
}

bool CDispAttachWarningDialog::showAgain() const
{
    return showAgain_->isChecked();
}

void CDispAttachWarningDialog::setShowAgain(bool on)
{
    showAgain_->setChecked(on);
}

void ConfirmAttachmentOpen(const QString& path)
{
    // An empty EmlExt switches the warning off, whatever the path.
    if (!DispAttachWarning || EmlExt.isEmpty())
        return;
    if (GetPathExtension(path).compare(EmlExt, Qt::CaseInsensitive) != 0)
        return;
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = u"CDispAttachWarningDialog"_s;
    // The function captures nothing: it reads EmlExt and DispAttachWarning when it runs, not when
    // the request is made.
    request.run = [] {
        CDispAttachWarningDialog dialog(EmlExt);
        dialog.setShowAgain(DispAttachWarning != 0);
        const int answer = dialog.exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
        // The check box is stored after Cancel as well as after OK.
        DispAttachWarning = dialog.showAgain() ? 1 : 0;
        return answer;
    };
    platform::RunModal(request);
}
