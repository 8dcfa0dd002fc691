/*
 * Ties a line edit to a narrow vertical scroll bar serving as its arrows, each updating the other.
 */
#include "foundation/up_down_widgets.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

QScrollBar* MakeUpDownBuddy(QLineEdit* edit, int spinId, int min, int max)
{
    auto* spin = new QScrollBar(Qt::Vertical);
    spin->setObjectName(QString::number(spinId));
    spin->setRange(min, max);
    spin->setInvertedAppearance(true);
    spin->setInvertedControls(true);
    spin->setFixedSize(16, edit->sizeHint().height());
    spin->setFocusPolicy(Qt::NoFocus);
    QObject::connect(spin, &QScrollBar::valueChanged, edit,
                     [edit](int value) { edit->setText(QString::number(value)); });
    // Follows the box, typed or set, while it holds a number the arrows can show.
    QObject::connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& text) {
        bool number = false;
        const int value = text.trimmed().toInt(&number);
        if (number && value >= spin->minimum() && value <= spin->maximum()) {
            // Unblocked, setValue would emit valueChanged and rewrite the box during typing, for
            // example turning "007" into "7".
            const QSignalBlocker quiet(spin);
            spin->setValue(value);
        }
    });
    // The bar has no parent yet, so the caller must give it one or delete it.
    return spin;
}
