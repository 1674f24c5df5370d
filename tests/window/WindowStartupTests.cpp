// Start-up and exit of the real main window: settings, first-run prompt,
// first records, port opening and retry, exit confirmation, write-back.
#include "window/WindowFixture.h"

#include "serial/Comm.h"
#include "instruments/SendConsole.h"
#include "serial/CommPortNoBox.h"
#include "shell/AboutBox.h"
#include "shell/RadioGroup.h"
#include "shell/StatusBar.h"
#include "support/PseudoTerminal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include "shell/CommList.h"
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <sys/stat.h>

namespace {

// Builds the settings section that ties a COM number to a device file, so port 7 on /dev/x gives
// "[Devices]", then "COM7=/dev/x". It ends with a line feed, so another section can follow it
// directly.
QByteArray DevicesSection(int port, const std::string& device)
{
    return "[Devices]\nCOM" + QByteArray::number(port) + "=" + QByteArray::fromStdString(device) + "\n";
}

} // namespace

// A good start leaves exactly two records, in this order. The stamps are compared as fixed text,
// so the clock the window reads must stand still in these tests.
TEST_F(WindowFixture, FirstRecordsAreSystemStartedThenTheOpenedPort)
{
    PseudoTerminal line;
    auto& w = Open(SettingsWithHistory("[Port]\nComm=7\n" + DevicesSection(7, line.slavePath())));

    const QStringList lines = HistoryLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("0002,00,000,07/17/2007/20:39:05,System Started"));
    EXPECT_EQ(lines[1], QStringLiteral("0002,00,000,07/17/2007/20:39:05,Comm Open Complete Port.7"));
    EXPECT_TRUE(w.Core.PortOpened());
    EXPECT_EQ(w.StatusBar1->panelText(0), QStringLiteral("Norvik Electronics CO.LTD"));
    EXPECT_EQ(w.StatusBar1->panelText(1), QStringLiteral("COMM:7"));
    // ToolButton3 is the button for trying the port again, so it stays out of sight when the first
    // opening succeeds.
    EXPECT_TRUE(w.ToolButton3->isHidden());
    EXPECT_TRUE(w.ToolButton2->isHidden());
    EXPECT_EQ(w.CommPortNoBox1->currentText(), QStringLiteral("COM7"));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
    // The label shows the name as the settings spell it, while the file on disk is written with
    // the ending ".Log".
    EXPECT_EQ(w.Label26->text(), QStringLiteral("history.log"));
    EXPECT_EQ(w.Label28->text(), temp.path() + "/");
    EXPECT_EQ(ListLines().constFirst(), QStringLiteral("[2007 Jul/17 20:39:05] Sys.> System Started"));
}

// Settings without a Comm entry start on port 0, which has no device, so this is the plain way to
// a failed opening.
TEST_F(WindowFixture, FailedOpeningOfPortZeroOffersTheRetryAndTheSelection)
{
    auto& w = Open(SettingsWithHistory());

    // Skips "System Started". The second field is 01 for both error records, against 00 for a
    // successful opening, and the reason has a record of its own.
    EXPECT_EQ(HistoryLines().mid(1), (QStringList{QStringLiteral("0002,01,000,07/17/2007/20:39:05,Comm Open Error Port.0"),
                                                  QStringLiteral("0002,01,000,07/17/2007/20:39:05,Port.0: names no device")}));
    EXPECT_FALSE(w.Core.PortOpened());
    EXPECT_EQ(w.StatusBar1->panelText(1), QStringLiteral("Open Error COMM:0"));
    // The panel has room only for the short text, so the reason goes into its tool tip.
    EXPECT_EQ(w.StatusBar1->Panel(1)->toolTip(), QStringLiteral("Port.0: names no device"));
    EXPECT_FALSE(w.ToolButton3->isHidden());
    // The port list and the speed are opened to the operator after a failure, so that another port
    // can be tried without a new start.
    EXPECT_TRUE(w.CommPortNoBox1->isEnabled());
    EXPECT_TRUE(w.RadioGroup2->isEnabled());
}

TEST_F(WindowFixture, RetryAfterChoosingAnotherPortOpensIt)
{
    PseudoTerminal line;
    // The file names a device for COM12 but no Comm entry, so start-up tries port 0 and fails.
    // That leaves the window in the state this test needs.
    auto& w = Open(SettingsWithHistory(DevicesSection(12, line.slavePath())));
    ASSERT_FALSE(w.Core.PortOpened());

    // The operator types the port into the list box.
    w.CommPortNoBox1->lineEdit()->clear();
    // The port follows the text at each key. "COM1" is passed on the way to "COM12", so the number
    // is checked after the last key.
    QTest::keyClicks(w.CommPortNoBox1->lineEdit(), QStringLiteral("COM12"));
    EXPECT_EQ(w.Core.Comm1->Port(), 12);
    // Index 0 is the speed 1200. The choice is stored in BaudRate(), while BaudRateUserDefined(),
    // the speed the line runs at, is left alone.
    w.RadioGroup2->setItemIndex(0);
    w.Function3_Click();

    EXPECT_TRUE(w.Core.PortOpened());
    EXPECT_TRUE(w.ToolButton3->isHidden());
    EXPECT_EQ(w.StatusBar1->panelText(1), QStringLiteral("COMM:12"));
    EXPECT_EQ(w.StatusBar1->Panel(1)->toolTip(), QString()) << "why it failed before no longer holds";
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("Comm Open Complete Port.12"));
    EXPECT_EQ(w.Core.Comm1->BaudRate(), 1200) << "the selected speed is recorded";
    EXPECT_EQ(w.Core.Comm1->BaudRateUserDefined(), 38400) << "the line stays at 38400";

    // Once open, the button only hides.
    w.Function3_Click();
    EXPECT_TRUE(w.ToolButton3->isHidden());
    // A single opening record after two clicks shows that the second click did not open the port
    // again.
    EXPECT_EQ(HistoryTexts().count(QStringLiteral("Comm Open Complete Port.12")), 1);
}

// Port numbers end at 255. Typing "COM256" passes through 2 and 25, which are accepted; 256 is
// refused and the port stays at 25.
TEST_F(WindowFixture, PortNumberAboveTwoHundredFiftyFiveGoesToTheExceptionReport)
{
    // PORT_SELECT=1 keeps the list usable whether or not COM3 can be opened on the machine running
    // the test.
    auto& w = Open(SettingsWithHistory("[SYSTEM]\nPORT_SELECT=1\n[Port]\nComm=3\n"));
    w.CommPortNoBox1->lineEdit()->clear();
    QTest::keyClicks(w.CommPortNoBox1->lineEdit(), QStringLiteral("COM256"));
    // The error arrives through the platform's exception report and does not come out of
    // keyClicks.
    ASSERT_FALSE(platform.exceptions.isEmpty());
    EXPECT_EQ(w.Core.Comm1->Port(), 25) << "the last accepted number stays";
}

// DigitsToInt joins all digits of the text and skips everything else, so "C1O2M" gives 12. Text
// without a digit gives -1, which cannot be mistaken for port 0, and a number too large for an int
// throws.
TEST_F(WindowFixture, DigitsAndPortNames)
{
    EXPECT_EQ(TQV_Monitor_Form::ComPortName(7), QStringLiteral("COM7"));
    EXPECT_EQ(TQV_Monitor_Form::DigitsToInt(QStringLiteral("C1O2M")), 12);
    EXPECT_EQ(TQV_Monitor_Form::DigitsToInt(QStringLiteral("CPortNo1")), 1);
    EXPECT_EQ(TQV_Monitor_Form::DigitsToInt(QStringLiteral("COM")), -1);
    EXPECT_THROW(TQV_Monitor_Form::DigitsToInt(QStringLiteral("99999999999")), std::exception);
}

TEST_F(WindowFixture, NoSettingsFileStartsWithEveryDefaultAndPromptsForTheHistoryFile)
{
    // The answer must be set before the window opens, because the prompt for the history file
    // comes during start-up.
    platform.saveFileAnswer = temp.file(QStringLiteral("press.log"));
    auto& w = OpenExisting();

    ASSERT_EQ(platform.prompts.size(), 1);
    EXPECT_EQ(platform.prompts[0][0], QStringLiteral("履歴ファイル名を設定してください"));
    EXPECT_EQ(platform.prompts[0][2], QStringLiteral("log"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quenmark QV 1.0"));
    EXPECT_EQ(w.Core.Comm1->Port(), 0);
    // The default speed is index 1, the same number that is written back as BPS=1 on closing.
    EXPECT_EQ(w.RadioGroup2->ItemIndex(), 1);
    for (QCheckBox* box : {w.CheckBox1, w.CheckBox2, w.CheckBox3, w.CheckBox6, w.CheckBox7, w.CheckBox8, w.Data_LOG_Check})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_FALSE(w.CheckBox5->isChecked());
    EXPECT_FALSE(w.CheckBox2->isEnabled());
    EXPECT_TRUE(w.ComboBox1->isHidden());
    EXPECT_TRUE(w.Button1->isHidden());
    EXPECT_TRUE(w.CheckBox1->isHidden());
    EXPECT_TRUE(w.CheckBox3->isHidden());
    // Disabled by the switch, enabled again by the failed opening of port 0.
    EXPECT_TRUE(w.CommPortNoBox1->isEnabled());
    EXPECT_EQ(HistoryTexts(QStringLiteral("press.Log")).constFirst(), QStringLiteral("System Started"));

    Close();
    const QString written = Settings();
    const QStringList keys{"FormCaption=Quenmark QV 1.0", "LogName=" + temp.file(QStringLiteral("press.log")),
                           "Comm=0", "BPS=1", "RDD=1", "VIEW=1", "RDM=1", "diffentDataOnly=1", "FileSizeCheck=1",
                           "CSV-DATA=1", "Data_Log=1"};
    // The settings are written on Close() even though there was no file before, so the first run
    // leaves a complete set of the ordinary keys.
    for (const QString& key : keys)
        EXPECT_TRUE(written.contains(key)) << key.toStdString() << " in\n" << written.toStdString();
    // These switches are not put into a file written from the defaults, so whoever needs one has
    // to add it by hand.
    for (const char* never : {"Auto_Start", "No_Close", "PORT_SELECT", "Report", "NOTE_FUNCTION", "DEBUG_FUNCTION"})
        EXPECT_FALSE(written.contains(QLatin1String(never))) << never;
}

// No answer is prepared for the file prompt, which counts as cancelling it. Start-up then stops
// before the first record and before the port is tried.
TEST_F(WindowFixture, CancelledFirstRunPromptEndsWithoutRecordOrPortAndPromptsAgainNextTime)
{
    auto& w = OpenExisting();
    EXPECT_TRUE(w.StartupCancelled());
    EXPECT_EQ(platform.messages, QStringList{QStringLiteral("プログラムを終了します")});
    EXPECT_FALSE(w.Core.PortOpened());
    EXPECT_EQ(w.ListBox1->lineCount(), 0);
    Close();
    EXPECT_TRUE(QDir(temp.path()).entryList({QStringLiteral("*.Log")}).isEmpty());
    // The empty name is written back, and it is what makes the next start ask again. Either kind
    // of line ending is accepted.
    EXPECT_TRUE(Settings().contains(QStringLiteral("LogName=\n")) || Settings().contains(QStringLiteral("LogName=\r\n")));

    platform.saveFileAnswer = temp.file(QStringLiteral("press.log"));
    OpenExisting();
    // The fake platform outlives both windows, so its list holds the prompt of each start: one and
    // one make two.
    EXPECT_EQ(platform.prompts.size(), 2);
}

TEST_F(WindowFixture, AHistoryNameThatIsAFolderOrADeviceIsRefusedAndAskedForAgain)
{
    // One name is a device and the other a folder; both exist, but neither can hold a history.
    for (const QString& unusable : {QStringLiteral("/dev/full"), temp.path()}) {
        SCOPED_TRACE(unusable.toStdString());
        // The platform keeps its lists from one round to the next, so they are cleared for the
        // counts of 1 below to hold in the second round too.
        platform.messages.clear();
        platform.prompts.clear();
        platform.saveFileAnswer = temp.file(QStringLiteral("press.log"));
        auto& w = Open("[LogFile]\nLogName=" + unusable.toUtf8() + "\n");
        ASSERT_EQ(platform.messages.size(), 1);
        EXPECT_TRUE(platform.messages[0].startsWith(unusable + QStringLiteral(" is not a file")))
            << platform.messages[0].toStdString();
        EXPECT_EQ(platform.prompts.size(), 1);
        EXPECT_EQ(w.Core.LogFileName(), temp.file(QStringLiteral("press.log")));
        EXPECT_EQ(HistoryTexts(QStringLiteral("press.Log")).constFirst(), QStringLiteral("System Started"));
        Close();
    }
    // The history file takes the ending ".Log", so using a refused name would have left one of
    // these two files behind.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/dev/full.Log")));
    EXPECT_FALSE(QFile::exists(temp.path() + QStringLiteral(".Log")));
}

TEST_F(WindowFixture, SwitchesAndSettingsReachTheControls)
{
    auto& w = Open(SettingsWithHistory("[SYSTEM]\nFormCaption=Line 3\nVIEW=0\nReport=1\nNOTE_FUNCTION=1\n"
                                       "[Debug]\nDEBUG_FUNCTION=1\nRDM=0\n[Port]\nBPS=9\n"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Line 3"));
    // BPS=9 is beyond the last choice and ends at index 7.
    EXPECT_EQ(w.RadioGroup2->ItemIndex(), 7);
    EXPECT_TRUE(w.CheckBox2->isEnabled());
    EXPECT_FALSE(w.CheckBox2->isChecked());
    EXPECT_FALSE(w.CheckBox3->isChecked());
    EXPECT_FALSE(w.ComboBox1->isHidden());
    EXPECT_FALSE(w.CheckBox1->isHidden());
    EXPECT_EQ(w.RD_Date->text(), QStringLiteral("更新停止")) << "start-up unchecking the analysis box runs its handler";

    w.Core.AssembleReceived(ExampleReport());
    EXPECT_EQ(w.RD_Date->text(), QStringLiteral("更新停止")) << "nothing is decoded while analysis is off";
}

// A "no" must leave everything as it was: the window is not ending and the port is still open. A
// "yes" closes the port at once, while the window itself still exists.
TEST_F(WindowFixture, ExitAnsweredNoChangesNothingAndYesClosesThePort)
{
    PseudoTerminal line;
    auto& w = Open(SettingsWithHistory("[Port]\nComm=9\n" + DevicesSection(9, line.slavePath())));
    ASSERT_TRUE(w.Core.PortOpened());

    platform.confirmAnswer = false;
    w.Function1_Click();
    EXPECT_EQ(platform.questions, QStringList{QStringLiteral("Welcome to Quenmark.\n\r ....Exit now?")});
    EXPECT_FALSE(w.Ending());
    EXPECT_TRUE(w.Core.Comm1->IsOpen());

    platform.confirmAnswer = true;
    w.Function1_Click();
    EXPECT_TRUE(w.Ending());
    EXPECT_FALSE(w.Core.Comm1->IsOpen());
    // Changed after the exit was confirmed but before Close(). It still reaches the file, because
    // the settings are taken from the controls when the window closes.
    w.CheckBox8->setChecked(false);
    Close();
    EXPECT_TRUE(Settings().contains(QStringLiteral("CSV-DATA=0")));
    EXPECT_TRUE(Settings().contains(QStringLiteral("Comm=9")));
    // No control stands for this section, so writing the settings back must leave entries it does
    // not manage in place.
    EXPECT_TRUE(Settings().contains(QStringLiteral("COM9=")) ) << "the Devices section is kept";
}

TEST_F(WindowFixture, SettingsThatCannotBeWrittenAreReportedAndTheProgramStillEnds)
{
    Open(SettingsWithHistory());
    ::chmod(temp.fileStd(QStringLiteral("quenmark.ini")).c_str(), 0444);
    Close();
    ASSERT_FALSE(platform.exceptions.isEmpty());
    EXPECT_EQ(platform.exceptions.constLast(), temp.file(QStringLiteral("quenmark.ini")) + QStringLiteral(" に書き込めません"));
}

// 300 does not fit the range 0 to 255. It is replaced by 0 and not cut down to a byte, which would
// give 44 and quietly open some other port.
TEST_F(WindowFixture, CommOutsideTheByteRangeFallsBackToPortZeroAndSaysSo)
{
    auto& w = Open(SettingsWithHistory("[Port]\nComm=300\n"));
    EXPECT_EQ(w.Core.Comm1->Port(), 0);
    EXPECT_TRUE(platform.messages.isEmpty()) << "no box stands between start-up and recording";
    // The notice stands after "System Started" and before the opening is tried, so the history
    // explains why port 0 was used.
    EXPECT_EQ(HistoryTexts(), (QStringList{QStringLiteral("System Started"), QStringLiteral("Comm=300 is not a port number"),
                                           QStringLiteral("Comm Open Error Port.0"), QStringLiteral("Port.0: names no device")}));
    // The notice takes panel 0, because panel 1 is needed for the result of the opening.
    EXPECT_EQ(w.StatusBar1->panelText(0), QStringLiteral("Comm=300 is not a port number (0-255); port 0 is used"));
}

TEST_F(WindowFixture, TitleBarCannotCloseTheWindowButAConfirmedExitCan)
{
    auto& w = Open(SettingsWithHistory());
    w.show();
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // close() returns false when the window refuses the close event, so a close from the program
    // is held back just like one from the window manager.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());

    platform.confirmAnswer = true;
    // The exit button asks its question, and the prepared "yes" lifts the refusal for the close
    // that follows.
    w.ToolButton1->click();
    EXPECT_TRUE(w.close());
}

TEST_F(WindowFixture, VersionDialogAndSendConsoleOpenBesideTheWindowAndOnlyHide)
{
    auto& w = Open(SettingsWithHistory());
    w.show();
    w.ToolButton10->click();
    w.ToolButton5->click();
    EXPECT_TRUE(w.AboutBox->isVisible());
    EXPECT_TRUE(w.SendForm->isVisible());
    // The dialog must not be modal, or it would block the monitor while reports come in.
    EXPECT_FALSE(w.AboutBox->isModal());
    EXPECT_EQ(w.AboutBox->windowTitle(), QStringLiteral("バージョン情報"));

    // OK and close() only hide the two windows. The pointers in the main window stay valid, and
    // the next click can show the same objects again.
    w.AboutBox->OKButton->click();
    EXPECT_FALSE(w.AboutBox->isVisible());
    w.SendForm->close();
    EXPECT_FALSE(w.SendForm->isVisible());
    w.ToolButton10->click();
    EXPECT_TRUE(w.AboutBox->isVisible()) << "shown again, the same dialog";
}

TEST_F(WindowFixture, TheDashboardButtonComesAfterTheOthersAndOpensTheDashboard)
{
    auto& plain = Open(SettingsWithHistory());
    EXPECT_TRUE(plain.ToolButton6->isHidden()) << "no dashboard to open";
    Close();

    int opened = 0;
    // The second window is built by hand, because it needs a callback that Open() was not given.
    // The core comes first, since the window's environment refers to it.
    core = std::make_unique<MonitorCore>(
        MonitorCore::Environment{platform, counter, temp.file(QStringLiteral("quenmark.ini"))});
    window = std::make_unique<TQV_Monitor_Form>(TQV_Monitor_Form::Environment{
        *core, platform, counter, temp.file(QStringLiteral("no-sysfs")), [&opened] { ++opened; }});
    auto& w = *window;
    // The window is shown before positions are compared, because the layout places the buttons
    // only then.
    w.show();
    EXPECT_FALSE(w.ToolButton6->isHidden());
    EXPECT_GT(w.ToolButton6->x(), w.ToolButton5->x()) << "placed after the existing buttons";
    w.ToolButton6->click();
    EXPECT_EQ(opened, 1);
}
