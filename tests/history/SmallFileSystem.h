#pragma once
// A file system of a few pages (tmpfs) on a temporary folder, so that a test
// can fill a disk for real. It is mounted in a mount namespace of the test
// program's own: no other program sees it, and it goes with the program even
// when a test dies. Mounting needs the right to mount (root); without it
// Problem() says why, and the test skips.
#include "support/TemporaryFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class SmallFileSystem {
public:
    explicit SmallFileSystem(std::size_t pages)
    {
        problem_ = NamespaceProblem();
        if (!problem_.empty())
            return;
        const std::string options = "size=" + std::to_string(pages * PageSize());
        if (::mount("tmpfs", folder_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            problem_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            ::umount2(folder_.Path().c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // Empty when the file system is there.
    const std::string& Problem() const { return problem_; }
    std::string File(const std::string& name) const { return folder_.File(name); }
    static std::size_t PageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

    // Takes every free page into a file of its own; MakeRoom removes it.
    void FillUp() const
    {
        const int fd = ::open(File(FillerName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::string page(PageSize(), '\0');
        while (fd >= 0 && ::write(fd, page.data(), page.size()) > 0) {
        }
        ::close(fd);
    }
    void MakeRoom() const { ::unlink(File(FillerName).c_str()); }

private:
    static constexpr const char* FillerName = "filler";

    // Empty once mounts made from here on stay out of the system's namespace.
    static const std::string& NamespaceProblem()
    {
        static const std::string problem = [] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string("no mount namespace of its own: ") + std::strerror(errno);
            return std::string();
        }();
        return problem;
    }

    TemporaryFolder folder_;
    std::string problem_;
    bool mounted_ = false;
};
