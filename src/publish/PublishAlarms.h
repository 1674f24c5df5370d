#pragma once
// What <prefix>/<unit>/alarms says, retained: the alarms that are not
// normal, oldest raise first, as
// [{"name":"F. High","state":"raised","raised":"…","cleared":null}, …];
// "raised" waits for acknowledgement, "acknowledged" is still lit,
// "cleared" went dark and still waits for acknowledgement ("cleared" then
// holds the time it went dark). An empty array when all is well.
#include "alarms/AlarmTracker.h"

#include <deque>
#include <string>

std::string AlarmsJson(const std::deque<AlarmOccurrence>& occurrences);
