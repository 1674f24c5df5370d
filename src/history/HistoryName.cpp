#include "history/HistoryName.h"

#include "history/LogRecord.h"

#include <sys/stat.h>

namespace {

// Only an existing thing that is not a plain file is a problem: a name that
// does not exist yet is made as a file at the first record.
bool ExistsAsSomethingElse(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

} // namespace

std::string HistoryNameProblem(const std::string& chosenName)
{
    if (chosenName.empty())
        return "no history file name is set";
    if (chosenName.back() == '/' || ExistsAsSomethingElse(chosenName))
        return chosenName + " is not a file; the history needs a file name";
    const std::string historyFile = HistoryFileName(HistoryBaseName(chosenName));
    if (ExistsAsSomethingElse(historyFile))
        return historyFile + " is not a file; the history needs a file name";
    return {};
}
