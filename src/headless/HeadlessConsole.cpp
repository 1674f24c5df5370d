#include "headless/HeadlessConsole.h"

#include "monitor/Event.h"
#include "monitor/MonitorCore.h"
#include "serial/Comm.h"

// What keeps records or readings from being kept is an error; what the
// operator should look at, a warning.
LinePriority PriorityOf(EventKind kind)
{
    switch (kind) {
    case EventKind::PortOpenFailed:
    case EventKind::PortOpenReason:
    case EventKind::PortLost:
    case EventKind::HistoryFailed:
    case EventKind::RecordsDropped:
    case EventKind::StoreFailed:
    case EventKind::SettingsProblem: return LinePriority::Error;
    case EventKind::Silence:
    case EventKind::AlarmRaised:
    case EventKind::PublisherLost: return LinePriority::Warning;
    default: return LinePriority::Information;
    }
}

void HeadlessConsole::say(LinePriority priority, const QString& text)
{
    WriteConsoleLine(out_, priority, text.toLocal8Bit().toStdString());
}

QString HeadlessConsole::device() const
{
    const std::string path = core_.Comm1->DevicePath();
    return path.empty() ? QStringLiteral("names no device") : QString::fromStdString(path);
}

void HeadlessConsole::eventHappened(const Event& event)
{
    // The event's number ties the line to the same event in the store and
    // on MQTT.
    const QString number = QStringLiteral(" [event %1]").arg(event.seq);
    const LinePriority priority = PriorityOf(event.kind);
    // Why an opening failed names its device itself.
    if (event.port && event.kind != EventKind::PortOpenReason)
        say(priority, QStringLiteral("%1 (%2)").arg(event.Text(), device()) + number);
    else
        say(priority, event.Text() + number);
}

void HeadlessConsole::exceptionRaised(const QString& message)
{
    say(LinePriority::Error, message);
}
