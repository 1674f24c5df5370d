#include "monitor/NumberFile.h"

#include "settings/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>

namespace {

// More than any number with its line end: a longer file holds no number.
constexpr std::size_t MostBytes = 32;

// Plain reads: a folder or a device in the file's place is no number, not
// an exception.
std::string Contents(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    std::string text(MostBytes + 1, '\0');
    const ssize_t count = ::read(fd, text.data(), text.size());
    ::close(fd);
    text.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return text;
}

}  // namespace

std::optional<std::int64_t> ReadNumberFile(const std::string& path)
{
    std::string text = Contents(path);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    std::int64_t number = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (problem != std::errc() || end != text.data() + text.size() || number < 0)
        return std::nullopt;
    return number;
}

bool WriteNumberFile(const std::string& path, std::int64_t number, std::string& error)
{
    return WriteFileAtomically(path, std::to_string(number) + "\n", error);
}
