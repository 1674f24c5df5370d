// quenmark-export: the reading store as CSV, for spreadsheets and scripts,
// or followed in a terminal.
#include "cli/CommandOptions.h"
#include "export/Exporter.h"
#include "export/StoreFollow.h"

#include <chrono>
#include <iostream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int BadStore = 3, BadOutput = 4;

// Turns the outcome of an export into the exit status the help text lists; a cancelled export
// counts as output not written. The return after the switch serves a value outside the
// enumeration.
int ExitStatusOf(ExportStatus status)
{
    switch (status) {
    case ExportStatus::Done: return 0;
    case ExportStatus::BadStore: return BadStore;
    case ExportStatus::BadOutput:
    case ExportStatus::Cancelled: return BadOutput;
    }
    return BadOutput;
}

// Looks once a second until a signal ends it; there is nothing to tidy up.
int Follow(const ExportOptions& options)
{
    std::string error;
    std::optional<StoreReader> reader = StoreReader::open(options.storePath, error);
    if (!reader) {
        std::cerr << "quenmark-export: cannot read the store " << error << '\n';
        return BadStore;
    }
    // The smallest 64-bit value stands for no --from: following then begins at the present moment.
    const std::int64_t fromMs = options.fromMs != std::numeric_limits<std::int64_t>::min()
                                    ? options.fromMs
                                    : std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch()).count();
    StoreFollower follower(*reader, fromMs);
    for (;;) {
        std::string lines;
        // The reason for a failed look is taken from the reader, not from the follower.
        if (!follower.look(lines)) {
            std::cerr << "quenmark-export: cannot read the store " << options.storePath << ": " << reader->error()
                      << '\n';
            return BadStore;
        }
        // Flushed in each round, so that a pipe gets the lines at once and a failed write ends the
        // program in the same round.
        if (!(std::cout << lines << std::flush))
            return BadOutput;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const ParsedExportArguments parsed = ParseExportArguments(std::vector<std::string>(argv + 1, argv + argc));
    // Help and version come before the error check and end with status 0, so neither needs a store
    // to be named.
    if (parsed.help) {
        std::cout << ExportHelpText();
        return 0;
    }
    if (parsed.version) {
        std::cout << VersionText("quenmark-export");
        return 0;
    }
    if (!parsed.error.empty())
        return RefuseCommandLine("quenmark-export", parsed.error, ExportUsageLine());
    if (parsed.options.follow)
        return Follow(parsed.options);
    const ExportResult result = RunExport(parsed.options);
    if (result.status != ExportStatus::Done) {
        std::cerr << "quenmark-export: " << result.error << '\n';
        return ExitStatusOf(result.status);
    }
    // The row count goes to standard error and only with a named file; without --out a finished
    // export stays silent, its rows being on standard output.
    if (!parsed.options.outPath.empty())
        std::cerr << "quenmark-export: " << result.rows << " rows written to " << parsed.options.outPath << '\n';
    return 0;
}
