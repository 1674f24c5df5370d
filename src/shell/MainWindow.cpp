/*
 * Ties the window to the monitor core over the window's whole life. The constructor builds the
 * controls, registers as the core's observer, connects the handlers and only then runs the
 * start-up, so what the core reports during start-up already reaches the display. Operator input
 * goes to the core through guarded handlers and through check boxes bound to its switches. On the
 * way out the core is finished first and the observer removed after it.
 */
#include "shell/MainWindow.h"

#include "instruments/SendConsole.h"
#include "monitor/MonitorCore.h"
#include "monitor/OperatorName.h"
#include "serial/Comm.h"
#include "serial/CommPortNoBox.h"
#include "shell/AboutBox.h"
#include "shell/CommList.h"
#include "shell/Platform.h"
#include "shell/RadioGroup.h"
#include "shell/RepaintLimiter.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>
#include <QToolButton>

TQV_Monitor_Form::TQV_Monitor_Form(const Environment& environment, QWidget* parent)
    : QWidget(parent),
      Core(environment.core),
      platform_(environment.platform),
      counter_(environment.counter),
      sysfsTtyDir_(environment.sysfsTtyDir),
      devFolder_(environment.devFolder),
      openDashboard_(environment.openDashboard),
      beforeStart_(environment.beforeStart)
{
    setObjectName(QStringLiteral("QV_Monitor_Form"));
    BuildLayout();
    // Five repaints a second at most, however fast reports arrive.
    new RepaintLimiter(this, std::chrono::milliseconds(200));
    Core.addObserver(*this);
    // Comes after BuildLayout, so the check marks set there do not reach the core's switches; a
    // change made from here on does.
    ConnectHandlers();
    ToolButton6->setVisible(static_cast<bool>(openDashboard_));
    FormCreate();
    // AboutBox and SendForm are null until here, so nothing that FormCreate runs may use them. The
    // window is their parent and deletes them.
    AboutBox = new TAboutBox(this);
    SendForm = new TSendForm(this);
    SendForm->setSender([this](std::string_view text) {
        // The text goes out byte by byte. The cast keeps bytes from 0x80 up in the range 128 to
        // 255 where char is signed.
        for (const char byte : text)
            Core.SendByte(static_cast<std::uint8_t>(byte), OperatorLoginName());
    });
    SendForm->setExceptionReport([this](const QString& message) { platform_.ShowException(message); });
}

TQV_Monitor_Form::~TQV_Monitor_Form()
{
    // Finish may still report to the window, so the observer is removed only afterwards.
    FormDestroy();
    Core.removeObserver(*this);
}

int TQV_Monitor_Form::FormDestroy()
{
    // A second call returns 0 even when the first one failed; the error is told once.
    if (destroyed_)
        return 0;
    destroyed_ = true;
    const QString error = Core.Finish();
    if (error.isEmpty())
        return 0;
    // After a stop signal nobody may be there to answer a box: the failure
    // went to the history, and goes to standard error.
    if (Core.StopRequested())
        qCritical("%s", qPrintable(error));
    else
        platform_.ShowException(error);
    return 1;
}

void TQV_Monitor_Form::Guarded(const std::function<void()>& handler)
{
    // Qt does not expect exceptions to leave a slot. Those derived from std::exception are shown
    // and the program goes on; others pass through.
    try {
        handler();
    } catch (const std::exception& error) {
        platform_.ShowException(QString::fromUtf8(error.what()));
    }
}

void TQV_Monitor_Form::EndProgram()
{
    Core.ClosePort();
    // Set before quit(), because Qt 6 closes the windows as part of quitting and closeEvent would
    // refuse.
    ending_ = true;
    QCoreApplication::quit();
}

void TQV_Monitor_Form::closeEvent(QCloseEvent* event)
{
    // The title bar cannot end the program; the exit button is the way out.
    if (ending_ || startupCancelled_)
        event->accept();
    else
        event->ignore();
}

// Follows changes only: toggled is not emitted when a box is set to the state it already has.
void TQV_Monitor_Form::BindSwitch(QCheckBox* box, bool MonitorSwitches::*field)
{
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) { Core.Switches.*field = on; });
}

void TQV_Monitor_Form::ConnectHandlers()
{
    // The returned lambda holds copies of `this` and the handler, so it stays valid after this
    // function has returned.
    auto guarded = [this](void (TQV_Monitor_Form::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(ToolButton1, &QToolButton::clicked, this, guarded(&TQV_Monitor_Form::Function1_Click));
    connect(ToolButton3, &QToolButton::clicked, this, guarded(&TQV_Monitor_Form::Function3_Click));
    connect(ToolButton4, &QToolButton::clicked, this, guarded(&TQV_Monitor_Form::ToolButton4Click));
    connect(ToolButton10, &QToolButton::clicked, this, guarded(&TQV_Monitor_Form::ToolBar1Click));
    connect(ToolButton5, &QToolButton::clicked, this, guarded(&TQV_Monitor_Form::ToolButton5Click));
    connect(ToolButton6, &QToolButton::clicked, this, guarded(&TQV_Monitor_Form::ToolButton6Click));
    connect(Button1, &QPushButton::clicked, this, guarded(&TQV_Monitor_Form::MenoWriteButtonClick));
    connect(Button2, &QPushButton::clicked, this, guarded(&TQV_Monitor_Form::Button2Click));
    connect(L_Time_mesu, &QPushButton::clicked, this, guarded(&TQV_Monitor_Form::L_Time_mesuClick));
    connect(ClrALL1, &QAction::triggered, this, guarded(&TQV_Monitor_Form::ClrALL1Click));
    connect(CopytoClipboard1, &QAction::triggered, this, guarded(&TQV_Monitor_Form::CopytoClipboard1Click));
    connect(ListBox1, &QListWidget::customContextMenuRequested, this, &TQV_Monitor_Form::ListBox1ContextMenu);
    // CheckBox2 is connected twice. Slots run in the order of connection, so CheckBox2Click runs
    // before the analysis switch changes below.
    connect(CheckBox2, &QCheckBox::toggled, this, guarded(&TQV_Monitor_Form::CheckBox2Click));
    connect(CommPortNoBox1, &TCommPortNoBox::userChangedText, this, guarded(&TQV_Monitor_Form::CPortNo1Change));
    connect(RadioGroup2, &TRadioGroup::itemIndexChanged, this, [this](int index) { Core.setSpeedIndex(index); });
    BindSwitch(CheckBox1, &MonitorSwitches::readDataDump);
    BindSwitch(CheckBox3, &MonitorSwitches::realTimeDump);
    BindSwitch(CheckBox2, &MonitorSwitches::analysis);
    BindSwitch(CheckBox6, &MonitorSwitches::changesOnly);
    BindSwitch(CheckBox8, &MonitorSwitches::csvData);
    BindSwitch(Data_LOG_Check, &MonitorSwitches::dataLog);
    BindSwitch(CheckBox7, &MonitorSwitches::fileSizeCheck);
}

void TQV_Monitor_Form::exceptionRaised(const QString& message)
{
    platform_.ShowException(message);
}
