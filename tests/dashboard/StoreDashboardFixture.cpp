/*
 * Starts a recorder run in the temporary folder, opens a dashboard on it, and reads back the
 * panel's rows and the store's events. StartRun has to come before OpenDashboard, which builds the
 * window on the run's core and tracker. For the same reason TearDown drops the window before the
 * run.
 */
#include "dashboard/StoreDashboardFixture.h"

#include "dashboard/EventsPanel.h"

#include <QTableView>
#include <QTest>
#include <limits>

RecorderRun& StoreDashboardFixture::StartRun(const QByteArray& settings)
{
    At(now);
    run = std::make_unique<RecorderRun>(temp, clock, counter, settings);
    run->Flush();
    return *run;
}

DashboardWindow& StoreDashboardFixture::OpenDashboard(const RecentEvents* recent)
{
    dashboard =
        std::make_unique<DashboardWindow>(DashboardWindow::Parts{*run->core, *run->tracker, trends, clock, recent});
    // The panel fills from the store while the event loop runs; a test that looked sooner could
    // find only part of the rows.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !dashboard->events()->filling(); }));
    return *dashboard;
}

QStringList StoreDashboardFixture::EventColumn(int column) const
{
    const QAbstractItemModel* rows = dashboard->events()->table()->model();
    QStringList texts;
    for (int row = 0; row < rows->rowCount(); ++row)
        texts << rows->index(row, column).data().toString();
    return texts;
}

std::vector<StoredEvent> StoreDashboardFixture::StoredEvents()
{
    // Events may still be waiting to be written, so they are flushed before a separate reader
    // opens the file. If it cannot be opened, the list comes back empty.
    run->Flush();
    std::string error;
    auto reader = StoreReader::open(StorePathFor(temp.fileStd(QStringLiteral("history.log"))), error);
    std::vector<StoredEvent> events;
    if (reader)
        reader->forEachEvent(0, std::numeric_limits<std::int64_t>::max(), [&](const StoredEvent& event) {
            events.push_back(event);
            return true;
        });
    return events;
}

void StoreDashboardFixture::TearDown()
{
    dashboard.reset();
    run.reset();
}
