#pragma once
// The operator's name for what the operator does (a remark, an
// acknowledgement): the account the program runs under.
#include <string>

std::string OperatorLoginName();
