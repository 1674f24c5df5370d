#include "headless/HeadlessConsole.h"

#include "monitor/MonitorCore.h"
#include "serial/Comm.h"

#include <cstring>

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

void HeadlessConsole::portOpened(int port)
{
    say(QStringLiteral("Comm Open Complete Port.%1 (%2)").arg(port).arg(device()));
}

void HeadlessConsole::portOpenFailed(int port)
{
    say(QStringLiteral("Comm Open Error Port.%1 (%2)").arg(port).arg(device()));
}

void HeadlessConsole::portLost(int port)
{
    say(QStringLiteral("Comm Lost Port.%1 (%2)").arg(port).arg(device()));
}

void HeadlessConsole::portReopened(int port)
{
    say(QStringLiteral("Comm Open Complete Port.%1 (%2), opened again").arg(port).arg(device()));
}

void HeadlessConsole::unitSilent(int seconds)
{
    say(QStringLiteral("No Report %1s: the unit sends nothing").arg(seconds));
}

void HeadlessConsole::reportsResumed()
{
    say(QStringLiteral("Report Resumed"));
}

void HeadlessConsole::historyFailed(int error)
{
    if (error == lastHistoryError_)
        return;
    lastHistoryError_ = error;
    say(QStringLiteral("I/O Error :%1 (%2) writing the history %3; records wait in memory")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)))
            .arg(core_.LogFileName()));
}

void HeadlessConsole::historyRecovered()
{
    lastHistoryError_ = 0;
    say(QStringLiteral("the history is written again"));
}

void HeadlessConsole::problem(const QString& message)
{
    say(message);
}

void HeadlessConsole::exceptionRaised(const QString& message)
{
    say(message);
}
