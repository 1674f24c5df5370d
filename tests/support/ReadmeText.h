#pragma once
// The README read back by the tests that hold it to the code: a section
// under its heading and the cells of its tables, so that what consumers
// are told (the store's columns, the messages' fields) cannot drift from
// what the program really makes.
#include <string>
#include <vector>

// The README's text under the heading `title` (without its #s), up to the
// next heading; empty when there is no such heading.
std::string ReadmeSection(const std::string& title);

// The rows of the first table in `text` below its header, each cell
// trimmed and stripped of its code marks (`seq` reads seq).
using TableRow = std::vector<std::string>;
std::vector<TableRow> TableRows(const std::string& text);
