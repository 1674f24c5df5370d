// The port on the main window when its device goes away and comes back: the
// port that was open is named and opened again, and the status bar tells
// what holds now.
#include "window/WindowFixture.h"

#include "instruments/PanelLamp.h"
#include "serial/CommPortNoBox.h"
#include "serial/Comm.h"
#include "shell/StatusBar.h"
#include "support/PseudoTerminal.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

class WindowPort : public WindowFixture {
protected:
    // The window on COM4, a link the test can unplug and plug in again;
    // `devices` adds lines to the section Devices.
    TQV_Monitor_Form& OpenOnLink(const QByteArray& devices = {}, const QByteArray& extra = {})
    {
        link = temp.file(QStringLiteral("unit-line"));
        PlugIn();
        return Open(SettingsWithHistory("[Devices]\nCOM4=" + link.toUtf8() + "\n" + devices + "[Port]\nComm=4\n"
                                        + extra));
    }

    // The adapter pulled out: the line hangs up, its device file goes.
    void Unplug()
    {
        line->closeMaster();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !core->PortOpened(); }, 10000));
        QFile::remove(link);
        line.reset();
    }

    // A new line under the same device file, found at the next check.
    void PlugIn()
    {
        line = std::make_unique<PseudoTerminal>();
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(QString::fromStdString(line->slavePath()), link));
    }

    void AdvanceSeconds(int seconds)
    {
        counter.ticks += seconds * counter.ticksPerSecond;
        core->Tick();
    }

    QString link;
    std::unique_ptr<PseudoTerminal> line;
};

} // namespace

// A port chosen in the list while one is open is for the next start: the
// loss and the reopening are about the port that was open.
TEST_F(WindowPort, ALostPortIsNamedAndOpenedAgainAsTheOneThatWasOpenNotTheOneChosenMeanwhile)
{
    PseudoTerminal chosenLine;
    auto& w = OpenOnLink("COM12=" + QByteArray::fromStdString(chosenLine.slavePath()) + "\n",
                         "[SYSTEM]\nPORT_SELECT=1\n");
    ASSERT_TRUE(w.Core.PortOpened());
    w.CommPortNoBox1->lineEdit()->clear();
    QTest::keyClicks(w.CommPortNoBox1->lineEdit(), QStringLiteral("COM12"));
    ASSERT_EQ(w.Core.Port(), 12);

    Unplug();
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("Comm Lost Port.4"));
    EXPECT_EQ(w.StatusBar1->panelText(1), QStringLiteral("Lost COMM:4"));

    PlugIn();
    AdvanceSeconds(1);
    ASSERT_TRUE(w.Core.PortOpened());
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("Comm Open Complete Port.4"));
    EXPECT_EQ(w.StatusBar1->panelText(1), QStringLiteral("COMM:4"));
    line->send(ExampleReport());
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.Core.ReceivedCount() == 1; }, 10000)) << "COM4's line is the one open";

    EXPECT_EQ(w.Core.Port(), 12) << "the choice stays for the next start";
    Close();
    EXPECT_TRUE(Settings().contains(QStringLiteral("Comm=12")));
}

TEST_F(WindowPort, APortOpenedAgainWhileTheUnitIsSilentShowsThePortAndTheSilence)
{
    auto& w = OpenOnLink({}, "[Alarm]\nSilenceSeconds=3\n");
    ASSERT_TRUE(w.Core.PortOpened());
    w.Core.AssembleReceived(ExampleReport());
    AdvanceSeconds(3);
    ASSERT_TRUE(w.Core.Silent());
    Unplug();
    EXPECT_EQ(w.StatusBar1->panelText(1), QStringLiteral("Lost COMM:4"));

    PlugIn();
    AdvanceSeconds(1);
    ASSERT_TRUE(w.Core.PortOpened());
    EXPECT_EQ(w.StatusBar1->panelText(1), QStringLiteral("COMM:4 受信なし"));
    EXPECT_TRUE(w.StatusBar1->Panel(1)->styleSheet().contains(QStringLiteral("red")));
    const QLabel* panel = w.StatusBar1->Panel(1);
    EXPECT_LE(QFontMetricsF(panel->font()).horizontalAdvance(panel->text()), panel->contentsRect().width())
        << "all of it in the panel's fixed width";

    w.Core.AssembleReceived(OtherReport());
    EXPECT_EQ(w.StatusBar1->panelText(1), QStringLiteral("COMM:4"));
    EXPECT_TRUE(w.StatusBar1->Panel(1)->styleSheet().isEmpty());
}

// Nothing the unit shows is current once its port is lost: the values and
// lamps look stale, as for a silent unit, until a report comes again.
TEST_F(WindowPort, ALostPortLooksStaleUntilTheNextReport)
{
    auto& w = OpenOnLink();
    w.Core.AssembleReceived(ExampleReport());
    const auto shownLive = [&w] {
        QStringList live;
        for (QWidget* shown : std::initializer_list<QWidget*>{w.LEDC, w.LPOW, w.RD_Date, w.Lamps[0], w.Lamps[15]})
            if (shown->isEnabled())
                live << shown->objectName();
        return live;
    };
    ASSERT_EQ(shownLive().size(), 5);

    Unplug();
    AdvanceSeconds(35);
    EXPECT_EQ(shownLive(), QStringList()) << "35 s after the loss";
    EXPECT_TRUE(w.StatusBar1->Panel(1)->styleSheet().contains(QStringLiteral("red")));

    PlugIn();
    AdvanceSeconds(1);
    ASSERT_TRUE(w.Core.PortOpened());
    EXPECT_EQ(shownLive(), QStringList()) << "open again, but nothing new from the unit yet";

    w.Core.AssembleReceived(OtherReport());
    EXPECT_EQ(shownLive().size(), 5);
    EXPECT_EQ(w.LEDC->text(), QStringLiteral("199V"));
}

TEST_F(WindowFixture, ThePortListFollowsAnAdapterPluggedInWhileTheWindowIsOpen)
{
    ASSERT_TRUE(QDir().mkpath(temp.file(QStringLiteral("dev"))));
    ASSERT_TRUE(QDir().mkpath(temp.file(QStringLiteral("no-sysfs"))));
    auto& w = Open(SettingsWithHistory());
    ASSERT_EQ(w.CommPortNoBox1->findText(QStringLiteral("COM36")), -1);

    QSignalSpy replaced(w.CommPortNoBox1, &TCommPortNoBox::portsReplaced);
    ASSERT_TRUE(QDir().mkpath(temp.file(QStringLiteral("no-sysfs/ttyUSB3"))));
    temp.write(QStringLiteral("dev/ttyUSB3"), "");
    ASSERT_TRUE(replaced.wait(10000)) << "the safety limit only";
    EXPECT_NE(w.CommPortNoBox1->findText(QStringLiteral("COM36")), -1);
}
