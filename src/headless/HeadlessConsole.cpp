#include "headless/HeadlessConsole.h"

#include "monitor/Event.h"
#include "monitor/MonitorCore.h"
#include "serial/Comm.h"

void HeadlessConsole::say(const QString& text)
{
    std::fprintf(out_, "quenmark: %s\n", text.toLocal8Bit().constData());
    std::fflush(out_);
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
    // Why an opening failed names its device itself.
    if (event.port && event.kind != EventKind::PortOpenReason)
        say(QStringLiteral("%1 (%2)").arg(event.Text(), device()) + number);
    else
        say(event.Text() + number);
}

void HeadlessConsole::exceptionRaised(const QString& message)
{
    say(message);
}
