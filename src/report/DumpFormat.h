#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Title line, header line and one 53-character row per sixteen bytes of the
// first `length` bytes of data (never more than data holds).
std::vector<std::string> DumpLines(std::string_view data, std::size_t length, unsigned kind);
// The same lines one by one, each good for the call only: a report dumps
// twice, and the lines go straight into the history.
void ForEachDumpLine(std::string_view data, std::size_t length, unsigned kind,
                     const std::function<void(std::string_view)>& line);

// "RealTime Read", "Recived HEADER", "Send HEADER", "Recive DATA", "Send DATA"
// for kinds 0..4, "UNKnown" for any other.
const char* DumpTitle(unsigned kind);
