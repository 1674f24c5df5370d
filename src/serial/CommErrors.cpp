#include "serial/CommErrors.h"

#include <string>

ECommOpenError::ECommOpenError(std::int32_t code)
    : ECommError("Open ErrorCode = " + std::to_string(code))
    , ErrorCode(code)
{
}

ECommReadWriteError::ECommReadWriteError(std::int32_t code)
    : ECommError("I/O ErrorCode = " + std::to_string(code))
    , ErrorCode(code)
{
}
