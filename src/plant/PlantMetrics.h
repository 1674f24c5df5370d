#pragma once
// /metrics of the plant overview: every unit's figures as its recorder's
// own /metrics names them, as far as the broker tells them (the counters
// of a recorder's process are not published), and whether each unit's
// recorder is online.
#include "plant/PlantUnits.h"

#include <string>
#include <vector>

std::string PlantMetricsText(const std::vector<PlantUnit>& units);
