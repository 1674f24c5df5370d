#pragma once
// What the plant overview knows of each unit, from the broker alone: the
// retained status, alarms and meta of every unit and its readings and
// events as they come. The units' own words are kept (the alarm states as
// the alarms topic names them, the values under their fields' names); the
// overview only adds what follows from them: the unit's state in a word,
// and which unit is worst.
#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct PlantUnit {
    // How the unit is, worst first.
    enum class State { Offline, PortLost, Silent, Alarm, Abnormal, Recording };

    std::string name;
    std::string status;          // "online", "offline"; empty: never said
    QJsonArray alarms;           // as the alarms topic has them
    QJsonObject reading;         // the newest reading message
    std::int64_t readingMs = 0;  // the newest reading's time; 0: none yet
    // The same messages as sent, for passing on with every number written
    // as the unit wrote it ("4.0").
    std::string alarmsText = "[]", metaText, readingText, eventText;

    State state() const;
    // Since when the unit has been silent or its port lost: that alarm's
    // raise; 0 otherwise.
    std::int64_t stateSinceMs() const;
    // Raised or cleared, but not acknowledged.
    int unacknowledged() const;
    // The unacknowledged alarm that matters most: a raised one before a
    // cleared one, the newest raise first; empty: none.
    std::string worstAlarm() const;
};

std::string_view StateName(PlantUnit::State state);

class PlantUnits {
public:
    explicit PlantUnits(std::string prefix) : prefix_(std::move(prefix)) {}

    // The topics to subscribe to for every unit under the prefix.
    std::vector<std::string> subscriptions() const;
    // One message from the broker; false when it is none of a unit's topics
    // or cannot be read (it then changes nothing).
    bool take(const std::string& topic, const std::string& payload);

    // Worst first; among equals, more unacknowledged alarms first, then by name.
    std::vector<PlantUnit> worstFirst() const;
    std::size_t size() const { return units_.size(); }

private:
    std::string prefix_;
    std::map<std::string, PlantUnit> units_;
};
