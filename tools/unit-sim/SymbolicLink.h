#pragma once

#include <string>

// A symbolic link that exists while this object lives. A stale link left at
// the path by an earlier run is replaced; any other file there is kept and
// reported as an error.
class SymbolicLink {
public:
    SymbolicLink(std::string path, std::string target);
    ~SymbolicLink();
    SymbolicLink(const SymbolicLink&) = delete;
    SymbolicLink& operator=(const SymbolicLink&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string target_;
};
