/*
 * Checks how argument lists become option values: the defaults, both ways to write a value, the
 * refusals and the help text. Each test passes its arguments straight to parse, which returns a
 * set of options or throws, so the tests share no state.
 */
#include "SimOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Args = std::vector<std::string>;

TEST(SimOptions, DefaultsSuitAnOperatorTryingTheProgram)
{
    const auto o = SimOptions::parse({});
    EXPECT_EQ(o.linkPath, "/tmp/quenmark-unit");
    EXPECT_TRUE(o.devicePath.empty());
    EXPECT_EQ(o.intervalMs, 100);
    EXPECT_EQ(o.count, 0);
    EXPECT_EQ(o.settingPercent, 50);
    EXPECT_TRUE(o.faults.empty());
    EXPECT_EQ(o.randomFaultPercent, 0);
    EXPECT_GT(o.recoverMs, 300);
    EXPECT_FALSE(o.waitForReader);
    EXPECT_EQ(o.verbosity, SimOptions::Verbosity::Normal);
}

TEST(SimOptions, TakesValuesAfterASpaceOrAnEqualsSign)
{
    const auto o = SimOptions::parse({"--link", "/tmp/x", "--interval-ms=0", "--count", "7", "--setting=100",
                                      "--fault", "lost-byte:3", "--fault=burst", "--random-faults", "20",
                                      "--random-start=99", "--fault-gap-ms", "5", "--recover-ms=400",
                                      "--drain-ms", "10", "--wait-for-reader", "--verbose"});
    EXPECT_EQ(o.linkPath, "/tmp/x");
    EXPECT_EQ(o.intervalMs, 0);
    EXPECT_EQ(o.count, 7);
    EXPECT_EQ(o.settingPercent, 100);
    // Bare burst takes its default of 5, and the two faults must keep the order of the arguments,
    // since the simulator plays them in that order.
    EXPECT_EQ(o.faults, (std::vector<Fault>{{Fault::Kind::LostByte, 3}, {Fault::Kind::Burst, 5}}));
    EXPECT_EQ(o.randomFaultPercent, 20);
    EXPECT_EQ(o.randomStart, 99u);
    EXPECT_EQ(o.faultGapMs, 5);
    EXPECT_EQ(o.recoverMs, 400);
    EXPECT_EQ(o.drainMs, 10);
    EXPECT_TRUE(o.waitForReader);
    EXPECT_EQ(o.verbosity, SimOptions::Verbosity::Verbose);
    EXPECT_EQ(SimOptions::parse({"--quiet"}).verbosity, SimOptions::Verbosity::Quiet);
    EXPECT_EQ(SimOptions::parse({"--device", "/dev/ttyUSB0"}).devicePath, "/dev/ttyUSB0");
}

TEST(SimOptions, RejectsWhatItCannotDoWithAMessage)
{
    // Besides unknown names and bad numbers, these cover a missing value, an empty one, a value
    // given to a plain switch, and --device together with the link options it excludes.
    const Args cases[] = {
        {"--frobnicate"},
        {"--count"},
        {"--count", "-1"},
        {"--count", "12x"},
        {"--interval-ms", ""},
        {"--setting", "101"},
        {"--random-faults", "101"},
        {"--fault", "melt"},
        {"--quiet=yes"},
        {"--device", "/dev/ttyS0", "--link", "/tmp/x"},
        {"--device", "/dev/ttyS0", "--wait-for-reader"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
        try {
            SimOptions::parse(args);
            // Reached only when parse did not throw. An exception of another type leaves the test
            // body and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_GT(std::string(error.what()).size(), 10u);
        }
    }
}

TEST(SimOptions, HelpExplainsEveryOptionAndFaultKind)
{
    const auto help = SimOptions::helpText();
    // The space after --fault matters: without it, --fault-gap-ms alone would satisfy the search.
    for (const char* word : {"--link", "--device", "--wait-for-reader", "--interval-ms", "--count", "--setting",
                             "--fault ", "--random-faults", "--random-start", "--fault-gap-ms", "--recover-ms",
                             "--quiet", "--verbose", "--drain-ms", "--help", "lost-byte", "extra-byte",
                             "stray-bytes", "burst", "silence", "garbage", "TimeOut", "sent reports="}) {
        SCOPED_TRACE(word);
        EXPECT_NE(help.find(word), std::string::npos);
    }
    EXPECT_TRUE(SimOptions::parse({"--help"}).showHelp);
}

} // namespace
