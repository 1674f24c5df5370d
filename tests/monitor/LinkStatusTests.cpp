// The link's status from the core's events and reports, without a core:
// which state, and since when.
#include "monitor/Event.h"
#include "monitor/LinkStatus.h"
#include "monitor/Reading.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// One thing told, at a time in milliseconds: an event, or a report.
struct Told {
    std::optional<EventKind> kind;  // none: a report
    std::int64_t atMs;
};

// An empty kind marks a row as a report, which lets a table row read as {Report, 2000}.
constexpr std::optional<EventKind> Report{};

using State = LinkStatus::State;

// The other fields are zero, as only the time of a report plays a part in these cases.
Reading ReadingAt(std::int64_t ms)
{
    Reading reading{};
    reading.timeMilliseconds = ms;
    return reading;
}

} // namespace

TEST(LinkStatus, SaysWhetherTheUnitIsRecordedAndSinceWhenNot)
{
    struct Case {
        const char* what;
        std::vector<Told> told;
        State state;
        // Empty while recording or not recording; only NoReport and PortLost carry a time.
        std::optional<std::int64_t> sinceMs;
    };
    // The time is that of the last sign of life, not of the silence notice: opened at 1000 and
    // silent at 6000 gives 1000, and a report at 2000 moves it to 2000. A failed retry at 4000
    // leaves a loss at 3000 as it was. Reopening does not count as a report, so a unit silent
    // before the loss goes back to NoReport since 2000.
    const Case cases[] = {
        {"before the start", {}, State::NotRecording, {}},
        {"the port opened", {{EventKind::PortOpened, 1000}}, State::Recording, {}},
        {"silent from the opening on", {{EventKind::PortOpened, 1000}, {EventKind::Silence, 6000}}, State::NoReport, 1000},
        {"silent after a report",
         {{EventKind::PortOpened, 1000}, {Report, 2000}, {EventKind::Silence, 7000}}, State::NoReport, 2000},
        {"reports again", {{EventKind::PortOpened, 1000}, {EventKind::Silence, 6000}, {Report, 9000}}, State::Recording, {}},
        {"the port lost", {{EventKind::PortOpened, 1000}, {Report, 2000}, {EventKind::PortLost, 3000}}, State::PortLost, 3000},
        {"a retry fails while lost",
         {{EventKind::PortOpened, 1000}, {EventKind::PortLost, 3000}, {EventKind::PortOpenFailed, 4000}}, State::PortLost, 3000},
        {"open again", {{EventKind::PortOpened, 1000}, {EventKind::PortLost, 3000}, {EventKind::PortReopened, 5000}},
         State::Recording, {}},
        {"open again to a unit still silent",
         {{EventKind::PortOpened, 1000}, {Report, 2000}, {EventKind::Silence, 7000}, {EventKind::PortLost, 8000},
          {EventKind::PortReopened, 9000}},
         State::NoReport, 2000},
        {"the opening failed at the start", {{EventKind::PortOpenFailed, 1000}}, State::NotRecording, {}},
        {"stopped", {{EventKind::PortOpened, 1000}, {EventKind::PortLost, 3000}, {EventKind::Stopped, 4000}},
         State::NotRecording, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new status for each row, so that nothing told in one case carries over into the next.
        LinkStatus link;
        for (const Told& told : c.told) {
            if (told.kind)
                link.eventHappened(Event{.kind = *told.kind, .timeMilliseconds = told.atMs});
            else
                link.reportDecoded(ReadingAt(told.atMs), true);
        }
        EXPECT_EQ(link.state(), c.state);
        EXPECT_EQ(link.sinceMs(), c.sinceMs);
    }
}
