#pragma once
// The main window owns every piece of running state: its controls, the
// serial component, the receive time-out, the stopwatch and the fields
// below. Its handlers live in the subsystem folders they belong to:
//   report/MainWindowReceive.cpp      receiving, dispatch, decoding, dumps, CSV
//   serial/MainWindowPort.cpp         opening the port, port list changes
//   shell/MainWindowLayout.cpp        the controls and their places
//   shell/MainWindowLog.cpp           the history writer and the communication list
//   shell/MainWindowStartup.cpp       start-up, settings, exit
//   shell/MainWindowActions.cpp       remarks, counters, list menu, analysis switch, launcher
//   instruments/MainWindowInterval.cpp  the interval measurement
// Everything runs on the user-interface thread; the serial component hands
// its notifications over to it.
#include "report/CsvRecord.h"
#include "report/FrameAssembler.h"
#include "report/ReportFrame.h"
#include "serial/PortDevices.h"
#include "history/HistoryFile.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Platform;
class PerformanceCounter;
class TComm;
class QtCommEventLoop;
class TCommPortNoBox;
class TPanelLamp;
class TVxStopWatch;
class TRadioGroup;
class TStatusBar;
class TCommList;
class TFixedLabel;
class TAboutBox;
class TSendForm;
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

class TQV_Monitor_Form : public QWidget, private FrameAssembler::Sink {
    Q_OBJECT
public:
    // Where the window finds what lies outside it.
    struct Environment {
        Platform& platform;
        PerformanceCounter& counter;
        QString settingsPath;                       // the settings file beside the executable
        QString sysfsTtyDir = QStringLiteral("/sys/class/tty");
    };

    // Creating the window runs the start-up sequence.
    explicit TQV_Monitor_Form(const Environment& environment, QWidget* parent = nullptr);
    // Destroying it writes the settings back.
    ~TQV_Monitor_Form() override;

    // True when the first-run prompt was cancelled: the program ends at once.
    bool StartupCancelled() const { return startupCancelled_; }
    // True once the operator confirmed the exit (or a signal asked for it).
    bool Ending() const { return ending_; }
    // Ends as a confirmed exit does, without asking: port closed, settings
    // written when the window is destroyed.
    void EndProgram();

    // --- controls, by their designer names -------------------------------
    QWidget* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;   // exit
    QToolButton* ToolButton2 = nullptr;   // reset: hidden for good at start
    QToolButton* ToolButton3 = nullptr;   // open the port again
    QToolButton* ToolButton4 = nullptr;   // log separation utility
    QToolButton* ToolButton10 = nullptr;  // version dialog
    QToolButton* ToolButton5 = nullptr;   // send console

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
    QTimer* TimeOut_1 = nullptr;

    TAboutBox* AboutBox = nullptr;
    TSendForm* SendForm = nullptr;

    // --- non-visual parts and state -------------------------------------
    std::unique_ptr<QtCommEventLoop> CommLoop;
    std::unique_ptr<TComm> Comm1;
    FrameAssembler Assembler;             // RxBuffer and RxCount
    ReportFrame LastFrame;
    std::int32_t ReceivedCount = 0;
    std::int32_t NgCount = 0;
    bool PortOpened = false;
    QString LogFileName;
    bool SizeCheckEnabled = true;
    bool KeepLogOpen = false;
    HistoryFile History;
    QString StartDir;
    bool MeasureArmed = false;
    bool MeasureRunning = false;
    CsvScales Csv;
    PortDevices Devices;

    // --- receiving (report/) ---------------------------------------------
    void Comm1CommReceive(TComm& Sender, std::uint16_t Size);
    // The assembling part of the receive handler, for one notification's
    // bytes: starts the time-out and assembles them.
    void AssembleReceived(std::string_view bytes);
    void TimeOut_1Timer();
    // Enables the receive time-out; a running one is not restarted.
    void StartReceiveTimeout();
    void DispatchFrame(const ReportFrame& report);
    void DecodeReport(const ReportFrame& report);
    void DumpFrame(std::string_view data, std::size_t length, unsigned kind);
    void WriteCsvRecord(const ReportFrame& report);

    // --- the history writer (shell/) -------------------------------------
    // Texts are code page 932 bytes, as they go into the history file.
    void WriteLog(int RecordType, int Code, const std::string& Text);
    void WriteSysLog(int Code, const std::string& Text);
    void BuildLogRecord(int RecordType, int Code, int ContinuationCount, const std::string& Text,
                        const std::vector<std::string>& ContinuationLines, const std::string& BaseName);
    void AddListLine(const std::string& Text, int RecordType);
    void TrimList(int LineCount);
    void AppendLogFile(const std::string& Line, const std::vector<std::string>& ContinuationLines,
                       int ContinuationCount, const std::string& BaseName);
    // Writes the records held back while a notification was handled.
    void ReleaseHistory();
    void ShowHistoryError(int error);
    // LogFileName without its extension, worked out again only when the
    // name changes: every record needs it.
    const std::string& HistoryBase();
    QString HistoryBaseOf;
    std::string HistoryBaseText;

    // --- port control (serial/) ------------------------------------------
    static QString ComPortName(int Number);
    static int DigitsToInt(const QString& Text);
    void OpenCommPort();
    void Function3_Click();
    void CPortNo1Change();
    void Comm1CommLost(TComm& Sender);

    // --- start-up and exit (shell/) --------------------------------------
    void Function1_Click();

    // --- operator actions (shell/) ---------------------------------------
    void MenoWriteButtonClick();
    void Button2Click();
    void CopytoClipboard1Click();
    void ClrALL1Click();
    void CheckBox2Click();
    void ToolButton4Click();
    void ToolBar1Click();                 // version dialog
    void ToolButton5Click();              // send console
    void ListBox1ContextMenu(const QPoint& position);
    // The remark history of the remark box, oldest first.
    QStringList RemarkHistory() const;

    // --- interval measurement (instruments/) -----------------------------
    void L_Time_mesuClick();
    void MeasureInterval();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // FrameAssembler::Sink: what a completed report and a finished block do.
    void stopTimeout() override;
    void reportCompleted(const ReportFrame& report) override;
    void notificationAssembled(std::string_view bytes) override;

    void FormCreate();
    void FormDestroy();
    void BuildLayout();
    void BuildToolBar();
    void BuildRemarkBar();
    void BuildMonitorPage();
    void BuildCommunicationPage();
    void BuildSettingsPage();
    void BuildPortPage(QWidget* page);
    void BuildHistoryOptionsPage(QWidget* page);
    void ConnectHandlers();
    void CreateSerialComponent();
    void ReadSettings(const Settings& settings);
    void ApplySwitches(const Settings& settings);
    bool RunFirstRunPrompt();
    void ShowHistoryFileName();
    void WriteSettings();
    void LaunchUtility(const QString& filePart);
    // Runs a handler; an exception is shown by the standard exception report.
    void Guarded(const std::function<void()>& handler);

    Platform& platform_;
    PerformanceCounter& counter_;
    QString settingsPath_;
    QString sysfsTtyDir_;
    bool startupCancelled_ = false;
    bool ending_ = false;
};
