#pragma once
// The file an export writes. A regular file (new, or one a symbolic link
// leads to) is written as a temporary file beside it that replaces it only
// when the export is complete, so a failed or cancelled export leaves the
// old file (or none) and no half-written one; a link stays a link. A device
// or FIFO cannot be replaced: it is written into as it is.
#include <string>
#include <sys/types.h>

class ExportFile {
public:
    ExportFile() = default;
    ~ExportFile();  // a file not committed is removed
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // False with `error` when `path` cannot be written.
    bool open(const std::string& path, std::string& error);
    int fd() const { return fd_; }
    // Closes the file and renames it to the path; false with `error`.
    bool commit(std::string& error);

private:
    bool openReplacement(const std::string& path, const mode_t* keptMode, std::string& error);
    bool openInPlace(const std::string& path, bool fifo, std::string& error);
    void discard();

    std::string path_, temporary_;
    int fd_ = -1;
};
