// The window's port control: which port the core opens, and how the port's
// state and the unit's silence are shown.
#include "shell/MainWindow.h"

#include "instruments/PanelLamp.h"
#include "monitor/Event.h"
#include "monitor/MonitorCore.h"
#include "serial/CommPortNoBox.h"
#include "serial/PortDevices.h"
#include "shell/FixedLabel.h"
#include "shell/RadioGroup.h"
#include "shell/StatusBar.h"

#include <QLabel>
#include <QToolButton>
#include <stdexcept>

QString TQV_Monitor_Form::ComPortName(int Number)
{
    return QStringLiteral("COM%1").arg(Number);
}

int TQV_Monitor_Form::DigitsToInt(const QString& Text)
{
    QString digits;
    for (const QChar c : Text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    if (digits.isEmpty())
        return -1;
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(digits).toStdString());
    return value;
}

void TQV_Monitor_Form::Function3_Click()
{
    if (!Core.PortOpened())
        Core.OpenCommPort();
    if (Core.PortOpened())
        ToolButton3->hide();
}

void TQV_Monitor_Form::CPortNo1Change()
{
    const int number = DigitsToInt(CommPortNoBox1->currentText());
    if (number == -1)
        return;
    if (number > PortDevices::MaxPort)
        throw std::out_of_range("Range check error: port number " + std::to_string(number) + " is above 255");
    Core.setPort(static_cast<std::uint8_t>(number));
}

void TQV_Monitor_Form::eventHappened(const Event& event)
{
    const int port = event.port.value_or(0);
    switch (event.kind) {
    case EventKind::PortOpened: return ShowPortOpened(port);
    case EventKind::PortReopened: return ShowPortState(port);
    case EventKind::PortOpenFailed: return ShowOpenFailed(port);
    case EventKind::PortOpenReason: return ShowWhyNotOpened(event.Text());
    case EventKind::PortLost: return ShowPortLost(port);
    case EventKind::Silence: return ShowSilence();
    case EventKind::Resumed: return ShowResumed();
    default: return;
    }
}

void TQV_Monitor_Form::ShowPortOpened(int port)
{
    CommPortNoBox1->setEditText(ComPortName(port));
    ShowPortState(port);
}

void TQV_Monitor_Form::ShowPortState(int port)
{
    ToolButton3->hide();
    StatusBar1->Panel(1)->setToolTip(QString());
    // A port open again to a unit that is still silent: both are true.
    const QString opened = QStringLiteral("COMM:%1").arg(port);
    if (Core.Silent())
        ShowPortPanel(opened + QStringLiteral(" 受信なし"), true);
    else
        ShowPortPanel(opened, false);
}

void TQV_Monitor_Form::ShowOpenFailed(int port)
{
    CommPortNoBox1->setEditText(ComPortName(port));
    StatusBar1->setPanelText(1, QStringLiteral("Open Error COMM:%1").arg(port));
    OfferPortChoice();
}

void TQV_Monitor_Form::ShowWhyNotOpened(const QString& reason)
{
    StatusBar1->Panel(1)->setToolTip(reason);
}

void TQV_Monitor_Form::ShowPortLost(int port)
{
    ShowStale(true);
    ShowPortPanel(QStringLiteral("Lost COMM:%1").arg(port), true);
    OfferPortChoice();
}

void TQV_Monitor_Form::OfferPortChoice()
{
    // The retry button, and the port and speed can be chosen again.
    ToolButton3->show();
    CommPortNoBox1->setEnabled(true);
    RadioGroup2->setEnabled(true);
}

void TQV_Monitor_Form::ShowSilence()
{
    ShowStale(true);
    ShowPortPanel(QStringLiteral("受信なし"), true);
}

void TQV_Monitor_Form::ShowResumed()
{
    if (Core.PortOpened())
        ShowPortState(Core.PortInUse());
}

void TQV_Monitor_Form::ShowPortPanel(const QString& text, bool alarming)
{
    // Red while the unit is not heard, so nobody reads old values as current.
    StatusBar1->setPanelText(1, text);
    StatusBar1->Panel(1)->setStyleSheet(alarming ? QStringLiteral("color: white; background: red;") : QString());
}

void TQV_Monitor_Form::ShowStale(bool stale)
{
    // Values and lamps that no longer follow the unit (silent, or its port
    // lost) are drawn disabled until the next report.
    staleShown_ = stale;
    for (TFixedLabel* value : {LIDC, LEDC, LIHF, LFRQ, LTH1, LTH2, LPOW, RD_Date})
        value->setEnabled(!stale);
    for (TPanelLamp* lamp : Lamps)
        lamp->setEnabled(!stale);
}
