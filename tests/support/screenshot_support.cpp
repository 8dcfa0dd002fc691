#include "support/screenshot_support.h"

#include "support/modal_dialog_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

QString ScreenshotFolder()
{
    return QString::fromUtf8(KORVI_SCREENSHOT_DIR);
}

void Pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// The visible controls that stick out of the window or are narrower than their own text.
QStringList CrampedControls(QWidget* window)
{
    QStringList cramped;
    const QRect inside = window->rect();
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window) || control->isWindow())
            continue;
        // A splitter parks a pane it has given no room as a sliver outside its area: nobody sees it.
        if (control->width() <= 1 || control->height() <= 1)
            continue;
        const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
        const QString name = control->objectName().isEmpty() ? QString::fromUtf8(control->metaObject()->className())
                                                             : control->objectName();
        if (!inside.contains(place))
            cramped << name + u" outside the window"_s;
        const auto* label = qobject_cast<QLabel*>(control);
        const bool wraps = label && label->wordWrap();
        // A tool button that shows only its icon has no text to cut.
        if (const auto* tool = qobject_cast<QToolButton*>(control);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            continue;
        if ((label || qobject_cast<QAbstractButton*>(control)) && !wraps
            && control->width() < control->sizeHint().width())
            cramped << name + u" narrower than its text"_s;
    }
    return cramped;
}

// Saves the window's picture as name.png and checks its layout.
void Shoot(QWidget* window, const QString& name)
{
    Pump();
    ASSERT_TRUE(QDir().mkpath(ScreenshotFolder()));
    const QImage picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull()) << name.toStdString();
    EXPECT_GE(picture.width(), 120) << name.toStdString();
    EXPECT_TRUE(picture.save(ScreenshotFolder() + u'/' + name + u".png"_s)) << name.toStdString();
    EXPECT_EQ(CrampedControls(window), QStringList()) << name.toStdString();
}

// Runs a modal dialog for real and shoots it once it is up.
void ShootModal(const QString& name, const std::function<void()>& open)
{
    ModalDialogDriver driver([&](QDialog* dialog) { Shoot(dialog, name); }, ModalDialogDriver::Then::Accept);
    open();
    EXPECT_EQ(driver.inspected, 1) << name.toStdString();
}
