/*
 * Checks which actions PlanDispatch chooses for a report, given the report dispatched before it
 * and four switches. Play runs a list of steps through the plan, carries the last report from one
 * step to the next and returns totals for the sequence tests. The other tests call PlanDispatch
 * directly with a chosen previous report, so they need no history.
 */
#include "report/DispatchPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A and B differ in their third character, 0 against 1. Each is 28 characters and a line feed, 29
// bytes.
const std::string A = std::string("220" "045" "123" "0500" "0200" "035" "040" "0F" "FF" "X") + '\n';
const std::string B = std::string("221" "045" "123" "0500" "0200" "035" "040" "0F" "FF" "X") + '\n';

struct Step {
    std::string report;
    DispatchOptions options;
};

struct Totals {
    int dumps = 0, csvRecords = 0, decodes = 0;
    std::vector<bool> decoded;
};

// Plays reports through the plan the way the window does, LastFrame following
// every dispatched report.
Totals Play(const std::vector<Step>& steps)
{
    Totals totals;
    std::string lastFrame;
    for (const Step& step : steps) {
        const DispatchPlan plan = PlanDispatch(step.report, lastFrame, step.options);
        totals.dumps += plan.dump;
        totals.csvRecords += plan.csv;
        totals.decodes += plan.decode;
        totals.decoded.push_back(plan.decode);
        // The report is remembered whatever the plan said, even with decoding off. So a B seen
        // with analysis off is not decoded when the same B follows with analysis on.
        lastFrame = step.report;
    }
    return totals;
}

// The values stand, in order, for dump, CSV, decode on change only, and decoding itself.
constexpr DispatchOptions AllOn{true, true, true, true};
constexpr DispatchOptions EveryReport{true, true, false, true};
constexpr DispatchOptions AnalysisOff{true, true, true, false};

TEST(DispatchPlan, TheSameReportFiveTimesIsDumpedAndRecordedFiveTimesButDecodedOnce)
{
    const Totals totals = Play(std::vector<Step>(5, {A, AllOn}));
    EXPECT_EQ(totals.dumps, 5);
    EXPECT_EQ(totals.csvRecords, 5);
    EXPECT_EQ(totals.decodes, 1);
    EXPECT_TRUE(totals.decoded.front());
}

TEST(DispatchPlan, WithoutTheChangeFilterEveryReportIsDecoded)
{
    const Totals totals = Play(std::vector<Step>(5, {A, EveryReport}));
    EXPECT_EQ(totals.dumps, 5);
    EXPECT_EQ(totals.csvRecords, 5);
    EXPECT_EQ(totals.decodes, 5);
}

TEST(DispatchPlan, DecodingSequencesFollowTheLastDispatchedReport)
{
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<bool> decoded;
    } cases[] = {
        {"analysis off for A and B, then B again with it on", {{A, AnalysisOff}, {B, AnalysisOff}, {B, AllOn}},
         {false, false, false}},
        {"A, B, A each differ from the one before", {{A, AllOn}, {B, AllOn}, {A, AllOn}}, {true, true, true}},
        {"the first report after start is decoded", {{B, AllOn}}, {true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Play(c.steps).decoded, c.decoded);
    }
}

TEST(DispatchPlan, AnyDifferingByteMakesTheReportChanged)
{
    for (std::size_t position = 0; position < A.size(); ++position) {
        SCOPED_TRACE(position + 1);
        std::string other = A;
        // Flipping one bit guarantees a different byte here; the closing line feed 0x0A, for
        // example, becomes 0x2A.
        other[position] = static_cast<char>(other[position] ^ 0x20);
        EXPECT_TRUE(PlanDispatch(other, A, AllOn).decode);
    }
    // The previous report is a 28-byte prefix of A, so the length alone must count as a change.
    EXPECT_TRUE(PlanDispatch(A, A.substr(0, 28), AllOn).decode);
}

TEST(DispatchPlan, DumpAndCsvFollowOnlyTheirOwnOptions)
{
    const DispatchPlan none = PlanDispatch(A, B, {false, false, false, false});
    EXPECT_FALSE(none.dump);
    EXPECT_FALSE(none.csv);
    EXPECT_FALSE(none.decode);
    // Both reports are A, so the change filter holds decoding back although analysis is on.
    const DispatchPlan dumpOnly = PlanDispatch(A, A, {true, false, true, true});
    EXPECT_TRUE(dumpOnly.dump);
    EXPECT_FALSE(dumpOnly.csv);
    EXPECT_FALSE(dumpOnly.decode);
    const DispatchPlan csvOnly = PlanDispatch(A, A, {false, true, true, false});
    EXPECT_FALSE(csvOnly.dump);
    EXPECT_TRUE(csvOnly.csv);
}

}  // namespace
