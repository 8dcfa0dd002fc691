/*
 * Builds the small controls that dialogs share and names each by its numeric id in decimal, so
 * that findChild can reach it. The parent passed in owns each control; the row of LeftAlignedRow
 * has no owner until the caller puts it into a layout.
 */
#include "foundation/dialog_buttons_widgets.h"

#include "platform/help.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

using namespace Qt::StringLiterals;

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(u"キャンセル"_s, QDialogButtonBox::RejectRole);
    ok->setObjectName(QString::number(platform::IDOK));
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    // As the default button, OK is the one that Enter presses in the dialog.
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QLabel* MakeWarningIcon(int id, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setObjectName(QString::number(id));
    icon->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    // Beside a text of several lines the sign stays level with the first one.
    icon->setAlignment(Qt::AlignTop);
    return icon;
}

QPushButton* MakeHelpButton(int id, int context, QWidget* parent)
{
    auto* help = new QPushButton(u"ヘルプ(&H)"_s, parent);
    help->setObjectName(QString::number(id));
    // The context is captured by value, because the click comes long after this call has returned.
    QObject::connect(help, &QPushButton::clicked, [context] { ShowApplicationHelp(context); });
    return help;
}

QSpinBox* MakeNumberField(int editId, int spinId, int minimum, int maximum, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::number(spinId));
    // The range also moves the starting value: a new spin box holds 0, so a minimum of 1 makes it
    // start at 1.
    spin->setRange(minimum, maximum);
    // The spin box creates its line edit itself, so the edit is looked up by type among the
    // children.
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setObjectName(QString::number(editId));
    return spin;
}

QHBoxLayout* LeftAlignedRow(std::initializer_list<QWidget*> widgets, int indent)
{
    auto* row = new QHBoxLayout;
    if (indent > 0)
        row->addSpacing(indent);
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    row->addStretch(1);
    return row;
}

QCheckBox* MakeCheckBox(int id, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    return box;
}
