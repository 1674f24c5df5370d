// Quenmark: watches and records a high-frequency heating power unit over a
// serial line, in a window or headless.
#include "app/CommandLine.h"
#include "app/ProgramRuns.h"
#include "cli/CommandOptions.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (!line.error.empty())
        return RefuseCommandLine("quenmark", line.error, UsageLine());
    if (line.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::fputs(VersionText("quenmark").c_str(), stdout);
        return 0;
    }
    return line.headless ? RunHeadless(argc, argv, line) : RunWindow(argc, argv, line);
}
