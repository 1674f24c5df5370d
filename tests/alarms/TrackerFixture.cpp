/*
 * Puts an alarm tracker on a running core, feeds it reports at chosen times and hands back what it
 * wrote or signalled since the last look. Track has to come first, since Show and Listener go
 * through the tracker it makes. NewRecords reads the history and NewAlarmEvents the event log,
 * each with its own position, so reading one leaves the other untouched.
 */
#include "alarms/TrackerFixture.h"

#include <algorithm>

int LampNamed(std::string_view name)
{
    const auto& lamps = AlarmTracker::Lamps();
    const auto found = std::find_if(lamps.begin(), lamps.end(), [name](const LampInfo& lamp) { return lamp.name == name; });
    if (found == lamps.end())
        throw std::invalid_argument("no lamp " + std::string(name));
    return static_cast<int>(found - lamps.begin());
}

std::string ReportWithStatus(std::uint8_t status1, std::uint8_t status2)
{
    // Each status byte travels low nibble first.
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string report = ExampleReport();
    // Offsets 23 to 26 hold the two status bytes: 0xF2 becomes the characters 2 and F. The rest of
    // the example stays as it is.
    report[23] = Hex[status1 & 0xF];
    report[24] = Hex[status1 >> 4];
    report[25] = Hex[status2 & 0xF];
    report[26] = Hex[status2 >> 4];
    return report;
}

AlarmTracker& TrackerFixture::Track(const QByteArray& extra)
{
    Start(extra);
    tracker = std::make_unique<AlarmTracker>(*core);
    QObject::connect(tracker.get(), &AlarmTracker::changed, [this] { ++changes; });
    return *tracker;
}

void TrackerFixture::Show(std::int64_t ms, const std::vector<int>& lamps)
{
    // Starts with every lamp dark, so a lamp lit before and left out of the list now counts as
    // cleared.
    Reading reading{};
    reading.timeMilliseconds = StartMs() + ms;
    reading.time = QDateTime::fromMSecsSinceEpoch(reading.timeMilliseconds);
    for (const int lamp : lamps)
        reading.page.LampOn[static_cast<std::size_t>(lamp)] = true;
    Listener().reportDecoded(reading, false);
}

QStringList TrackerFixture::NewAlarmEvents(std::optional<std::int64_t> fromMs)
{
    QStringList told;
    for (; eventsSeen_ < log.events.size(); ++eventsSeen_) {
        const Event& event = log.events[eventsSeen_];
        const bool status = event.kind == EventKind::StatusOn || event.kind == EventKind::StatusOff;
        const bool alarm = event.kind == EventKind::AlarmRaised || event.kind == EventKind::AlarmCleared
                           || event.kind == EventKind::AlarmAcknowledged;
        if (!status && !alarm)
            continue;
        const QString line = (alarm ? QStringLiteral("alarm ") : QStringLiteral("status ")) + event.Text();
        told << (fromMs ? QStringLiteral("%1 ").arg(event.timeMilliseconds - *fromMs) + line : line);
    }
    return told;
}

QStringList TrackerFixture::NewRecords()
{
    QStringList records;
    for (const QString& text : HistoryTexts())
        if (text.startsWith(QStringLiteral("Alarm ")) || text.startsWith(QStringLiteral("Status ")))
            records << text;
    // The whole history is read on each call; the count from the last one cuts off what was
    // already returned.
    const QStringList fresh = records.mid(recordsSeen_);
    recordsSeen_ = static_cast<int>(records.size());
    return fresh;
}
