// Start-up and exit: settings in, first-run prompt, first record, port list,
// port opening; at the end the port closed and the settings written back.
#include "shell/MainWindow.h"

#include "serial/Comm.h"
#include "serial/CommPortNoBox.h"
#include "settings/IniFile.h"
#include "shell/Platform.h"
#include "shell/RadioGroup.h"
#include "settings/Settings.h"
#include "shell/StatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

constexpr int HighestSpeedIndex = 7;

int SpeedIndexOf(int bps)
{
    if (bps < 0)
        return -1;
    return bps > HighestSpeedIndex ? HighestSpeedIndex : bps;
}

} // namespace

void TQV_Monitor_Form::FormCreate()
{
    StartDir = QDir::currentPath();
    const QString settingsFolder = QFileInfo(settingsPath_).absolutePath();
    const Settings settings =
        ::ReadSettings(IniFile::Load(settingsPath_.toStdString()), settingsFolder.toStdString());
    ReadSettings(settings);
    ToolButton2->hide();
    ApplySwitches(settings);
    if (LogFileName.isEmpty() && !RunFirstRunPrompt()) {
        startupCancelled_ = true;
        platform_.ShowMessage(QStringLiteral("プログラムを終了します"));
        return;
    }
    ShowHistoryFileName();
    PageControl1->setCurrentWidget(TabSheet1);
    CheckBox5->setChecked(settings.Auto_Start);
    MeasureArmed = false;
    MeasureRunning = false;
    Assembler.discard();
    WriteSysLog(0, "System Started");
    CommPortNoBox1->setPortDevices(Devices);
    CommPortNoBox1->TryRefreshPorts();
    OpenCommPort();
    StatusBar1->setPanelText(0, QStringLiteral("Norvik Electronics CO.LTD"));
}

void TQV_Monitor_Form::ReadSettings(const Settings& settings)
{
    setWindowTitle(QString::fromStdString(settings.FormCaption));
    Devices = settings.Devices;
    Comm1->setPortDevices(Devices);
    if (CommInRange(settings.Comm)) {
        Comm1->setPort(static_cast<std::uint8_t>(settings.Comm));
    } else {
        // Not a port number: port 0 names no device, so the opening fails
        // visibly and the operator picks a port.
        Comm1->setPort(0);
        platform_.ShowMessage(QStringLiteral("Comm=%1 is not a port number (0-255); port 0 is used.")
                                  .arg(settings.Comm));
    }
    RadioGroup2->setItemIndex(SpeedIndexOf(settings.BPS));
    LogFileName = QString::fromStdString(settings.LogName);
    CheckBox1->setChecked(settings.RDD);
    CheckBox2->setChecked(settings.VIEW);
    CheckBox3->setChecked(settings.RDM);
    CheckBox6->setChecked(settings.diffentDataOnly);
    CheckBox7->setChecked(settings.FileSizeCheck);
    CheckBox8->setChecked(settings.CsvData);
    SizeCheckEnabled = settings.FileSizeCheck;
    KeepLogOpen = settings.No_Close;
    Data_LOG_Check->setChecked(settings.Data_Log);
    CheckBox5->setChecked(settings.Auto_Start);
    Csv = settings.Csv;
}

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

bool TQV_Monitor_Form::RunFirstRunPrompt()
{
    const QString chosen = platform_.AskSaveFileName(
        QStringLiteral("履歴ファイル名を設定してください"),
        QStringLiteral("Event Log File (*.log);;Text Files (*.txt);;All Files (*)"), QStringLiteral("log"));
    if (chosen.isEmpty())
        return false;
    LogFileName = QFileInfo(chosen).absoluteFilePath();
    return true;
}

void TQV_Monitor_Form::ShowHistoryFileName()
{
    const QFileInfo file(LogFileName);
    Label26->setText(file.fileName());
    const QString folder = file.absolutePath() + (file.absolutePath().endsWith(QLatin1Char('/')) ? "" : "/");
    Label28->setText(folder);
    Label28->setToolTip(folder);
}

void TQV_Monitor_Form::Function1_Click()
{
    if (platform_.Confirm(QStringLiteral("Welcome to Quenmark.\n\r ....Exit now?")))
        EndProgram();
}

void TQV_Monitor_Form::FormDestroy()
{
    History.Close();
    WriteSettings();
}

void TQV_Monitor_Form::WriteSettings()
{
    const WrittenSettings values{windowTitle().toStdString(),
                                 LogFileName.toStdString(),
                                 Comm1->Port(),
                                 RadioGroup2->ItemIndex(),
                                 CheckBox1->isChecked(),
                                 CheckBox2->isChecked(),
                                 CheckBox3->isChecked(),
                                 CheckBox6->isChecked(),
                                 CheckBox7->isChecked(),
                                 CheckBox8->isChecked(),
                                 Data_LOG_Check->isChecked()};
    IniFile file = IniFile::Load(settingsPath_.toStdString());
    WriteBackSettings(file, values);
    std::string error;
    if (!file.Save(settingsPath_.toStdString(), error))
        platform_.ShowException(QStringLiteral("%1 に書き込めません").arg(settingsPath_));
}
