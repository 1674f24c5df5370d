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

// A shown window, painted once, with a limiter of `interval` installed and
// one more repaint (the first under the limiter, let through) done.
class RepaintLimiterTest : public ::testing::Test {
protected:
    int LimitAndRepaintOnce(std::chrono::milliseconds interval)
    {
        window.resize(50, 50);
        window.show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return window.paints > 0; }, 5000));
        new RepaintLimiter(&window, interval);
        window.update();
        QCoreApplication::processEvents();
        return window.paints;
    }

    CountingWidget window;
};

} // namespace

TEST_F(RepaintLimiterTest, ARepaintSoonAfterTheLastOneIsHeldBack)
{
    const int afterFirst = LimitAndRepaintOnce(1h);
    for (int i = 0; i < 5; ++i) {
        window.update();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(window.paints, afterFirst);
}

TEST_F(RepaintLimiterTest, AHeldBackRepaintComesAtTheNextSlot)
{
    const int afterFirst = LimitAndRepaintOnce(20ms);
    window.update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.paints > afterFirst; }, 5000));
}
