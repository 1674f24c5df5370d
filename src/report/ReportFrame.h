#pragma once

#include <string>

// One report of the power unit: 29 bytes, the last one a line feed.
using ReportFrame = std::string;

constexpr int ReportLength = 29;
constexpr unsigned char ReportEnd = 10;
