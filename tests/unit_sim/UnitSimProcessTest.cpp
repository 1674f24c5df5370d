#include "FaultPayload.h"
#include "LinkReader.h"
#include "RandomFaults.h"
#include "SimProcess.h"
#include "UnitReport.h"
#include "UnitState.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class UnitSimProcess : public testing::Test {
protected:
    void SetUp() override
    {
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
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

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
    UnitState unit{7, 50};
    RandomFaults faults{0, 7};

    std::string report() { return UnitReport::build(unit.next()); }
};

TEST_F(UnitSimProcess, SendsTheRequestedReportsThroughTheLinkAndRemovesIt)
{
    SimProcess sim(quick({"--count", "20", "--quiet"}));
    const auto linkLine = sim.waitForLine("link ");
    ASSERT_EQ(linkLine, "link " + link_.string() + " -> " + fs::read_symlink(link_).string());
    LinkReader reader(link_);
    Expected expected;
    for (int i = 1; i <= 20; ++i) {
        SCOPED_TRACE(i);
        const auto line = reader.readReport();
        ASSERT_TRUE(UnitReport::parse(line)) << line;
        EXPECT_EQ(line, expected.report());
    }
    EXPECT_EQ(summaryOf(sim), "sent reports=20 good=20 faulty=0 timeouts=0 lost-byte=0 extra-byte=0 "
                              "stray-bytes=0 burst=0 silence=0 garbage=0 bytes=580 received=0 setting=50.0");
    EXPECT_EQ(reader.readUntilHangUp(), "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(link_)));
}

// Between two good reports, each fault puts exactly its documented bytes on
// the line, and the summary says how many TimeOuts the receiver must count.
TEST_F(UnitSimProcess, EachFaultKindSendsExactlyItsDocumentedBytes)
{
    struct Case {
        const char* fault;
        const char* count;  // the good reports: one before the fault, one after, and a burst's
        const char* counts;  // the summary between "sent " and " bytes="
        std::function<std::string(Expected&)> faultBytes;
        std::function<void(const std::string&)> check;
    };
    const Case cases[] = {
        {"lost-byte:5", "2",
         "reports=3 good=2 faulty=1 timeouts=1 lost-byte=1 extra-byte=0 stray-bytes=0 burst=0 silence=0 garbage=0",
         [](Expected& e) { return FaultPayload::lostByte(e.report(), 5); },
         [](const std::string& bytes) {
             EXPECT_EQ(bytes.size(), 28u);
             EXPECT_EQ(bytes.find('\n'), 27u);
         }},
        {"lost-byte:29", "2",
         "reports=3 good=2 faulty=1 timeouts=1 lost-byte=1 extra-byte=0 stray-bytes=0 burst=0 silence=0 garbage=0",
         [](Expected& e) { return FaultPayload::lostByte(e.report(), 29); },
         [](const std::string& bytes) { EXPECT_EQ(bytes.find('\n'), std::string::npos); }},
        {"extra-byte:20", "2",
         "reports=3 good=2 faulty=1 timeouts=1 lost-byte=0 extra-byte=1 stray-bytes=0 burst=0 silence=0 garbage=0",
         [](Expected& e) { return FaultPayload::extraByte(e.report(), 20); },
         [](const std::string& bytes) {
             EXPECT_EQ(bytes.size(), 30u);
             EXPECT_EQ(bytes.find('\n'), 29u);
         }},
        {"stray-bytes:7", "2",
         "reports=2 good=2 faulty=0 timeouts=1 lost-byte=0 extra-byte=0 stray-bytes=1 burst=0 silence=0 garbage=0",
         [](Expected& e) { return FaultPayload::strayBytes(7, e.faults.random()); },
         [](const std::string& bytes) { EXPECT_EQ(bytes.size(), 7u); }},
        {"garbage:300", "2",
         "reports=2 good=2 faulty=0 timeouts=1 lost-byte=0 extra-byte=0 stray-bytes=0 burst=0 silence=0 garbage=1",
         [](Expected& e) { return FaultPayload::garbage(300, e.faults.random()); },
         [](const std::string& bytes) {
             EXPECT_EQ(bytes.size(), 300u);
             EXPECT_EQ(bytes.find('\n'), std::string::npos);
         }},
        {"burst:3", "5",
         "reports=5 good=5 faulty=0 timeouts=0 lost-byte=0 extra-byte=0 stray-bytes=0 burst=1 silence=0 garbage=0",
         [](Expected& e) {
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
         "reports=2 good=2 faulty=0 timeouts=0 lost-byte=0 extra-byte=0 stray-bytes=0 burst=0 silence=1 garbage=0",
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
        EXPECT_NE(summary.find(" bytes=" + std::to_string(received.size()) + " "), std::string::npos) << summary;
    }
}

} // namespace
