// Entry point of the window-free tests that run on the headless program's
// own event loop instead of Qt's.
#include "headless/HeadlessEventDispatcher.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication::setEventDispatcher(new HeadlessEventDispatcher);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
