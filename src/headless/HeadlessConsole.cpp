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
    if (event.port)
        say(QStringLiteral("%1 (%2)").arg(event.Text(), device()));
    else
        say(event.Text());
}

void HeadlessConsole::exceptionRaised(const QString& message)
{
    say(message);
}
