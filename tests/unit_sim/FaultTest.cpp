/*
 * Checks the simulator's fault model without starting a process. A fault is parsed from its option
 * text, turned into the bytes it puts on the line, drawn at random, and finally added to a tally
 * whose summary predicts what a receiver must count. The payload tests share one constant report
 * of 29 bytes, and the random sources get fixed starts so that their results repeat.
 */
#include "Fault.h"
#include "FaultPayload.h"
#include "RandomFaults.h"
#include "SimTally.h"
#include "UnitReport.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

using Kind = Fault::Kind;

// The values fill 23 digits, the two status bytes four characters and the line end two, so
// position 28 is the carriage return and position 29 the line feed. The edge positions in the
// tests below depend on this layout.
const std::string Report = UnitReport::build({220, 45, 123, 500, 200, 35, 40, 0xF0, 0xFF});

TEST(Fault, ParsesEachKindWithAndWithoutItsNumber)
{
    struct Case {
        const char* text;
        Fault expected;
    };
    const Case cases[] = {
        {"lost-byte", {Kind::LostByte, 14}},   {"lost-byte:29", {Kind::LostByte, 29}},
        {"extra-byte:1", {Kind::ExtraByte, 1}}, {"stray-bytes", {Kind::StrayBytes, 5}},
        {"burst:2", {Kind::Burst, 2}},          {"silence:250", {Kind::Silence, 250}},
        {"garbage", {Kind::Garbage, 200}},      {"garbage:1000", {Kind::Garbage, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Fault::parse(c.text), c.expected);
    }
}

TEST(Fault, RejectsUnknownKindsAndNumbersOutOfRange)
{
    // Position 29 may be lost but not doubled, since a doubled line feed would end two lines. The
    // malformed numbers check that an empty number, trailing letters and a sign are refused rather
    // than partly read.
    for (const char* text : {"lost-byte:0", "lost-byte:30", "extra-byte:29", "burst:1", "garbage:1001",
                             "silence:0", "lost-byte:", "lost-byte:5x", "lost-byte:-1", "drop", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Fault::parse(text), std::invalid_argument);
    }
}

TEST(Fault, OnlyBurstAndSilenceNeedNoTimeOut)
{
    // The faults are built directly, so the amount 1 skips parse's range check, which refuses
    // burst:1.
    for (auto kind : {Kind::LostByte, Kind::ExtraByte, Kind::StrayBytes, Kind::Garbage})
        EXPECT_TRUE((Fault{kind, 1}.needsTimeOut())) << Fault::name(kind);
    for (auto kind : {Kind::Burst, Kind::Silence})
        EXPECT_FALSE((Fault{kind, 1}.needsTimeOut())) << Fault::name(kind);
}

// The receiver drops a broken line at its line feed: only bytes without one
// can run into the next report, and only when no pause lets the receive
// time-out discard them before it.
TEST(Fault, OnlyBytesWithoutALineFeedSpoilTheNextReportAndOnlyWithoutARecoveryPause)
{
    struct Case {
        Fault fault;
        bool endsItsLine;
        bool spoilsBackToBack;
    };
    const Case cases[] = {
        {{Kind::LostByte, 1}, true, false},    {{Kind::LostByte, 28}, true, false},
        {{Kind::LostByte, 29}, false, true},   {{Kind::ExtraByte, 1}, true, false},
        {{Kind::ExtraByte, 28}, true, false},  {{Kind::StrayBytes, 5}, false, true},
        {{Kind::Garbage, 1000}, false, true},  {{Kind::Burst, 3}, true, false},
        {{Kind::Silence, 100}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault.text());
        EXPECT_EQ(c.fault.endsItsLine(), c.endsItsLine);
        EXPECT_EQ(c.fault.spoilsNextReport(0), c.spoilsBackToBack);
        // One millisecond under the receiver's time-out is still no recovery, so the result must
        // equal that of no pause.
        EXPECT_EQ(c.fault.spoilsNextReport(ReceiverTimeOutMs - 1), c.spoilsBackToBack);
        EXPECT_FALSE(c.fault.spoilsNextReport(ReceiverTimeOutMs + 200));
    }
}

TEST(FaultPayload, ALostByteLeavesTwentyEightBytesThatNeverEndAtTwentyNine)
{
    for (int position : {1, 14, 28, 29}) {
        SCOPED_TRACE(position);
        const auto line = FaultPayload::lostByte(Report, position);
        EXPECT_EQ(line.size(), 28u);
        auto expected = Report;
        expected.erase(static_cast<std::size_t>(position - 1), 1);
        EXPECT_EQ(line, expected);
    }
    EXPECT_EQ(FaultPayload::lostByte(Report, 29).find('\n'), std::string::npos);
}

TEST(FaultPayload, AnExtraByteDoublesOneByteAndPutsTheLineFeedAtThirty)
{
    for (int position : {1, 14, 28}) {
        SCOPED_TRACE(position);
        const auto line = FaultPayload::extraByte(Report, position);
        ASSERT_EQ(line.size(), 30u);
        // find returns the first line feed, so index 29 in a 30-byte line also shows that there is
        // no second one.
        EXPECT_EQ(line.find('\n'), 29u);
        const auto at = static_cast<std::size_t>(position - 1);
        EXPECT_EQ(line[at], line[at + 1]);
        // Cutting out one of the two equal bytes must give the original report back, so nothing
        // else was changed.
        EXPECT_EQ(line.substr(0, at) + line.substr(at + 1), Report);
    }
}

TEST(FaultPayload, StrayAndGarbageBytesHaveTheirLengthAndNoLineFeed)
{
    PseudoRandom random(9);
    const auto stray = FaultPayload::strayBytes(50, random);
    ASSERT_EQ(stray.size(), 50u);
    for (char c : stray)
        EXPECT_TRUE(c >= '!' && c <= '~') << int(c);
    const auto garbage = FaultPayload::garbage(1000, random);
    ASSERT_EQ(garbage.size(), 1000u);
    EXPECT_EQ(garbage.find('\n'), std::string::npos);
    // With the line feed left out, 255 values remain. Uniform draws would show about 250 of them
    // in 1000 bytes, so the limit of 200 catches a generator stuck in a narrow range, such as
    // printable characters.
    EXPECT_GT(std::set<char>(garbage.begin(), garbage.end()).size(), 200u);
}

TEST(FaultPayload, PositionsOutsideTheReportAreRefused)
{
    EXPECT_THROW(FaultPayload::lostByte(Report, 0), std::out_of_range);
    EXPECT_THROW(FaultPayload::extraByte(Report, 30), std::out_of_range);
}

TEST(RandomFaults, ZeroPercentNeverAndHundredPercentAlwaysGiveAFault)
{
    RandomFaults never(0, 1), always(100, 1);
    for (int i = 0; i < 200; ++i) {
        EXPECT_FALSE(never.next());
        EXPECT_TRUE(always.next());
    }
}

TEST(RandomFaults, TheSameRandomStartGivesTheSameFaultsOfEveryKindWithinRange)
{
    RandomFaults first(40, 77), second(40, 77);
    std::set<Kind> kinds;
    int faults = 0;
    for (int i = 0; i < 2000; ++i) {
        const auto fault = first.next();
        // Both sources advance once per round, and empty results are compared too, so a fault
        // drawn one round late also fails.
        ASSERT_EQ(fault, second.next());
        if (!fault)
            continue;
        ++faults;
        kinds.insert(fault->kind);
        EXPECT_GE(fault->amount, Fault::minimumAmount(fault->kind));
        EXPECT_LE(fault->amount, Fault::maximumAmount(fault->kind));
    }
    EXPECT_EQ(kinds.size(), 6u);
    // 40 percent of 2000 draws is 800, and the limits allow 200 either way.
    EXPECT_GT(faults, 600);
    EXPECT_LT(faults, 1000);
}

TEST(SimTally, TheSummaryCountsBurstsAsGoodAndBrokenLinesAsTimeOuts)
{
    // Good reports are the 3 plus the burst's 4, which makes 7. The two lost bytes and the extra
    // byte are faulty reports, which brings the total to 10. Those three, the garbage and the
    // stray bytes cause one time-out each, hence 5.
    const auto tallied = [](int recoverMs) {
        SimTally tally(recoverMs);
        tally.countGood(3);
        tally.countFault({Kind::LostByte, 14});
        tally.countFault({Kind::Burst, 4});
        tally.countFault({Kind::Garbage, 10});
        tally.countFault({Kind::StrayBytes, 2});
        tally.countFault({Kind::Silence, 100});
        tally.countFault({Kind::ExtraByte, 3});
        tally.countFault({Kind::LostByte, 29});
        tally.countBytesSent(1234);
        tally.countBytesReceived(2);
        return tally.summary(775);
    };
    EXPECT_EQ(tallied(500),
              "sent reports=10 good=7 faulty=3 timeouts=5 spoiled=0 lost-byte=2 extra-byte=1 stray-bytes=1 burst=1 "
              "silence=1 garbage=1 bytes=1234 received=2 setting=77.5");
    // Back to back, the garbage, the stray bytes and the line without its
    // line feed each take the next good report with them.
    EXPECT_EQ(tallied(0),
              "sent reports=10 good=7 faulty=3 timeouts=5 spoiled=3 lost-byte=2 extra-byte=1 stray-bytes=1 burst=1 "
              "silence=1 garbage=1 bytes=1234 received=2 setting=77.5");
}

} // namespace
