// The dashboard's events panel on Qt's offscreen platform, filled from a
// real SQLite store written by an earlier run of the recorder, then live
// from the core; a remark written on the dashboard.
#include "dashboard/EventRows.h"
#include "dashboard/EventsPanel.h"
#include "dashboard/RecentEvents.h"
#include "dashboard/StoreDashboardFixture.h"
#include "monitor/OperatorName.h"
#include "support/HistoryText.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

// Works with two runs of the recorder on one folder: an earlier one that leaves events in the
// store, and the test's own run, whose dashboard reads them and then listens.
class EventsPanelTest : public StoreDashboardFixture {
protected:
    // A run of the recorder that ended an hour ago, its events spread over
    // the nine hours before.
    void StoreAnEarlierRun()
    {
        // The clock is set before each event, because an event takes its time from it. The times
        // must go forward, as in a real run.
        At(now.addSecs(-9 * 3600));
        RecorderRun earlier(temp, clock, counter, RemarksOn);
        earlier.core->WriteRemark(QStringLiteral("nine hours ago"));
        At(now.addSecs(-7 * 3600));
        earlier.core->WriteRemark(QStringLiteral("seven hours ago"), "night");
        At(now.addSecs(-3600));
        earlier.core->Happen({.kind = EventKind::PortLost, .port = 3, .text = "Comm Lost Port.3"});
        // Writes out what is still waiting, so the store holds all three events before this run
        // ends with the function.
        earlier.Flush();
    }

    RecentEvents recent;  // outlives the run it hears
};

} // namespace

TEST_F(EventsPanelTest, ShowsTheStoredEventsOfTheLastEightHoursNewestFirstThenLiveOnes)
{
    StoreAnEarlierRun();
    StartRun();
    // Joins after the run has started, so "System Started" can reach the list only from the store.
    run->core->addObserver(recent);
    // The two remarks come by different ways: this one is flushed and so both stored and
    // remembered by the recent events, the next one is remembered but not flushed. The panel has
    // to join both sources without listing the first one twice.
    run->core->WriteRemark(QStringLiteral("told before the window, stored too"));
    run->Flush();
    run->core->WriteRemark(QStringLiteral("told before the window, not stored yet"));

    OpenDashboard(&recent);
    // Between them, the events the core makes when it starts.
    QStringList texts = EventColumn(EventRows::TextColumn);
    EXPECT_EQ(Joined(texts.mid(0, 2)), "told before the window, not stored yet | told before the window, stored too");
    // Of the earlier run, the remark of nine hours ago is beyond the eight hours and must be
    // missing.
    EXPECT_EQ(Joined(texts.mid(texts.size() - 3)), "System Started | Comm Lost Port.3 | seven hours ago")
        << "newest first, nothing from more than 8 hours ago: " << Joined(texts);
    // removeDuplicates changes the list and returns how many it took out, so it comes after the
    // checks by position.
    EXPECT_EQ(texts.removeDuplicates(), 0) << "each once";
    const QStringList kinds = EventColumn(EventRows::KindColumn);
    EXPECT_EQ(Joined(kinds.mid(kinds.size() - 3)), "started | port lost | remark");
    EXPECT_EQ(EventColumn(EventRows::UserColumn).last(), QStringLiteral("night"));
    EXPECT_EQ(EventColumn(EventRows::TimeColumn).last(), QStringLiteral("21:23:10"));
    EXPECT_EQ(dashboard->events()->caption()->text(), QStringLiteral("Events of the last 8 hours"));

    run->core->Happen({.kind = EventKind::PortOpened, .port = 3, .text = "Comm Open Complete Port.3"});
    EXPECT_EQ(EventColumn(EventRows::TextColumn).first(), QStringLiteral("Comm Open Complete Port.3"));

    // Two hours on, the remark of seven hours ago is nine hours old and leaves, while the lost
    // port is three hours old and becomes the last row. It is the refresh that drops the old row.
    At(now.addSecs(2 * 3600));
    dashboard->refresh();
    EXPECT_EQ(EventColumn(EventRows::TextColumn).last(), QStringLiteral("Comm Lost Port.3"))
        << "an event leaves the list 8 hours after it happened";
}

TEST_F(EventsPanelTest, AStoreThatCannotBeReadIsSaidSoAndTheLiveEventsStillShow)
{
    // 4096 bytes of x lack the header of an SQLite database, so SQLite refuses the file. It has to
    // be there before the run starts.
    temp.write(QStringLiteral("history.db"), QByteArray(4096, 'x'));
    StartRun();
    OpenDashboard();
    EXPECT_TRUE(dashboard->events()->caption()->text().contains(QStringLiteral("the store could not be read")))
        << dashboard->events()->caption()->text().toStdString();
    run->core->WriteRemark(QStringLiteral("still listed"));
    EXPECT_EQ(EventColumn(EventRows::TextColumn).first(), QStringLiteral("still listed"));
}

TEST_F(EventsPanelTest, ARemarkWrittenOnTheDashboardIsTheCoresRemark)
{
    StartRun();
    OpenDashboard();
    QLineEdit* remark = dashboard->events()->remarkEdit();
    ASSERT_NE(remark, nullptr);
    // An Enter on the empty line comes first; the count of remarks further down shows that it
    // wrote nothing.
    QTest::keyClick(remark, Qt::Key_Return);
    QTest::keyClicks(remark, QStringLiteral("coolant checked"));
    QTest::keyClick(remark, Qt::Key_Return);
    EXPECT_TRUE(remark->text().isEmpty());

    // The remark has to arrive in both places the core writes to, the history log and the store,
    // and under the login name of the operator.
    EXPECT_EQ(HistoryTextsOf(temp.read(QStringLiteral("history.Log"))).filter(QStringLiteral("coolant")),
              QStringList{"coolant checked"});
    const std::vector<StoredEvent> stored = StoredEvents();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back().kind, "remark");
    EXPECT_EQ(stored.back().text, "coolant checked");
    EXPECT_EQ(stored.back().user, OperatorLoginName());
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(), [](const StoredEvent& e) { return e.kind == "remark"; }), 1)
        << "an Enter on an empty line writes nothing";
    EXPECT_EQ(EventColumn(EventRows::TextColumn).first(), QStringLiteral("coolant checked"));
    EXPECT_EQ(EventColumn(EventRows::UserColumn).first(), QString::fromStdString(OperatorLoginName()));
}

TEST_F(EventsPanelTest, WithRemarksSwitchedOffTheDashboardOffersNone)
{
    StartRun({});
    OpenDashboard();
    // With empty settings there is no edit at all, not a disabled one, so code that uses
    // remarkEdit has to allow for null.
    EXPECT_EQ(dashboard->events()->remarkEdit(), nullptr);
}
