#pragma once
// /metrics in Prometheus's text format: names in base units (volts,
// amperes, hertz, a ratio of 0 to 1), every series labelled with the unit.
// Values appear once a reading came; the counters count from the program's
// start and never go back (the operator's reset button resets the window's
// counters only). Several units share one text: each family is described
// once, with a series per unit.
#include "web/WebState.h"

#include <string>
#include <vector>

struct UnitFigures {
    std::string unit;
    WebFigures figures;
};

std::string MetricsText(const std::vector<UnitFigures>& units);
// A label's value as the text format writes it, between its quotes.
std::string MetricsLabelValue(const std::string& text);
inline std::string MetricsText(const WebFigures& figures, const std::string& unit)
{
    return MetricsText({{unit, figures}});
}
