// Why an opening failed, told in the operator's words, on real devices: a
// pseudo-terminal held by another, one the user may not open, a regular
// file, a folder and a path with nothing behind it.
#include "CommOnPty.h"

#include <fcntl.h>
#include <grp.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::uint8_t OtherPort = 201;
constexpr uid_t NobodyId = 65534;

// The reason Open gives, or "opened" when it did not fail.
std::string ReasonOfOpening(TComm& comm)
{
    try {
        comm.Open();
    } catch (const ECommOpenError& error) {
        EXPECT_STREQ(error.what(), "Open ErrorCode = -1") << "the component's own message stays";
        EXPECT_EQ(error.Device, comm.DevicePath());
        return error.Reason();
    }
    // Leaves the component closed again, so a test can call this twice on the same comm, as the
    // lock test does.
    comm.Close();
    return "opened";
}

// Root opens whatever the file mode says: the refusal is tried as nobody,
// in a child, which sends the reason back through a pipe.
std::string ReasonOfOpeningAsNobody(TComm& comm)
{
    // Without root the file mode already binds this process, so no child is needed.
    if (::geteuid() != 0)
        return ReasonOfOpening(comm);
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    // The child gives up root for itself alone; the parent keeps its rights and its own closed
    // comm.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string reason = "cannot become nobody";
        // The order matters: once setuid has dropped root, the process may no longer change its
        // groups or group id.
        if (::setgroups(0, nullptr) == 0 && ::setgid(NobodyId) == 0 && ::setuid(NobodyId) == 0)
            reason = ReasonOfOpening(comm);
        // Leaving by _exit skips destructors; an ordinary return would run the copied fixture's
        // clean-up and remove the folder the parent still uses.
        const auto written = ::write(fds[1], reason.data(), reason.size());
        ::_exit(written < 0 ? 1 : 0);
    }
    ::close(fds[1]);
    std::string reason(200, '\0');
    // Blocks until the child writes or ends. The parent has closed its own write end, so a child
    // that dies silently gives end of file and an empty reason instead of an endless wait.
    const auto got = ::read(fds[0], reason.data(), reason.size());
    reason.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return reason;
}

class CommOpenReason : public CommOnPty {
protected:
    CommOpenReason()
    {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "plain-file") << "not a line";
    }
    ~CommOpenReason() override { std::filesystem::remove_all(folder); }

    void nameOtherPort(const std::filesystem::path& device)
    {
        // The table is changed in the fixture's copy and handed over again, so the entry for
        // TestPort stays beside the new one.
        devices.set(OtherPort, device.string());
        comm.setPortDevices(devices);
        comm.setPort(OtherPort);
    }

    // The process id keeps test programs running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quenmark-open-reason-" + std::to_string(::getpid()));
};

} // namespace

TEST_F(CommOpenReason, aLineLockedByAnotherProgramIsInUse)
{
    const int other = ::open(line.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(ReasonOfOpening(comm), "in use by another program");

    ::flock(other, LOCK_UN);
    // The other descriptor is still open here: a lock makes the line count as in use, not the mere
    // opening.
    EXPECT_EQ(ReasonOfOpening(comm), "opened");
    ::close(other);
}

TEST_F(CommOpenReason, aLineHeldExclusivelyByAnotherComponentIsInUse)
{
    TComm first(loop);
    first.setPortDevices(devices);
    first.setPort(TestPort);
    first.Open();
    EXPECT_EQ(ReasonOfOpening(comm), "in use by another program");
}

TEST_F(CommOpenReason, aLineTheUserMayNotOpenAsksToJoinTheDialoutGroup)
{
    ASSERT_EQ(::chmod(line.slavePath().c_str(), 0600), 0);
    // For root, the line becomes root's with mode 0600, which shuts nobody out. Any other user
    // stays the owner and loses access through mode 0 below. The group id of -1 leaves the group
    // unchanged.
    ASSERT_EQ(::chown(line.slavePath().c_str(), ::geteuid() == 0 ? 0 : ::geteuid(), static_cast<gid_t>(-1)), 0);
    if (::geteuid() != 0)
        ASSERT_EQ(::chmod(line.slavePath().c_str(), 0), 0);
    EXPECT_EQ(ReasonOfOpeningAsNobody(comm), "permission denied (join the dialout group)");
}

TEST_F(CommOpenReason, eachPathThatIsNoLineSaysWhatItIs)
{
    const struct {
        std::filesystem::path device;
        const char* reason;
    } cases[] = {
        {folder / "unplugged", "no such device"},
        {folder / "plain-file", "not a serial device"},
        {folder, "not a serial device"},
        {"/dev/null", "not a serial device"},
    };
    // One component goes through all four failures, so each must leave it closed and ready for the
    // next port.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.string());
        nameOtherPort(c.device);
        EXPECT_EQ(ReasonOfOpening(comm), c.reason);
        EXPECT_FALSE(comm.IsOpen());
    }
}

TEST_F(CommOpenReason, aPortThatNamesNoDeviceSaysSo)
{
    comm.setPort(0);
    try {
        comm.Open();
        FAIL() << "port 0 opened";
    } catch (const ECommOpenError& error) {
        EXPECT_EQ(error.Device, "");
        EXPECT_EQ(error.Reason(), "names no device");
    }
}

TEST(CommOpenReasonWords, anUnforeseenErrorKeepsTheSystemsOwnWords)
{
    // EIO has no wording of its own and falls through to the system's text, while ENXIO and ENODEV
    // share the words used for a missing path.
    EXPECT_EQ(ECommOpenError(-1, EIO, "/dev/ttyUSB0").Reason(), "Input/output error");
    EXPECT_EQ(ECommOpenError(-1, ENXIO, "/dev/ttyS4").Reason(), "no such device");
    EXPECT_EQ(ECommOpenError(-1, ENODEV, "/dev/ttyUSB0").Reason(), "no such device");
}
