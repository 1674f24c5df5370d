#pragma once
// A small file that holds one number and a line end, replaced atomically:
// where counting stood, kept across restarts and crashes.
#include <cstdint>
#include <optional>
#include <string>

// The number at `path`; none when there is no such file or it holds no
// number (negative numbers are not numbers here).
std::optional<std::int64_t> ReadNumberFile(const std::string& path);

// Replaces the file at `path`, flushed to the disk; false with `error` set
// when it cannot.
bool WriteNumberFile(const std::string& path, std::int64_t number, std::string& error);
