// Start-up and exit: the settings in effect shown on the controls, the
// first-run prompt, the core started; at the end the confirmed exit.
#include "shell/MainWindow.h"

#include "history/HistoryName.h"
#include "monitor/MonitorCore.h"
#include "serial/CommPortNoBox.h"
#include "settings/Settings.h"
#include "shell/Platform.h"
#include "shell/RadioGroup.h"
#include "shell/StatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

// Settings come first because the controls below are filled from them, and Core.Start() comes
// last, once a usable history name is known. When the name prompt is given up, startupCancelled_
// is set and the function returns, so the core is never started from here.
void TQV_Monitor_Form::FormCreate()
{
    StartDir = QDir::currentPath();
    const Settings& settings = Core.LoadSettings();
    ReadSettings(settings);
    ToolButton2->hide();
    ApplySwitches(settings);
    if (!ChooseHistoryFile()) {
        startupCancelled_ = true;
        // A stop signal ended the prompt: nobody is there to read a box.
        if (!Core.StopRequested())
            platform_.ShowMessage(QStringLiteral("プログラムを終了します"));
        return;
    }
    ShowHistoryFileName();
    PageControl1->setCurrentWidget(TabSheet1);
    CheckBox5->setChecked(settings.Auto_Start);
    MeasureArmed = false;
    MeasureRunning = false;
    CommPortNoBox1->setPortDevices(settings.Devices);
    CommPortNoBox1->TryRefreshPorts();
    CommPortNoBox1->FollowPlugs(devFolder_);
    if (beforeStart_)
        beforeStart_();
    Core.Start();
    // A problem reported before this point already stands in panel 0, and the text set here would
    // overwrite it.
    if (!problemShown_)
        StatusBar1->setPanelText(0, QStringLiteral("Norvik Electronics CO.LTD"));
}

// Speed and switches are read from Core, so the controls show what it has in effect; only the
// caption and the auto-start box use the argument. Call it after Core.LoadSettings().
void TQV_Monitor_Form::ReadSettings(const Settings& settings)
{
    setWindowTitle(QString::fromStdString(settings.FormCaption));
    RadioGroup2->setItemIndex(Core.SpeedIndex());
    // A copy, so that all boxes are set from one snapshot even if a signal sent by setChecked
    // changes Core.Switches on the way.
    const MonitorSwitches switches = Core.Switches;
    CheckBox1->setChecked(switches.readDataDump);
    CheckBox2->setChecked(switches.analysis);
    CheckBox3->setChecked(switches.realTimeDump);
    CheckBox6->setChecked(switches.changesOnly);
    CheckBox7->setChecked(switches.fileSizeCheck);
    CheckBox8->setChecked(switches.csvData);
    Data_LOG_Check->setChecked(switches.dataLog);
    CheckBox5->setChecked(settings.Auto_Start);
}

// Port and speed are only greyed out, while the note and debug controls disappear. The greying is
// not final: OfferPortChoice enables both again after a failed open or a lost port, whatever
// PORT_SELECT says.
void TQV_Monitor_Form::ApplySwitches(const Settings& settings)
{
    CommPortNoBox1->setEnabled(settings.PORT_SELECT);
    RadioGroup2->setEnabled(settings.PORT_SELECT);
    CheckBox2->setEnabled(settings.Report);
    Label_Remark->setVisible(settings.NOTE_FUNCTION);
    ComboBox1->setVisible(settings.NOTE_FUNCTION);
    Button1->setVisible(settings.NOTE_FUNCTION);
    CheckBox3->setVisible(settings.DEBUG_FUNCTION);
    CheckBox1->setVisible(settings.DEBUG_FUNCTION);
}

bool TQV_Monitor_Form::ChooseHistoryFile()
{
    if (Core.LogFileName().isEmpty() && !RunFirstRunPrompt())
        return false;
    // A name that cannot hold records (a folder, a device) is refused and
    // asked for again, until a usable one is chosen or the prompt cancelled.
    for (;;) {
        // Read anew on each pass, because the prompt below replaces the name in the core. A name
        // that was already set is checked here too, without a prompt first.
        const std::string problem = HistoryNameProblem(Core.LogFileName().toStdString());
        if (problem.empty())
            return true;
        if (Core.StopRequested())
            return false;
        platform_.ShowMessage(QString::fromStdString(problem));
        if (!RunFirstRunPrompt())
            return false;
    }
}

// On false the core keeps the name it had. A stop request counts as a cancel even if a file was
// chosen.
bool TQV_Monitor_Form::RunFirstRunPrompt()
{
    const QString chosen = platform_.AskSaveFileName(
        QStringLiteral("履歴ファイル名を設定してください"),
        QStringLiteral("Event Log File (*.log);;Text Files (*.txt);;All Files (*)"), QStringLiteral("log"));
    if (chosen.isEmpty() || Core.StopRequested())
        return false;
    // Stored as an absolute path, so a later change of the working directory cannot move the
    // history file.
    Core.setLogFileName(QFileInfo(chosen).absoluteFilePath());
    return true;
}

void TQV_Monitor_Form::ShowHistoryFileName()
{
    const QFileInfo file(Core.LogFileName());
    Label26->setText(file.fileName());
    // Only the root folder already ends in a slash: "/data/a.log" gives "/data/", and "/a.log"
    // gives "/" instead of "//".
    const QString folder = file.absolutePath() + (file.absolutePath().endsWith(QLatin1Char('/')) ? "" : "/");
    Label28->setText(folder);
    Label28->setToolTip(folder);
}

void TQV_Monitor_Form::Function1_Click()
{
    if (platform_.Confirm(QStringLiteral("Welcome to Quenmark.\n\r ....Exit now?")))
        EndProgram();
}

void TQV_Monitor_Form::problem(const QString& message)
{
    problemShown_ = true;
    StatusBar1->setPanelText(0, message);
    StatusBar1->Panel(0)->setToolTip(message);
}
