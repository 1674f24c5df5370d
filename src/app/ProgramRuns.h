#pragma once
// The two ways the program runs, on the same monitor core.
#include "app/CommandLine.h"

#include <QString>

// Exit statuses beside 0 and ExitUsage.
constexpr int ExitSettingsNotWritten = 1;
constexpr int ExitNoHistoryName = 2;
constexpr int ExitAlreadyRunning = 3;

int RunWindow(int& argc, char** argv, const CommandLine& line);
int RunHeadless(int& argc, char** argv, const CommandLine& line);

class MonitorCore;

// What a stop signal does: the core (once there is one) stops, and every
// event loop ends, a dialog's too.
void StopRunning(MonitorCore* core);

// The settings file: the one named on the command line, or the default one
// (SettingsLocation.h), its folder made. Needs the application object.
QString SettingsPathOf(const CommandLine& line);
