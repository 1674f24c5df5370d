#pragma once
// The main window: a view of the monitor core. It shows what the core tells
// (MonitorObserver) and its handlers call the core; the road itself (port,
// framing, decoding, history) lives in the core.
//   MainWindowLayout.cpp     the controls and their places
//   MainWindowReceive.cpp    the monitor page following the core's reports
//   MainWindowLog.cpp        the communication list following the records
//   MainWindowPort.cpp       port choice, opening, loss and silence shown
//   MainWindowStartup.cpp    start-up, settings shown, exit
//   MainWindowActions.cpp    remarks, counters, list menu, analysis switch, launcher
//   MainWindowInterval.cpp   the interval measurement
// Everything runs on the user-interface thread.
#include "monitor/MonitorObserver.h"
#include "monitor/MonitorSwitches.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MonitorCore;
class Platform;
class PerformanceCounter;
class TCommPortNoBox;
class TPanelLamp;
class TVxStopWatch;
class TRadioGroup;
class TStatusBar;
class TCommList;
class TFixedLabel;
class TAboutBox;
class TSendForm;
struct MonitorSwitches;
struct Settings;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;

class TQV_Monitor_Form : public QWidget, private MonitorObserver {
    Q_OBJECT
public:
    // Where the window finds what lies outside it.
    struct Environment {
        MonitorCore& core;
        Platform& platform;
        PerformanceCounter& counter;
        QString sysfsTtyDir = QStringLiteral("/sys/class/tty");
        // Opens the dashboard; none: the button is hidden.
        std::function<void()> openDashboard = {};
        // Runs once the settings are loaded and the history is chosen, just
        // before the core starts: parts that follow the core from its first
        // record on (the reading store) are made here.
        std::function<void()> beforeStart = {};
        // Watched for adapters plugged in and pulled out.
        QString devFolder = QStringLiteral("/dev");
    };

    // Creating the window runs the start-up sequence.
    explicit TQV_Monitor_Form(const Environment& environment, QWidget* parent = nullptr);
    // Destroying it ends the core's run: port closed, settings written back.
    ~TQV_Monitor_Form() override;

    // True when the first-run prompt was cancelled: the program ends at once.
    bool StartupCancelled() const { return startupCancelled_; }
    // True once the operator confirmed the exit (or a signal asked for it).
    bool Ending() const { return ending_; }
    // Ends as a confirmed exit does, without asking: port closed, settings
    // written when the window is destroyed.
    void EndProgram();
    // Port closed, settings written, history closed (once; the destructor
    // calls it too). Non-zero when the settings could not be written.
    int FormDestroy();

    MonitorCore& Core;

    // --- controls, by their designer names -------------------------------
    QWidget* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;   // exit
    QToolButton* ToolButton2 = nullptr;   // reset: hidden for good at start
    QToolButton* ToolButton3 = nullptr;   // open the port again
    QToolButton* ToolButton4 = nullptr;   // log separation utility
    QToolButton* ToolButton10 = nullptr;  // version dialog
    QToolButton* ToolButton5 = nullptr;   // send console
    QToolButton* ToolButton6 = nullptr;   // dashboard

    QFrame* TopPanel1 = nullptr;
    QLabel* Label_Remark = nullptr;       // "備考"
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;       // "書込み"

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;         // "表示"
    QWidget* TabSheet2 = nullptr;         // "通信"
    QWidget* TabSheet11 = nullptr;        // "設定"
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheet4 = nullptr;         // "通信パラメータ"
    QWidget* TabSheet5 = nullptr;         // "履歴オプション"

    TFixedLabel* RD_Date = nullptr;
    TFixedLabel* Label5 = nullptr;
    TFixedLabel* RecCount_ = nullptr;
    TFixedLabel* LB_NG = nullptr;
    TFixedLabel* LIDC = nullptr;
    TFixedLabel* LEDC = nullptr;
    TFixedLabel* LIHF = nullptr;
    TFixedLabel* LFRQ = nullptr;
    TFixedLabel* LTH1 = nullptr;
    TFixedLabel* LTH2 = nullptr;
    TFixedLabel* LPOW = nullptr;
    QPushButton* Button2 = nullptr;       // "受信数消去"
    QLabel* Label42 = nullptr;            // "インターバル時間"
    QPushButton* L_Time_mesu = nullptr;   // "計測"
    TVxStopWatch* VxStopWatch1 = nullptr;
    // PNL1..PNL8 then PNL11..PNL18: the order of the status bits.
    std::array<TPanelLamp*, 16> Lamps{};

    TCommList* ListBox1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* ClrALL1 = nullptr;
    QAction* CopytoClipboard1 = nullptr;

    TCommPortNoBox* CommPortNoBox1 = nullptr;
    TRadioGroup* RadioGroup2 = nullptr;

    QCheckBox* CheckBox1 = nullptr;       // "Read Data Dump"
    QCheckBox* CheckBox2 = nullptr;       // "受信データ解析処理有効"
    QCheckBox* CheckBox3 = nullptr;       // "RealTime Dump Mode"
    QCheckBox* CheckBox5 = nullptr;       // "データ収集処理有効"
    QCheckBox* CheckBox6 = nullptr;       // "変化のみ記録"
    QCheckBox* CheckBox7 = nullptr;       // "履歴ファイル制限有効"
    QCheckBox* CheckBox8 = nullptr;       // "CSVデータ作成"
    QCheckBox* Data_LOG_Check = nullptr;  // "データ履歴機能有効"
    QLabel* Label26 = nullptr;            // history file name
    QLabel* Label28 = nullptr;            // history folder

    TStatusBar* StatusBar1 = nullptr;

    TAboutBox* AboutBox = nullptr;
    TSendForm* SendForm = nullptr;

    // --- window state ----------------------------------------------------
    QString StartDir;
    bool MeasureArmed = false;
    bool MeasureRunning = false;

    // --- port control (MainWindowPort.cpp) --------------------------------
    static QString ComPortName(int Number);
    static int DigitsToInt(const QString& Text);
    void Function3_Click();
    void CPortNo1Change();

    // --- start-up and exit ------------------------------------------------
    void Function1_Click();

    // --- operator actions -------------------------------------------------
    void MenoWriteButtonClick();
    void Button2Click();
    void CopytoClipboard1Click();
    void ClrALL1Click();
    void CheckBox2Click();
    void ToolButton4Click();
    void ToolBar1Click();                 // version dialog
    void ToolButton5Click();              // send console
    void ToolButton6Click();              // dashboard
    void ListBox1ContextMenu(const QPoint& position);
    // The remark history of the remark box, oldest first.
    QStringList RemarkHistory() const;

    // --- interval measurement ---------------------------------------------
    void L_Time_mesuClick();
    void MeasureInterval();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // MonitorObserver: the display follows the core.
    void reportArrived() override;
    void reportDecoded(const Reading& reading, bool shown) override;
    void reportRefused(int ngCount) override;
    void countersReset() override;
    void eventHappened(const Event& event) override;
    void recordWritten(int recordType, std::string_view text) override;
    void historyFailed(int error) override;
    void problem(const QString& message) override;
    void exceptionRaised(const QString& message) override;

    void ShowPortOpened(int port);
    void ShowPortState(int port);
    void ShowOpenFailed(int port);
    void ShowWhyNotOpened(const QString& reason);
    void ShowPortLost(int port);
    void ShowSilence();
    void ShowResumed();
    void OfferPortChoice();
    void ShowStale(bool stale);
    void ShowPortPanel(const QString& text, bool alarming);
    void AddListLine(std::string_view Text, int RecordType);
    void TrimList(int LineCount);
    void BindSwitch(QCheckBox* box, bool MonitorSwitches::*field);
    void FormCreate();
    void BuildLayout();
    void BuildToolBar();
    void BuildRemarkBar();
    void BuildMonitorPage();
    void BuildCommunicationPage();
    void BuildSettingsPage();
    void BuildPortPage(QWidget* page);
    void BuildHistoryOptionsPage(QWidget* page);
    void ConnectHandlers();
    void ReadSettings(const Settings& settings);
    void ApplySwitches(const Settings& settings);
    bool ChooseHistoryFile();
    bool RunFirstRunPrompt();
    void ShowHistoryFileName();
    void WriteSettings();
    void LaunchUtility(const QString& filePart);
    // Runs a handler; an exception is shown by the standard exception report.
    void Guarded(const std::function<void()>& handler);

    Platform& platform_;
    PerformanceCounter& counter_;
    QString sysfsTtyDir_;
    QString devFolder_;
    std::function<void()> openDashboard_;
    std::function<void()> beforeStart_;
    bool startupCancelled_ = false;
    bool ending_ = false;
    bool destroyed_ = false;
    bool problemShown_ = false;
    bool staleShown_ = false;
};
