#pragma once
#include <string>

// The reading store's sustained rate through the real program: headless,
// the store on and no history record per report, `reports` sent by the
// simulator as fast as the pseudo-terminal takes them, the store followed
// with a reader of its own until it holds every report the program decoded.
// Prints store_sustained_reports_per_second (target at least 50,000) and
// what the store lost (nothing, or the target is missed).
void measureStoreSustained(const std::string& program, long long reports);
