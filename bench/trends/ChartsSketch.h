#pragma once
// The 8-hour trend with Qt Charts: one chart per unit kind, an area series
// between the minimum and maximum lines of each value.
#include "RedrawSketch.h"

#include <memory>

std::unique_ptr<RedrawSketch> MakeChartsSketch();
