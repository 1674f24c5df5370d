// Interval measurement, the send console and reception over a real
// pseudo-terminal, through the real main window.
#include "window/WindowFixture.h"

#include "instruments/SendConsole.h"
#include "instruments/VxStopWatch.h"
#include "serial/Comm.h"
#include "support/PseudoTerminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace {

// Waits, handling events, until `done` holds; the limit only keeps a broken
// build from hanging.
template <class Condition>
bool WaitFor(Condition done, int limitMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

QByteArray DevicesSection(int port, const std::string& device)
{
    return "[Devices]\nCOM" + QByteArray::number(port) + "=" + QByteArray::fromStdString(device) + "\n[Port]\nComm=" +
           QByteArray::number(port) + "\n";
}

} // namespace

TEST_F(WindowFixture, IntervalBetweenTheNextTwoReportsIsShownInSecondsAndMilliseconds)
{
    struct Case {
        std::int64_t ticks;
        const char* caption;
    };
    // The counter runs at 10 MHz.
    const Case cases[] = {{2'500'000, "0s 250 ms"}, {615'000'000, "1s 500 ms"}, {19'996, "0s 2 ms"}};
    auto& w = Open(SettingsWithHistory());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        w.L_Time_mesu->click();
        EXPECT_TRUE(w.MeasureArmed);
        EXPECT_FALSE(w.L_Time_mesu->isEnabled());
        counter.ticks = 1'000'000;
        w.Core.AssembleReceived(ExampleReport('a'));
        EXPECT_TRUE(w.MeasureRunning);
        counter.ticks += c.ticks;
        w.Core.AssembleReceived(ExampleReport('a'));  // held back by the change filter, still counted
        EXPECT_FALSE(w.MeasureArmed);
        EXPECT_TRUE(w.L_Time_mesu->isEnabled());
        EXPECT_EQ(w.L_Time_mesu->text(), QString::fromLatin1(c.caption));
    }
}

TEST_F(WindowFixture, BytesArrivingWhileTheStopwatchStartsAreAssembledAfterTheCurrentReport)
{
    auto& w = Open(SettingsWithHistory("[Debug]\nRDM=0\n"));
    w.L_Time_mesuClick();
    // A notification already waiting when the stopwatch lets events run.
    QTimer::singleShot(0, &w, [&w] { w.Core.AssembleReceived(OtherReport()); });
    const int before = HistoryTexts().size();
    w.Core.AssembleReceived(ExampleReport());

    const QStringList texts = HistoryTexts().mid(before);
    const int first = texts.indexOf(QStringLiteral("0.0,0.0,0.0,0.0,0.0,0.0,0.0,32,33"));
    const int second = texts.indexOf(QStringLiteral("0.0,0.0,0.0,0.0,0.0,0.0,0.0,34,35"));
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0) << "the waiting report was assembled too";
    EXPECT_LT(first, second);
    EXPECT_EQ(texts[0], QStringLiteral("Recive DATA"));
    EXPECT_EQ(w.RecCount_->text(), QStringLiteral("2"));
    EXPECT_FALSE(w.MeasureArmed) << "the waiting report ended the measurement";
}

TEST_F(WindowFixture, ReportsArrivingOnTheSerialLineReachTheMonitorPage)
{
    PseudoTerminal line;
    auto& w = Open(SettingsWithHistory(DevicesSection(4, line.slavePath())));
    ASSERT_TRUE(w.Core.PortOpened());
    const std::string report = ExampleReport();
    line.send(report.substr(0, 12));
    line.send(report.substr(12) + OtherReport());
    ASSERT_TRUE(WaitFor([&] { return w.RecCount_->text() == QStringLiteral("2"); }));
    EXPECT_EQ(w.LEDC->text(), QStringLiteral("199V"));
    EXPECT_EQ(w.LB_NG->text(), QStringLiteral("XXXXX"));
}

TEST_F(WindowFixture, SendConsoleSendsTheChosenByteOverTheLine)
{
    PseudoTerminal line;
    auto& w = Open(SettingsWithHistory(DevicesSection(5, line.slavePath())));
    ASSERT_TRUE(w.Core.PortOpened());
    w.ToolButton5Click();
    EXPECT_TRUE(w.SendForm->isVisible());

    for (int value : {0, 10, 100}) {
        SCOPED_TRACE(value);
        w.SendForm->TrackBar1->setValue(value);
        w.SendForm->Button3->click();
        EXPECT_EQ(line.receive(1), std::string(1, static_cast<char>(value)));
    }
    EXPECT_EQ(w.SendForm->Label1->text(), QStringLiteral("Send=0x64"));
    EXPECT_EQ(w.SendForm->Button3->text(), QStringLiteral("100%"));
}

TEST_F(WindowFixture, SendConsoleWithThePortClosedShowsTheComponentsError)
{
    auto& w = Open(SettingsWithHistory());
    ASSERT_FALSE(w.Core.PortOpened());
    w.SendForm->Button3->click();
    EXPECT_EQ(platform.exceptions, QStringList{QStringLiteral("Communication was not started")});
    EXPECT_EQ(w.SendForm->Label1->text(), QStringLiteral("Send=0x00"));
}

TEST_F(WindowFixture, VanishedDeviceIsReportedAndTheRetryButtonOffered)
{
    PseudoTerminal line;
    auto& w = Open(SettingsWithHistory(DevicesSection(6, line.slavePath())));
    ASSERT_TRUE(w.Core.PortOpened());
    line.closeMaster();
    ASSERT_TRUE(WaitFor([&] { return !w.Core.PortOpened(); }));
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("Comm Lost Port.6"));
    EXPECT_FALSE(w.ToolButton3->isHidden());
}
