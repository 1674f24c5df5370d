#include "report/FrameAssembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string ReportA = std::string("220" "045" "123" "0500" "0200" "035" "040" "0F" "FF" "X") + '\n';
const std::string ReportB = std::string("221" "046" "124" "0501" "0201" "036" "041" "1E" "EF" "Y") + '\n';

// Records what the window would be asked to do, in order.
class RecordingSink : public FrameAssembler::Sink {
public:
    void stopTimeout() override { events.push_back("stop"); }
    void reportCompleted(const ReportFrame& report) override
    {
        events.push_back("report " + report);
        if (onReport)
            onReport(report);
    }
    void notificationAssembled(std::string_view bytes) override
    {
        events.push_back("block " + std::string(bytes));
    }

    std::vector<std::string> events;
    std::function<void(const ReportFrame&)> onReport;
};

std::vector<std::string> ReportEvents(const std::string& report)
{
    return {"stop", "report " + report};
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(FrameAssembler, TheExampleReportIsTwentyNineBytesEndingInALineFeed)
{
    ASSERT_EQ(ReportA.size(), static_cast<std::size_t>(ReportLength));
    ASSERT_EQ(ReportB.size(), static_cast<std::size_t>(ReportLength));
    EXPECT_EQ(static_cast<unsigned char>(ReportA.back()), ReportEnd);
}

TEST(FrameAssembler, AReportSplitOverThreeNotificationsCompletesOnceAtItsLineFeed)
{
    FrameAssembler assembler;
    RecordingSink sink;
    assembler.take(ReportA.substr(0, 10), sink);
    assembler.take(ReportA.substr(10, 10), sink);
    EXPECT_EQ(assembler.RxCount(), 20);
    EXPECT_EQ(assembler.RxBuffer(), ReportA.substr(0, 20));
    assembler.take(ReportA.substr(20), sink);

    const std::vector<std::string> expected = Concat({{"block " + ReportA.substr(0, 10), "block " + ReportA.substr(10, 10)},
                                                      ReportEvents(ReportA),
                                                      {"block " + ReportA.substr(20)}});
    EXPECT_EQ(sink.events, expected);
    EXPECT_EQ(assembler.RxCount(), 0);
    EXPECT_TRUE(assembler.RxBuffer().empty());
}

TEST(FrameAssembler, TwoReportsInOneBlockCompleteInOrderBeforeTheBlockIsAnnounced)
{
    FrameAssembler assembler;
    RecordingSink sink;
    assembler.take(ReportA + ReportB, sink);
    const std::vector<std::string> expected =
        Concat({ReportEvents(ReportA), ReportEvents(ReportB), {"block " + ReportA + ReportB}});
    EXPECT_EQ(sink.events, expected);
    EXPECT_EQ(assembler.RxCount(), 0);
}

TEST(FrameAssembler, AShortLineSpoilsTheFollowingReportUntilDiscarded)
{
    FrameAssembler assembler;
    RecordingSink sink;
    const std::string shortLine = ReportA.substr(0, 27) + '\n';
    assembler.take(shortLine, sink);
    assembler.take(ReportB, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"block " + shortLine, "block " + ReportB}));
    EXPECT_EQ(assembler.RxCount(), 57);

    assembler.discard();
    EXPECT_EQ(assembler.RxCount(), 0);
    EXPECT_TRUE(assembler.RxBuffer().empty());
    sink.events.clear();
    assembler.take(ReportB, sink);
    EXPECT_EQ(sink.events, Concat({ReportEvents(ReportB), {"block " + ReportB}}));
}

TEST(FrameAssembler, StrayBytesAfterAReportWaitAndPushTheNextLineFeedToCount34)
{
    FrameAssembler assembler;
    RecordingSink sink;
    assembler.take(ReportA + "12345", sink);
    EXPECT_EQ(sink.events, Concat({ReportEvents(ReportA), {"block " + ReportA + "12345"}}));
    EXPECT_EQ(assembler.RxCount(), 5);
    EXPECT_EQ(assembler.RxBuffer(), "12345");

    sink.events.clear();
    assembler.take(ReportB, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"block " + ReportB}));
    EXPECT_EQ(assembler.RxCount(), 34);
}

TEST(FrameAssembler, ALineFeedAtAnyOtherCountIsAnOrdinaryByte)
{
    const struct {
        const char* name;
        std::string bytes;
        bool completes;
        int countAfter;
    } cases[] = {
        {"line feed first", std::string("\n") + ReportA.substr(0, 28), false, 29},
        {"29th byte not a line feed", ReportA.substr(0, 28) + 'x', false, 29},
        {"line feed at 30", ReportA.substr(0, 28) + 'x' + '\n', false, 30},
        {"line feeds at 28 and 29", ReportA.substr(0, 27) + "\n\n", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameAssembler assembler;
        RecordingSink sink;
        assembler.take(c.bytes, sink);
        const std::vector<std::string> expected =
            c.completes ? Concat({ReportEvents(c.bytes), {"block " + c.bytes}})
                        : std::vector<std::string>{"block " + c.bytes};
        EXPECT_EQ(sink.events, expected);
        EXPECT_EQ(assembler.RxCount(), c.countAfter);
    }
}

class CountingSink : public FrameAssembler::Sink {
public:
    void stopTimeout() override {}
    void reportCompleted(const ReportFrame&) override { ++reports; }
    void notificationAssembled(std::string_view bytes) override { announcedBytes += bytes.size(); }

    int reports = 0;
    std::uint64_t announcedBytes = 0;
};

TEST(FrameAssembler, AFloodWithoutReportsKeepsTheBufferSmallAndTheCountSaturated)
{
    FrameAssembler assembler;
    CountingSink sink;
    // Line feeds every 29 bytes, but one byte late: none may complete a report.
    std::string block(1 << 20, 'x');
    for (std::size_t i = 29; i < block.size(); i += 29)
        block[i] = '\n';
    const std::uint64_t blocks = 2049;  // just over 2^31 bytes
    for (std::uint64_t i = 0; i < blocks; ++i) {
        assembler.take(block, sink);
        ASSERT_LE(assembler.RxBuffer().size(), 30u);
    }
    EXPECT_EQ(sink.reports, 0);
    EXPECT_EQ(sink.announcedBytes, blocks * block.size());
    EXPECT_EQ(assembler.RxCount(), std::numeric_limits<std::int32_t>::max());

    assembler.discard();
    assembler.take(ReportA, sink);
    EXPECT_EQ(sink.reports, 1);
}

TEST(FrameAssembler, ANestedTakeIsAssembledAfterTheCurrentBlockInArrivalOrder)
{
    FrameAssembler assembler;
    RecordingSink sink;
    const std::string blockB = ReportB.substr(0, 20);
    const std::string blockC = ReportB.substr(20) + ReportA;
    bool nested = false;
    sink.onReport = [&](const ReportFrame&) {
        if (nested)
            return;
        nested = true;
        assembler.take(blockB, sink);
        assembler.take(blockC, sink);
        // Nothing of the nested blocks may have been assembled yet.
        EXPECT_EQ(sink.events.back(), "report " + ReportA);
    };
    assembler.take(ReportA + ReportA, sink);

    const std::vector<std::string> expected = Concat({ReportEvents(ReportA),
                                                      ReportEvents(ReportA),
                                                      {"block " + ReportA + ReportA, "block " + blockB},
                                                      ReportEvents(ReportB),
                                                      ReportEvents(ReportA),
                                                      {"block " + blockC}});
    EXPECT_EQ(sink.events, expected);
    EXPECT_EQ(assembler.RxCount(), 0);
}

TEST(FrameAssembler, ADiscardDuringAssemblyTakesEffectInArrivalOrder)
{
    FrameAssembler assembler;
    RecordingSink sink;
    const std::string partial = ReportB.substr(0, 12);
    bool nested = false;
    sink.onReport = [&](const ReportFrame&) {
        if (nested)
            return;
        nested = true;
        assembler.take(partial, sink);
        assembler.discard();
        assembler.take(ReportB, sink);
    };
    // The bytes after the report belong to the current block and are assembled
    // before the queued discard empties the buffer.
    assembler.take(ReportA + "xyz", sink);

    const std::vector<std::string> expected = Concat({ReportEvents(ReportA),
                                                      {"block " + ReportA + "xyz", "block " + partial},
                                                      ReportEvents(ReportB),
                                                      {"block " + ReportB}});
    EXPECT_EQ(sink.events, expected);
    EXPECT_EQ(assembler.RxCount(), 0);
}

TEST(FrameAssembler, ASinkThatThrowsLeavesTheAssemblerUsableAndQueuedBlocksInOrder)
{
    FrameAssembler assembler;
    RecordingSink sink;
    sink.onReport = [&](const ReportFrame&) {
        sink.onReport = nullptr;
        assembler.take(ReportB, sink);
        throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(assembler.take(ReportA, sink), std::runtime_error);
    EXPECT_EQ(assembler.RxCount(), 0);

    sink.events.clear();
    assembler.take(ReportA, sink);
    const std::vector<std::string> expected =
        Concat({ReportEvents(ReportB), {"block " + ReportB}, ReportEvents(ReportA), {"block " + ReportA}});
    EXPECT_EQ(sink.events, expected);
}

}  // namespace
