/*
 * Puts only the numeric code into the exceptions' what() text; a failed open also keeps its errno
 * and device as fields, from which Reason works out the operator's wording on demand.
 */
#include "serial/CommErrors.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

ECommOpenError::ECommOpenError(std::int32_t code, int systemError, std::string device)
    : ECommError("Open ErrorCode = " + std::to_string(code))
    , ErrorCode(code)
    , SystemError(systemError)
    , Device(std::move(device))
{
}

std::string ECommOpenError::Reason() const
{
    // Tested before the errno: without a device SystemError is 0, which would fall through to
    // strerror and read as success.
    if (Device.empty())
        return "names no device";
    switch (SystemError) {
    case EBUSY:
    case EWOULDBLOCK: return "in use by another program";
    case EACCES:
    case EPERM: return "permission denied (join the dialout group)";
    case ENOENT:
    case ENODEV:
    case ENXIO: return "no such device";
    case ENOTTY:
    case EISDIR: return "not a serial device";
    default: return std::strerror(SystemError);
    }
}

ECommReadWriteError::ECommReadWriteError(std::int32_t code)
    : ECommError("I/O ErrorCode = " + std::to_string(code))
    , ErrorCode(code)
{
}
