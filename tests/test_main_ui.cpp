// Test programs for windows: a QApplication on the offscreen platform, so widgets work without a
// display. Modal requests still go to a recorder; no test waits on a window.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
