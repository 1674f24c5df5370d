#pragma once
// A text field of an export made safe for the spreadsheet that opens it:
// text that begins like a formula (=, +, -, @, tab or CR, or =, +, -, @
// after blanks) gets a leading apostrophe so that it is shown as text and
// never run, and control characters other than tab (C0, DEL, C1) become
// spaces. Numbers are
// written by the CSV writer itself and never pass through here.
#include <string>
#include <string_view>

// `utf8` in, UTF-8 out.
std::string SpreadsheetText(std::string_view utf8);
