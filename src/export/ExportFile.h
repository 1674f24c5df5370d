#pragma once
// The file an export writes: a temporary file beside it that replaces it
// only when the export is complete, so a failed or cancelled export leaves
// the old file (or none) and no half-written one.
#include <string>

class ExportFile {
public:
    ExportFile() = default;
    ~ExportFile();  // a file not committed is removed
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // False with `error` when no file can be made beside `path`.
    bool open(const std::string& path, std::string& error);
    int fd() const { return fd_; }
    // Closes the file and renames it to the path; false with `error`.
    bool commit(std::string& error);

private:
    void discard();

    std::string path_, temporary_;
    int fd_ = -1;
};
