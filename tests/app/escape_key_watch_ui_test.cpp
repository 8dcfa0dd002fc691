// The Esc of a long run: a queued Esc is heard at the next step, the other keys and clicks meant
// for the windows are held back meanwhile, and nothing is heard once the run's watch is gone.

#include "app/escape_key_watch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(EscapeKeyWatch, HearsAQueuedEscAndHoldsBackOtherInput)
{
    QLineEdit edit;
    edit.show();
    QApplication::processEvents();
    {
        EscapeKeyWatch escape;
        QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s));
        EXPECT_FALSE(escape.Pressed());
        EXPECT_TRUE(edit.text().isEmpty());
        QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        EXPECT_TRUE(escape.Pressed());
        EXPECT_TRUE(escape.Pressed());
    }
    // The run is over: typing reaches the window again.
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, u"b"_s));
    QApplication::processEvents();
    EXPECT_EQ(edit.text(), u"b"_s);
}
