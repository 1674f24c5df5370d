/*
 * Reads the file named by QUENMARK_README anew for each section asked for and cuts out the lines
 * under one heading. That text can then go to TableRows, which splits its first table into cleaned
 * cells. Finding nothing gives an empty result in both.
 */
#include "support/ReadmeText.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::vector<std::string> ReadmeLines()
{
    std::ifstream in(QUENMARK_README);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool IsFence(const std::string& line)
{
    static const std::regex fence(R"(^ *(```|~~~).*)");
    return std::regex_match(line, fence);
}

std::string Cell(std::string text)
{
    // For example " `a\|b` " becomes "a|b": marks off, bar unescaped, outer spaces trimmed.
    text = std::regex_replace(text, std::regex("`"), "");
    text = std::regex_replace(text, std::regex(R"(\\\|)"), "|");
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of a table line "| a | b |"; a "\|" belongs to its cell.
TableRow Cells(const std::string& line)
{
    TableRow cells;
    std::string cell;
    // Starts behind the leading bar. A cell is stored when its closing bar is met, so text after
    // the last bar is dropped.
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
            cell += "\\|";
            ++i;
        } else if (line[i] == '|') {
            cells.push_back(Cell(cell));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

} // namespace

std::string ReadmeSection(const std::string& title)
{
    const std::regex heading(R"(^#{1,6} +(.*?) *$)");
    std::string text;
    bool inside = false, fenced = false;
    for (const std::string& line : ReadmeLines()) {
        std::smatch match;
        // Inside a code fence a line starting with # is a comment or the like, not a heading.
        const bool isHeading = !fenced && std::regex_match(line, match, heading);
        if (IsFence(line))
            fenced = !fenced;
        // A heading of any level ends the section, so subsections are not part of it.
        if (isHeading && inside)
            break;
        if (inside)
            text += line + '\n';
        // Set after the line was handled, which keeps the heading itself out of the text.
        if (isHeading && match[1] == title)
            inside = true;
    }
    return text;
}

std::vector<TableRow> TableRows(const std::string& text)
{
    std::istringstream in(text);
    std::vector<TableRow> rows;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        const bool tableLine = line.starts_with('|');
        if (!tableLine && inTable)
            break;
        if (!tableLine)
            continue;
        // The header and the line below it are not rows.
        if (inTable && !std::regex_match(line, std::regex(R"(^[|: -]+$)")))
            rows.push_back(Cells(line));
        // Set last, so the first table line still finds it false and is passed over as the header.
        inTable = true;
    }
    return rows;
}
