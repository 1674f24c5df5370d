#include "app/ProgramRuns.h"

#include "monitor/MonitorCore.h"
#include "settings/SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

QString SettingsPathOf(const CommandLine& line)
{
    if (!line.settingsPath.empty())
        return QFileInfo(QString::fromStdString(line.settingsPath)).absoluteFilePath();
    // Found from the running executable, not from the working directory.
    const QString executable = QCoreApplication::applicationFilePath();
    const ExecutablePlace place{
        executable.toStdString(), access(QFile::encodeName(QFileInfo(executable).path()).constData(), W_OK) == 0,
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString()};
    const QString path = QString::fromStdString(DefaultSettingsPath(place));
    // Its folder, so that the lock file and the window's write-back find it.
    QDir().mkpath(QFileInfo(path).path());
    return path;
}

void StopRunning(MonitorCore* core)
{
    if (core)
        core->RequestStop();
    QCoreApplication::exit(0);
}
