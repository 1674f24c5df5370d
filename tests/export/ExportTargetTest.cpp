// What --out names when it already exists and is not a plain file: a device
// or FIFO is written into and stays what it was, a symbolic link stays a
// link and the file behind it gets the export.
#include "export/ExportFixture.h"

#include "support/ChildProcess.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Looks at the link itself unless told to follow it, which is what lets a test see that a link is
// still a link. The word struct is needed in the return type because the function stat hides the
// type of the same name.
struct stat StatusOf(const std::string& path, bool followLinks = false)
{
    struct stat status {};
    EXPECT_EQ(followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status), 0) << path;
    return status;
}

class ExportTarget : public ExportFixture {
protected:
    // Two different readings are stored before each test, so a complete export here has two rows,
    // or three with the header.
    void SetUp() override
    {
        ExportFixture::SetUp();
        Open();
        Report(100, 220);
        Report(200, 221);
        Tick(1000);
    }
    // Takes the path as it stands, unlike OptionsFor, which puts the name into the test's folder;
    // /dev/null could not be named that way.
    ExportOptions To(const std::string& path) const
    {
        ExportOptions options;
        options.storePath = store->path();
        options.outPath = path;
        return options;
    }
    // Counts partial files left behind. QDir::System is needed because without it Qt leaves FIFOs,
    // device nodes and broken links out of the list.
    std::size_t LeftOverParts(const QString& folder) const
    {
        return QDir(folder).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::System).size();
    }
    // The export a device null gets, as quenmark-export writes it.
    void ExpectTheProgramWritesIntoTheNullDevice(const std::string& path)
    {
        ChildProcess program({QUENMARK_EXPORT, {"--out", path, store->path()}, ""});
        EXPECT_EQ(program.waitForExit(std::chrono::seconds(30)).value_or(-1), 0);
        program.collect();
        // Nothing can be read back from a null device, so the row count in the program's message
        // is the evidence that the export ran to its end.
        EXPECT_NE(program.errors().find("2 rows written"), std::string::npos) << program.errors();
        const struct stat after = StatusOf(path);
        EXPECT_TRUE(S_ISCHR(after.st_mode)) << path << " is no longer a device";
        // On Linux 1, 3 are the numbers of the null device. Comparing them also catches a
        // different device put in its place.
        EXPECT_EQ(after.st_rdev, makedev(1, 3)) << path;
    }
};

}  // namespace

TEST_F(ExportTarget, ADeviceIsWrittenIntoAndStaysTheDevice)
{
    const std::string scratch = temp.fileStd(QStringLiteral("null"));
    // Making the node in the test's own folder tries the export on a device that may be lost
    // without harm.
    if (::mknod(scratch.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "making a device node needs root (CAP_MKNOD): " << std::strerror(errno);
    // mknod can succeed on a file system mounted with nodev, where only opening the node fails, so
    // both are tried before the test goes on.
    const int usable = ::open(scratch.c_str(), O_WRONLY);
    if (usable < 0)
        GTEST_SKIP() << "the temporary folder's file system refuses device nodes (nodev?): " << std::strerror(errno);
    ::close(usable);

    ExpectTheProgramWritesIntoTheNullDevice(scratch);
    EXPECT_EQ(LeftOverParts(temp.path()), 0u);
    // The system's own only once the scratch node came through, so that a
    // fault here cannot take the machine's /dev/null with it.
    ASSERT_FALSE(HasFailure());
    ExpectTheProgramWritesIntoTheNullDevice("/dev/null");
}

TEST_F(ExportTarget, AFifoWithAReaderGetsTheExportAndStaysAFifo)
{
    const std::string fifo = temp.fileStd(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    // The reader is there before the export; the rows fit the pipe's buffer.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    // The export runs on this thread and nothing is read until it returns, so an export larger
    // than the pipe would block here for good.
    const ExportResult result = RunExport(To(fifo));
    EXPECT_EQ(result.status, ExportStatus::Done) << result.error;
    std::string received(65536, '\0');
    // One read is enough: the bytes are all in the pipe by now, and the buffer is as large as a
    // Linux pipe usually is.
    const ssize_t length = ::read(reader, received.data(), received.size());
    ::close(reader);
    ASSERT_GT(length, 0);
    received.resize(static_cast<std::size_t>(length));
    ASSERT_EQ(received.substr(0, 3), "\xEF\xBB\xBF");
    const StrictCsv csv = ParseStrictCsv(received.substr(3));
    EXPECT_EQ(csv.error, "");
    EXPECT_EQ(csv.rows.size(), 3u);
    EXPECT_TRUE(S_ISFIFO(StatusOf(fifo).st_mode));
    EXPECT_EQ(LeftOverParts(temp.path()), 0u);
}

TEST_F(ExportTarget, AFifoNobodyReadsIsAnErrorAtOnceAndStaysAFifo)
{
    const std::string fifo = temp.fileStd(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);

    // A plain blocking open for writing would wait for a reader that never comes, so returning at
    // all is part of what is tested.
    const ExportResult result = RunExport(To(fifo));
    EXPECT_EQ(result.status, ExportStatus::BadOutput);
    EXPECT_NE(result.error.find("nothing reads from this FIFO"), std::string::npos) << result.error;
    EXPECT_TRUE(S_ISFIFO(StatusOf(fifo).st_mode));
    EXPECT_EQ(LeftOverParts(temp.path()), 0u);
}

TEST_F(ExportTarget, ALinkStaysALinkAndTheFileBehindItIsReplacedKeepingItsPermissions)
{
    // The link and its target are in different folders, so that a partial file left beside either
    // of them is found.
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("data")));
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("links")));
    const std::string target = temp.fileStd(QStringLiteral("data/real.csv"));
    temp.write(QStringLiteral("data/real.csv"), "old");
    // 0600 is narrower than what a newly created file usually gets, which makes lost permissions
    // show up below.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    const std::string link = temp.fileStd(QStringLiteral("links/latest.csv"));
    // A relative target counts from the folder of the link, not from the working directory, so
    // "../data" starts at links.
    ASSERT_EQ(::symlink("../data/real.csv", link.c_str()), 0);

    const ExportResult result = RunExport(To(link));
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    EXPECT_TRUE(S_ISLNK(StatusOf(link).st_mode)) << "the link was replaced";
    EXPECT_EQ(QFile::symLinkTarget(QString::fromStdString(link)), QString::fromStdString(target));
    EXPECT_EQ(ReadBack(QStringLiteral("data/real.csv")).rows.size(), 3u);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(StatusOf(target).st_mode & 07777, 0600u);
    EXPECT_EQ(LeftOverParts(temp.file(QStringLiteral("data"))), 0u);
    EXPECT_EQ(LeftOverParts(temp.file(QStringLiteral("links"))), 0u);
}

TEST_F(ExportTarget, ALinkThatLeadsToNoFileIsRefusedAndLeftAsItWas)
{
    struct Case {
        const char* link;
        const char* target;
        std::string error;
    };
    // The first link names a file that is not there, the second names itself. For the loop the
    // message must carry the system's own words for ELOOP.
    const std::vector<Case> cases{
        {"dangling.csv", "real.csv", "symbolic link to real.csv, which does not exist"},
        {"loop.csv", "loop.csv", std::strerror(ELOOP)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string link = temp.fileStd(QString::fromUtf8(c.link));
        ASSERT_EQ(::symlink(c.target, link.c_str()), 0);

        const ExportResult result = RunExport(To(link));
        EXPECT_EQ(result.status, ExportStatus::BadOutput);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_TRUE(S_ISLNK(StatusOf(link).st_mode));
    }
    // Opening the dangling link for writing with O_CREAT would have made this file.
    EXPECT_FALSE(QFile::exists(temp.file(QStringLiteral("real.csv"))));
    EXPECT_EQ(LeftOverParts(temp.path()), 0u);
}
