/*
 * Fills the disk with a ballast file and then shortens that file by the room wanted; deleting it
 * gives back the rest.
 */
#include "FullDisk.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool FullDisk::leaveRoom(std::size_t pages) const
{
    const int fd = ::open(ballast().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Written, not just sized: a file with holes would take no pages.
    const std::string page(SmallFileSystem::PageSize(), 'b');
    off_t size = 0;
    ssize_t written;
    while ((written = ::write(fd, page.data(), page.size())) > 0)
        size += written;
    // Only a write that fails for lack of space proves the disk full; another error makes the call
    // return false.
    const bool full = written < 0 && errno == ENOSPC;
    const auto room = static_cast<off_t>(pages * page.size());
    const bool left = full && size >= room && ::ftruncate(fd, size - room) == 0;
    ::close(fd);
    return left;
}

void FullDisk::makeRoom() const
{
    ::unlink(ballast().c_str());
}
