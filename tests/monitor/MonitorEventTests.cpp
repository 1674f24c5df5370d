// The events of the monitor core, without a window: each kind with its
// number, time, port or name and its text, the same text as its history
// record, and numbers that go on across restarts.
#include "monitor/CoreFixture.h"

#include "history/TextCodec.h"
#include "serial/Comm.h"
#include "support/PseudoTerminal.h"

#include <QFile>

namespace {

// The parts of an event that can be compared exactly. The time is left out and has a test of its
// own.
struct Told {
    std::string kind;
    std::int64_t seq;
    std::optional<int> port;
    std::string user;
    QString text;
    bool recorded;
    bool operator==(const Told&) const = default;
};

std::vector<Told> ToldOf(const std::vector<Event>& events)
{
    std::vector<Told> told;
    for (const Event& e : events)
        told.push_back({std::string(EventKindName(e.kind)), e.seq, e.port, e.user, e.Text(), e.recorded});
    return told;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Told.
// Without it a failed comparison would not print readable events.
void PrintTo(const Told& t, std::ostream* out)
{
    *out << t.kind << " #" << t.seq << " port " << (t.port ? std::to_string(*t.port) : "-") << " user '" << t.user
         << "' '" << t.text.toStdString() << "'" << (t.recorded ? " recorded" : "");
}

// Leaves out events that are not marked as recorded, which gives the texts the history should
// hold, in order.
QStringList RecordedTexts(const std::vector<Event>& events)
{
    QStringList texts;
    for (const Event& e : events)
        if (e.recorded)
            texts << e.Text();
    return texts;
}

} // namespace

TEST_F(CoreFixture, EachThingThatHappensIsOneNumberedEventWithTheTextOfItsRecord)
{
    // The settings name this link and not the terminal itself. A second terminal with another path
    // can then take the place of the first, as when an adapter is plugged in again.
    const QString link = temp.file(QStringLiteral("unit-line"));
    auto first = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(QFile::link(QString::fromStdString(first->slavePath()), link));
    StartOnDevice(3, link);
    core->AssembleReceived(ExampleReport());
    // Five seconds without a report, noticed by Tick, give the event "No Report 5s"; the next
    // report then gives "Report Resumed".
    AdvanceSeconds(5);
    core->Tick();
    core->AssembleReceived(OtherReport());
    // CR and LF each become one space, hence the two spaces in the expected text.
    core->WriteRemark(QStringLiteral("炉 A\r\nchecked"), "tanaka");
    first->closeMaster();
    // The loss is noticed through the event loop, so the link may be changed only after the core
    // has let go of the port.
    ASSERT_TRUE(WaitFor([this] { return !core->PortOpened(); }));
    QFile::remove(link);
    first.reset();
    PseudoTerminal second;
    ASSERT_TRUE(QFile::link(QString::fromStdString(second.slavePath()), link));
    // The retry is made by Tick, which finds the second terminal behind the same link.
    core->Tick();
    core->Finish();

    const std::vector<Told> expected{
        {"started", 1, {}, "", "System Started", true},
        {"port_opened", 2, 3, "", "Comm Open Complete Port.3", true},
        {"silence", 3, {}, "", "No Report 5s", true},
        {"resumed", 4, {}, "", "Report Resumed", true},
        {"remark", 5, {}, "tanaka", "炉 A  checked", true},
        {"port_lost", 6, 3, "", "Comm Lost Port.3", true},
        {"port_reopened", 7, 3, "", "Comm Open Complete Port.3", true},
        {"stopped", 8, {}, "", "System Stopped", false},
    };
    EXPECT_EQ(ToldOf(log.events), expected);
    QStringList systemAndRemarks = HistoryTexts();
    // The history also holds the records made for the reports themselves. Only system, port,
    // silence and remark texts are kept, as only these have an event to compare with.
    systemAndRemarks.removeIf([](const QString& text) { return !text.startsWith(QLatin1String("System"))
                                                           && !text.startsWith(QLatin1String("Comm"))
                                                           && !text.contains(QLatin1String("Report "))
                                                           && !text.startsWith(QStringLiteral("炉")); });
    EXPECT_EQ(systemAndRemarks, RecordedTexts(log.events)) << "the record's text is the event's, byte for byte";
}

TEST_F(CoreFixture, AnEventIsStampedWithTheWallClockInMilliseconds)
{
    clock.now = QDateTime::fromMSecsSinceEpoch(1700000000123);
    Start();
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front().timeMilliseconds, 1700000000123);
}

TEST_F(CoreFixture, AFailedOpeningAndABadSettingAreEventsWithTheirRecordsText)
{
    // 300 is refused and the port becomes 0, which has no device. One bad setting thus leads to
    // three events after "started": the problem, the failed opening and its reason.
    Start("[Port]\nComm=300\n");
    const std::vector<Told> expected{
        {"started", 1, {}, "", "System Started", true},
        {"settings_problem", 2, {}, "", "Comm=300 is not a port number", true},
        {"port_open_failed", 3, 0, "", "Comm Open Error Port.0", true},
        {"port_open_reason", 4, 0, "", "Port.0: names no device", true},
    };
    EXPECT_EQ(ToldOf(log.events), expected);
    EXPECT_EQ(HistoryTexts(), RecordedTexts(log.events));
}

TEST_F(CoreFixture, EventNumbersGoOnAcrossACleanStopAndJumpPastTheMarkAfterACrash)
{
    Start();
    core->WriteRemark(QStringLiteral("one"));
    // Starting without a port setting has already used the numbers 1 to 3, so the remark is the
    // fourth event.
    ASSERT_EQ(log.events.back().seq, 4);
    core->Finish();  // "stopped" is 5
    core.reset();
    log.events.clear();

    // The same temporary folder is used again, and with it the stored number mark, so the new core
    // goes on counting from there.
    Start();
    EXPECT_EQ(log.events.front().seq, 6) << "a clean stop leaves no gap";
    core.reset();  // a crash: no Finish, the mark stays a block ahead
    log.events.clear();

    Start();
    // Without Finish the exact last number was not stored. Numbering goes on from the mark, which
    // leaves a gap but cannot give a number twice.
    EXPECT_EQ(log.events.front().seq, 6 + MonitorCore::EventNumberBlock);
    EXPECT_TRUE(QFile::exists(temp.file(QStringLiteral("history.evseq"))));
}

TEST_F(CoreFixture, AReportsOwnRecordsComeBeforeTheResumedEventItCaused)
{
    PseudoTerminal line;
    StartOnDevice(2, QString::fromStdString(line.slavePath()), "[Data]\nCSV-DATA=1\n");
    AdvanceSeconds(5);
    core->Tick();
    // Counted after the silence record, so the difference at the end is what the report added: its
    // own records plus the one for "Report Resumed".
    const qsizetype before = HistoryTexts().size();
    core->AssembleReceived(ExampleReport());
    ASSERT_EQ(log.events.back().kind, EventKind::Resumed);
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("Report Resumed"));
    EXPECT_GT(HistoryTexts().size(), before + 1) << "the report's own records went first";
}

namespace {

// Asks the core for a record and an event while it is told of an opening,
// and for one more record when the first is written.
class AsksWhileTold : public MonitorObserver {
public:
    // Takes a reference to the pointer because the listener is made before the core. The pointer
    // must be set before the first event arrives.
    explicit AsksWhileTold(MonitorCore*& core) : core_(core) {}

private:
    void eventHappened(const Event& event) override
    {
        // Happen below leads to another call of this method with a Remark. Without this check each
        // remark would ask for the next one, without end.
        if (event.kind != EventKind::PortOpened)
            return;
        core_->WriteSysLog(0, "asked while told");
        core_->Happen({.kind = EventKind::Remark, .text = "an event while told", .recorded = true});
    }
    void recordWritten(int, std::string_view text) override
    {
        // Matches the first text alone, so the record asked for here does not ask for another.
        if (text == "asked while told")
            core_->WriteSysLog(0, "asked in turn");
    }
    MonitorCore*& core_;
};

} // namespace

TEST_F(CoreFixture, WhatAListenerAsksForWhileItIsToldFollowsOnceEveryListenerHasHeard)
{
    PseudoTerminal line;
    MonitorCore* asked = nullptr;
    AsksWhileTold first(asked);
    // Written out instead of calling the fixture's Start, which would attach the log first; here
    // the asking listener has to come before it.
    temp.write(QStringLiteral("quenmark.ini"), "[LogFile]\nLogName=" + temp.file(QStringLiteral("history.log")).toUtf8()
                                                   + "\n[Devices]\nCOM7=" + QByteArray::fromStdString(line.slavePath())
                                                   + "\n[Port]\nComm=7\n");
    core = std::make_unique<MonitorCore>(
        MonitorCore::Environment{clock, counter, temp.file(QStringLiteral("quenmark.ini"))});
    asked = core.get();
    core->addObserver(first);  // told before the log, which must still hear in order
    core->addObserver(log);
    core->LoadSettings();
    core->Start();

    // The log hears "port_opened" before "remark", although the remark was asked for by a listener
    // that was told earlier. Requests made during a notice wait until the notice has reached
    // everyone.
    EXPECT_EQ(log.notices, (QStringList{QStringLiteral("started"), QStringLiteral("port_opened 7"),
                                        QStringLiteral("remark")}));
    EXPECT_EQ(HistoryTexts(), (QStringList{QStringLiteral("System Started"), QStringLiteral("Comm Open Complete Port.7"),
                                           QStringLiteral("asked while told"), QStringLiteral("an event while told"),
                                           QStringLiteral("asked in turn")}))
        << "what was asked for in turn waits for what was asked before it";
    ASSERT_EQ(log.events.size(), 3u);
    // The plain record asked for between the two events uses up no event number.
    EXPECT_EQ(log.events[2].seq, log.events[1].seq + 1);
}

TEST_F(CoreFixture, AByteFromTheSendConsoleGoesToTheUnitAndIsAnEventWithNoRecord)
{
    PseudoTerminal line;
    StartOnDevice(2, QString::fromStdString(line.slavePath()));
    const qsizetype records = HistoryTexts().size();
    // Drops the events of the start, so the one left is that of the byte.
    log.events.clear();

    core->SendByte(50, "operator");

    // 50 is 0x32: the value goes out as one raw byte, not as the two digits "50".
    EXPECT_EQ(line.receive(1), std::string(1, '\x32'));
    ASSERT_EQ(log.events.size(), 1u);
    const Event& sent = log.events.front();
    EXPECT_EQ(sent.kind, EventKind::ByteSent);
    EXPECT_EQ(sent.text, "Byte Sent 50 (output setting 50 %)");
    EXPECT_EQ(sent.port, 2);
    EXPECT_EQ(sent.user, "operator");
    EXPECT_FALSE(sent.recorded);
    EXPECT_GT(sent.seq, 0);
    EXPECT_EQ(HistoryTexts().size(), records) << "the history keeps no record of a byte sent";
}
