// One QCoreApplication for every test program, so that event posting and the interface-thread
// tests behave as in the program. Tests never open a window; modal requests go to a recorder.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
