// A store file that cannot be opened or written: told once, the rows kept
// in memory and written once the file can be made again.
#include "store/StoreFixture.h"

#include <QDir>
#include <filesystem>
#include <unistd.h>

namespace {

using Shapes = std::vector<std::string>;

// Moves the store into a subfolder, so that a test can break its place on disk while the settings
// file in the folder above stays usable.
class StoreFailure : public StoreFixture {
protected:
    // The history (and so the store) in the folder `data`, which the test
    // takes away and brings back.
    void OpenInFolder(const ReadingStoreOptions& options = NoTimer())
    {
        QDir(temp.path()).mkdir(QStringLiteral("data"));
        Open({}, options);
        // The store follows the history's name, so from here on its file is data/history.db.
        core->setLogFileName(Data() + QStringLiteral("/history.log"));
    }
    QString Data() const { return temp.file(QStringLiteral("data")); }
    void RemoveFolder() { std::filesystem::remove_all(Data().toStdString()); }
    void MakeFolder() { QDir(temp.path()).mkdir(QStringLiteral("data")); }
    QStringList StoreProblems() const { return log.notices.filter(QStringLiteral("problem: Reading store")); }
};

TEST_F(StoreFailure, ARemovedFolderIsToldOnceAndTheRowsGoInOnceItIsBack)
{
    OpenInFolder();
    Report(100, 220);
    Tick(1000);
    ASSERT_EQ(Shape(Rows()), (Shapes{"1:0"}));

    RemoveFolder();
    Report(1100, 221);
    Report(1200, 222);
    // Four ticks while the folder is missing, each a chance to complain again; one notice is
    // expected from them all.
    for (int second = 2; second <= 5; ++second)
        Tick(second * 1000);
    EXPECT_TRUE(store->failing());
    ASSERT_EQ(StoreProblems().size(), 1) << StoreProblems().join('\n').toStdString();
    EXPECT_TRUE(StoreProblems()[0].contains(QStringLiteral("cannot be written"))) << StoreProblems()[0].toStdString();
    EXPECT_TRUE(StoreProblems()[0].contains(Data())) << StoreProblems()[0].toStdString();

    MakeFolder();
    // Joins reports 2 and 3, which have waited since the folder went. The three voltages differ,
    // so each gets a row of its own.
    Report(5100, 223);
    Tick(6000);
    EXPECT_FALSE(store->failing());
    // The folder took row 1 with it; the numbers go on.
    EXPECT_EQ(Shape(Rows()), (Shapes{"2:0", "3:0", "4:0"}));
    ASSERT_EQ(StoreProblems().size(), 2);
    EXPECT_TRUE(StoreProblems()[1].endsWith(QStringLiteral("written again"))) << StoreProblems()[1].toStdString();
    // The recovery is told during the tick at 6000, so another tick is made before its event is
    // looked for in the file.
    Tick(7000);
    std::vector<std::string> kinds;
    for (const StoredEvent& event : Events())
        if (event.text.starts_with("Reading store"))
            kinds.push_back(event.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"store_failed", "store_recovered"}));  // both told in the store too
}

TEST_F(StoreFailure, AFileThatCannotBeMadeIsToldOnceAndRetriedEverySecond)
{
    // A plain file takes the folder's name, so no store can be made beneath it. rmdir does nothing
    // if there is no such folder.
    QDir(temp.path()).rmdir(QStringLiteral("data"));
    temp.write(QStringLiteral("data"), "a file where the folder should be");
    Open();
    core->setLogFileName(Data() + QStringLiteral("/history.log"));
    Report(100, 220);
    Tick(1000);
    Tick(2000);
    EXPECT_EQ(StoreProblems().size(), 1);

    std::filesystem::remove(Data().toStdString());
    MakeFolder();
    // One second after the last failed try, the very next tick must succeed, with the report from
    // 100 ms still waiting.
    Tick(3000);
    EXPECT_EQ(Shape(Rows()), (Shapes{"1:0"}));
    EXPECT_EQ(StoreProblems().size(), 2);
}

TEST_F(StoreFailure, AReadOnlyFolderIsToldOnceAndWrittenOnceWritable)
{
    // Permission bits do not hold root back, so the failure this test needs would not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; run the tests as another user for this case";
    OpenInFolder();
    // Without write permission on the folder no file can be created in it.
    std::filesystem::permissions(Data().toStdString(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    Report(100, 220);
    Tick(1000);
    Tick(2000);
    EXPECT_EQ(StoreProblems().size(), 1);
    std::filesystem::permissions(Data().toStdString(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    Tick(3000);
    EXPECT_EQ(Shape(Rows()), (Shapes{"1:0"}));
    EXPECT_EQ(StoreProblems().size(), 2);
}

TEST_F(StoreFailure, BeyondTheLimitTheOldestWaitingRowsGoTheirNumbersSkippedAndCounted)
{
    ReadingStoreOptions options = NoTimer();
    options.pendingRowLimit = 3;
    OpenInFolder(options);
    Report(100, 220);
    Tick(1000);
    RemoveFolder();
    // Reports 2 to 6, all with different voltages. With room for three, 2 and 3 are given up and 4
    // to 6 remain.
    for (int i = 1; i <= 5; ++i)
        Report(1000 + i * 100, 220 + i);
    Tick(2000);
    MakeFolder();
    Tick(3000);
    EXPECT_EQ(Shape(Rows()), (Shapes{"4:0", "5:0", "6:0"}));
    // The failure and the recovery only. The notice of the lost readings begins differently and is
    // looked for by itself below.
    ASSERT_EQ(StoreProblems().size(), 2);
    EXPECT_TRUE(StoreProblems()[1].endsWith(QStringLiteral("written again"))) << StoreProblems()[1].toStdString();
    EXPECT_EQ(log.notices.filter(QStringLiteral("problem: 2 readings could not be stored in the reading store ")
                                 + QString::fromStdString(store->path()))
                  .size(),
              1);
    // Events wait through the failure as well, but the limit reached by the readings must not cost
    // any of them.
    EXPECT_TRUE(log.notices.filter(QStringLiteral("events could not be stored")).isEmpty());
}

TEST_F(StoreFailure, ARemovedFileIsToldAndANewOneTakesTheWaitingRows)
{
    OpenInFolder();
    Report(100, 220);
    Tick(1000);
    // Only the file goes and its folder stays, so a new file can be made within the next tick and
    // the store never counts as failing.
    std::filesystem::remove(store->path());
    Report(1100, 221);
    Tick(2000);
    EXPECT_FALSE(store->failing());
    // Row 1 went with the old file; the new one starts with the waiting report under its own
    // number.
    EXPECT_EQ(Shape(Rows()), (Shapes{"2:0"}));
    ASSERT_EQ(StoreProblems().size(), 1);
    EXPECT_TRUE(StoreProblems()[0].endsWith(QStringLiteral("was removed; a new one is started")));
}

}  // namespace
