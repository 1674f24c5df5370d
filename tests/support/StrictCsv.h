#pragma once
// A strict RFC 4180 reader for checking what the exporters write: rows end
// with CR LF (a bare CR or LF is an error), a field is either free of
// quotes, commas and line breaks or quoted with its quotes doubled, nothing
// may follow a closing quote but a comma or the row's end, and every row
// has as many fields as the first.
#include <string>
#include <string_view>
#include <vector>

struct StrictCsv {
    std::vector<std::vector<std::string>> rows;
    std::string error;  // where and what, empty when the text is good
};

StrictCsv ParseStrictCsv(std::string_view text);
