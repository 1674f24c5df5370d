#pragma once
// A dashboard opened on one of the test program's two screens ("Small",
// 1024x768, and "Large", 1920x1080), following a unit on an open port that
// has sent one report with every alarm lit.
#include "alarms/AlarmTracker.h"
#include "dashboard/DashboardWindow.h"
#include "monitor/CoreFixture.h"
#include "support/PseudoTerminal.h"
#include "trends/TrendRecorder.h"

#include <memory>

class QScreen;

QScreen& ScreenNamed(const char* name);

// Every alarm lamp of both status bytes lit, with the status lamps.
inline const std::string AllAlarmsReport = "220045123050002000350402000x\n";

class ScreenFit : public CoreFixture {
protected:
    DashboardWindow& OpenOn(const char* screen, const std::string& report = AllAlarmsReport);
    // Alarms in each state in the list: raised and acknowledged, raised
    // and not, cleared and not acknowledged.
    void ShowEveryAlarmState();
    void PressF11();
    void FallSilent();
    bool FillsItsScreen() const;
    void TearDown() override;

    PseudoTerminal line;
    TrendRecorder trends;
    std::unique_ptr<AlarmTracker> tracker;
    std::unique_ptr<DashboardWindow> window;
};
