#pragma once

#include "history/SmallFileSystem.h"

#include <cstddef>
#include <filesystem>
#include <string>

// A small file system for the program's history that is full but for a few
// pages: a ballast file holds the rest, so the program itself runs into the
// full disk while it records, in the middle of a record as on a real disk.
// makeRoom() gives the space back. Mounted in the calling program's own
// mount namespace (see SmallFileSystem): children started afterwards see
// it, nobody else does, and nothing stays mounted.
class FullDisk {
public:
    explicit FullDisk(std::size_t pages) : disk_(pages) {}

    // Empty when the file system is there; otherwise why it is not.
    const std::string& problem() const { return disk_.Problem(); }
    std::filesystem::path folder() const { return std::filesystem::path(disk_.File("")).parent_path(); }

    // Takes every free page but `pages` into the ballast; false if the
    // disk could not be filled so.
    bool leaveRoom(std::size_t pages) const;
    void makeRoom() const;

private:
    std::string ballast() const { return disk_.File("ballast"); }

    SmallFileSystem disk_;
};
