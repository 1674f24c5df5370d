// Sequences of one alarm (F. High) lit, dark and acknowledged, on a driven
// clock: the state after each step and the records it writes, with the
// history records on and off.
#include "alarms/TrackerFixture.h"

#include <tuple>
#include <vector>

namespace {

using State = AlarmState;

// Lit and Dark are reports with the lamp on or off, Acknowledge is the operator's act, and Tick
// lets time pass without a report.
enum class Act { Lit, Dark, Acknowledge, Tick };

struct Step {
    Act act;
    // May be negative: -60000 puts the time a minute before the start.
    std::int64_t ms;  // after the start; unused by Acknowledge
    State after;
    // Just what this step adds, in order; an empty list means that it must write nothing.
    QStringList records;
};

// The name becomes part of the GoogleTest test name, so it must be unique and made of letters,
// digits and underscores only.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

// These stay above Sequences, which copies them: objects of one file are initialised in the order
// they are defined.
const QString On = QStringLiteral("Alarm ON F. High");
const QString Off = QStringLiteral("Alarm OFF F. High");
const QString Ack = QStringLiteral("Alarm ACK F. High");

// The first On and the first Off of a second are recorded at once; repeats are counted and written
// when the second is over, the present state last. In the first flapping sequence On at 0 and Off
// at 100 are written, the changes at 200, 300 and 400 are held, and the tick at 1000 gives Off x1
// and On x2. The second runs from the first change recorded, and a later report or a clock set
// back ends it too. States follow each change at once, and acknowledgements are not held back.
const Sequence Sequences[] = {
    {"RaisedAcknowledgedCleared",
     {{Act::Lit, 0, State::RaisedUnacknowledged, {On}},
      {Act::Acknowledge, 0, State::RaisedAcknowledged, {Ack}},
      {Act::Dark, 5000, State::Normal, {Off}}}},
    {"RaisedClearedAcknowledged",
     {{Act::Lit, 0, State::RaisedUnacknowledged, {On}},
      {Act::Dark, 5000, State::ClearedUnacknowledged, {Off}},
      {Act::Acknowledge, 0, State::Normal, {Ack}}}},
    {"AcknowledgingWhatNeedsNoneRecordsNothing",
     {{Act::Acknowledge, 0, State::Normal, {}},
      {Act::Lit, 0, State::RaisedUnacknowledged, {On}},
      {Act::Acknowledge, 0, State::RaisedAcknowledged, {Ack}},
      {Act::Acknowledge, 0, State::RaisedAcknowledged, {}},
      {Act::Dark, 3000, State::Normal, {Off}},
      {Act::Acknowledge, 0, State::Normal, {}}}},
    {"BackBeforeAcknowledgedIsRaisedAgain",
     {{Act::Lit, 0, State::RaisedUnacknowledged, {On}},
      {Act::Dark, 2000, State::ClearedUnacknowledged, {Off}},
      {Act::Lit, 4000, State::RaisedUnacknowledged, {On}},
      {Act::Acknowledge, 0, State::RaisedAcknowledged, {Ack}},
      {Act::Dark, 6000, State::Normal, {Off}}}},
    {"ABlipWithinASecondIsRecordedAsItHappens",
     {{Act::Lit, 0, State::RaisedUnacknowledged, {On}},
      {Act::Dark, 300, State::ClearedUnacknowledged, {Off}},
      {Act::Tick, 1000, State::ClearedUnacknowledged, {}}}},
    {"FlappingIsSummedUpWhenItsSecondIsOverPresentStateLast",
     {{Act::Lit, 0, State::RaisedUnacknowledged, {On}},
      {Act::Dark, 100, State::ClearedUnacknowledged, {Off}},
      {Act::Lit, 200, State::RaisedUnacknowledged, {}},
      {Act::Dark, 300, State::ClearedUnacknowledged, {}},
      {Act::Lit, 400, State::RaisedUnacknowledged, {}},
      {Act::Tick, 999, State::RaisedUnacknowledged, {}},
      {Act::Tick, 1000, State::RaisedUnacknowledged, {Off + " x1", On + " x2"}},
      {Act::Tick, 5000, State::RaisedUnacknowledged, {}}}},
    {"FlappingThatEndsDarkEndsWithOff",
     {{Act::Lit, 0, State::RaisedUnacknowledged, {On}},
      {Act::Dark, 100, State::ClearedUnacknowledged, {Off}},
      {Act::Lit, 200, State::RaisedUnacknowledged, {}},
      {Act::Dark, 300, State::ClearedUnacknowledged, {}},
      {Act::Tick, 1000, State::ClearedUnacknowledged, {On + " x1", Off + " x1"}}}},
    {"AnAcknowledgementInsideTheSecondIsRecordedAtOnce",
     {{Act::Lit, 0, State::RaisedUnacknowledged, {On}},
      {Act::Dark, 100, State::ClearedUnacknowledged, {Off}},
      {Act::Lit, 200, State::RaisedUnacknowledged, {}},
      {Act::Acknowledge, 0, State::RaisedAcknowledged, {Ack}},
      {Act::Dark, 300, State::Normal, {}},
      {Act::Lit, 400, State::RaisedUnacknowledged, {}},
      {Act::Tick, 1000, State::RaisedUnacknowledged, {Off + " x1", On + " x2"}}}},
    {"ALaterReportEndsTheSecondBeforeItsOwnChange",
     {{Act::Lit, 0, State::RaisedUnacknowledged, {On}},
      {Act::Dark, 100, State::ClearedUnacknowledged, {Off}},
      {Act::Lit, 200, State::RaisedUnacknowledged, {}},
      {Act::Dark, 1500, State::ClearedUnacknowledged, {On + " x1", Off}}}},
    {"AClearOpensTheSecondToo",
     {{Act::Lit, 0, State::RaisedUnacknowledged, {On}},
      {Act::Dark, 5000, State::ClearedUnacknowledged, {Off}},
      {Act::Lit, 5100, State::RaisedUnacknowledged, {On}},
      {Act::Dark, 5200, State::ClearedUnacknowledged, {}},
      {Act::Tick, 6000, State::ClearedUnacknowledged, {Off + " x1"}}}},
    {"TheClockGoingBackEndsTheSecond",
     {{Act::Lit, 0, State::RaisedUnacknowledged, {On}},
      {Act::Dark, 100, State::ClearedUnacknowledged, {Off}},
      {Act::Lit, 200, State::RaisedUnacknowledged, {}},
      {Act::Tick, -60000, State::RaisedUnacknowledged, {On + " x1"}}}},
};

// Named in test listings, not dumped as bytes.
void PrintTo(const Sequence& sequence, std::ostream* out)
{
    *out << sequence.name;
}

class AlarmSequences : public TrackerFixture, public ::testing::WithParamInterface<std::tuple<Sequence, bool>> {
protected:
    // Carries out one step on the tracker. F. High is the only lamp lit in these sequences, so a
    // dark report has no lamps at all.
    void Do(const Step& step)
    {
        const int lamp = LampNamed("F. High");
        switch (step.act) {
        case Act::Lit:
            return Show(step.ms, {lamp});
        case Act::Dark:
            return Show(step.ms, {});
        case Act::Acknowledge:
            // The last occurrence; with none the index is out of range and
            // must change nothing.
            return tracker->acknowledge(tracker->occurrences().size() - 1);
        // No report comes with it: held records must be written by the passing of time alone.
        case Act::Tick:
            return tracker->Tick(StartMs() + step.ms);
        }
    }
};

} // namespace

TEST_P(AlarmSequences, GiveTheirStatesAndRecordsStepByStep)
{
    const auto& [sequence, records] = GetParam();
    // With Records=0 the same states and counts are expected, only without records.
    Track(records ? "" : "[Alarm]\nRecords=0\n");
    const int lamp = LampNamed("F. High");
    for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const Step& step = sequence.steps[i];
        Do(step);
        EXPECT_EQ(tracker->state(lamp), step.after);
        // Asked after each step, also when nothing is expected, so that a record is charged to the
        // step that wrote it.
        EXPECT_EQ(NewRecords(), records ? step.records : QStringList());
        // One alarm is in play, so the count is 1 while it awaits acknowledgement, lit or dark,
        // and 0 once it is acknowledged or normal.
        EXPECT_EQ(tracker->unacknowledgedCount(),
                  step.after == State::RaisedUnacknowledged || step.after == State::ClearedUnacknowledged ? 1u : 0u);
    }
}

// Combine pairs every sequence with both values of the flag, and the suffix keeps the two test
// names of a pair apart.
INSTANTIATE_TEST_SUITE_P(Alarm, AlarmSequences, ::testing::Combine(::testing::ValuesIn(Sequences), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "" : "_RecordsOff");
                         });
