// quenmark-export: the reading store as CSV, for spreadsheets and scripts.
#include "cli/CommandOptions.h"
#include "export/Exporter.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int BadStore = 3, BadOutput = 4;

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

}  // namespace

int main(int argc, char** argv)
{
    const ParsedExportArguments parsed = ParseExportArguments(std::vector<std::string>(argv + 1, argv + argc));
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
    const ExportResult result = RunExport(parsed.options);
    if (result.status != ExportStatus::Done) {
        std::cerr << "quenmark-export: " << result.error << '\n';
        return ExitStatusOf(result.status);
    }
    if (!parsed.options.outPath.empty())
        std::cerr << "quenmark-export: " << result.rows << " rows written to " << parsed.options.outPath << '\n';
    return 0;
}
