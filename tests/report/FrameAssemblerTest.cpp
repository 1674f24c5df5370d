/*
 * Drives FrameAssembler with blocks of bytes and checks the exact order of the calls it makes on
 * its sink. A block starts a time-out, each line feed then stops it and yields a report or a drop,
 * and the block is announced last. RecordingSink turns the calls into strings that are compared
 * with lists built from small event fragments; CountingSink just adds up where the volume is
 * large. Later tests call take and discard from inside a sink callback, or throw from it, to show
 * that work is queued in arrival order.
 */
#include "report/FrameAssembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The two reports have different contents, so an event that carries the wrong one, or the right
// one too early, shows up in the comparison.
const std::string ReportA = std::string("220" "045" "123" "0500" "0200" "035" "040" "0F" "FF" "X") + '\n';
const std::string ReportB = std::string("221" "046" "124" "0501" "0201" "036" "041" "1E" "EF" "Y") + '\n';

using Events = std::vector<std::string>;

// Records what the monitor would be asked to do, in order.
class RecordingSink : public FrameAssembler::Sink {
public:
    void startTimeout() override { events.push_back("start"); }
    void stopTimeout() override { events.push_back("stop"); }
    void reportCompleted(const ReportFrame& report) override
    {
        events.push_back("report " + report);
        // The event is recorded before the hook runs, so whatever a nested call causes appears
        // after it in the list. The hook runs inside take, which is how tests re-enter the
        // assembler.
        if (onReport)
            onReport(report);
    }
    void frameDropped() override { events.push_back("drop"); }
    void notificationAssembled(std::string_view bytes) override
    {
        // The bytes are copied into the event, which therefore does not depend on the view after
        // this call returns.
        events.push_back("block " + std::string(bytes));
    }

    Events events;
    // Empty by default, in which case reports are merely recorded.
    std::function<void(const ReportFrame&)> onReport;
};

// Flattens the fragments into one list, so an expected sequence can be written block by block.
Events Concat(std::initializer_list<Events> parts)
{
    Events all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// What one block asks for, piece by piece.
const Events BlockStarts{"start"};
// The time-out is stopped before the report is handed over, so a slow or re-entrant handler runs
// with no time-out pending for that line.
Events Completed(const std::string& report)
{
    return {"stop", "report " + report};
}
// A broken line dropped at its line feed; bytes after it in the same block
// get a time-out of their own.
const Events DroppedLast{"stop", "drop"};
// The extra start covers the bytes left in the block. A completed report followed by more bytes
// gets no such start, as the two-reports test shows.
const Events DroppedMoreFollow{"stop", "drop", "start"};
Events Ends(const std::string& block)
{
    return {"block " + block};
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
    // The blocks hold 10, 10 and 9 bytes. The first two start a time-out and are announced without
    // stopping it; the line feed in the third brings the stop and the report.
    assembler.take(ReportA.substr(0, 10), sink);
    assembler.take(ReportA.substr(10, 10), sink);
    EXPECT_EQ(assembler.RxCount(), 20);
    EXPECT_EQ(assembler.RxBuffer(), ReportA.substr(0, 20));
    assembler.take(ReportA.substr(20), sink);

    const Events expected = Concat({BlockStarts, Ends(ReportA.substr(0, 10)), BlockStarts, Ends(ReportA.substr(10, 10)),
                                    BlockStarts, Completed(ReportA), Ends(ReportA.substr(20))});
    EXPECT_EQ(sink.events, expected);
    EXPECT_EQ(assembler.RxCount(), 0);
    EXPECT_TRUE(assembler.RxBuffer().empty());
}

TEST(FrameAssembler, TwoReportsInOneBlockCompleteInOrderBeforeTheBlockIsAnnounced)
{
    FrameAssembler assembler;
    RecordingSink sink;
    // One start serves the whole block, yet each of the two reports brings a stop of its own.
    assembler.take(ReportA + ReportB, sink);
    const Events expected = Concat({BlockStarts, Completed(ReportA), Completed(ReportB), Ends(ReportA + ReportB)});
    EXPECT_EQ(sink.events, expected);
    EXPECT_EQ(assembler.RxCount(), 0);
}

// Every line feed ends a line; a line of any length but 29 is dropped there,
// and the next line starts with the byte after it.
TEST(FrameAssembler, ABrokenLineIsDroppedAtItsLineFeedAndTheNextReportCompletes)
{
    // Leaving out the character at index 13 gives 28 bytes with the line feed.
    const std::string lostByte = ReportA.substr(0, 13) + ReportA.substr(14);
    // Both pieces contain index 13, so that character is doubled and the line has 14 + 16 = 30
    // bytes.
    const std::string extraByte = ReportA.substr(0, 14) + ReportA.substr(13);
    const std::string lostLineFeed = ReportA.substr(0, 28);
    const std::string overlong = std::string(100, 'x') + '\n';
    // Line lengths add up across blocks. In the row with a late line feed, 28 + 2 bytes and then
    // two more make a line of 32; a lost line feed joins 28 and 29 bytes into 57; five stray bytes
    // turn the next report into a line of 34. None is 29, so each is dropped.
    const struct {
        const char* name;
        std::vector<std::string> blocks;
        Events expected;
        // Bytes of an unfinished line still held after the last block, such as 3 for the trailing
        // "123".
        int countAfter;
    } cases[] = {
        {"lost byte, line feed at 28", {lostByte + ReportB},
         Concat({BlockStarts, DroppedMoreFollow, Completed(ReportB), Ends(lostByte + ReportB)}), 0},
        {"extra byte, line feed at 30", {extraByte + ReportB},
         Concat({BlockStarts, DroppedMoreFollow, Completed(ReportB), Ends(extraByte + ReportB)}), 0},
        {"a line feed alone", {"\n" + ReportB},
         Concat({BlockStarts, DroppedMoreFollow, Completed(ReportB), Ends("\n" + ReportB)}), 0},
        {"line feeds at 28 and 29 are two short lines", {ReportA.substr(0, 27) + "\n\n"},
         Concat({BlockStarts, DroppedMoreFollow, DroppedLast, Ends(ReportA.substr(0, 27) + "\n\n")}), 0},
        {"overlong line, then a report", {overlong + ReportB},
         Concat({BlockStarts, DroppedMoreFollow, Completed(ReportB), Ends(overlong + ReportB)}), 0},
        {"broken line ending its block stops the time-out", {lostByte},
         Concat({BlockStarts, DroppedLast, Ends(lostByte)}), 0},
        {"bytes after a dropped line wait with a new time-out", {lostByte + "123"},
         Concat({BlockStarts, DroppedMoreFollow, Ends(lostByte + "123")}), 3},
        {"29th byte no line feed, line feed in a later block", {ReportA.substr(0, 28) + "xy", "z\n" + ReportB},
         Concat({BlockStarts, Ends(ReportA.substr(0, 28) + "xy"), BlockStarts, DroppedMoreFollow, Completed(ReportB),
                 Ends("z\n" + ReportB)}),
         0},
        {"lost line feed runs into the next report", {lostLineFeed, ReportB},
         Concat({BlockStarts, Ends(lostLineFeed), BlockStarts, DroppedLast, Ends(ReportB)}), 0},
        {"stray bytes after a report run into the next one", {ReportA + "12345", ReportB},
         Concat({BlockStarts, Completed(ReportA), Ends(ReportA + "12345"), BlockStarts, DroppedLast, Ends(ReportB)}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assembler and sink are new for each case, so bytes left waiting by one row cannot spoil
        // the next.
        FrameAssembler assembler;
        RecordingSink sink;
        for (const auto& block : c.blocks)
            assembler.take(block, sink);
        EXPECT_EQ(sink.events, c.expected);
        EXPECT_EQ(assembler.RxCount(), c.countAfter);
        EXPECT_LE(assembler.RxBuffer().size(), 29u);
    }
}

TEST(FrameAssembler, AnOverlongLineKeepsItsFirstTwentyNineBytesAndCountsTheRest)
{
    FrameAssembler assembler;
    RecordingSink sink;
    const std::string line(40, 'x');
    assembler.take(line, sink);
    // The count goes on to 40 while the buffer stops at 29. The count is what reveals that the
    // line is too long, since the buffer alone would look like a full report's worth.
    EXPECT_EQ(assembler.RxCount(), 40);
    EXPECT_EQ(assembler.RxBuffer(), line.substr(0, 29));
}

// The time-out ends a line left unfinished; what arrives after it starts a
// line of its own, even the rest of the line it ended.
TEST(FrameAssembler, ADiscardEndsAnUnfinishedLineWithoutADropOfItsOwn)
{
    FrameAssembler assembler;
    RecordingSink sink;
    // These 30 bytes have no line feed, so they stay pending until the discard.
    assembler.take(ReportA.substr(0, 28) + "xy", sink);
    assembler.discard();
    EXPECT_EQ(assembler.RxCount(), 0);
    EXPECT_TRUE(assembler.RxBuffer().empty());
    sink.events.clear();

    assembler.take(ReportB, sink);
    EXPECT_EQ(sink.events, Concat({BlockStarts, Completed(ReportB), Ends(ReportB)}));
    sink.events.clear();
    // The rest of the discarded line now counts as a line of two bytes and is dropped at its line
    // feed.
    assembler.take("z\n", sink);
    EXPECT_EQ(sink.events, Concat({BlockStarts, DroppedLast, Ends("z\n")}));
}

// Keeps totals instead of copies, because recording the flood below would store over two gigabytes
// of text.
class CountingSink : public FrameAssembler::Sink {
public:
    void startTimeout() override {}
    void stopTimeout() override {}
    void reportCompleted(const ReportFrame&) override { ++reports; }
    void frameDropped() override { ++drops; }
    void notificationAssembled(std::string_view bytes) override { announcedBytes += bytes.size(); }

    int reports = 0;
    long long drops = 0;
    std::uint64_t announcedBytes = 0;
};

TEST(FrameAssembler, AFloodWithoutLineFeedsKeepsTheBufferSmallAndTheCountSaturated)
{
    FrameAssembler assembler;
    CountingSink sink;
    // Each block is one mebibyte without a line feed, so 2049 of them form a single line of
    // 2,148,532,224 bytes, past the 32-bit signed maximum of 2,147,483,647.
    const std::string block(1 << 20, 'x');
    const std::uint64_t blocks = 2049;  // just over 2^31 bytes
    for (std::uint64_t i = 0; i < blocks; ++i) {
        assembler.take(block, sink);
        ASSERT_LE(assembler.RxBuffer().size(), 29u);
    }
    EXPECT_EQ(sink.reports + sink.drops, 0);
    EXPECT_EQ(sink.announcedBytes, blocks * block.size());
    // The count has to stop at the maximum; wrapping round could make it negative or bring it back
    // to 29, and a broken line could then pass as a report.
    EXPECT_EQ(assembler.RxCount(), std::numeric_limits<std::int32_t>::max());

    // The line feed closes the huge line as one drop, and the report behind it completes normally.
    assembler.take("\n" + ReportA, sink);
    EXPECT_EQ(sink.drops, 1);
    EXPECT_EQ(sink.reports, 1);
}

TEST(FrameAssembler, LinesOneByteTooLongAreEachDroppedAndNoneCompletes)
{
    FrameAssembler assembler;
    CountingSink sink;
    std::string block(30 * 1000, 'x');
    // Line feeds go to indexes 29, 59, 89 and so on, giving 1000 lines of 29 filler bytes plus the
    // line feed.
    for (std::size_t i = 29; i < block.size(); i += 30)
        block[i] = '\n';
    assembler.take(block, sink);
    EXPECT_EQ(sink.reports, 0);
    EXPECT_EQ(sink.drops, 1000);
    EXPECT_EQ(assembler.RxCount(), 0);
}

// The interrupted block completes one more report after the nested take and
// so stops the time-out that the nested notification started on arrival:
// each queued block starts a time-out of its own when it is taken up.
TEST(FrameAssembler, ANestedTakeIsAssembledAfterTheCurrentBlockInArrivalOrderWithItsOwnTimeOut)
{
    FrameAssembler assembler;
    RecordingSink sink;
    // ReportB is cut after 20 bytes, so it can complete only if both queued blocks are assembled
    // one after the other.
    const std::string blockB = ReportB.substr(0, 20);
    const std::string blockC = ReportB.substr(20) + ReportA;
    // The hook fires for each completed report, including those in the queued blocks. Without this
    // guard it would queue blocks again for each of them and the test would not end.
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

    const Events expected = Concat({BlockStarts, Completed(ReportA), Completed(ReportA), Ends(ReportA + ReportA),
                                    BlockStarts, Ends(blockB), BlockStarts, Completed(ReportB), Completed(ReportA),
                                    Ends(blockC)});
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
        // By arrival order this discard removes "xyz" and the 12 partial bytes, 15 in all. Without
        // it ReportB would end a line of 44 bytes and be dropped.
        assembler.discard();
        assembler.take(ReportB, sink);
    };
    // The bytes after the report belong to the current block and are assembled
    // before the queued discard empties the buffer.
    assembler.take(ReportA + "xyz", sink);

    const Events expected = Concat({BlockStarts, Completed(ReportA), Ends(ReportA + "xyz"), BlockStarts, Ends(partial),
                                    BlockStarts, Completed(ReportB), Ends(ReportB)});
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
    // The line was already cleared although its handler threw, so the next bytes start a new line.
    EXPECT_EQ(assembler.RxCount(), 0);

    sink.events.clear();
    // The block queued before the exception is assembled first, then this one. The interrupted
    // block is not announced afterwards.
    assembler.take(ReportA, sink);
    const Events expected =
        Concat({BlockStarts, Completed(ReportB), Ends(ReportB), BlockStarts, Completed(ReportA), Ends(ReportA)});
    EXPECT_EQ(sink.events, expected);
}

}  // namespace
