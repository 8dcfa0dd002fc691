#include "foundation/dialog_buttons_widgets.h"

#include "platform/help.h"
#include "platform/modal.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(u"キャンセル"_s, QDialogButtonBox::RejectRole);
    ok->setObjectName(QString::number(platform::IDOK));
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QPushButton* MakeHelpButton(int id, int context, QWidget* parent)
{
    auto* help = new QPushButton(u"ヘルプ(&H)"_s, parent);
    help->setObjectName(QString::number(id));
    QObject::connect(help, &QPushButton::clicked, [context] { ShowApplicationHelp(context); });
    return help;
}
