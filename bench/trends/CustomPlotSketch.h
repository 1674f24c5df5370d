#pragma once
// The 8-hour trend with QCustomPlot: one axis rectangle per unit kind, the
// minimum and maximum graphs of each value with the channel between filled.
#include "RedrawSketch.h"

#include <memory>

std::unique_ptr<RedrawSketch> MakeCustomPlotSketch();
