// The receive road through the real main window: bytes in, monitor page,
// communication list and history file out.
#include "window/WindowFixture.h"

#include "instruments/PanelLamp.h"
#include "shell/StatusBar.h"
#include "support/PseudoTerminal.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include "shell/CommList.h"
#include <QTimer>

namespace {

// Switches on every record a single report can cause, so a test sees dumps, CSV and raw bytes
// together. The keys are matched as text, so "diffentDataOnly" has to keep this spelling.
const QByteArray AllOptionsOn = "[Debug]\nRDD=1\nRDM=1\n[SYSTEM]\nVIEW=1\nCSV-DATA=1\n[LogFile]\ndiffentDataOnly=1\nData_Log=1\n";

} // namespace

// Follows one 29-byte report from its digits to the captions. 220 shows as 220V, 045 as 04.5A, 123
// as 12.3A, 0500 as 050.0% and 0200 as 020.0kHz; 035 and 040 are the two temperatures, and 0FFF
// appears in the status panel as F0,FF. Leading zeros stay, so the captions keep their width.
TEST_F(WindowFixture, WorkedExampleReachesEveryCaptionLampAndTheRawByteRecord)
{
    auto& w = Open(SettingsWithHistory());
    w.Core.AssembleReceived(ExampleReport());

    EXPECT_EQ(w.LEDC->text(), QStringLiteral("220V"));
    EXPECT_EQ(w.LIDC->text(), QStringLiteral("04.5A"));
    EXPECT_EQ(w.LIHF->text(), QStringLiteral("12.3A"));
    EXPECT_EQ(w.LPOW->text(), QStringLiteral("050.0%"));
    EXPECT_EQ(w.LFRQ->text(), QStringLiteral("020.0kHz"));
    EXPECT_EQ(w.LTH1->text(), QStringLiteral("035℃"));
    EXPECT_EQ(w.LTH2->text(), QStringLiteral("040℃"));
    EXPECT_EQ(w.StatusBar1->panelText(2), QStringLiteral("Staus:F0,FF"));
    EXPECT_EQ(w.RD_Date->text(), QStringLiteral("07/17/2007 20:39:05"));
    EXPECT_EQ(w.RecCount_->text(), QStringLiteral("1"));
    EXPECT_EQ(w.Label5->text(), QString());
    // The counters show XXXXX until they first have something to count. A good report moves
    // RecCount_ but leaves the NG caption in that state.
    EXPECT_EQ(w.LB_NG->text(), QStringLiteral("XXXXX"));

    // Lamps PNL1..PNL8, PNL11..PNL18: Ready, Heat ON, Heat Ready on; the rest off.
    const std::array<bool, 16> expected{true, false, true, true, false, false, false, false,
                                        false, false, false, false, false, false, false, false};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(w.Lamps[i]->_ON(), expected[i]) << w.Lamps[i]->objectName().toStdString();

    // The raw record holds the first nine bytes of the report as decimal character codes:
    // "220045123" becomes 50,50,48,48,52,53,49,50,51.
    EXPECT_TRUE(HistoryLines().contains(QStringLiteral("0000,02,000,07/17/2007/20:39:05,50,50,48,48,52,53,49,50,51")));
}

// The log text is in the Japanese code page, where 81 8E is the single character ℃. The file must
// receive the two bytes unchanged while the list shows them decoded, so the two outputs are
// checked separately.
TEST_F(WindowFixture, DegreeSignReachesTheHistoryFileAsTwoCodePageBytes)
{
    auto& w = Open(SettingsWithHistory());
    w.Core.WriteSysLog(0, "\x81\x8E");
    EXPECT_TRUE(temp.read(QStringLiteral("history.Log")).contains("20:39:05,\x81\x8E\r\n"));
    EXPECT_TRUE(ListLines().constLast().endsWith(QStringLiteral("Sys.> ℃")));
}

TEST_F(WindowFixture, OneReportWithEveryOptionOnWritesItsRecordsInOrder)
{
    auto& w = Open(SettingsWithHistory(AllOptionsOn));
    // Start-up has already written records of its own. Their number is used as an offset into both
    // the texts and the whole lines, which works because each record is one line.
    const int before = HistoryLines().size();
    w.Core.AssembleReceived(ExampleReport());

    const QStringList texts = HistoryTexts().mid(before);
    // The same 29 bytes are dumped twice, before and after the CSV and raw records. The second row
    // holds the 13 bytes left after 16, and its three empty cells are filled with nine blanks, so
    // trailing spaces are part of the expected text.
    const QStringList expected{
        QStringLiteral("Recive DATA"),
        QStringLiteral("ADRES +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F"),
        QStringLiteral("0000: 32 32 30 30 34 35 31 32 33 30 35 30 30 30 32 30"),
        QStringLiteral("0010: 30 30 33 35 30 34 30 30 46 46 46 78 0A         "),
        QStringLiteral("0.0,0.0,0.0,0.0,0.0,0.0,0.0,32,33"),
        QStringLiteral("50,50,48,48,52,53,49,50,51"),
        QStringLiteral("RealTime Read"),
        QStringLiteral("ADRES +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F"),
        QStringLiteral("0000: 32 32 30 30 34 35 31 32 33 30 35 30 30 30 32 30"),
        QStringLiteral("0010: 30 30 33 35 30 34 30 30 46 46 46 78 0A         "),
    };
    EXPECT_EQ(texts, expected);
    // Record types: dumps are system records, CSV and raw bytes received ones.
    const QStringList lines = HistoryLines().mid(before);
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("0000,00,000,")));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("0000,02,000,")));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("0002,00,000,")));
}

// With CheckBox6 ticked, a report equal to the one before it does not raise the counter, yet it is
// still recorded: five equal reports give a count of 1 and five CSV records. With the box cleared,
// the sixth equal report brings the count to 2.
TEST_F(WindowFixture, ChangeFilterCountsARepeatedReportOnceButRecordsItEveryTime)
{
    auto& w = Open(SettingsWithHistory(AllOptionsOn));
    w.CheckBox3->setChecked(false);
    for (int i = 0; i < 5; ++i)
        w.Core.AssembleReceived(ExampleReport());
    EXPECT_EQ(w.RecCount_->text(), QStringLiteral("1"));
    EXPECT_EQ(HistoryTexts().count(QStringLiteral("Recive DATA")), 5);
    EXPECT_EQ(HistoryTexts().count(QStringLiteral("0.0,0.0,0.0,0.0,0.0,0.0,0.0,32,33")), 5);

    w.CheckBox6->setChecked(false);
    w.Core.AssembleReceived(ExampleReport());
    EXPECT_EQ(w.RecCount_->text(), QStringLiteral("2"));
}

TEST_F(WindowFixture, UnfinishedLineWaitsForTheTimeOutWhichCountsOneNg)
{
    auto& w = Open(SettingsWithHistory());
    const std::string report = ExampleReport();
    w.Core.AssembleReceived(report.substr(0, 10));
    EXPECT_TRUE(w.Core.ReceiveTimeoutRunning()) << "the receive handler starts the time-out";
    // Feeding more without a notification does not restart it; only the
    // receive handler starts it, and a running one keeps its start.
    w.Core.StartReceiveTimeout();
    EXPECT_TRUE(w.Core.ReceiveTimeoutRunning());

    // 10 and 17 bytes make 27 of the 29, so the report is still open and neither counter may move.
    w.Core.AssembleReceived(report.substr(10, 17)); // 27 bytes, no line feed
    EXPECT_EQ(w.RecCount_->text(), QStringLiteral("XXXXX"));
    EXPECT_EQ(w.LB_NG->text(), QStringLiteral("XXXXX"));

    // The time-out handler is called directly, so the test need not wait for the real timer. It
    // drops the partial line, counts one NG, writes the record and leaves no time-out running.
    w.Core.TimeOut_1Timer();
    EXPECT_FALSE(w.Core.ReceiveTimeoutRunning());
    EXPECT_EQ(w.LB_NG->text(), QStringLiteral("1"));
    // The 27 bytes must be gone before the next report arrives; left in place, they would become
    // the start of that report and spoil it too.
    EXPECT_EQ(w.Core.Assembler().RxCount(), 0);
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("TimeOut"));

    w.Core.AssembleReceived(report);
    EXPECT_EQ(w.RecCount_->text(), QStringLiteral("1"));
    EXPECT_FALSE(w.Core.ReceiveTimeoutRunning()) << "a completed report stops the time-out";
}

// A unit that sends back to back leaves no pause for the time-out: a line
// with a lost or an extra byte is dropped at its own line feed, counted as
// a time-out, and the report right after it is kept.
TEST_F(WindowFixture, BrokenLinesAreDroppedAtTheirLineFeedAndTheReportsAfterThemKept)
{
    // With both dumps off, a good report leaves two records and a broken line one, so the expected
    // list stays short.
    auto& w = Open(SettingsWithHistory("[Debug]\nRDD=0\nRDM=0\n"));
    const std::string first = ExampleReport('a');
    const std::string second = ExampleReport('b');
    // Leaves out the byte at index 10, which makes the line one byte short. The next line repeats
    // that byte, which makes it one too long. Both keep their line feed, the point at which they
    // are dropped.
    const std::string lostByte = first.substr(0, 10) + first.substr(11);
    const std::string extraByte = first.substr(0, 11) + first.substr(10);
    const QString csv = QStringLiteral("0.0,0.0,0.0,0.0,0.0,0.0,0.0,32,33");
    const QString raw = QStringLiteral("50,50,48,48,52,53,49,50,51");
    const QString timeOut = QStringLiteral("TimeOut");
    const int before = HistoryTexts().size();

    // All four lines arrive in one notification, so no pause separates them. The six records come
    // in the order of the lines: CSV, raw and time-out, then the same three again.
    w.Core.AssembleReceived(first + lostByte + second + extraByte);
    EXPECT_EQ(HistoryTexts().mid(before), (QStringList{csv, raw, timeOut, csv, raw, timeOut}));
    EXPECT_EQ(w.RecCount_->text(), QStringLiteral("2"));
    EXPECT_EQ(w.LB_NG->text(), QStringLiteral("2"));
    EXPECT_EQ(w.Core.NgCount(), 2);
    EXPECT_FALSE(w.Core.ReceiveTimeoutRunning()) << "nothing followed the last broken line";

    // Bytes after a broken line are timed on their own; when they never
    // finish, the time-out drops them with one record more.
    w.Core.AssembleReceived(lostByte + second.substr(0, 5));
    // The broken line counts at once, from 2 to 3, without waiting for the timer. The five bytes
    // behind it are held, and the time-out now running belongs to them.
    EXPECT_EQ(w.Core.NgCount(), 3);
    EXPECT_TRUE(w.Core.ReceiveTimeoutRunning());
    EXPECT_EQ(w.Core.Assembler().RxCount(), 5);
    w.Core.TimeOut_1Timer();
    EXPECT_EQ(w.Core.NgCount(), 4);
    EXPECT_EQ(w.LB_NG->text(), QStringLiteral("4"));
    // Skips the six records of the first notification. One of the two left is for the broken line
    // and one for the five unfinished bytes.
    EXPECT_EQ(HistoryTexts().mid(before + 6), (QStringList{timeOut, timeOut}));
    EXPECT_EQ(w.RecCount_->text(), QStringLiteral("2"));
}

// The stopwatch lets waiting events run when the first report starts it; a
// notification handled then is queued, and the report after it in the
// interrupted notification stops the time-out again.
TEST_F(WindowFixture, ANotificationQueuedByTheStopwatchGetsARunningTimeOut)
{
    auto& w = Open(SettingsWithHistory("[Debug]\nRDM=0\n"));
    // Arms the stopwatch, so that the first report starts it and the second stops it.
    w.L_Time_mesuClick();
    const std::string waiting = OtherReport().substr(0, 12);
    // A zero timer fires only when events are processed. Here that happens inside the
    // AssembleReceived call below, so this notification arrives while the first one is still at
    // work.
    QTimer::singleShot(0, &w, [&w, waiting] { w.Core.AssembleReceived(waiting); });
    w.Core.AssembleReceived(ExampleReport('a') + ExampleReport('b'));

    EXPECT_FALSE(w.MeasureArmed) << "both reports were measured, so events did run in between";
    // Both full reports are used up, so the 12 bytes left are those of the queued notification.
    // They hold no line feed and can leave only through more bytes or the time-out.
    EXPECT_EQ(w.Core.Assembler().RxCount(), 12);
    EXPECT_TRUE(w.Core.ReceiveTimeoutRunning()) << "the waiting bytes must not wait for ever";
}

TEST_F(WindowFixture, CommunicationListHoldsThreeHundredAndOneLines)
{
    auto& w = Open(SettingsWithHistory());
    for (int i = 0; i < 400; ++i)
        w.Core.WriteSysLog(0, "line " + std::to_string(i));
    EXPECT_EQ(w.ListBox1->lineCount(), 301);
    EXPECT_TRUE(ListLines().constLast().endsWith(QStringLiteral("Sys.> line 399")));
    EXPECT_TRUE(ListLines().constFirst().endsWith(QStringLiteral("Sys.> line 99")));
    // lineCount() is right before the flush; count() and the selected row are read after it. Rows
    // start at 0, so the newest of 301 lines is row 300.
    w.ListBox1->flush();
    EXPECT_EQ(w.ListBox1->count(), 301);
    EXPECT_EQ(w.ListBox1->currentRow(), 300) << "the newest line is selected";
}

// The first argument of WriteLog chooses the prefix: type 0 gives "R> ", type 3 a comma, and type
// 5 neither prefix nor stamp. The list shows all 150 characters of the long text, so the cut to
// 100 applies to the file alone.
TEST_F(WindowFixture, ListLinesCarryTheStampAndThePrefixOfTheirRecordType)
{
    auto& w = Open(SettingsWithHistory());
    const std::string longText(150, 'a');
    w.Core.WriteLog(0, 0, longText);
    w.Core.WriteLog(3, 0, "remark");
    w.Core.WriteLog(5, 0, "bare");
    const QStringList lines = ListLines();
    EXPECT_EQ(lines[lines.size() - 3], QStringLiteral("[2007 Jul/17 20:39:05] R> ") + QString(150, QLatin1Char('a')));
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("[2007 Jul/17 20:39:05] ,remark"));
    EXPECT_EQ(lines[lines.size() - 1], QStringLiteral("bare"));
    // The file keeps 100 bytes of the text.
    EXPECT_TRUE(HistoryLines().contains(QStringLiteral("0000,00,000,07/17/2007/20:39:05,") + QString(100, QLatin1Char('a'))));
}

TEST_F(WindowFixture, VanishedHistoryFolderShowsTheErrorAndLosesNoRecord)
{
    const QString folder = temp.file(QStringLiteral("logs"));
    QDir().mkpath(folder);
    temp.write(QStringLiteral("quenmark.ini"), "[LogFile]\nLogName=" + (folder + "/press.log").toUtf8() + "\n");
    auto& w = OpenExisting();

    // Takes the history file with the folder, start-up records included. That is why the new file
    // further down holds just the two records written afterwards.
    QDir(folder).removeRecursively();
    w.Core.WriteSysLog(0, "while away");
    EXPECT_EQ(w.StatusBar1->panelText(1), QStringLiteral("I/O Error :2"));
    EXPECT_TRUE(ListLines().constLast().endsWith(QStringLiteral("Sys.> while away")));

    QDir().mkpath(folder);
    counter.ticks += counter.ticksPerSecond;  // the next attempt is due a second after the failed one
    w.Core.WriteSysLog(0, "back again");
    // The record that could not be written is kept and goes out ahead of the new one, so the file
    // stays in order of time. The list showed it at once, without waiting for the file.
    EXPECT_EQ(HistoryTexts(QStringLiteral("logs/press.Log")), (QStringList{QStringLiteral("while away"), QStringLiteral("back again")}));
}

TEST_F(WindowFixture, ASilentUnitIsShownStaleUntilItsReportsReturn)
{
    PseudoTerminal line;
    auto& w = Open(SettingsWithHistory("[Devices]\nCOM4=" + QByteArray::fromStdString(line.slavePath())
                                       + "\n[Port]\nComm=4\n[Alarm]\nSilenceSeconds=3\n"));
    ASSERT_TRUE(w.Core.PortOpened());
    w.Core.AssembleReceived(ExampleReport());
    // A strip of the "Ready" lamp beside its caption, inside its bevel.
    const auto leftStrip = [&w] { return w.Lamps[0]->grab().toImage().copy(1, 1, 12, w.Lamps[0]->height() - 2); };
    const QImage currentLamp = leftStrip();
    // Proves that the strip shows plain lamp colour and no caption, so a later difference comes
    // from the hatching and not from greyed text.
    EXPECT_EQ(currentLamp.pixelColor(6, w.Lamps[0]->height() / 2), w.Lamps[0]->_Color());
    // Moves the counter by exactly the three seconds of SilenceSeconds. The silence is noticed in
    // Tick(), so moving the counter alone would change nothing on the window.
    counter.ticks += 3 * counter.ticksPerSecond;
    w.Core.Tick();

    EXPECT_EQ(w.StatusBar1->panelText(1), QStringLiteral("受信なし"));
    EXPECT_TRUE(w.StatusBar1->Panel(1)->styleSheet().contains(QStringLiteral("red")));
    for (QWidget* stale : std::initializer_list<QWidget*>{w.LEDC, w.LPOW, w.RD_Date, w.Lamps[0], w.Lamps[15]})
        EXPECT_FALSE(stale->isEnabled()) << stale->objectName().toStdString();
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("No Report 3s"));

    // The lamps keep their places and colours; a lit one is hatched.
    ASSERT_TRUE(w.Lamps[0]->_ON());
    EXPECT_NE(leftStrip(), currentLamp) << "the lit lamp is hatched";

    // The report itself ends the stale state, with no Tick() in between: panel text, colour,
    // captions and lamps are all current when the call returns.
    w.Core.AssembleReceived(OtherReport());
    EXPECT_EQ(w.StatusBar1->panelText(1), QStringLiteral("COMM:4"));
    EXPECT_TRUE(w.StatusBar1->Panel(1)->styleSheet().isEmpty());
    EXPECT_TRUE(w.LEDC->isEnabled());
    EXPECT_TRUE(w.Lamps[0]->isEnabled());
    EXPECT_EQ(w.LEDC->text(), QStringLiteral("199V"));
}
