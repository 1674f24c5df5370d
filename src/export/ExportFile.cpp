#include "export/ExportFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Problem(const std::string& what, const std::string& path)
{
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

ExportFile::~ExportFile()
{
    discard();
}

bool ExportFile::open(const std::string& path, std::string& error)
{
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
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
    return true;
}

bool ExportFile::commit(std::string& error)
{
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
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
