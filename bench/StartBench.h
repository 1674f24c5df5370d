#pragma once
#include <string>

// The start of the program with its window (and with the dashboard open
// too) on a reading store holding 8 hours of line-rate readings: prints
// window_start_ms_8h_store and dashboard_start_ms_8h_store with targets.
void measureStartWithEightHourStore(const std::string& program);
