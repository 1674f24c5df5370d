#pragma once
// An xlsx file as openpyxl reads it (ReadXlsx.py): "[sheet name]", then a
// line per row, each cell as its type and value.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> XlsxReadBack(const std::string& path)
{
    ChildProcess reader({"/usr/bin/python3", {READ_XLSX, path}});
    EXPECT_EQ(reader.waitForExit(std::chrono::seconds(60)), 0);
    reader.collect();
    EXPECT_EQ(reader.errors(), "");
    std::vector<std::string> lines;
    std::istringstream text(reader.output());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}
