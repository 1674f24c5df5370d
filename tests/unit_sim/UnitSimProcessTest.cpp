/*
 * Runs the real simulator program and checks what comes over the line, what it prints and how it
 * exits. A typical test starts the process, waits for its link line before opening the link as a
 * reader, compares the bytes and takes the summary after the exit. The expected bytes come from
 * the simulator's own building blocks, run in the test with the same random start, so they must be
 * drawn in the order in which the simulator sends them. Each test works in a temporary folder of
 * its own.
 */
#include "FaultPayload.h"
#include "LinkReader.h"
#include "RandomFaults.h"
#include "SimProcess.h"
#include "UnitReport.h"
#include "UnitState.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Gives each test a new folder, so links from parallel runs cannot collide. The link path is only
// chosen here; creating it is left to the simulator or the test.
class UnitSimProcess : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/quenmark-unit-sim-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        link_ = folder_ / "unit";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Fast, reader-paced settings with no pauses that the tests would wait out.
    Args quick(Args extra) const
    {
        Args args{"--link", link_.string(), "--wait-for-reader", "--interval-ms", "1", "--fault-gap-ms", "0",
                  "--recover-ms", "0", "--random-start", "7"};
        // Extra options go last so that a test can override these: the random fault test passes
        // its own --random-start after the 7.
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Waiting for the exit first ensures that the output is complete. Failures are recorded with
    // EXPECT, since gtest's ASSERT cannot be used in a function that returns a value; without a
    // summary the caller gets an empty string.
    static std::string summaryOf(SimProcess& sim)
    {
        const auto exit = sim.waitForExit();
        EXPECT_EQ(exit, 0) << sim.errors();
        for (const auto& line : sim.outputLines())
            if (line.starts_with("sent "))
                return line;
        ADD_FAILURE() << "no summary in:\n" << sim.output();
        return {};
    }

    fs::path folder_;
    fs::path link_;
};

// The reports the simulator sends with random start 7, built here as the
// simulator builds them.
struct Expected {
    // Start 7 matches quick, and 50 is the default output setting.
    UnitState unit{7, 50};
    // At 0 percent this source gives no faults; only its random numbers are used, for the stray
    // and garbage bytes.
    RandomFaults faults{0, 7};

    // Each call moves the unit on by one reading, so a call too many or out of order shifts
    // everything after it.
    std::string report() { return UnitReport::build(unit.next()); }
};

TEST_F(UnitSimProcess, SendsTheRequestedReportsThroughTheLinkAndRemovesIt)
{
    SimProcess sim(quick({"--count", "20", "--quiet"}));
    const auto linkLine = sim.waitForLine("link ");
    ASSERT_EQ(linkLine, "link " + link_.string() + " -> " + fs::read_symlink(link_).string());
    // The first report read is compared with the first one built, so none may be sent before this
    // open.
    LinkReader reader(link_);
    Expected expected;
    for (int i = 1; i <= 20; ++i) {
        SCOPED_TRACE(i);
        const auto line = reader.readReport();
        ASSERT_TRUE(UnitReport::parse(line)) << line;
        EXPECT_EQ(line, expected.report());
    }
    EXPECT_EQ(summaryOf(sim), "sent reports=20 good=20 faulty=0 timeouts=0 spoiled=0 lost-byte=0 extra-byte=0 "
                              "stray-bytes=0 burst=0 silence=0 garbage=0 bytes=580 received=0 setting=50.0");
    EXPECT_EQ(reader.readUntilHangUp(), "");
    // symlink_status looks at the link itself; exists on the path alone would follow it and miss a
    // link left behind with its target gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link_)));
}

// Between two good reports, each fault puts exactly its documented bytes on
// the line, and the summary says how many TimeOuts the receiver must count
// and, with no pause after the fault, how many good reports it must lose.
TEST_F(UnitSimProcess, EachFaultKindSendsExactlyItsDocumentedBytes)
{
    struct Case {
        const char* fault;
        const char* count;  // the good reports: one before the fault, one after, and a burst's
        const char* counts;  // the summary between "sent " and " bytes="
        // Takes the shared state by reference, so that a fault made from a report uses up that
        // report, as it does in the simulator.
        std::function<std::string(Expected&)> faultBytes;
        std::function<void(const std::string&)> check;
    };
    const Case cases[] = {
        {"lost-byte:5", "2",
         "reports=3 good=2 faulty=1 timeouts=1 spoiled=0 lost-byte=1 extra-byte=0 stray-bytes=0 burst=0 silence=0 garbage=0",
         [](Expected& e) { return FaultPayload::lostByte(e.report(), 5); },
         [](const std::string& bytes) {
             EXPECT_EQ(bytes.size(), 28u);
             EXPECT_EQ(bytes.find('\n'), 27u);
         }},
        {"lost-byte:29", "2",
         "reports=3 good=2 faulty=1 timeouts=1 spoiled=1 lost-byte=1 extra-byte=0 stray-bytes=0 burst=0 silence=0 garbage=0",
         [](Expected& e) { return FaultPayload::lostByte(e.report(), 29); },
         [](const std::string& bytes) { EXPECT_EQ(bytes.find('\n'), std::string::npos); }},
        {"extra-byte:20", "2",
         "reports=3 good=2 faulty=1 timeouts=1 spoiled=0 lost-byte=0 extra-byte=1 stray-bytes=0 burst=0 silence=0 garbage=0",
         [](Expected& e) { return FaultPayload::extraByte(e.report(), 20); },
         [](const std::string& bytes) {
             EXPECT_EQ(bytes.size(), 30u);
             EXPECT_EQ(bytes.find('\n'), 29u);
         }},
        {"stray-bytes:7", "2",
         "reports=2 good=2 faulty=0 timeouts=1 spoiled=1 lost-byte=0 extra-byte=0 stray-bytes=1 burst=0 silence=0 garbage=0",
         [](Expected& e) { return FaultPayload::strayBytes(7, e.faults.random()); },
         [](const std::string& bytes) { EXPECT_EQ(bytes.size(), 7u); }},
        {"garbage:300", "2",
         "reports=2 good=2 faulty=0 timeouts=1 spoiled=1 lost-byte=0 extra-byte=0 stray-bytes=0 burst=0 silence=0 garbage=1",
         [](Expected& e) { return FaultPayload::garbage(300, e.faults.random()); },
         [](const std::string& bytes) {
             EXPECT_EQ(bytes.size(), 300u);
             EXPECT_EQ(bytes.find('\n'), std::string::npos);
         }},
        {"burst:3", "5",
         "reports=5 good=5 faulty=0 timeouts=0 spoiled=0 lost-byte=0 extra-byte=0 stray-bytes=0 burst=1 silence=0 garbage=0",
         [](Expected& e) {
             // The burst counts toward --count, so 5 is one report before, these three and one
             // after.
             std::string reports;
             for (int i = 0; i < 3; ++i)
                 reports += e.report();
             return reports;
         },
         [](const std::string& bytes) {
             ASSERT_EQ(bytes.size(), 3 * UnitReport::Length);
             for (std::size_t i = 0; i < 3; ++i)
                 EXPECT_TRUE(UnitReport::parse(bytes.substr(i * UnitReport::Length, UnitReport::Length)));
         }},
        {"silence:20", "2",
         "reports=2 good=2 faulty=0 timeouts=0 spoiled=0 lost-byte=0 extra-byte=0 stray-bytes=0 burst=0 silence=1 garbage=0",
         [](Expected&) { return std::string(); }, [](const std::string&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        SimProcess sim(quick({"--count", c.count, "--fault", c.fault}));
        ASSERT_TRUE(sim.waitForLine("link "));
        LinkReader reader(link_);
        Expected expected;
        const auto first = expected.report();
        const auto fault = c.faultBytes(expected);
        const auto last = expected.report();
        const auto received = reader.read(first.size() + fault.size() + last.size());
        EXPECT_EQ(received, first + fault + last);
        c.check(received.substr(first.size(), fault.size()));
        EXPECT_EQ(reader.readUntilHangUp(), "");
        const auto summary = summaryOf(sim);
        EXPECT_EQ(summary.substr(0, summary.find(" bytes=")), std::string("sent ") + c.counts);
        // The space after the number matters: lost-byte:5 gives 29 + 28 + 29 = 86 bytes, and 860
        // must not match.
        EXPECT_NE(summary.find(" bytes=" + std::to_string(received.size()) + " "), std::string::npos) << summary;
    }
}

TEST_F(UnitSimProcess, FaultsFollowTheGoodReportsInTheOrderGivenButNeverTheLastOne)
{
    // Three good reports leave two gaps, so only two of the three faults are sent and garbage
    // stays at 0.
    SimProcess sim(quick({"--count", "3", "--fault", "lost-byte:1", "--fault", "extra-byte:2", "--fault", "garbage:9"}));
    ASSERT_TRUE(sim.waitForLine("link "));
    LinkReader reader(link_);
    Expected expected;
    std::string stream;
    // A braced list is evaluated from left to right, which keeps the report calls in sending
    // order.
    for (const auto& part : {expected.report(), FaultPayload::lostByte(expected.report(), 1), expected.report(),
                             FaultPayload::extraByte(expected.report(), 2), expected.report()})
        stream += part;
    EXPECT_EQ(reader.read(stream.size()), stream);
    EXPECT_EQ(reader.readUntilHangUp(), "");
    const auto summary = summaryOf(sim);
    EXPECT_NE(summary.find("reports=5 good=3 faulty=2 timeouts=2 spoiled=0 lost-byte=1 extra-byte=1 stray-bytes=0 burst=0 "
                           "silence=0 garbage=0"),
              std::string::npos)
        << summary;
}

TEST_F(UnitSimProcess, TheSameRandomStartGivesTheSameStreamOfRandomFaults)
{
    // Any start value would do; this one gives several faults and no long silence.
    const auto run = [&](const std::string& start) {
        SimProcess sim(quick({"--count", "15", "--random-faults", "40", "--random-start", start}));
        EXPECT_TRUE(sim.waitForLine("link "));
        LinkReader reader(link_);
        auto bytes = reader.readUntilHangUp();
        return std::pair(bytes, summaryOf(sim));
    };
    const auto first = run("4");
    const auto again = run("4");
    const auto other = run("5");
    EXPECT_EQ(first, again);
    EXPECT_NE(first.first, other.first);
    // Start 4 must yield at least one fault with a time-out, or equal streams would prove little.
    EXPECT_EQ(first.second.find(" timeouts=0 "), std::string::npos) << first.second;
    // Faults do not reduce the good reports: the 15 requested are still sent.
    EXPECT_NE(first.second.find(" good=15 "), std::string::npos) << first.second;
}

TEST_F(UnitSimProcess, AByteFromTheSendConsoleBecomesTheOutputSettingOfLaterReports)
{
    SimProcess sim(quick({"--interval-ms", "2", "--verbose"}));
    ASSERT_TRUE(sim.waitForLine("link "));
    LinkReader reader(link_);
    const auto settingOf = [](const std::string& line) {
        const auto reading = UnitReport::parse(line);
        EXPECT_TRUE(reading) << line;
        return reading ? reading->outputSettingTenths : -1;
    };
    // Reports sent before the byte arrived may still carry the old setting, so many are read, up
    // to a limit that keeps a failure from running on.
    const auto readUntilSetting = [&](int tenths) {
        for (int i = 0; i < 2000; ++i)
            if (settingOf(reader.readReport()) == tenths)
                return true;
        return false;
    };
    EXPECT_EQ(settingOf(reader.readReport()), 500);
    reader.write(77);
    ASSERT_TRUE(readUntilSetting(770));
    // 200 is no setting: it is ignored, and 12 after it is taken.
    reader.write(200);
    reader.write(12);
    // Up to the change, each report must still show 770, so the 200 never reaches the output. If
    // 120 does not come within the limit, the next loop fails.
    for (int i = 0; i < 2000; ++i) {
        const auto setting = settingOf(reader.readReport());
        if (setting == 120)
            break;
        ASSERT_EQ(setting, 770);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(settingOf(reader.readReport()), 120);
    sim.signal(SIGTERM);
    const auto summary = summaryOf(sim);
    // The ignored byte counts as received too, hence 3.
    EXPECT_NE(summary.find(" received=3 setting=12.0"), std::string::npos) << summary;
    EXPECT_TRUE(sim.waitForLine("received 0x4D: output setting 77%"));
    EXPECT_TRUE(sim.waitForLine("received 0xC8: ignored, not 0..100"));
    EXPECT_TRUE(sim.waitForLine("received 0x0C: output setting 12%"));
}

TEST_F(UnitSimProcess, VerboseOutputShowsEachReportAsSent)
{
    SimProcess sim(quick({"--count", "4", "--verbose"}));
    ASSERT_TRUE(sim.waitForLine("link "));
    LinkReader reader(link_);
    for (int i = 1; i <= 4; ++i) {
        const auto reading = UnitReport::parse(reader.readReport());
        ASSERT_TRUE(reading);
        // The bytes can arrive before the printed line does, so the line is waited for. The colon
        // keeps report 1 from matching report 10.
        const auto line = sim.waitForLine("report " + std::to_string(i) + ": ");
        ASSERT_TRUE(line);
        EXPECT_NE(line->find(UnitReport::describe(*reading)), std::string::npos) << *line;
    }
    summaryOf(sim);
}

TEST_F(UnitSimProcess, AStopSignalEndsAfterWholeReportsRemovesTheLinkAndPrintsTheSummary)
{
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        SimProcess sim(quick({"--interval-ms", "3", "--quiet"}));
        ASSERT_TRUE(sim.waitForLine("link "));
        LinkReader reader(link_);
        ASSERT_TRUE(UnitReport::parse(reader.readReport()));
        ASSERT_TRUE(UnitReport::parse(reader.readReport()));
        sim.signal(number);
        const auto summary = summaryOf(sim);
        EXPECT_FALSE(fs::exists(fs::symlink_status(link_)));
        long long good = 0, bytes = 0;
        ASSERT_EQ(std::sscanf(summary.c_str(), "sent reports=%*d good=%lld", &good), 1) << summary;
        ASSERT_NE(summary.find(" bytes="), std::string::npos);
        // 7 is the length of " bytes="; stoll stops at the space after the number.
        bytes = std::stoll(summary.substr(summary.find(" bytes=") + 7));
        EXPECT_GE(good, 2);
        // A report cut short by the signal would break this product: 5 good reports must give
        // exactly 145 bytes.
        EXPECT_EQ(bytes, good * static_cast<long long>(UnitReport::Length));
    }
}

TEST_F(UnitSimProcess, AStaleLinkIsReplacedButAnyOtherFileIsKept)
{
    // The target does not exist, so the link dangles like one left by a killed run.
    fs::create_symlink(folder_ / "gone", link_);
    {
        SimProcess sim(quick({"--count", "1", "--quiet"}));
        ASSERT_TRUE(sim.waitForLine("link "));
        LinkReader reader(link_);
        EXPECT_TRUE(UnitReport::parse(reader.readReport()));
        summaryOf(sim);
        EXPECT_FALSE(fs::exists(fs::symlink_status(link_)));
    }
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the simulator starts.
    std::ofstream(link_) << "keep me";
    SimProcess sim(quick({"--count", "1"}));
    EXPECT_EQ(sim.waitForExit(), 1);
    EXPECT_NE(sim.errors().find("not a symbolic link"), std::string::npos) << sim.errors();
    std::string content;
    std::getline(std::ifstream(link_), content);
    EXPECT_EQ(content, "keep me");
}

// Nobody reads: the line drops what is sent instead of filling up and
// stalling the simulator.
TEST_F(UnitSimProcess, WithoutAReaderReportsAreDroppedAndSendingGoesOn)
{
    // quick is not used because it would make the simulator wait for a reader. The 3000 reports
    // make 87000 bytes, and good counts what was sent, not what was read.
    SimProcess sim({"--link", link_.string(), "--interval-ms", "0", "--count", "3000", "--quiet"});
    EXPECT_NE(summaryOf(sim).find(" good=3000 "), std::string::npos);
}

TEST_F(UnitSimProcess, ExitStatusTellsHelpFromMistakes)
{
    struct Case {
        Args args;
        int status;
        const char* text;
    };
    // Arguments that cannot be parsed give 64, while a later failure, such as a device that cannot
    // be opened, gives 1.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: quenmark-unit-sim"},
        {{"--count", "many"}, 64, "--count needs a whole number"},
        {{"--fault", "melt"}, 64, "unknown fault kind 'melt'"},
        {{"--device", (fs::temp_directory_path() / "no-such-quenmark-device").string()}, 1, "cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SimProcess sim(c.args);
        EXPECT_EQ(sim.waitForExit(), c.status);
        EXPECT_NE((sim.output() + sim.errors()).find(c.text), std::string::npos) << sim.output() << sim.errors();
    }
}

// A pseudo-terminal stands in for a serial cable: the simulator drives its
// slave as a device, the test reads the master, then pulls the plug.
TEST_F(UnitSimProcess, DrivesAGivenDeviceAndReportsWhenItVanishes)
{
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // The simulator must not inherit the master, or closing it here would not end the line.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // ttyname returns a shared static buffer, so the name is copied.
    const std::string device = ttyname(slave);
    SimProcess sim({"--device", device, "--interval-ms", "2", "--quiet"});
    ASSERT_EQ(sim.waitForLine("device "), "device " + device);
    // The test's own slave must stay open until the simulator holds the device: on Linux, reading
    // a master with no open slave fails.
    close(slave);
    std::string bytes;
    char buffer[64];
    while (bytes.size() < 2 * UnitReport::Length) {
        const auto length = read(master, buffer, sizeof buffer);
        ASSERT_GT(length, 0);
        bytes.append(buffer, static_cast<std::size_t>(length));
    }
    // A terminal's default settings on Linux turn a line feed into carriage return and line feed,
    // which would push it to byte 30. A valid report in the first 29 bytes shows that this
    // translation is off.
    EXPECT_TRUE(UnitReport::parse(bytes.substr(0, UnitReport::Length))) << bytes;
    close(master);
    EXPECT_EQ(sim.waitForExit(), 1);
    EXPECT_NE(sim.errors().find(device), std::string::npos) << sim.errors();
    // The summary is expected even after the failure; summaryOf would insist on exit status 0.
    EXPECT_TRUE(sim.waitForLine("sent reports="));
}

// Quenmark claims its port for exclusive use. The simulator's own hold on
// the line must not keep that claim alive after Quenmark closes, or its
// next open would be refused.
TEST_F(UnitSimProcess, AnExclusiveClaimEndsWhenTheReaderCloses)
{
    SimProcess sim(quick({"--quiet"}));
    ASSERT_TRUE(sim.waitForLine("link "));
    {
        const int fd = open(link_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // The claim belongs to the terminal, not to this descriptor, so closing the descriptor
        // does not by itself clear it while others hold the terminal open.
        ASSERT_EQ(ioctl(fd, TIOCEXCL), 0);
        close(fd);
    }
    // The claim may take a moment to go, so the loop asks repeatedly. Starting at 1 makes it run
    // at least once.
    int claimed = 1;
    const auto deadline = std::chrono::steady_clock::now() + SimProcess::Patience;
    while (claimed && std::chrono::steady_clock::now() < deadline) {
        const int fd = open(link_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // The flag is read back because a privileged process can open the line in spite of a
        // claim, so a successful open alone proves nothing.
        ASSERT_EQ(ioctl(fd, TIOCGEXCL, &claimed), 0);
        close(fd);
    }
    EXPECT_EQ(claimed, 0);
    sim.signal(SIGTERM);
    summaryOf(sim);
}

} // namespace
