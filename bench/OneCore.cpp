#include "OneCore.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

OneCore::OneCore()
{
    if (sched_getaffinity(0, sizeof before_, &before_) != 0)
        throw std::runtime_error(std::string("cannot read the cores this thread may use: ") + std::strerror(errno));
    core_ = sched_getcpu();
    if (core_ < 0)
        throw std::runtime_error(std::string("cannot tell the core this thread runs on: ") + std::strerror(errno));
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core_, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        throw std::runtime_error("cannot keep this thread on core " + std::to_string(core_) + ": " +
                                 std::strerror(errno));
}

OneCore::~OneCore()
{
    sched_setaffinity(0, sizeof before_, &before_);
}
