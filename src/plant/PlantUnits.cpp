/*
 * Keeps the latest picture of each unit from its MQTT messages and works out how bad things are.
 * take() splits the topic, lets Apply put the payload into a copy of the unit, and stores the copy
 * only if the payload was usable. state() and the alarm counts are worked out from status and
 * alarms at each call, so they cannot lag behind the messages, and worstFirst() sorts by them.
 * There is no locking here: callers on several threads need their own.
 */
#include "plant/PlantUnits.h"

#include "alarms/AlarmTracker.h"

#include <QDateTime>
#include <QJsonDocument>

#include <algorithm>
#include <tuple>

namespace {

// Gives 0 for a time that is missing or unreadable, the same 0 that readingMs uses for none.
std::int64_t TimeMs(const QJsonValue& value)
{
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

bool Active(const QJsonObject& alarm)
{
    const QString state = alarm.value("state").toString();
    return state == "raised" || state == "acknowledged";
}

bool Unacknowledged(const QJsonObject& alarm)
{
    const QString state = alarm.value("state").toString();
    return state == "raised" || state == "cleared";
}

// The alarm of that name while it is active (raised, acknowledged or not).
std::optional<QJsonObject> ActiveAlarm(const QJsonArray& alarms, const char* name)
{
    for (const QJsonValue& value : alarms) {
        const QJsonObject alarm = value.toObject();
        if (alarm.value("name").toString() == QLatin1String(name) && Active(alarm))
            return alarm;
    }
    return std::nullopt;
}

const char* LinkAlarm(int alarm)
{
    return AlarmTracker::AlarmName(alarm);
}

std::optional<QJsonObject> ObjectOf(const std::string& payload)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(payload));
    return document.isObject() ? std::optional(document.object()) : std::nullopt;
}

std::optional<QJsonArray> ArrayOf(const std::string& payload)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(payload));
    return document.isArray() ? std::optional(document.array()) : std::nullopt;
}

// A catch-up after the broker was away brings older readings: the newest stays.
void TakeReading(PlantUnit& unit, const QJsonObject& reading, const std::string& text)
{
    const std::int64_t timeMs = TimeMs(reading.value("time"));
    // A reading of the same time still replaces the one held; an older one is dropped, yet Apply
    // reports it as taken.
    if (timeMs < unit.readingMs)
        return;
    unit.reading = reading;
    unit.readingText = text;
    unit.readingMs = timeMs;
}

// False leaves the unit as it was: an unknown status word, a payload of the wrong JSON kind or an
// unknown topic. Alarms must be an array, while meta, event and reading must be objects.
bool Apply(PlantUnit& unit, const std::string& what, const std::string& payload)
{
    if (what == "status") {
        const bool known = payload == "online" || payload == "offline";
        if (known)
            unit.status = payload;
        return known;
    }
    if (what == "alarms") {
        const auto alarms = ArrayOf(payload);
        if (alarms) {
            unit.alarms = *alarms;
            unit.alarmsText = payload;
        }
        return alarms.has_value();
    }
    const auto object = ObjectOf(payload);
    if (!object)
        return false;
    if (what == "meta") {
        unit.metaText = payload;
    } else if (what == "event") {
        unit.eventText = payload;
    } else if (what == "reading") {
        TakeReading(unit, *object, payload);
    } else {
        return false;
    }
    return true;
}

} // namespace

// The first match wins, in the enum's order. An offline recorder's alarms may be out of date, so
// status comes before them, and a unit that has sent no status counts as offline.
PlantUnit::State PlantUnit::state() const
{
    if (status != "online")
        return State::Offline;
    if (ActiveAlarm(alarms, LinkAlarm(AlarmTracker::CommLost)))
        return State::PortLost;
    if (ActiveAlarm(alarms, LinkAlarm(AlarmTracker::NoReport)))
        return State::Silent;
    const bool raised = std::any_of(alarms.begin(), alarms.end(), [](const QJsonValue& alarm) {
        return alarm.toObject().value("state").toString() == "raised";
    });
    if (raised)
        return State::Alarm;
    return alarms.isEmpty() ? State::Recording : State::Abnormal;
}

std::int64_t PlantUnit::stateSinceMs() const
{
    const State now = state();
    if (now != State::PortLost && now != State::Silent)
        return 0;
    const auto alarm =
        ActiveAlarm(alarms, LinkAlarm(now == State::PortLost ? AlarmTracker::CommLost : AlarmTracker::NoReport));
    // state() has just found this very alarm active, so the optional holds a value.
    return TimeMs(alarm->value("raised"));
}

int PlantUnit::unacknowledged() const
{
    return static_cast<int>(std::count_if(alarms.begin(), alarms.end(), [](const QJsonValue& alarm) {
        return Unacknowledged(alarm.toObject());
    }));
}

std::string PlantUnit::worstAlarm() const
{
    std::optional<QJsonObject> worst;
    // Tuples compare left to right and false sorts below true, so a raised alarm from 08:00
    // outranks a cleared one from 09:00; between two in the same state the later raise wins.
    auto rank = [](const QJsonObject& alarm) {
        return std::make_tuple(alarm.value("state").toString() == "raised", TimeMs(alarm.value("raised")));
    };
    for (const QJsonValue& value : alarms) {
        const QJsonObject alarm = value.toObject();
        if (Unacknowledged(alarm) && (!worst || rank(alarm) > rank(*worst)))
            worst = alarm;
    }
    return worst ? worst->value("name").toString().toStdString() : std::string();
}

std::string_view StateName(PlantUnit::State state)
{
    switch (state) {
    case PlantUnit::State::Offline: return "offline";
    case PlantUnit::State::PortLost: return "port_lost";
    case PlantUnit::State::Silent: return "silent";
    case PlantUnit::State::Alarm: return "alarm";
    case PlantUnit::State::Abnormal: return "abnormal";
    case PlantUnit::State::Recording: return "recording";
    }
    return "offline";
}

std::vector<std::string> PlantUnits::subscriptions() const
{
    std::vector<std::string> filters;
    // The + stands for exactly one topic level, here the unit's name.
    for (const char* topic : {"status", "reading", "alarms", "meta", "event"})
        filters.push_back(prefix_ + "/+/" + topic);
    return filters;
}

bool PlantUnits::take(const std::string& topic, const std::string& payload)
{
    // <prefix>/<unit>/<what>, the unit's name free of slashes.
    const std::string start = prefix_ + '/';
    const std::size_t slash = topic.rfind('/');
    // For "quenmark/press/status", start has 9 characters and the last slash is at 14, so the name
    // is the 5 between. "quenmark//status" has its last slash at 9 and is refused for its empty
    // name.
    if (!topic.starts_with(start) || slash == std::string::npos || slash <= start.size())
        return false;
    const std::string name = topic.substr(start.size(), slash - start.size());
    if (name.find('/') != std::string::npos)
        return false;
    const auto known = units_.find(name);
    // Worked on as a copy, so a refused payload neither changes a known unit nor adds a new one.
    PlantUnit unit;
    if (known != units_.end())
        unit = known->second;
    unit.name = name;
    if (!Apply(unit, topic.substr(slash + 1), payload))
        return false;
    units_[name] = std::move(unit);
    return true;
}

std::vector<PlantUnit> PlantUnits::worstFirst() const
{
    std::vector<PlantUnit> units;
    for (const auto& [name, unit] : units_)
        units.push_back(unit);
    // The count is negated so that 3 unacknowledged alarms (-3) come before 1 (-1). The sort is
    // stable and units_ is a map by name, so full ties stay in name order.
    std::stable_sort(units.begin(), units.end(), [](const PlantUnit& a, const PlantUnit& b) {
        return std::make_tuple(a.state(), -a.unacknowledged()) < std::make_tuple(b.state(), -b.unacknowledged());
    });
    return units;
}
