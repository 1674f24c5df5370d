#include "shell/MainWindow.h"

#include "instruments/SendConsole.h"
#include "serial/Comm.h"
#include "serial/CommPortNoBox.h"
#include "serial/QtCommEventLoop.h"
#include "shell/AboutBox.h"
#include "shell/CommList.h"
#include "shell/Platform.h"
#include "shell/RepaintLimiter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QAction>
#include <QCoreApplication>

TQV_Monitor_Form::TQV_Monitor_Form(const Environment& environment, QWidget* parent)
    : QWidget(parent),
      platform_(environment.platform),
      counter_(environment.counter),
      settingsPath_(environment.settingsPath),
      sysfsTtyDir_(environment.sysfsTtyDir)
{
    setObjectName(QStringLiteral("QV_Monitor_Form"));
    CreateSerialComponent();
    BuildLayout();
    // Five repaints a second at most, however fast reports arrive.
    new RepaintLimiter(this, std::chrono::milliseconds(200));
    ConnectHandlers();
    FormCreate();
    AboutBox = new TAboutBox(this);
    SendForm = new TSendForm(this);
    SendForm->setSender([this](std::string_view text) { Comm1->SendString(text); });
    SendForm->setExceptionReport([this](const QString& message) { platform_.ShowException(message); });
}

TQV_Monitor_Form::~TQV_Monitor_Form()
{
    FormDestroy();
    // The component closes an open port itself; it goes before the loop
    // that its notifications use.
    Comm1.reset();
    CommLoop.reset();
}

void TQV_Monitor_Form::CreateSerialComponent()
{
    CommLoop = std::make_unique<QtCommEventLoop>(
        this, [this](const std::string& message) { platform_.ShowException(QString::fromStdString(message)); });
    Comm1 = std::make_unique<TComm>(*CommLoop);
    // The window's stored values: 38400 bit/s whatever speed is selected, no handshake.
    Comm1->setBaudRate(38400);
    Comm1->setBaudRateUserDefined(38400);
    Comm1->setFlowControls({});
    Comm1->OnCommReceive = [this](TComm& sender, std::uint16_t size) { Comm1CommReceive(sender, size); };
    Comm1->OnCommLost = [this](TComm& sender) { Comm1CommLost(sender); };
}

void TQV_Monitor_Form::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        platform_.ShowException(QString::fromUtf8(error.what()));
    }
}

void TQV_Monitor_Form::EndProgram()
{
    if (PortOpened)
        Comm1->Close();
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

void TQV_Monitor_Form::ConnectHandlers()
{
    auto guarded = [this](void (TQV_Monitor_Form::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(ToolButton1, &QToolButton::clicked, this, guarded(&TQV_Monitor_Form::Function1_Click));
    connect(ToolButton3, &QToolButton::clicked, this, guarded(&TQV_Monitor_Form::Function3_Click));
    connect(ToolButton4, &QToolButton::clicked, this, guarded(&TQV_Monitor_Form::ToolButton4Click));
    connect(ToolButton10, &QToolButton::clicked, this, guarded(&TQV_Monitor_Form::ToolBar1Click));
    connect(ToolButton5, &QToolButton::clicked, this, guarded(&TQV_Monitor_Form::ToolButton5Click));
    connect(Button1, &QPushButton::clicked, this, guarded(&TQV_Monitor_Form::MenoWriteButtonClick));
    connect(Button2, &QPushButton::clicked, this, guarded(&TQV_Monitor_Form::Button2Click));
    connect(L_Time_mesu, &QPushButton::clicked, this, guarded(&TQV_Monitor_Form::L_Time_mesuClick));
    connect(ClrALL1, &QAction::triggered, this, guarded(&TQV_Monitor_Form::ClrALL1Click));
    connect(CopytoClipboard1, &QAction::triggered, this, guarded(&TQV_Monitor_Form::CopytoClipboard1Click));
    connect(ListBox1, &QListWidget::customContextMenuRequested, this, &TQV_Monitor_Form::ListBox1ContextMenu);
    connect(CheckBox2, &QCheckBox::toggled, this, guarded(&TQV_Monitor_Form::CheckBox2Click));
    connect(CommPortNoBox1, &TCommPortNoBox::userChangedText, this, guarded(&TQV_Monitor_Form::CPortNo1Change));
    connect(TimeOut_1, &QTimer::timeout, this, guarded(&TQV_Monitor_Form::TimeOut_1Timer));
}
