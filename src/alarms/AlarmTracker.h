#pragma once
// Alarms that latch. The tracker listens to the monitor core and follows the
// sixteen lamps of every decoded report, shown on the monitor page or not, so
// it stays right while the window's analysis switch is off, and the link to
// the unit. No window: views read its states and list and redraw on
// changed(). Lives on the core's thread.
//
// The alarms are the red lamps and two of the link: "Comm Lost", lit from a
// lost port or a failed opening (at start or retried) until the port is open,
// and "No Report", lit from the unit's silence until the next report. The
// link's alarms have no ON and OFF records of their own: the core's "Comm
// Lost Port.N", "Comm Open Error Port.N", "No Report 5s" and "Report
// Resumed" say it.
//
// An alarm goes through the usual states of alarm handling:
//   Normal -- lit --> RaisedUnacknowledged
//   RaisedUnacknowledged -- acknowledged --> RaisedAcknowledged -- dark --> Normal
//   RaisedUnacknowledged -- dark --> ClearedUnacknowledged -- acknowledged --> Normal
//   ClearedUnacknowledged -- lit again --> RaisedUnacknowledged
// Each raise that finds the alarm Normal starts a new occurrence in the list;
// a raise while the last one still waits for the operator (cleared but not
// acknowledged) belongs to that occurrence again, adds to its `raises` and
// takes that raise's time, so a flapping alarm is one line until it is
// acknowledged and the line says when it came back. Status lamps have no
// states and no occurrences; they are only recorded.
//
// Records (system records, code 0): "Alarm ON <name>", "Alarm OFF <name>",
// "Alarm ACK <name>", "Status ON <name>", "Status OFF <name>", with the
// names of AlarmName(). [Alarm] Records=0 keeps them out of the history; states,
// list and the events are the same either way. The setting is read when a record is
// due, so settings loaded after the tracker was made are in effect.
//
// Flapping: each lamp has a record window of one second. A change of a lamp
// without an open window is recorded at once and opens the window. Inside
// it, the first raise and the first clear are still recorded at once (so an
// alarm that comes and goes once leaves "ON" and "OFF" when they happen);
// every further raise or clear is only counted. When the second is over
// (seen at the next report or the next Tick, or when the clock went back),
// the counted ones are recorded as one summary per kind, "Alarm ON <name> xN"
// and "Alarm OFF <name> xM", the kind that matches the lamp's present state
// last; then the next change opens a new window. N counts only the raises
// folded into the summary, so the records' counts add up to the raises:
// 17 raises and 17 clears within one second leave "Alarm ON F. High",
// "Alarm OFF F. High", "Alarm ON F. High x16", "Alarm OFF F. High x16".
// Acknowledgements are always recorded at once.
//
// Start, silence and a lost port: before the first report every lamp counts
// as dark, so an alarm already lit at the first report is a raise (recorded
// and waiting for acknowledgement: the operator must see it) and a lit status
// lamp gives its "Status ON" record, so the history says what the unit showed
// when watching began. Silence or a lost port changes no lamp: lamp alarms
// stay latched as they were, and the first report afterwards is compared with the
// last one before, so an alarm lit throughout is the same raise and one that
// went dark meanwhile clears at that report.
#include "alarms/FlapWindow.h"
#include "monitor/Event.h"
#include "monitor/MonitorObserver.h"
#include "report/ReportLamps.h"

#include <QDateTime>
#include <QObject>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MonitorCore;
class QTimer;

enum class AlarmState { Normal, RaisedUnacknowledged, RaisedAcknowledged, ClearedUnacknowledged };

// One raise of one alarm, for the alarm list.
struct AlarmOccurrence {
    int alarm;  // a lamp (0..15, index into LampOn and Lamps()), CommLost or NoReport
    // In UTC: those who show them take the milliseconds, which a local
    // time would work out from the system's time zone at each call.
    QDateTime raised;                  // the last raise counted into it
    std::optional<QDateTime> cleared;  // the last clear; none while lit
    AlarmState state;                  // of this occurrence
    int raises;                        // raises counted into it (1 = once)
    // Numbered from 1 in the order raised and never used again, so a view
    // can follow one occurrence while others come in or are dropped.
    std::uint64_t id;
};

class AlarmTracker : public QObject, public MonitorObserver {
    Q_OBJECT

public:
    using AlarmState = ::AlarmState;
    using LampInfo = ::LampInfo;
    using AlarmOccurrence = ::AlarmOccurrence;

    // The link's alarms, numbered after the lamps.
    static constexpr int CommLost = static_cast<int>(LampCount);
    static constexpr int NoReport = CommLost + 1;
    static constexpr int AlarmCount = NoReport + 1;

    // Beyond this many occurrences the oldest finished (Normal) one goes;
    // one that still waits for the operator is never dropped.
    static constexpr std::size_t MaxOccurrences = 1000;

    // Observes the core from here on; a one-second timer of its own ends
    // the record windows.
    explicit AlarmTracker(MonitorCore& core, QObject* parent = nullptr);
    ~AlarmTracker() override;  // stops observing

    // Indexed like LampOn: PNL1..PNL8, then PNL11..PNL18.
    static const std::array<LampInfo, 16>& Lamps();
    // A lamp's caption, "Comm Lost" or "No Report".
    static const char* AlarmName(int alarm);
    // The alarm (not a status lamp) of that name, if there is one.
    static std::optional<int> AlarmNamed(std::string_view name);

    AlarmState state(int alarm) const;  // Normal for status lamps
    bool lit(int alarm) const;          // a lamp as the last report showed it; the link as it is
    const std::deque<AlarmOccurrence>& occurrences() const { return occurrences_; }  // oldest first
    // The index into occurrences() of the one numbered `id`; none once dropped.
    std::optional<std::size_t> indexOf(std::uint64_t id) const;
    std::size_t unacknowledgedCount() const;

    // Acknowledges one occurrence (an index into occurrences()); one that
    // needs none is left alone, without a record.
    void acknowledge(std::size_t occurrence);
    void acknowledgeAll();

    // Takes up the occurrences that were not Normal when the program last
    // stopped, before the first report: each is listed as it was (under a
    // new id) and a raised one counts as lit, so that an alarm dark at the
    // first report or port opening clears as any other. Normal ones, status
    // lamps and alarms already followed are left out.
    void restore(const std::vector<AlarmOccurrence>& kept);

    // Ends the record windows that are over at `nowMs` (wall-clock
    // milliseconds since the epoch, the clock of the readings) and records
    // their summaries.
    void Tick(std::int64_t nowMs);

signals:
    // A lamp, a state, an occurrence or the unacknowledged count changed.
    void changed();

private:
    void reportDecoded(const Reading& reading, bool shown) override;
    // The link's alarms follow the port's and the silence's events.
    void eventHappened(const Event& event) override;

    static bool IsAlarm(int alarm);
    // Lights or darkens one alarm or lamp, raising or clearing an alarm;
    // false when it was so already.
    bool Turn(int alarm, bool on, std::int64_t timeMs);
    void FollowLink(int alarm, bool on);
    void Raise(int alarm, const QDateTime& when);
    void Clear(int alarm, const QDateTime& when);
    bool AcknowledgeOne(std::size_t occurrence);
    void DropFinishedBeyondLimit();
    void RecordChange(int lamp, bool on, std::int64_t timeMs);
    void CloseWindows(std::int64_t nowMs);
    // An event of the core, a record unless [Alarm] Records=0.
    void Record(int alarm, EventKind kind, const std::string& text, std::int64_t timeMs,
                const std::string& user = {});

    MonitorCore& core_;
    std::array<bool, AlarmCount> lit_{};
    std::array<FlapWindow, LampCount> windows_{};
    // Per alarm, the occurrence that is not Normal yet, if any.
    std::array<std::optional<std::size_t>, AlarmCount> open_{};
    std::deque<AlarmOccurrence> occurrences_;
    std::uint64_t lastId_ = 0;
    QTimer* tick_ = nullptr;
};
