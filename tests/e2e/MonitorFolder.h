#pragma once

#include <filesystem>
#include <string>

// A temporary folder in which the real program runs as an operator would
// install it: its executable copied in, its settings file beside it, its
// history file and the simulator's line in the same folder. Removed with
// everything in it afterwards.
class MonitorFolder {
public:
    // The history options of the settings file; all on by default.
    struct Options {
        bool readDataDump = true;
        bool realTimeDump = true;
        bool analysis = true;
        bool changesOnly = true;
        bool csvData = true;
        bool dataLog = true;
        bool sizeCheck = true;
        bool readingStore = true;  // [Store] Enabled
    };

    explicit MonitorFolder(const std::string& executable);
    ~MonitorFolder();
    MonitorFolder(const MonitorFolder&) = delete;
    MonitorFolder& operator=(const MonitorFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path executable() const { return path_ / "quenmark"; }
    std::filesystem::path settingsFile() const { return path_ / "quenmark.ini"; }
    // Where the simulator keeps the link to its pseudo-terminal.
    std::filesystem::path simulatorLine() const { return path_ / "unit-line"; }
    // The program's port COM1: a link to the device that the line relay
    // makes for it.
    std::filesystem::path port() const { return path_ / "port"; }
    std::filesystem::path historyName() const { return historyFolder_ / "history.log"; }
    std::filesystem::path historyFile() const { return historyFolder_ / "history.Log"; }
    std::filesystem::path rotatedHistoryFile() const { return historyFolder_ / "history.OLD"; }
    // The history in another folder (a file system of its own), from the
    // next settingsText() on; by default it is kept in this folder.
    void keepHistoryIn(const std::filesystem::path& folder) { historyFolder_ = folder; }

    // Port 1 on port(), the history file here, and the options.
    std::string settingsText(const Options& options) const;
    void writeSettings(const std::string& text) const;
    std::string readSettings() const;

private:
    std::filesystem::path path_;
    std::filesystem::path historyFolder_;
};
