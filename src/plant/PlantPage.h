#pragma once
// The plant overview's page: a tile per unit, worst first, refreshed from
// /api/units twice a second. Self-contained (no outside assets), readable on
// a phone and on a wall screen.
#include <string_view>

std::string_view PlantPageHtml();
