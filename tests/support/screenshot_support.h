#pragma once
// Shooting a window for the screenshot tests: its picture saved as a PNG in the build folder's
// screenshots/ (KORVI_SCREENSHOT_DIR of the test program), and the checks a reader would make at a
// glance: a control pushed outside its window, or a label or button too narrow for its own text.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The folder the PNGs go to.
QString ScreenshotFolder();
// Lets the window settle for about ms milliseconds of events.
void Pump(int ms = 30);
// The visible controls that stick out of the window or are narrower than their own text.
QStringList CrampedControls(QWidget* window);
// Saves the window's picture as name.png and checks its layout (gtest failures).
void Shoot(QWidget* window, const QString& name);
// Runs a modal dialog for real through open and shoots it once it is up; then accepts it.
void ShootModal(const QString& name, const std::function<void()>& open);
