#pragma once
// A wall clock that the test sets.
#include "monitor/WallClock.h"

class FakeWallClock : public WallClock {
public:
    QDateTime Now() override { return now; }
    QDateTime now{QDate(2007, 7, 17), QTime(20, 39, 5)};
};
