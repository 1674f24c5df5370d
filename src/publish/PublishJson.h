#pragma once
// The messages the publisher sends, as JSON text built by hand: small, with
// a fixed field order, and cheap enough for every report at line rate.
#include "store/StoreReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Local time with milliseconds and the offset from UTC:
// "2026-12-16T08:00:01.234+01:00".
std::string IsoLocalTime(std::int64_t milliseconds);

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text);

// ["a","b"]
std::string JsonStrings(const std::vector<std::string_view>& texts);

// {"seq":..,"time":..,<seven values with their fields' decimals, null where
// unreadable>,"status1":..,"status2":..,"alarms":[<lit alarm lamps>]}; a
// folded row adds "repeats" and "last_time".
std::string ReadingJson(const StoredReading& reading);

struct Event;

// {"seq":..,"time":..,"kind":..,"text":..}, with "port", "name" and "user"
// where the event has them.
std::string EventJson(const Event& event);
