// The window's repaints are capped at a steady rate; held-back changes are
// painted at the next slot, none lost.
#include "shell/RepaintLimiter.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class CountingWidget : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

TEST(RepaintLimiter, ARepaintSoonAfterTheLastOneIsHeldBack)
{
    CountingWidget window;
    window.resize(50, 50);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.paints > 0, 5000);
    new RepaintLimiter(&window, 1h);
    window.update();
    QCoreApplication::processEvents();
    const int afterFirst = window.paints;
    for (int i = 0; i < 5; ++i) {
        window.update();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(window.paints, afterFirst);
}

TEST(RepaintLimiter, AHeldBackRepaintComesAtTheNextSlot)
{
    CountingWidget window;
    window.resize(50, 50);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.paints > 0, 5000);
    new RepaintLimiter(&window, 20ms);
    window.update();
    QCoreApplication::processEvents();
    const int afterFirst = window.paints;
    window.update();
    QTRY_VERIFY_WITH_TIMEOUT(window.paints > afterFirst, 5000);
}
