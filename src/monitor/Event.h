#pragma once
// One thing that happened on the road, as the monitor core tells it to every
// listener: made once, so that the history, the store, the publisher, the
// console and the views all say the same words with the same number.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The fixed set of what can happen; a new kind only for a new event.
enum class EventKind : std::uint8_t {
    Started,
    Stopped,
    PortOpened,
    PortOpenFailed,
    PortLost,
    PortReopened,
    Silence,
    Resumed,
    AlarmRaised,
    AlarmCleared,
    AlarmAcknowledged,
    StatusOn,
    StatusOff,
    Remark,
    ByteSent,
    HistoryFailed,
    HistoryRecovered,
    RecordsDropped,
    StoreFailed,
    StoreRecovered,
    PublisherConnected,
    PublisherLost,
    SettingsProblem,
    PortOpenReason,  // why the opening before it failed
};

// "port_lost": the kind as the store and MQTT name it.
std::string_view EventKindName(EventKind kind);

struct Event {
    EventKind kind{};
    std::int64_t seq = 0;               // numbered across restarts, apart from the readings
    std::int64_t timeMilliseconds = 0;  // wall clock, since the epoch
    std::optional<int> port{};          // the port's number, where the event has one
    std::string name{};                 // the alarm's or the lamp's name, where it has one
    std::string user{};                 // the operator, for an acknowledgement or a remark
    // Code page 932 bytes; where the history has a record of the event, that
    // record's text byte for byte.
    std::string text{};
    bool recorded = false;  // whether that record went to the history

    QString Text() const;
    std::string TextUtf8() const;
};
