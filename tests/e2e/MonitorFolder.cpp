/*
 * Makes a throwaway folder holding a copy of the executable, and writes and reads the settings
 * text kept there. settingsText() only builds the text from the paths and options; writeSettings()
 * puts it on disk.
 */
#include "MonitorFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

const char* flag(bool on) { return on ? "1" : "0"; }

} // namespace

MonitorFolder::MonitorFolder(const std::string& executable)
{
    std::string pattern = (fs::temp_directory_path() / "quenmark-e2e-XXXXXX").string();
    // mkdtemp() replaces the six X in place, so `pattern` holds the real, unique name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    historyFolder_ = path_;
    fs::copy_file(executable, this->executable());
}

MonitorFolder::~MonitorFolder()
{
    // With an error code remove_all() reports a failed removal instead of throwing, which a
    // destructor must not do.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string MonitorFolder::settingsText(const Options& options) const
{
    std::ostringstream text;
    text << "[Port]\nComm=1\nBPS=5\n"
         << "[LogFile]\nLogName=" << historyName().string() << "\n"
         << "diffentDataOnly=" << flag(options.changesOnly) << "\n"
         << "FileSizeCheck=" << flag(options.sizeCheck) << "\n"
         << "Data_Log=" << flag(options.dataLog) << "\n"
         << "[SYSTEM]\nVIEW=" << flag(options.analysis) << "\n"
         << "CSV-DATA=" << flag(options.csvData) << "\n"
         << "[Debug]\nRDD=" << flag(options.readDataDump) << "\n"
         << "RDM=" << flag(options.realTimeDump) << "\n"
         << "[Store]\nEnabled=" << flag(options.readingStore) << "\n"
         << "[Devices]\nCOM1=" << port().string() << "\n";
    return text.str();
}

void MonitorFolder::writeSettings(const std::string& text) const
{
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // function returns.
    std::ofstream(settingsFile(), std::ios::binary) << text;
}

std::string MonitorFolder::readSettings() const
{
    std::ifstream in(settingsFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
