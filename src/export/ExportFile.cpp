#include "export/ExportFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Problem(const std::string& what, const std::string& path)
{
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

bool IsLink(const std::string& path)
{
    struct stat link {};
    return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
}

std::string LinkTarget(const std::string& path)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length < 0 ? std::string() : std::string(target, static_cast<std::size_t>(length));
}

// The file a link leads to, through every further link, or the path itself.
std::string FileBehind(const std::string& path)
{
    if (!IsLink(path))
        return path;
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

}  // namespace

ExportFile::~ExportFile()
{
    discard();
}

bool ExportFile::open(const std::string& path, std::string& error)
{
    struct stat existing {};
    if (::stat(path.c_str(), &existing) != 0) {
        if (errno != ENOENT) {
            error = Problem("write", path);
            return false;
        }
        // As cp does: a file is not made where a dangling link points.
        if (IsLink(path)) {
            error = "cannot write " + path + ": it is a symbolic link to " + LinkTarget(path) + ", which does not exist";
            return false;
        }
        return openReplacement(path, nullptr, error);
    }
    if (S_ISDIR(existing.st_mode)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    if (!S_ISREG(existing.st_mode))
        return openInPlace(path, S_ISFIFO(existing.st_mode), error);
    return openReplacement(FileBehind(path), &existing.st_mode, error);
}

bool ExportFile::openReplacement(const std::string& path, const mode_t* keptMode, std::string& error)
{
    static std::atomic<unsigned> made{0};
    path_ = path;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
        // The mode as the umask allows, as for any new file.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        error = Problem("write", path);
        temporary_.clear();
        return false;
    }
    // A replaced file keeps its permissions: a private file stays private.
    if (keptMode && ::fchmod(fd_, *keptMode & 07777) != 0) {
        error = Problem("keep the permissions of", path);
        discard();
        return false;
    }
    return true;
}

bool ExportFile::openInPlace(const std::string& path, bool fifo, std::string& error)
{
    path_ = path;
    // Not blocking on open: a FIFO nobody reads, or a line waiting for its
    // carrier, must not hold the caller (a window) for ever.
    fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error = fifo && errno == ENXIO ? "cannot write " + path + ": nothing reads from this FIFO" : Problem("write", path);
        return false;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = Problem("write", path);
        discard();
        return false;
    }
    return true;
}

bool ExportFile::commit(std::string& error)
{
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || (!temporary_.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0)) {
        error = Problem("write", path_);
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void ExportFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}
