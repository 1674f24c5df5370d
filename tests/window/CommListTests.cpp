// The communication list box: lines batched on their way to the screen, but
// counted, trimmed and read as if each had been added at once.
#include "shell/CommList.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(CommList, WaitingLinesCountAndReadButReachTheBoxOnlyWithTheBatch)
{
    TCommList list(1h);
    list.appendLine(QStringLiteral("one"));
    list.appendLine(QStringLiteral("two"));
    EXPECT_EQ(list.lineCount(), 2);
    EXPECT_EQ(list.count(), 0) << "not in the box before the batch";

    EXPECT_EQ(list.lines(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.currentRow(), 1) << "the newest line is selected";
}

TEST(CommList, TheBatchComesByItself)
{
    TCommList list(1ms);
    list.appendLine(QStringLiteral("one"));
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), 1, 5000);
}

TEST(CommList, RemovingTheOldestLineReachesWaitingLinesWhenTheBoxIsEmpty)
{
    TCommList list(1h);
    list.appendLine(QStringLiteral("one"));
    list.flush();
    list.appendLine(QStringLiteral("two"));
    list.appendLine(QStringLiteral("three"));
    list.removeOldestLine();  // "one", in the box
    list.removeOldestLine();  // "two", still waiting
    EXPECT_EQ(list.lineCount(), 1);
    EXPECT_EQ(list.lines(), QStringList{QStringLiteral("three")});

    list.appendLine(QStringLiteral("four"));
    list.clearLines();
    EXPECT_EQ(list.lineCount(), 0);
    EXPECT_TRUE(list.lines().isEmpty());
}

namespace {

// What the viewport of a list `width` pixels wide shows: a long line, then a
// short one. As in the window, every line takes the size of the last one
// (uniform item sizes), so the long line is given no more than the box's width.
QImage ShownLines(int width)
{
    TCommList list(1h);
    list.setUniformItemSizes(true);
    list.resize(width, 80);
    list.appendLine(QStringLiteral("0010: 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 and more"));
    list.appendLine(QStringLiteral("System Started"));
    list.flush();
    list.doItemsLayout();
    return list.grab(list.viewport()->geometry()).toImage();
}

} // namespace

TEST(CommList, ALineLongerThanTheBoxIsClippedAtItsEdgeNotShortened)
{
    // A box wide enough for the whole line shows, over the narrow box's
    // width, exactly what the narrow box shows when it clips; "..." would
    // differ.
    const QImage narrow = ShownLines(150);
    const QImage wide = ShownLines(1000);
    EXPECT_TRUE(narrow == wide.copy(QRect(QPoint(0, 0), narrow.size())));
}
