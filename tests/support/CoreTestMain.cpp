// Entry point of the window-free tests that need Qt's event loop (timers,
// queued calls): a QCoreApplication and no platform plugin at all.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
