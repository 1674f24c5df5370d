/*
 * Turns decoded reports and link events into lamp states, latched alarm occurrences and history
 * records. Both paths meet in Turn, which compares with lit_ and lets only real changes through to
 * Raise or Clear; lamp changes then pass through a flap window to Record, link changes do not.
 * open_ holds positions in occurrences_, so code that adds or erases an occurrence has to keep the
 * two in step. changed() is emitted once per operation, after its work is done, so a slot sees
 * finished states.
 */
#include "alarms/AlarmTracker.h"

#include "monitor/MonitorCore.h"
#include "monitor/OperatorName.h"
#include "monitor/Reading.h"

#include <QTimer>
#include <algorithm>

namespace {

constexpr int TickMs = 1000;

bool WaitsForOperator(AlarmState state)
{
    return state == AlarmState::RaisedUnacknowledged || state == AlarmState::ClearedUnacknowledged;
}

std::string ChangeText(const LampInfo& lamp, bool on)
{
    return std::string(lamp.alarm ? "Alarm " : "Status ") + (on ? "ON " : "OFF ") + lamp.name;
}

// Chooses by the same two conditions as ChangeText, so an event's kind and its text agree.
EventKind ChangeKind(const LampInfo& lamp, bool on)
{
    if (lamp.alarm)
        return on ? EventKind::AlarmRaised : EventKind::AlarmCleared;
    return on ? EventKind::StatusOn : EventKind::StatusOff;
}

} // namespace

AlarmTracker::AlarmTracker(MonitorCore& core, QObject* parent) : QObject(parent), core_(core)
{
    core_.addObserver(*this);
    tick_ = new QTimer(this);
    tick_->setInterval(TickMs);
    connect(tick_, &QTimer::timeout, this, [this] { Tick(QDateTime::currentMSecsSinceEpoch()); });
    // Without the timer, a summary would wait for the next report, which may not come while the
    // unit is silent.
    tick_->start();
}

AlarmTracker::~AlarmTracker()
{
    // Uses core_, so the core has to outlive the tracker.
    core_.removeObserver(*this);
}

const std::array<LampInfo, 16>& AlarmTracker::Lamps()
{
    return ReportLamps();
}

// The link's two alarms are answered first because their numbers, 16 and 17, lie past the end of
// the lamp array. Other numbers are used as an index unchecked, so they must be 0 to 15.
const char* AlarmTracker::AlarmName(int alarm)
{
    if (alarm == CommLost)
        return "Comm Lost";
    if (alarm == NoReport)
        return "No Report";
    return Lamps()[static_cast<std::size_t>(alarm)].name;
}

std::optional<int> AlarmTracker::AlarmNamed(std::string_view name)
{
    // A status lamp's name finds nothing, and if two alarms shared a name the lower number would
    // win.
    for (int alarm = 0; alarm < AlarmCount; ++alarm)
        if (IsAlarm(alarm) && name == AlarmName(alarm))
            return alarm;
    return std::nullopt;
}

bool AlarmTracker::IsAlarm(int alarm)
{
    // The first test also guards the second: 16 and 17 never reach the lamp array.
    return alarm >= CommLost || Lamps()[static_cast<std::size_t>(alarm)].alarm;
}

AlarmState AlarmTracker::state(int alarm) const
{
    if (alarm < 0 || alarm >= AlarmCount)
        return AlarmState::Normal;
    const auto& open = open_[static_cast<std::size_t>(alarm)];
    return open ? occurrences_[*open].state : AlarmState::Normal;
}

bool AlarmTracker::lit(int alarm) const
{
    return alarm >= 0 && alarm < AlarmCount && lit_[static_cast<std::size_t>(alarm)];
}

std::size_t AlarmTracker::unacknowledgedCount() const
{
    return static_cast<std::size_t>(std::count_if(open_.begin(), open_.end(), [this](const auto& open) {
        return open && WaitsForOperator(occurrences_[*open].state);
    }));
}

std::optional<std::size_t> AlarmTracker::indexOf(std::uint64_t id) const
{
    // Ids grow with the index, so the one sought is found by halving.
    const auto found = std::lower_bound(occurrences_.begin(), occurrences_.end(), id,
                                        [](const AlarmOccurrence& occurrence, std::uint64_t sought) { return occurrence.id < sought; });
    // lower_bound stops at the first id not below the one sought, so a dropped id lands on its
    // successor: with ids 4 and 7, asking for 5 finds 7 and must give none.
    if (found == occurrences_.end() || found->id != id)
        return std::nullopt;
    return static_cast<std::size_t>(found - occurrences_.begin());
}

void AlarmTracker::reportDecoded(const Reading& reading, bool shown)
{
    (void)shown;
    // A window that is over is summed up before this report's changes are
    // recorded, so the records stay in the order things happened.
    CloseWindows(reading.timeMilliseconds);
    // A report ends the silence even when no lamp differs, and that alone is enough for changed().
    bool anyChange = Turn(NoReport, false, reading.timeMilliseconds);
    for (std::size_t lamp = 0; lamp < LampCount; ++lamp) {
        if (!Turn(static_cast<int>(lamp), reading.page.LampOn[lamp], reading.timeMilliseconds))
            continue;
        anyChange = true;
        RecordChange(static_cast<int>(lamp), reading.page.LampOn[lamp], reading.timeMilliseconds);
    }
    if (anyChange)
        emit changed();
}

void AlarmTracker::eventHappened(const Event& event)
{
    switch (event.kind) {
    case EventKind::PortOpened:
    case EventKind::PortReopened: return FollowLink(CommLost, false);
    case EventKind::PortOpenFailed:
    case EventKind::PortLost: return FollowLink(CommLost, true);
    case EventKind::Silence: return FollowLink(NoReport, true);
    // The kinds that Record sends also end here, so such an event coming back to this observer
    // changes no state.
    default: return;
    }
}

// A link event carries no reading, so the core's present time is used. Repeated events, such as
// failed openings on several retries, count once because Turn refuses the second.
void AlarmTracker::FollowLink(int alarm, bool on)
{
    if (Turn(alarm, on, core_.NowMilliseconds()))
        emit changed();
}

bool AlarmTracker::Turn(int alarm, bool on, std::int64_t timeMs)
{
    bool& lit = lit_[static_cast<std::size_t>(alarm)];
    // An alarm lit in ten reports in a row is one raise: the nine repeats stop here.
    if (lit == on)
        return false;
    lit = on;
    if (IsAlarm(alarm)) {
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC);
        if (on)
            Raise(alarm, when);
        else
            Clear(alarm, when);
    }
    return true;
}

void AlarmTracker::Raise(int alarm, const QDateTime& when)
{
    auto& open = open_[static_cast<std::size_t>(alarm)];
    // Turn passes on a raise only for a dark alarm, so an occurrence still open here is a cleared
    // one waiting for the operator.
    if (open) {
        // Cleared but not acknowledged yet: the same alarm is back, and its
        // times are those of this raise.
        AlarmOccurrence& occurrence = occurrences_[*open];
        occurrence.state = AlarmState::RaisedUnacknowledged;
        occurrence.raised = when;
        occurrence.cleared.reset();
        ++occurrence.raises;
        return;
    }
    occurrences_.push_back({alarm, when, std::nullopt, AlarmState::RaisedUnacknowledged, 1, ++lastId_});
    // The position is stored before old entries are dropped, so that dropping can correct it: the
    // 1001st entry is at 1000 and moves to 999 when an earlier one goes.
    open = occurrences_.size() - 1;
    DropFinishedBeyondLimit();
}

void AlarmTracker::Clear(int alarm, const QDateTime& when)
{
    auto& open = open_[static_cast<std::size_t>(alarm)];
    if (!open)
        return;
    AlarmOccurrence& occurrence = occurrences_[*open];
    occurrence.cleared = when;
    // The operator has already seen it, so going dark finishes the occurrence. Emptying open_
    // makes the next raise start a new one.
    if (occurrence.state == AlarmState::RaisedAcknowledged) {
        occurrence.state = AlarmState::Normal;
        open.reset();
        return;
    }
    // open_ stays set, so a raise before the acknowledgement joins this occurrence.
    occurrence.state = AlarmState::ClearedUnacknowledged;
}

void AlarmTracker::acknowledge(std::size_t occurrence)
{
    if (AcknowledgeOne(occurrence))
        emit changed();
}

void AlarmTracker::acknowledgeAll()
{
    bool any = false;
    // The call has to stand left of the ||. The other way round, the first success would
    // short-circuit the rest and leave them unacknowledged.
    for (std::size_t i = 0; i < occurrences_.size(); ++i)
        any = AcknowledgeOne(i) || any;
    if (any)
        emit changed();
}

bool AlarmTracker::AcknowledgeOne(std::size_t index)
{
    if (index >= occurrences_.size())
        return false;
    AlarmOccurrence& occurrence = occurrences_[index];
    if (occurrence.state == AlarmState::RaisedUnacknowledged) {
        occurrence.state = AlarmState::RaisedAcknowledged;
    } else if (occurrence.state == AlarmState::ClearedUnacknowledged) {
        // Already dark, so acknowledging finishes it; a lit alarm keeps its place in open_ until
        // Clear.
        occurrence.state = AlarmState::Normal;
        open_[static_cast<std::size_t>(occurrence.alarm)].reset();
    } else {
        return false;
    }
    // The new state is set before the event goes out, so an observer asking during it gets that
    // state.
    Record(occurrence.alarm, EventKind::AlarmAcknowledged, std::string("Alarm ACK ") + AlarmName(occurrence.alarm),
           core_.NowMilliseconds(), OperatorLoginName());
    return true;
}

// Nothing is recorded and no flap window opens here. An alarm restored as lit and still lit at the
// first report is no change to Turn, so it leaves no second "Alarm ON".
void AlarmTracker::restore(const std::vector<AlarmOccurrence>& kept)
{
    std::vector<AlarmOccurrence> taken;
    for (const AlarmOccurrence& occurrence : kept)
        if (occurrence.alarm >= 0 && occurrence.alarm < AlarmCount && IsAlarm(occurrence.alarm)
            && occurrence.state != AlarmState::Normal)
            taken.push_back(occurrence);
    // Sorting by raise time keeps the list oldest first and makes the earliest of two entries for
    // one alarm the one that counts. Equal times keep their given order.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const AlarmOccurrence& a, const AlarmOccurrence& b) { return a.raised < b.raised; });
    for (AlarmOccurrence occurrence : taken) {
        const auto alarm = static_cast<std::size_t>(occurrence.alarm);
        if (open_[alarm])
            continue;  // followed already, or named twice: the first counts
        occurrence.raises = std::max(occurrence.raises, 1);
        occurrence.id = ++lastId_;
        lit_[alarm] = occurrence.state != AlarmState::ClearedUnacknowledged;
        occurrences_.push_back(occurrence);
        open_[alarm] = occurrences_.size() - 1;
    }
    DropFinishedBeyondLimit();
    if (!taken.empty())
        emit changed();
}

void AlarmTracker::DropFinishedBeyondLimit()
{
    // At most one occurrence per alarm is open, far fewer than the limit, so
    // a finished one is always there to go.
    while (occurrences_.size() > MaxOccurrences) {
        // New occurrences go to the back, so the first Normal one found is the oldest finished.
        const auto finished = std::find_if(occurrences_.begin(), occurrences_.end(), [](const AlarmOccurrence& o) {
            return o.state == AlarmState::Normal;
        });
        if (finished == occurrences_.end())
            return;
        const auto dropped = static_cast<std::size_t>(finished - occurrences_.begin());
        occurrences_.erase(finished);
        // Erasing moves all later entries down by one: with entry 2 dropped, an open position 5
        // becomes 4. The dropped position is never an open one, since open occurrences are not
        // Normal.
        for (auto& open : open_)
            if (open && *open > dropped)
                --*open;
    }
}

void AlarmTracker::Tick(std::int64_t nowMs)
{
    CloseWindows(nowMs);
}

void AlarmTracker::RecordChange(int lamp, bool on, std::int64_t timeMs)
{
    const LampInfo& info = Lamps()[static_cast<std::size_t>(lamp)];
    // change() also opens the window and does the counting, so it has to be called for each
    // change, exactly once.
    if (windows_[static_cast<std::size_t>(lamp)].change(on, timeMs))
        Record(lamp, ChangeKind(info, on), ChangeText(info, on), timeMs);
}

// Reads lit_ to order the summaries, so reportDecoded calls it before Turn; afterwards the last
// summary would name a state the window never saw. Summaries carry the closing time, not the times
// of the counted changes.
void AlarmTracker::CloseWindows(std::int64_t nowMs)
{
    for (std::size_t lamp = 0; lamp < windows_.size(); ++lamp)
        for (const FlapWindow::Folded& folded : windows_[lamp].close(nowMs, lit_[lamp]))
            Record(static_cast<int>(lamp), ChangeKind(Lamps()[lamp], folded.on),
                   ChangeText(Lamps()[lamp], folded.on) + " x" + std::to_string(folded.count), nowMs);
}

void AlarmTracker::Record(int alarm, EventKind kind, const std::string& text, std::int64_t timeMs,
                          const std::string& user)
{
    core_.Happen({.kind = kind,
                  .timeMilliseconds = timeMs,
                  .name = AlarmName(alarm),
                  .user = user,
                  .text = text,
                  .recorded = core_.settings().AlarmRecords});
}
