/*
 * Drives a history file writer against real files and checks the bytes on disk together with the
 * errno value its calls return, 0 meaning success. The fixture supplies a fresh folder, a base
 * name from which the current and old file names are made, and a hand-moved clock for writers that
 * must retry. A record goes straight to the file unless the writer is held, a write failed less
 * than a retry interval ago, or its own write fails. It then waits in a bounded queue and later
 * goes out in order. Holds need a matching number of releases before anything is written.
 */
#include "history/HistoryFile.h"
#include "history/LogRecord.h"

#include "SmallFileSystem.h"
#include "support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::vector<std::string> NoLines;

// File contents of exactly `bytes` bytes (at least 2) in whole lines.
std::string WholeLines(std::size_t bytes)
{
    // The count is unsigned, so a value below 2 would wrap round to a huge length. WholeLines(10)
    // gives eight x and CR LF.
    return std::string(bytes - 2, 'x') + "\r\n";
}

class HistoryFileTest : public ::testing::Test {
protected:
    // Sends a record without continuation lines to the current base, so a test may change base
    // between calls.
    int append(HistoryFile& writer, const std::string& line, bool sizeCheck = true, bool keepOpen = false)
    {
        return writer.AppendLogFile(line, NoLines, 0, base, sizeCheck, keepOpen);
    }
    std::string log() const { return TemporaryFolder::Read(HistoryFileName(base)); }
    std::string old() const { return TemporaryFolder::Read(OldHistoryFileName(base)); }
    // A writer on the test's clock.
    HistoryFile makeWriter(std::size_t pendingLimit = HistoryFile::DefaultPendingLimit)
    {
        // The lambda reads the fixture's clock at each call, so moving now also reaches a writer
        // made earlier. The writer must not outlive the fixture.
        return HistoryFile(pendingLimit, [this] { return now; });
    }
    // Time enough for a retry after a failed write.
    void later() { now += HistoryFile::RetryInterval; }

    // Must stay above base, whose initializer calls File on it; members are initialized in the
    // order of their declaration.
    TemporaryFolder folder;
    std::string base = folder.File("press");
    // Starts at the clock's epoch and moves when a test adds to it, so no test has to sleep
    // through a retry interval.
    std::chrono::steady_clock::time_point now{};
};

TEST_F(HistoryFileTest, ARecordIsInTheFileWithItsLineEndWhenTheCallReturns)
{
    for (bool keepOpen : {false, true}) {
        SCOPED_TRACE(keepOpen ? "kept open" : "closed after each record");
        // Clears what the previous pass left. On the first pass there is no file, which fs::remove
        // reports as false, not as an error.
        fs::remove(HistoryFileName(base));
        HistoryFile writer;
        EXPECT_EQ(append(writer, "first", true, keepOpen), 0);
        EXPECT_EQ(log(), "first\r\n");
        EXPECT_EQ(append(writer, "second", true, keepOpen), 0);
        EXPECT_EQ(log(), "first\r\nsecond\r\n");
        EXPECT_EQ(writer.PendingCount(), 0u);
    }
}

TEST_F(HistoryFileTest, AnExistingFileIsAppendedTo)
{
    TemporaryFolder::Write(HistoryFileName(base), "earlier\r\n");
    HistoryFile writer;
    EXPECT_EQ(append(writer, "later"), 0);
    EXPECT_EQ(log(), "earlier\r\nlater\r\n");
}

TEST_F(HistoryFileTest, TheContinuationCountChoosesHowManyLinesFollow)
{
    const std::vector<std::string> lines = {"one", "two", "three"};
    const struct {
        // Limited at both ends: with three lines, 7 writes three and -1 writes none.
        int count;
        const char* expected;
    } cases[] = {
        {0, "head\r\n"},
        {2, "head\r\none\r\ntwo\r\n"},
        {3, "head\r\none\r\ntwo\r\nthree\r\n"},
        {7, "head\r\none\r\ntwo\r\nthree\r\n"},  // more than there are: the list
        {-1, "head\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        fs::remove(HistoryFileName(base));
        HistoryFile writer;
        EXPECT_EQ(writer.AppendLogFile("head", lines, c.count, base, true, false), 0);
        EXPECT_EQ(log(), c.expected);
    }
}

TEST_F(HistoryFileTest, TheSizeLimitIsMoreThanAMillionBytes)
{
    const std::string name = HistoryFileName(base);
    // A file that does not exist counts as not too large, so a first record needs no special case.
    EXPECT_FALSE(HistoryFile::LogFileTooLarge(name));
    TemporaryFolder::Write(name, "");
    // Sets the length without writing a million bytes. The file must exist already, hence the
    // empty write before it.
    fs::resize_file(name, LogFileSizeLimit);
    EXPECT_FALSE(HistoryFile::LogFileTooLarge(name));
    fs::resize_file(name, LogFileSizeLimit + 1);
    EXPECT_TRUE(HistoryFile::LogFileTooLarge(name));
}

TEST_F(HistoryFileTest, AFileOfExactlyTheLimitIsNotRotated)
{
    // The size is judged before the record is added, and the limit itself still passes. The record
    // then takes the file over the limit, and a rotation is left to a later append.
    const std::string grown = WholeLines(LogFileSizeLimit);
    TemporaryFolder::Write(HistoryFileName(base), grown);
    HistoryFile writer;
    EXPECT_EQ(append(writer, "next"), 0);
    EXPECT_EQ(log(), grown + "next\r\n");
    EXPECT_FALSE(fs::exists(OldHistoryFileName(base)));
}

TEST_F(HistoryFileTest, AFileOneByteOverTheLimitReplacesTheOldFileAndANewOneStarts)
{
    for (bool keepOpen : {false, true}) {
        SCOPED_TRACE(keepOpen ? "kept open" : "closed after each record");
        HistoryFile writer;
        // An old file is put there first, so that old() matching the grown text alone shows it was
        // replaced and not added to.
        TemporaryFolder::Write(OldHistoryFileName(base), "older history\r\n");
        fs::remove(HistoryFileName(base));
        // With the file kept open, the writer holds it while it grows.
        EXPECT_EQ(append(writer, "before", true, keepOpen), 0);
        // "before" and its CR LF are 8 bytes, so the total is LogFileSizeLimit + 1, the smallest
        // size that rotates.
        const std::string grown = "before\r\n" + WholeLines(LogFileSizeLimit + 1 - 8);
        // Opening for writing truncates the same file and does not put another in its place, so a
        // handle the writer keeps still refers to it.
        TemporaryFolder::Write(HistoryFileName(base), grown);

        EXPECT_EQ(append(writer, "this record", true, keepOpen), 0);
        EXPECT_EQ(old(), grown);
        EXPECT_EQ(log(), "this record\r\n");
        // A second record shows that a writer keeping its file open has moved to the new file and
        // does not go on writing to the renamed one.
        EXPECT_EQ(append(writer, "then this", true, keepOpen), 0);
        EXPECT_EQ(log(), "this record\r\nthen this\r\n");
    }
}

TEST_F(HistoryFileTest, WithTheSizeCheckOffTheFileGrowsAndNoOldFileIsMade)
{
    const std::string grown = WholeLines(LogFileSizeLimit + 1);
    TemporaryFolder::Write(HistoryFileName(base), grown);
    HistoryFile writer;
    // The same size as in the rotation test, one byte over the limit, so the switch alone makes
    // the difference.
    EXPECT_EQ(append(writer, "next", false), 0);
    EXPECT_EQ(log(), grown + "next\r\n");
    EXPECT_FALSE(fs::exists(OldHistoryFileName(base)));
}

TEST_F(HistoryFileTest, AKeptOpenFileRenamedOrRemovedByAnotherProgramIsReopenedByName)
{
    const struct {
        const char* name;
        bool removed;
    } cases[] = {{"renamed", false}, {"removed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(HistoryFileName(base));
        const std::string movedName = folder.File("moved.Log");
        HistoryFile writer;
        EXPECT_EQ(append(writer, "one", true, true), 0);
        if (c.removed)
            fs::remove(HistoryFileName(base));
        else
            fs::rename(HistoryFileName(base), movedName);

        // On Linux an open handle follows its file through a rename or removal. Writing through it
        // would succeed and yet leave nothing under the history name, so the writer has to compare
        // the name with what it holds.
        EXPECT_EQ(append(writer, "two", true, true), 0);
        EXPECT_EQ(log(), "two\r\n");
        if (!c.removed) {
            EXPECT_EQ(TemporaryFolder::Read(movedName), "one\r\n");
        }

        // The same happens when another program puts a new file in its place.
        fs::rename(HistoryFileName(base), movedName);
        TemporaryFolder::Write(HistoryFileName(base), "new file\r\n");
        // This time the name exists but belongs to a different file, so a check for existence
        // alone would not notice the change.
        EXPECT_EQ(append(writer, "three", true, true), 0);
        EXPECT_EQ(log(), "new file\r\nthree\r\n");
        // The second rename replaced any earlier moved file, so "one" is gone from it and "two" is
        // its whole content.
        EXPECT_EQ(TemporaryFolder::Read(movedName), "two\r\n");
    }
}

TEST_F(HistoryFileTest, RecordsForAMissingFolderWaitAndAreWrittenInOrderWhenItComesBack)
{
    for (bool keepOpen : {false, true}) {
        SCOPED_TRACE(keepOpen ? "kept open" : "closed after each record");
        const std::string folderName = folder.File(keepOpen ? "kept" : "closed");
        base = folderName + "/press";
        fs::create_directory(folderName);
        auto writer = makeWriter();
        EXPECT_EQ(append(writer, "one", true, keepOpen), 0);

        // This takes "one" away too, which is why the text expected below starts with "two". A
        // kept-open handle would still accept writes here, so ENOENT shows that the name was
        // looked up.
        fs::remove_all(folderName);
        EXPECT_EQ(append(writer, "two", true, keepOpen), ENOENT);
        EXPECT_EQ(append(writer, "three", true, keepOpen), ENOENT);
        EXPECT_EQ(writer.PendingCount(), 2u);

        fs::create_directory(folderName);
        later();
        // The call succeeds when the waiting records and the new one are all written. The new one
        // goes last, so the order of the calls is kept.
        EXPECT_EQ(append(writer, "four", true, keepOpen), 0);
        EXPECT_EQ(writer.PendingCount(), 0u);
        EXPECT_EQ(log(), "two\r\nthree\r\nfour\r\n");
        EXPECT_EQ(writer.DroppedCount(), 0u);
    }
}

TEST_F(HistoryFileTest, RecordsThatMeetAFullDiskWaitForRoom)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "needs /dev/full to stand in for a full disk";
    // The device can be opened but refuses writes with ENOSPC, so this reaches the failure of the
    // write and not that of the open.
    fs::create_symlink("/dev/full", HistoryFileName(base));
    auto writer = makeWriter();
    EXPECT_EQ(append(writer, "one"), ENOSPC);
    // Both ways of writing share one queue: this record asks for a kept-open file and still waits
    // behind the first.
    EXPECT_EQ(append(writer, "two", true, true), ENOSPC);
    EXPECT_EQ(writer.PendingCount(), 2u);

    // Removes the link and not the device it points to; the next try then creates an ordinary
    // file.
    fs::remove(HistoryFileName(base));
    later();
    EXPECT_EQ(append(writer, "three"), 0);
    EXPECT_EQ(log(), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(HistoryFileTest, AFullQueueDropsItsOldestRecordsAndReportsHowManyOnceWritingWorksAgain)
{
    base = folder.File("missing/press");
    auto writer = makeWriter(3);
    for (const char* line : {"one", "two", "three", "four", "five"})
        EXPECT_EQ(append(writer, line), ENOENT);
    // Five records meet a limit of 3: "four" pushes out "one" and "five" pushes out "two".
    EXPECT_EQ(writer.PendingCount(), 3u);
    EXPECT_EQ(writer.DroppedCount(), 2u);
    EXPECT_EQ(writer.TakeDropsToReport(), 0u) << "not while records still wait";

    fs::create_directory(folder.File("missing"));
    later();
    // Three records wait already, so "six" makes four for a queue of three. None is lost, because
    // a record that can be written now costs no older one its place.
    EXPECT_EQ(append(writer, "six"), 0);
    EXPECT_EQ(log(), "three\r\nfour\r\nfive\r\nsix\r\n");
    EXPECT_EQ(writer.TakeDropsToReport(), 2u);
    EXPECT_EQ(writer.TakeDropsToReport(), 0u) << "reported once";

    // A later spell counts from the last report.
    fs::remove_all(folder.File("missing"));
    // Four more records for three places: "seven" is dropped, which makes one since the last
    // report and three in all.
    for (const char* line : {"seven", "eight", "nine", "ten"})
        EXPECT_EQ(append(writer, line), ENOENT);
    fs::create_directory(folder.File("missing"));
    later();
    EXPECT_EQ(writer.RetryPending(), 0);
    EXPECT_EQ(writer.TakeDropsToReport(), 1u);
    // Taking the report does not reset this count; it runs on for the life of the writer.
    EXPECT_EQ(writer.DroppedCount(), 3u);
}

TEST_F(HistoryFileTest, ALongOutageKeepsTheNewestRecordsWholeAndInOrder)
{
    base = folder.File("missing/press");
    constexpr int Limit = 1000, Sent = 25'000;
    auto writer = makeWriter(Limit);
    std::string newest;
    for (int i = 1; i <= Sent; ++i) {
        // The text differs in length from record to record, with 0 to 6 dots (record 8 gets one),
        // so a mix-up of record bounds would show in the comparison.
        const std::string line = "record " + std::to_string(i) + std::string(i % 7, '.');
        append(writer, line);
        // Collects records 24,001 to 25,000, the ones a queue of 1000 still holds after 24,000
        // drops.
        if (i > Sent - Limit)
            newest += line + "\r\n";
    }
    EXPECT_EQ(writer.PendingCount(), std::size_t{Limit});
    EXPECT_EQ(writer.DroppedCount(), std::size_t{Sent - Limit});

    fs::create_directory(folder.File("missing"));
    later();
    EXPECT_EQ(writer.RetryPending(), 0);
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of a thousand lines.
    EXPECT_TRUE(log() == newest) << "the file holds other than the newest records";
}

TEST_F(HistoryFileTest, WaitingRecordsAreWrittenByAFlushAndWhenTheWriterGoes)
{
    base = folder.File("missing/press");
    {
        HistoryFile writer;
        EXPECT_EQ(writer.FlushPending(), 0);
        EXPECT_EQ(append(writer, "one"), ENOENT);
        EXPECT_EQ(writer.FlushPending(), ENOENT);
        fs::create_directory(folder.File("missing"));
        // Succeeds right after a failed flush: a flush tries at once and does not sit out the
        // retry interval as an append does.
        EXPECT_EQ(writer.FlushPending(), 0);
        EXPECT_EQ(log(), "one\r\n");

        fs::remove_all(folder.File("missing"));
        EXPECT_EQ(append(writer, "two"), ENOENT);
        // The folder is back but nothing is called after it, so "two" can reach the file only
        // through the writer's destructor at the end of this block.
        fs::create_directory(folder.File("missing"));
    }
    EXPECT_EQ(log(), "two\r\n");
}

TEST_F(HistoryFileTest, AClosedWriterOpensTheFileAgainForTheNextRecord)
{
    HistoryFile writer;
    EXPECT_EQ(append(writer, "one", true, true), 0);
    writer.Close();
    // Closing twice must do no harm; the second call finds no open file.
    writer.Close();
    EXPECT_EQ(append(writer, "two", true, true), 0);
    EXPECT_EQ(log(), "one\r\ntwo\r\n");
}

}  // namespace

TEST_F(HistoryFileTest, HeldRecordsReachTheFileTogetherAtTheLastRelease)
{
    HistoryFile writer;
    writer.Hold();
    // Holds are counted, so code that holds the writer can call other code that does the same.
    writer.Hold();
    // A held record returns 0 although nothing is on disk yet. An error shows up at the release.
    EXPECT_EQ(append(writer, "one"), 0);
    EXPECT_EQ(append(writer, "two"), 0);
    EXPECT_FALSE(fs::exists(HistoryFileName(base)));
    EXPECT_EQ(writer.Release(), 0);
    EXPECT_FALSE(fs::exists(HistoryFileName(base))) << "an inner release writes nothing";
    EXPECT_EQ(writer.Release(), 0);
    EXPECT_EQ(log(), "one\r\ntwo\r\n");
    EXPECT_EQ(append(writer, "three"), 0);
    EXPECT_EQ(log(), "one\r\ntwo\r\nthree\r\n") << "released, records are written at once again";
}

TEST_F(HistoryFileTest, HeldRecordsAreRotatedExactlyWhereOneByOneWritingWouldRotate)
{
    // 999,970 bytes: the first record (20 bytes + CR LF) leaves the file at
    // 999,992, within the limit; the second brings it to 1,000,014, so the
    // third starts a new file.
    TemporaryFolder::Write(HistoryFileName(base), WholeLines(999'970));
    const std::string record(20, 'r');
    HistoryFile writer;
    writer.Hold();
    for (int i = 0; i < 3; ++i)
        append(writer, record);
    EXPECT_EQ(writer.Release(), 0);
    // The size is judged again before each held record. Judged once for the whole batch, 999,970
    // would pass and all three records would land in one file.
    EXPECT_EQ(old(), WholeLines(999'970) + record + "\r\n" + record + "\r\n");
    EXPECT_EQ(log(), record + "\r\n");
}

TEST_F(HistoryFileTest, HeldRecordsThatCannotBeWrittenWaitForTheNextAppend)
{
    base = folder.File("missing/press");
    auto writer = makeWriter();
    writer.Hold();
    append(writer, "one");
    append(writer, "two");
    // This is the first attempt to write, so the retry interval starts here and the clock must
    // move before the next append can succeed.
    EXPECT_EQ(writer.Release(), ENOENT);
    EXPECT_EQ(writer.PendingCount(), 2u);
    fs::create_directory(folder.File("missing"));
    later();
    EXPECT_EQ(append(writer, "three"), 0);
    EXPECT_EQ(log(), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(HistoryFileTest, AfterAFailedWriteRecordsOnlyWaitUntilASecondHasPassed)
{
    for (bool byTimer : {false, true}) {
        SCOPED_TRACE(byTimer ? "retried by the owner's timer" : "retried by the next record");
        const std::string folderName = folder.File(byTimer ? "timer" : "record");
        base = folderName + "/press";
        auto writer = makeWriter();
        EXPECT_EQ(append(writer, "one"), ENOENT);

        fs::create_directory(folderName);
        // One millisecond short of the interval. The folder exists by now, so an attempt would
        // succeed.
        now += HistoryFile::RetryInterval - 1ms;
        EXPECT_EQ(append(writer, "two"), ENOENT) << "the record waits, untried";
        EXPECT_EQ(writer.RetryPending(), ENOENT);
        // The missing file is the proof that nothing was tried, since an attempt would have
        // created it.
        EXPECT_FALSE(fs::exists(HistoryFileName(base)));
        EXPECT_EQ(writer.PendingCount(), 2u);

        now += 1ms;
        if (byTimer) {
            EXPECT_EQ(writer.RetryPending(), 0);
            EXPECT_EQ(log(), "one\r\ntwo\r\n");
        }
        // In the timer pass the queue is empty and this record goes straight out; in the other
        // pass this call writes all three.
        EXPECT_EQ(append(writer, "three"), 0);
        EXPECT_EQ(log(), "one\r\ntwo\r\nthree\r\n");
        EXPECT_EQ(writer.PendingCount(), 0u);
    }
}

TEST_F(HistoryFileTest, AFailedRetryWaitsAnotherSecondAndASuccessfulOneEndsTheWaiting)
{
    base = folder.File("missing/press");
    auto writer = makeWriter();
    EXPECT_EQ(append(writer, "one"), ENOENT);
    later();
    // This failure starts the interval anew.
    EXPECT_EQ(writer.RetryPending(), ENOENT);

    fs::create_directory(folder.File("missing"));
    // Nearly two intervals after the first failure but 1 ms less than one after the second. If the
    // wait ran from the first failure, "two" would be written here.
    now += HistoryFile::RetryInterval - 1ms;
    EXPECT_EQ(append(writer, "two"), ENOENT);
    EXPECT_FALSE(fs::exists(HistoryFileName(base)));

    now += 1ms;
    EXPECT_EQ(writer.RetryPending(), 0);
    EXPECT_EQ(append(writer, "three"), 0) << "written at once, without waiting for the clock";
    EXPECT_EQ(log(), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(HistoryFileTest, ARetryWritesNothingWhileNothingWaitsOrTheWriterIsHeld)
{
    auto writer = makeWriter();
    EXPECT_EQ(writer.RetryPending(), 0);
    EXPECT_FALSE(fs::exists(HistoryFileName(base)));

    writer.Hold();
    append(writer, "one");
    // Returns 0 and not an error: a held record has not failed, it has merely not been tried.
    EXPECT_EQ(writer.RetryPending(), 0);
    EXPECT_FALSE(fs::exists(HistoryFileName(base))) << "held records wait for the release";
    EXPECT_EQ(writer.Release(), 0);
    EXPECT_EQ(log(), "one\r\n");
}

TEST_F(HistoryFileTest, ARecordCutShortByAFullDiskIsTakenBackAndLaterWrittenWhole)
{
    const struct {
        const char* name;
        bool keepOpen;
        bool held;
    } cases[] = {
        {"closed after each record", false, false},
        {"kept open", true, false},
        {"held and written together", false, true},
    };
    // 8 bytes fit in the room left, the next record's 22 do not.
    const std::string fits = "aaaaaa", cut(20, 'r'), after = "ccc";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallFileSystem disk(3);
        // A skip leaves the whole test, so the remaining rows are not tried either.
        if (!disk.Problem().empty())
            GTEST_SKIP() << "needs a small file system of its own (run as root): " << disk.Problem();
        base = disk.File("press");
        // Leaves 10 bytes in the log's last page. The first record takes 8 with its CR LF; the
        // second needs 22 and finds 2, so a part of it can be written before the disk is full.
        const std::string earlier = WholeLines(SmallFileSystem::PageSize() - 10);
        TemporaryFolder::Write(HistoryFileName(base), earlier);
        // The filler takes whole free pages and cannot use the rest of the log's own last page, so
        // exactly those 10 bytes remain.
        disk.FillUp();

        // What the writer added after the earlier lines.
        const auto added = [&] {
            const std::string all = log();
            return all.starts_with(earlier) ? all.substr(earlier.size()) : "(earlier lines changed)";
        };
        // Declared after disk and so destroyed before it, while the file system is still mounted.
        auto writer = makeWriter();
        if (c.held)
            writer.Hold();
        append(writer, fits, true, c.keepOpen);
        append(writer, cut, true, c.keepOpen);
        const int error = append(writer, after, true, c.keepOpen);
        // A held writer meets the full disk at the release; otherwise the last append returns the
        // error, with its record waiting behind the cut one.
        EXPECT_EQ(c.held ? writer.Release() : error, ENOSPC);
        EXPECT_EQ(added(), fits + "\r\n") << "no half record in the file";
        EXPECT_EQ(writer.PendingCount(), 2u);

        disk.MakeRoom();
        later();
        EXPECT_EQ(writer.RetryPending(), 0);
        EXPECT_EQ(added(), fits + "\r\n" + cut + "\r\n" + after + "\r\n");
    }
}

// Between two of our records another program may add to the file: its half
// line is ended too, while a file only we wrote is not read back at all.
TEST_F(HistoryFileTest, WhatAnotherProgramAppendsBetweenOurRecordsIsEndedToo)
{
    const struct {
        const char* name;
        const char* appended;
        // A line counts as ended by its LF: "whole\n" gets no CR, while "half" gets CR LF before
        // the next record.
        const char* expected;
    } cases[] = {
        {"half a line", "half", "one\r\nhalf\r\ntwo\r\n"},
        {"a whole line", "whole\r\n", "one\r\nwhole\r\ntwo\r\n"},
        {"a line ended by LF alone", "whole\n", "one\r\nwhole\ntwo\r\n"},
        {"nothing", "", "one\r\ntwo\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(HistoryFileName(base));
        HistoryFile writer;
        EXPECT_EQ(append(writer, "one"), 0);
        // The temporary stream closes at the end of this statement, so its bytes are in the file
        // before the next append.
        std::ofstream(HistoryFileName(base), std::ios::binary | std::ios::app) << c.appended;
        EXPECT_EQ(append(writer, "two"), 0);
        EXPECT_EQ(log(), c.expected);
    }
}

TEST_F(HistoryFileTest, AnUnendedLastLineIsEndedBeforeTheFirstNewRecord)
{
    const struct {
        const char* name;
        const char* content;
        // The last byte decides: without an LF there, CR LF is added. "earlier\r" therefore ends
        // in CR CR LF, as the lone CR is not completed but kept.
        const char* expected;
    } cases[] = {
        {"half a record", "0000,00,000,07/17/2007/20:39:05,half",
         "0000,00,000,07/17/2007/20:39:05,half\r\nnext\r\n"},
        {"a line end cut after its CR", "earlier\r", "earlier\r\r\nnext\r\n"},
        {"a single byte", "x", "x\r\nnext\r\n"},
        {"whole lines", "earlier\r\n", "earlier\r\nnext\r\n"},
        {"lines ended by LF alone", "first\nearlier\n", "first\nearlier\nnext\r\n"},
        {"an empty file", "", "next\r\n"},
    };
    for (bool keepOpen : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (keepOpen ? ", kept open" : ", closed after each record"));
            // Truncates the file, so each row starts from its own content without a removal first.
            TemporaryFolder::Write(HistoryFileName(base), c.content);
            HistoryFile writer;
            EXPECT_EQ(append(writer, "next", true, keepOpen), 0);
            EXPECT_EQ(log(), c.expected);
        }
    }
}
