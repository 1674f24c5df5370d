#pragma once
// Where a program started without --settings keeps its settings file. One
// run from its build or from a folder of its own keeps it beside the
// executable; an installed one (in a folder of the system's programs, or
// one it cannot write) has no business there and keeps it in the user's
// configuration folder, the lock file beside it.
#include <string>

struct ExecutablePlace {
    std::string path;         // of the running executable
    bool folderWritable;      // by this user
    std::string configHome;   // $XDG_CONFIG_HOME, or ~/.config
};

std::string DefaultSettingsPath(const ExecutablePlace& place);
