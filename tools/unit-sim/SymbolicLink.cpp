#include "SymbolicLink.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string failure(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

std::string readLink(const std::string& path)
{
    std::vector<char> buffer(4096);
    const auto length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0)
        return {};
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace

SymbolicLink::SymbolicLink(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target))
{
    struct stat existing {};
    if (lstat(path_.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode))
        throw std::runtime_error(path_ + " exists and is not a symbolic link; not replacing it");
    // Made beside the path and renamed over it, so that a reader never finds
    // the path missing or half made while an old link is replaced.
    const auto temporary = path_ + ".new-" + std::to_string(getpid());
    unlink(temporary.c_str());
    if (symlink(target_.c_str(), temporary.c_str()) != 0)
        throw std::runtime_error(failure("cannot make the link " + temporary));
    if (rename(temporary.c_str(), path_.c_str()) != 0) {
        const auto message = failure("cannot put the link at " + path_);
        unlink(temporary.c_str());
        throw std::runtime_error(message);
    }
}

SymbolicLink::~SymbolicLink()
{
    // Another simulator may have taken the path over since; leave its link.
    if (readLink(path_) == target_)
        unlink(path_.c_str());
}
