/*
 * Writes one prefixed line to a stream and flushes it, with a priority mark in front if the stream
 * is the journal's.
 */
#include "headless/ConsoleLine.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

bool GoesToJournal(std::FILE* stream)
{
    const char* named = std::getenv("JOURNAL_STREAM");
    struct stat status {};
    if (!named || fstat(fileno(stream), &status) != 0)
        return false;
    // Comparing device and inode leaves out a stream redirected elsewhere, although the variable
    // is still set.
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) == named;
}

void WriteConsoleLine(std::FILE* stream, LinePriority priority, std::string_view text)
{
    std::string line = GoesToJournal(stream) ? "<" + std::to_string(static_cast<int>(priority)) + ">" : std::string();
    line.append("quenmark: ").append(text).append("\n");
    std::fputs(line.c_str(), stream);
    std::fflush(stream);
}
