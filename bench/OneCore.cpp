/*
 * Pins the calling thread by narrowing its affinity mask to the current core; the old mask is
 * saved first so that the destructor can put it back.
 */
#include "OneCore.h"

#include <cerrno>
#include <string>
#include <system_error>

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

OneCore::OneCore()
{
    if (sched_getaffinity(0, sizeof before_, &before_) != 0)
        Fail("cannot read the cores this thread may use");
    core_ = sched_getcpu();
    if (core_ < 0)
        Fail("cannot tell the core this thread runs on");
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core_, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        Fail("cannot keep this thread on core " + std::to_string(core_));
}

OneCore::~OneCore()
{
    // Zero means the calling thread, so the object must be destroyed on the thread that made it.
    sched_setaffinity(0, sizeof before_, &before_);
}
