/*
 * Replaces a file by writing a temporary beside it and renaming that over the target.
 * WriteFileAtomically first resolves a link and checks the file and its folder, so that a refusal
 * happens before anything is created. The order after that carries the guarantee: attributes,
 * content, fsync, close, rename, folder sync. Failures are reported through errno, which Reason
 * reads, so it has to run before any cleanup call can overwrite errno.
 */
#include "settings/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// rename() replaces a link itself rather than what it points to, so the real path is needed. It
// also decides the folder for the temporary, since rename() cannot cross file systems.
std::string ResolvedTarget(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/a.ini" the slash is at 0 and cutting there would leave an empty name, so the root is
    // returned explicitly.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool OwnerMayWrite(const struct stat& info)
{
    return (info.st_mode & S_IWUSR) != 0;
}

// The existing file's attributes, or std::nullopt when there is no file yet.
// Returns false when the file exists but must not be replaced.
bool CheckExistingFile(const std::string& path, std::optional<struct stat>& existing, std::string& error)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // A missing file is fine and leaves `existing` unset; other failures, such as a folder on
        // the way that may not be searched, refuse the write.
        if (errno == ENOENT)
            return true;
        error = Reason(path);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    if (!OwnerMayWrite(info) || access(path.c_str(), W_OK) != 0) {
        error = path + ": the file is read-only";
        return false;
    }
    existing = info;
    return true;
}

bool CheckFolder(const std::string& folder, std::string& error)
{
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        error = Reason("folder " + folder);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = "folder " + folder + ": not a folder";
        return false;
    }
    // Creating and renaming entries needs both write and search permission on the folder, whatever
    // the file's own mode says.
    if (!OwnerMayWrite(info) || access(folder.c_str(), W_OK | X_OK) != 0) {
        error = "folder " + folder + ": the folder is read-only";
        return false;
    }
    return true;
}

bool WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        // write() may take only part of the content, so the loop drops what was accepted and goes
        // on with the rest; an interrupted call is repeated unchanged.
        const auto written = write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A name of our own beside the target: hidden, and unique per process and call.
int CreateTemporary(const std::string& target, std::string& temporaryPath)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = FolderOf(target) + "/." + FileNameOf(target) + ".tmp-" + std::to_string(getpid()) + "-"
                        + std::to_string(counter++);
        // O_EXCL refuses a name that already exists, perhaps left by a crashed process with the
        // same id; the next attempt then uses the next counter value. Other errors end the loop at
        // once, with errno intact for the caller.
        const int fd = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void KeepAttributes(int fd, const struct stat& old)
{
    // Sets the mode explicitly because the umask was applied at creation: under umask 022 the
    // temporary starts as 0644, and an old mode of 0600 is restored here.
    fchmod(fd, old.st_mode & 07777);
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
        // Only a privileged process may give the file back to its owner; an
        // ordinary one keeps its own ownership, which is not an error.
        [[maybe_unused]] const int ignored = fchown(fd, old.st_uid, old.st_gid);
    }
}

// Flushes the new directory entry, so that the rename survives a power loss.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

bool WriteTemporary(int fd, std::string_view content, const std::optional<struct stat>& existing, std::string& error,
                    const std::string& temporaryPath)
{
    if (existing)
        KeepAttributes(fd, *existing);
    // The data must be on the disk before the rename; otherwise a power loss could leave the new
    // name pointing to incomplete content.
    bool written = WriteAll(fd, content) && fsync(fd) == 0;
    if (!written)
        error = Reason(temporaryPath);
    // The descriptor is closed on failure too, but a close error is reported only if nothing
    // failed earlier, so the first reason is kept.
    if (close(fd) != 0 && written) {
        error = Reason(temporaryPath);
        written = false;
    }
    return written;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string& error)
{
    const auto target = ResolvedTarget(path);
    const auto folder = FolderOf(target);
    std::optional<struct stat> existing;
    if (!CheckExistingFile(target, existing, error) || !CheckFolder(folder, error))
        return false;

    std::string temporaryPath;
    const int fd = CreateTemporary(target, temporaryPath);
    if (fd < 0) {
        error = Reason("temporary file in " + folder);
        return false;
    }
    if (!WriteTemporary(fd, content, existing, error, temporaryPath)) {
        unlink(temporaryPath.c_str());
        return false;
    }
    if (rename(temporaryPath.c_str(), target.c_str()) != 0) {
        error = Reason(target);
        unlink(temporaryPath.c_str());
        return false;
    }
    // The new file is already in place, so a failure to flush the folder does not turn the result
    // into an error.
    SyncFolder(folder);
    return true;
}
