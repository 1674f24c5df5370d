#pragma once
// Comma-separated rows (RFC 4180: CR LF after each row, a field holding a
// comma, a quote, CR or LF is quoted with its quotes doubled) written through
// a large buffer straight to a file descriptor, so an export of hundreds of
// millions of rows never holds more than the buffer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CsvOutput {
public:
    static constexpr std::size_t DefaultBufferBytes = 1 << 20;

    // Writes to `fd`, which stays the caller's.
    explicit CsvOutput(int fd, std::size_t bufferBytes = DefaultBufferBytes);

    void field(std::string_view text);
    // Shortest text that reads back as the same double; NaN is an empty field.
    void number(double value);
    void integer(std::int64_t value);
    // Text known to need no quoting (digits, stamps), copied as it is.
    void plain(std::string_view text);
    void endRow();
    // Bytes written as they are, before any row (a byte-order mark).
    void prefix(std::string_view bytes) { append(bytes); }

    // Writes out what the buffer holds; false (with error()) once a write
    // failed: everything after that is dropped.
    bool flush();
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    void separate();
    void append(std::string_view bytes);
    char* reserve(std::size_t bytes);

    int fd_;
    std::string buffer_;
    std::size_t used_ = 0;
    bool rowStarted_ = false;
    std::string error_;
};
