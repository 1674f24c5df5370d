#pragma once
// /api/units of the plant overview: every unit, worst first, with what its
// tile shows. The unit's own messages are passed on as it sent them.
#include "plant/PlantUnits.h"

#include <cstdint>
#include <string>
#include <vector>

std::string UnitsJson(const std::vector<PlantUnit>& units, std::int64_t nowMs);
