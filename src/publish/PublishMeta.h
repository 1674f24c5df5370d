#pragma once
// What <prefix>/<unit>/meta says, retained, so that a consumer can read the
// readings without this program's documentation: the program and its
// version, the unit, each value's field, name, unit and resolution, the
// lamp table (which status bit lights which lamp) and the link's alarms.
#include <string>

std::string MetaJson(const std::string& unit);
