/*
 * Looks up the account name of the process's effective user id, empty when the lookup fails.
 */
#include "monitor/OperatorName.h"

#include <array>
#include <pwd.h>
#include <unistd.h>

std::string OperatorLoginName()
{
    std::array<char, 1024> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return found->pw_name;
}
