#pragma once

#include <chrono>
#include <string>

// The program's side of the simulated line, opened through the link as
// Quenmark would open it.
class LinkReader {
public:
    static constexpr auto Patience = std::chrono::seconds(10);

    explicit LinkReader(const std::string& path);
    ~LinkReader();
    LinkReader(const LinkReader&) = delete;
    LinkReader& operator=(const LinkReader&) = delete;

    // Exactly `count` bytes, or fewer if they did not come in time.
    std::string read(std::size_t count);
    // One report's worth of bytes.
    std::string readReport();
    // Whatever else arrives before the line hangs up; empty if nothing.
    std::string readUntilHangUp();
    void write(unsigned char byte);

private:
    int fd_ = -1;
};
