#pragma once
// A dashboard on a recorder run with a real reading store in a temporary
// folder: runs before it leave their events and readings in the store.
#include "dashboard/DashboardWindow.h"
#include "store/RecorderRun.h"
#include "store/StoreReader.h"
#include "trends/TrendRecorder.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class RecentEvents;

// "a | b | c": a list as a failure shows it.
inline std::string Joined(const QStringList& texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

class StoreDashboardFixture : public ::testing::Test {
protected:
    static inline const QByteArray RemarksOn = "[SYSTEM]\nNOTE_FUNCTION=1\n";

    void At(const QDateTime& time) { clock.now = time; }
    // The run the dashboard follows, started at `now`, its first events stored.
    RecorderRun& StartRun(const QByteArray& settings = RemarksOn);
    // Made on the run; its first reading of the store is over.
    DashboardWindow& OpenDashboard(const RecentEvents* recent = nullptr);
    // A column of the events panel's rows, top to bottom.
    QStringList EventColumn(int column) const;
    // What the store holds once the run's store has written all.
    std::vector<StoredEvent> StoredEvents();

    void TearDown() override;

    const QDateTime now{QDate(2026, 12, 16), QTime(4, 23, 10)};
    TempDir temp;
    FakeWallClock clock;
    FakeCounter counter;
    TrendRecorder trends;
    std::unique_ptr<RecorderRun> run;
    std::unique_ptr<DashboardWindow> dashboard;
};
