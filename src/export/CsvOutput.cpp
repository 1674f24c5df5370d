/*
 * Builds CSV rows in a buffer and hands it to a descriptor when the next piece does not fit. Each
 * cell first calls separate() for its comma, then puts its bytes at used_ through append() or
 * reserve(); endRow() lets the next cell start without a comma. The first write error is kept and
 * later bytes are dropped, so the caller ends with flush() and looks at its result.
 */
#include "export/CsvOutput.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace {

constexpr std::size_t NumberRoom = 32;

bool NeedsQuotes(std::string_view text)
{
    return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

CsvOutput::CsvOutput(int fd, std::size_t bufferBytes) : fd_(fd), buffer_(std::max(bufferBytes, NumberRoom * 4), '\0') {}

void CsvOutput::field(std::string_view text)
{
    separate();
    if (!NeedsQuotes(text)) {
        append(text);
        return;
    }
    append("\"");
    // Each piece ends with the quote found and a second one follows it: a"b goes out as a"" and
    // then b.
    for (std::size_t start = 0;;) {
        const std::size_t quote = text.find('"', start);
        append(text.substr(start, quote == std::string_view::npos ? quote : quote + 1 - start));
        if (quote == std::string_view::npos)
            break;
        append("\"");
        start = quote + 1;
    }
    append("\"");
}

void CsvOutput::number(double value)
{
    separate();
    if (std::isnan(value))
        return;
    // The shortest form of a double has at most 24 characters, so to_chars cannot run out of room.
    char* at = reserve(NumberRoom);
    used_ = static_cast<std::size_t>(std::to_chars(at, at + NumberRoom, value).ptr - buffer_.data());
}

void CsvOutput::integer(std::int64_t value)
{
    separate();
    char* at = reserve(NumberRoom);
    used_ = static_cast<std::size_t>(std::to_chars(at, at + NumberRoom, value).ptr - buffer_.data());
}

void CsvOutput::plain(std::string_view text)
{
    separate();
    append(text);
}

void CsvOutput::endRow()
{
    append("\r\n");
    rowStarted_ = false;
}

void CsvOutput::separate()
{
    if (rowStarted_)
        append(",");
    rowStarted_ = true;
}

void CsvOutput::append(std::string_view bytes)
{
    // An empty field may come without any storage (memcpy wants some).
    if (bytes.empty())
        return;
    // reserve() can free no more than the whole buffer, so a larger piece makes it grow.
    if (bytes.size() > buffer_.size()) {
        flush();
        buffer_.resize(bytes.size());
    }
    std::memcpy(reserve(bytes.size()), bytes.data(), bytes.size());
    used_ += bytes.size();
}

char* CsvOutput::reserve(std::size_t bytes)
{
    if (buffer_.size() - used_ < bytes)
        flush();
    return buffer_.data() + used_;
}

bool CsvOutput::flush()
{
    const char* at = buffer_.data();
    std::size_t left = used_;
    // Emptied even when writing fails, so reserve() finds room afterwards.
    used_ = 0;
    while (left > 0 && error_.empty()) {
        const ssize_t written = ::write(fd_, at, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error_ = written < 0 ? std::strerror(errno) : "nothing could be written";
            break;
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return error_.empty();
}
