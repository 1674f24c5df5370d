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
