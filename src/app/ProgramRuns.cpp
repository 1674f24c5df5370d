#include "app/ProgramRuns.h"

#include "monitor/MonitorCore.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>

QString SettingsPathOf(const CommandLine& line)
{
    if (!line.settingsPath.empty())
        return QFileInfo(QString::fromStdString(line.settingsPath)).absoluteFilePath();
    // Found from the running executable, not from the working directory.
    return QString::fromStdString(SettingsPathFor(QCoreApplication::applicationFilePath().toStdString()));
}

void StopRunning(MonitorCore* core)
{
    if (core)
        core->RequestStop();
    QCoreApplication::exit(0);
}
