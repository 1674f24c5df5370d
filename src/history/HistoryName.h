#pragma once
// Whether a chosen history file name can hold records: the name and the
// history file made from it must not be a folder, a device or anything else
// that is not a plain file (a name such as /dev/full would otherwise put a
// file into /dev, and a folder's name would make "<folder>.Log").
#include <string>

// Empty when the name can be used, otherwise why not, for the operator.
std::string HistoryNameProblem(const std::string& chosenName);
