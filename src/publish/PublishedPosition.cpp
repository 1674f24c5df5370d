#include "publish/PublishedPosition.h"

#include "settings/AtomicFile.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

std::string PublishedPositionPath(const std::string& storePath)
{
    return storePath + ".published";
}

std::optional<std::int64_t> ReadPublishedPosition(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    std::int64_t seq = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), seq);
    if (problem != std::errc() || end != text.data() + text.size() || seq < 0)
        return std::nullopt;
    return seq;
}

bool SavePublishedPosition(const std::string& path, std::int64_t seq, std::string& error)
{
    return WriteFileAtomically(path, std::to_string(seq) + "\n", error);
}

std::int64_t PublishFrom(std::optional<std::int64_t> saved, std::int64_t newestStored)
{
    return saved ? std::min(*saved, newestStored) : newestStored;
}
