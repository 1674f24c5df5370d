// Numbers of readings: handed out in order, one per decoded report, never
// twice for one history, across clean stops, crashes and a mark that cannot
// be kept.
#include "monitor/CoreFixture.h"
#include "monitor/NumberFile.h"
#include "monitor/ReadingNumbers.h"

#include <QDir>
#include <vector>

namespace {

// Takes `count` numbers in a row and expects no error from any of them, so it suits only tests
// whose mark can be written.
std::vector<std::int64_t> Take(ReadingNumbers& numbers, int count)
{
    std::vector<std::int64_t> taken;
    std::string error;
    for (int i = 0; i < count; ++i) {
        taken.push_back(numbers.take(error));
        EXPECT_EQ(error, "");
    }
    return taken;
}

class ReadingNumbersTest : public ::testing::Test {
protected:
    std::string MarkPath() const { return temp.fileStd(QStringLiteral("history.seq")); }
    TempDir temp;
};

TEST_F(ReadingNumbersTest, TheMarkOnDiskIsAheadOfEveryNumberHandedOut)
{
    ReadingNumbers numbers(3);
    numbers.open(MarkPath());
    std::string error;
    for (std::int64_t expected = 1; expected <= 10; ++expected) {
        ASSERT_EQ(numbers.take(error), expected);
        // The mark is read back after each number and must already be above it, or a crash at this
        // moment could lead to the same number again. A mark that cannot be read counts as 0 and
        // fails the check.
        EXPECT_GT(ReadNumberFile(MarkPath()).value_or(0), expected) << "handed out before the mark covered it";
    }
}

TEST_F(ReadingNumbersTest, AfterACleanStopNumbersGoOnWithoutAGap)
{
    {
        ReadingNumbers numbers(100);
        numbers.open(MarkPath());
        Take(numbers, 3);
        std::string error;
        // The close is what avoids the gap: three numbers were taken, so the next object on the
        // same file goes on with 4 and 5.
        ASSERT_TRUE(numbers.close(error)) << error;
    }
    ReadingNumbers again(100);
    again.open(MarkPath());
    EXPECT_EQ(Take(again, 2), (std::vector<std::int64_t>{4, 5}));
}

TEST_F(ReadingNumbersTest, AfterACrashNumbersJumpPastEveryNumberHandedOut)
{
    std::int64_t last = 0;
    for (int run = 0; run < 3; ++run) {
        ReadingNumbers numbers(4);
        numbers.open(MarkPath());
        // Each run leaves its object without a close and the next opens the same mark. How far the
        // numbers jump is left open; the first of a run must just be above the last of the run
        // before.
        const auto taken = Take(numbers, 6);  // and no close: killed
        EXPECT_GT(taken.front(), last) << "run " << run;
        last = taken.back();
    }
}

TEST_F(ReadingNumbersTest, NumbersHeldElsewhereAreNotHandedOutAgain)
{
    ReadingNumbers numbers;
    numbers.open(MarkPath());
    numbers.keepAbove(41);
    // A lower bound than the one already set must not pull the numbers back, so 42 stays next.
    // Asking with next() does not use the number up: take still returns 42.
    numbers.keepAbove(7);
    EXPECT_EQ(numbers.next(), 42);
    EXPECT_EQ(Take(numbers, 1), (std::vector<std::int64_t>{42}));
}

TEST_F(ReadingNumbersTest, AMarkThatCannotBeWrittenIsSaidOnceAndNumbersGoOn)
{
    ReadingNumbers numbers(2);
    // The folder "gone" is never made, so the mark has no place to be written.
    numbers.open(temp.fileStd(QStringLiteral("gone/history.seq")));
    std::vector<std::string> errors;
    std::vector<std::int64_t> taken;
    for (int i = 0; i < 5; ++i) {
        // A fresh string for each call, so that the first message cannot be taken for a later one.
        // Of five calls the first reports and the other four leave it empty.
        std::string error;
        taken.push_back(numbers.take(error));
        errors.push_back(error);
    }
    EXPECT_EQ(taken, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_NE(errors[0], "");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), ""), 4) << "said once";
}

using ReadingNumbersOfTheCore = CoreFixture;

TEST_F(ReadingNumbersOfTheCore, EveryReadingCarriesTheNextNumberAcrossStopsAndCrashes)
{
    std::vector<std::int64_t> seqs;
    // Feeds the same report each time: a reading gets its own number even when its content
    // repeats.
    const auto feed = [&] {
        core->AssembleReceived(ExampleReport());
        seqs.push_back(log.lastReading->seq);
    };
    Start();
    feed();
    feed();
    core->Finish();
    Start();
    feed();
    Start();  // the core before it ended without its finish, as if killed
    feed();
    ASSERT_EQ(seqs.size(), 4u);
    EXPECT_EQ(seqs[0], 1);
    EXPECT_EQ(seqs[1], 2);
    EXPECT_EQ(seqs[2], 3) << "a clean stop leaves no gap";
    EXPECT_GT(seqs[3], seqs[2]) << "never a number again";
    EXPECT_TRUE(QFile::exists(temp.file(QStringLiteral("history.seq"))));
}

TEST_F(ReadingNumbersOfTheCore, AMarkThatCannotBeKeptIsToldOnceAndReadingsAreNumberedAllTheSame)
{
    // A folder under that name keeps the mark from being written as a file while the rest of the
    // temporary folder stays usable. It must be there before the start.
    QDir(temp.path()).mkdir(QStringLiteral("history.seq"));  // the mark's name taken by a folder
    Start();
    for (int i = 0; i < 3; ++i)
        core->AssembleReceived(ExampleReport());
    EXPECT_EQ(log.lastReading->seq, 3);
    EXPECT_EQ(log.notices.filter(QStringLiteral("problem: Reading numbers cannot be kept in")).size(), 1);
}

}  // namespace
