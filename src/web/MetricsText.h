#pragma once
// /metrics in Prometheus's text format: names in base units (volts,
// amperes, hertz, a ratio of 0 to 1), every series labelled with the unit.
// Values appear once a reading came; the counters count from the program's
// start and never go back (the operator's reset button resets the window's
// counters only).
#include "web/WebState.h"

#include <string>

std::string MetricsText(const WebFigures& figures, const std::string& unit);
