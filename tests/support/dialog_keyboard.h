#pragma once
// Keyboard helpers of the dialog tests: showing a dialog as the active window, so that keys and
// mnemonics reach it, and walking its Tab order. For window tests only: they need a QApplication.

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QTest>

// Shows a dialog as the active window, for keys and mnemonics.
inline void ShowActive(QDialog* dialog)
{
    dialog->show();
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
}

// The ids of the numbered controls in the order Tab visits them, from the focused one on; -1 for
// a stop without a numeric id.
inline QList<int> TabOrder(QDialog* dialog, int stops)
{
    QList<int> ids;
    for (int i = 0; i < stops; ++i) {
        QWidget* focused = QApplication::focusWidget();
        bool numbered = false;
        const int id = focused ? focused->objectName().toInt(&numbered) : 0;
        ids << (numbered ? id : -1);
        QTest::keyClick(focused ? focused : dialog, Qt::Key_Tab);
    }
    return ids;
}
