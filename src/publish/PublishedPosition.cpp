/*
 * Keeps one number in a file next to the store and works out from it where sending resumes.
 */
#include "publish/PublishedPosition.h"

#include "monitor/NumberFile.h"

#include <algorithm>

std::string PublishedPositionPath(const std::string& storePath)
{
    return storePath + ".published";
}

std::optional<std::int64_t> ReadPublishedPosition(const std::string& path)
{
    return ReadNumberFile(path);
}

bool SavePublishedPosition(const std::string& path, std::int64_t seq, std::string& error)
{
    return WriteNumberFile(path, seq, error);
}

std::int64_t PublishFrom(std::optional<std::int64_t> saved, std::int64_t lastBeforeThisRun)
{
    // With 100 before this run, a saved 80 gives 80, and a saved 120 gives 100.
    return saved ? std::min(*saved, lastBeforeThisRun) : lastBeforeThisRun;
}
