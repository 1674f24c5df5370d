/*
 * Carries alarm states over a restart by turning the tracker's occurrences into rows for the store
 * file and back. A change only sets changed_; the timer or the destructor then hands over all
 * states that are not Normal together. changed_ is reset only after a completed write, so a write
 * that failed or was put off is tried again at the next tick. failing_ remembers that a failure
 * was reported, which keeps a lasting one from being told every second.
 */
#include "store/AlarmStateKeeper.h"

#include "alarms/AlarmTracker.h"
#include "monitor/MonitorCore.h"
#include "store/AlarmStateTable.h"
#include "store/StoreReader.h"

#include <QTimer>
#include <array>
#include <utility>

namespace {

// Beside the reception no write waits for the reading store's writer: it
// is tried again at the next second.
constexpr int TickWaitMs = 0;
// At the end reception is over: the reading store's last batch may go first.
constexpr int LastWaitMs = 2000;

// Both directions use this table, and the names are what the file holds. After a name is changed,
// rows saved under the old one are left out when restoring.
constexpr std::array<std::pair<AlarmState, const char*>, 3> StateNames{{
    {AlarmState::RaisedUnacknowledged, "raised"},
    {AlarmState::RaisedAcknowledged, "acknowledged"},
    {AlarmState::ClearedUnacknowledged, "cleared"},
}};

// The fallback is not in the table: a state added to the enumeration but not here would be saved
// as "normal", and StateNamed would not find it again.
const char* NameOf(AlarmState state)
{
    for (const auto& [known, name] : StateNames)
        if (known == state)
            return name;
    return "normal";
}

std::optional<AlarmState> StateNamed(const std::string& text)
{
    for (const auto& [state, name] : StateNames)
        if (text == name)
            return state;
    return std::nullopt;
}

std::vector<KeptAlarmRow> RowsOf(const std::deque<AlarmOccurrence>& occurrences)
{
    std::vector<KeptAlarmRow> rows;
    for (const AlarmOccurrence& occurrence : occurrences) {
        // With every alarm Normal the list is empty, and it is still handed to KeepAlarms.
        if (occurrence.state == AlarmState::Normal)
            continue;
        KeptAlarmRow row{AlarmTracker::AlarmName(occurrence.alarm), NameOf(occurrence.state),
                         occurrence.raised.toMSecsSinceEpoch(), std::nullopt, occurrence.raises};
        if (occurrence.cleared)
            row.clearedMs = occurrence.cleared->toMSecsSinceEpoch();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Rows of alarms or states this version does not know are left out.
std::vector<AlarmOccurrence> OccurrencesOf(const std::vector<KeptAlarmRow>& rows)
{
    std::vector<AlarmOccurrence> occurrences;
    for (const KeptAlarmRow& row : rows) {
        const std::optional<int> alarm = AlarmTracker::AlarmNamed(row.name);
        const std::optional<AlarmState> state = StateNamed(row.state);
        if (!alarm || !state)
            continue;
        // The row holds milliseconds since the epoch and is read back as UTC, so a different time
        // zone after the restart does not shift the moment.
        AlarmOccurrence occurrence{*alarm, QDateTime::fromMSecsSinceEpoch(row.raisedMs, Qt::UTC), std::nullopt, *state,
                                   row.raises, 0};
        if (row.clearedMs)
            occurrence.cleared = QDateTime::fromMSecsSinceEpoch(*row.clearedMs, Qt::UTC);
        occurrences.push_back(occurrence);
    }
    return occurrences;
}

}  // namespace

AlarmStateKeeper::AlarmStateKeeper(MonitorCore& core, AlarmTracker& tracker, QObject* parent)
    : QObject(parent), core_(core), tracker_(tracker)
{
    // Restoring comes before the connection, so a change signal sent meanwhile does not mark the
    // states just read as needing a write.
    Restore();
    connect(&tracker_, &AlarmTracker::changed, this, [this] { changed_ = true; });
    tick_ = new QTimer(this);
    tick_->setInterval(1000);
    connect(tick_, &QTimer::timeout, this, &AlarmStateKeeper::flush);
    tick_->start();
}

// Still uses the core and the tracker, so both must outlive this object.
AlarmStateKeeper::~AlarmStateKeeper()
{
    std::string ignored;
    if (changed_)
        Write(LastWaitMs, ignored);
}

// Worked out anew at each call, so a write follows the history when its name changes.
std::string AlarmStateKeeper::Path() const
{
    const QString history = core_.LogFileName();
    return history.isEmpty() ? std::string() : StorePathFor(history.toStdString());
}

void AlarmStateKeeper::Restore()
{
    const std::string path = Path();
    std::vector<KeptAlarmRow> rows;
    std::string error;
    if (path.empty())
        return;
    // After a failed read the tracker keeps the states it has. failing_ is not set, so a write
    // that fails later is reported on its own.
    if (!ReadKeptAlarms(path, rows, error)) {
        core_.ReportProblem(EventKind::StoreFailed, QStringLiteral("The alarm states could not be read from %1: %2")
                                                        .arg(QString::fromStdString(path), QString::fromStdString(error)));
        return;
    }
    tracker_.restore(OccurrencesOf(rows));
}

void AlarmStateKeeper::flush()
{
    if (!changed_)
        return;
    std::string error;
    const bool written = Write(TickWaitMs, error);
    // The order of the tests matters: exchange runs only after a completed write, so a put-off one
    // leaves failing_ alone. Two failures, a busy file and then a success give one StoreFailed and
    // one StoreRecovered.
    if (written && std::exchange(failing_, false))
        core_.ReportProblem(EventKind::StoreRecovered,
                            QStringLiteral("The alarm states are kept in %1 again").arg(QString::fromStdString(Path())));
    if (!written && !error.empty() && !std::exchange(failing_, true))
        core_.ReportProblem(EventKind::StoreFailed, QStringLiteral("The alarm states cannot be kept in %1 (%2)")
                                                        .arg(QString::fromStdString(Path()), QString::fromStdString(error)));
}

// False with `error` empty when the write is only put off (the file busy
// or not made yet).
bool AlarmStateKeeper::Write(int busyTimeoutMs, std::string& error)
{
    const std::string path = Path();
    // Without a history name there is no error to tell, and changed_ stays set, so the states are
    // written once there is a name.
    if (path.empty())
        return false;
    const KeepResult result = KeepAlarms(path, RowsOf(tracker_.occurrences()), busyTimeoutMs, error);
    // flush takes any text in error as a failure to report, so text that came with another result
    // must not reach it.
    if (result != KeepResult::Failed)
        error.clear();
    if (result != KeepResult::Kept)
        return false;
    changed_ = false;
    return true;
}
