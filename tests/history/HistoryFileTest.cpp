#include "history/HistoryFile.h"
#include "history/LogRecord.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> NoLines;

class HistoryFileTest : public ::testing::Test {
protected:
    int append(HistoryFile& writer, const std::string& line, bool sizeCheck = true, bool keepOpen = false)
    {
        return writer.AppendLogFile(line, NoLines, 0, base, sizeCheck, keepOpen);
    }
    std::string log() const { return TemporaryFolder::Read(HistoryFileName(base)); }
    std::string old() const { return TemporaryFolder::Read(OldHistoryFileName(base)); }

    TemporaryFolder folder;
    std::string base = folder.File("press");
};

TEST_F(HistoryFileTest, ARecordIsInTheFileWithItsLineEndWhenTheCallReturns)
{
    for (bool keepOpen : {false, true}) {
        SCOPED_TRACE(keepOpen ? "kept open" : "closed after each record");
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
    EXPECT_FALSE(HistoryFile::LogFileTooLarge(name));
    TemporaryFolder::Write(name, "");
    fs::resize_file(name, LogFileSizeLimit);
    EXPECT_FALSE(HistoryFile::LogFileTooLarge(name));
    fs::resize_file(name, LogFileSizeLimit + 1);
    EXPECT_TRUE(HistoryFile::LogFileTooLarge(name));
}

TEST_F(HistoryFileTest, AFileOfExactlyTheLimitIsNotRotated)
{
    const std::string grown(LogFileSizeLimit, 'a');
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
        TemporaryFolder::Write(OldHistoryFileName(base), "older history\r\n");
        fs::remove(HistoryFileName(base));
        // With the file kept open, the writer holds it while it grows.
        EXPECT_EQ(append(writer, "before", true, keepOpen), 0);
        const std::string grown = "before\r\n" + std::string(LogFileSizeLimit + 1 - 8, 'a');
        TemporaryFolder::Write(HistoryFileName(base), grown);

        EXPECT_EQ(append(writer, "this record", true, keepOpen), 0);
        EXPECT_EQ(old(), grown);
        EXPECT_EQ(log(), "this record\r\n");
        EXPECT_EQ(append(writer, "then this", true, keepOpen), 0);
        EXPECT_EQ(log(), "this record\r\nthen this\r\n");
    }
}

TEST_F(HistoryFileTest, WithTheSizeCheckOffTheFileGrowsAndNoOldFileIsMade)
{
    const std::string grown(LogFileSizeLimit + 1, 'a');
    TemporaryFolder::Write(HistoryFileName(base), grown);
    HistoryFile writer;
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

        EXPECT_EQ(append(writer, "two", true, true), 0);
        EXPECT_EQ(log(), "two\r\n");
        if (!c.removed) {
            EXPECT_EQ(TemporaryFolder::Read(movedName), "one\r\n");
        }

        // The same happens when another program puts a new file in its place.
        fs::rename(HistoryFileName(base), movedName);
        TemporaryFolder::Write(HistoryFileName(base), "new file\r\n");
        EXPECT_EQ(append(writer, "three", true, true), 0);
        EXPECT_EQ(log(), "new file\r\nthree\r\n");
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
        HistoryFile writer;
        EXPECT_EQ(append(writer, "one", true, keepOpen), 0);

        fs::remove_all(folderName);
        EXPECT_EQ(append(writer, "two", true, keepOpen), ENOENT);
        EXPECT_EQ(append(writer, "three", true, keepOpen), ENOENT);
        EXPECT_EQ(writer.PendingCount(), 2u);

        fs::create_directory(folderName);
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
    fs::create_symlink("/dev/full", HistoryFileName(base));
    HistoryFile writer;
    EXPECT_EQ(append(writer, "one"), ENOSPC);
    EXPECT_EQ(append(writer, "two", true, true), ENOSPC);
    EXPECT_EQ(writer.PendingCount(), 2u);

    fs::remove(HistoryFileName(base));
    EXPECT_EQ(append(writer, "three"), 0);
    EXPECT_EQ(log(), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(HistoryFileTest, AFullQueueDropsItsOldestRecordsAndCountsThem)
{
    base = folder.File("missing/press");
    HistoryFile writer(3);
    for (const char* line : {"one", "two", "three", "four", "five"})
        EXPECT_EQ(append(writer, line), ENOENT);
    EXPECT_EQ(writer.PendingCount(), 3u);
    EXPECT_EQ(writer.DroppedCount(), 2u);

    fs::create_directory(folder.File("missing"));
    EXPECT_EQ(append(writer, "six"), 0);
    EXPECT_EQ(log(), "three\r\nfour\r\nfive\r\nsix\r\n");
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
        EXPECT_EQ(writer.FlushPending(), 0);
        EXPECT_EQ(log(), "one\r\n");

        fs::remove_all(folder.File("missing"));
        EXPECT_EQ(append(writer, "two"), ENOENT);
        fs::create_directory(folder.File("missing"));
    }
    EXPECT_EQ(log(), "two\r\n");
}

TEST_F(HistoryFileTest, AClosedWriterOpensTheFileAgainForTheNextRecord)
{
    HistoryFile writer;
    EXPECT_EQ(append(writer, "one", true, true), 0);
    writer.Close();
    writer.Close();
    EXPECT_EQ(append(writer, "two", true, true), 0);
    EXPECT_EQ(log(), "one\r\ntwo\r\n");
}

}  // namespace

TEST_F(HistoryFileTest, HeldRecordsReachTheFileTogetherAtTheLastRelease)
{
    HistoryFile writer;
    writer.Hold();
    writer.Hold();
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
    TemporaryFolder::Write(HistoryFileName(base), std::string(999'970, 'x'));
    const std::string record(20, 'r');
    HistoryFile writer;
    writer.Hold();
    for (int i = 0; i < 3; ++i)
        append(writer, record);
    EXPECT_EQ(writer.Release(), 0);
    EXPECT_EQ(old(), std::string(999'970, 'x') + record + "\r\n" + record + "\r\n");
    EXPECT_EQ(log(), record + "\r\n");
}

TEST_F(HistoryFileTest, HeldRecordsThatCannotBeWrittenWaitForTheNextAppend)
{
    base = folder.File("missing/press");
    HistoryFile writer;
    writer.Hold();
    append(writer, "one");
    append(writer, "two");
    EXPECT_EQ(writer.Release(), ENOENT);
    EXPECT_EQ(writer.PendingCount(), 2u);
    fs::create_directory(folder.File("missing"));
    EXPECT_EQ(append(writer, "three"), 0);
    EXPECT_EQ(log(), "one\r\ntwo\r\nthree\r\n");
}
