#pragma once
// The serial component's exceptions. Callers that can act on a failure catch
// ECommError (or one of its kinds) and report it in their own words.
#include <cstdint>
#include <stdexcept>
#include <string>

class ECommError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The port cannot be opened: missing device, busy, not a terminal, number 0.
// The code is always -1, as every caller expects "Open ErrorCode = -1"; the
// errno of the failing call and the device travel beside it, so that the
// operator can be told why.
class ECommOpenError : public ECommError {
public:
    explicit ECommOpenError(std::int32_t code, int systemError = 0, std::string device = {});
    std::int32_t ErrorCode;
    int SystemError;     // 0 when the port names no device
    std::string Device;  // empty when the port names none

    // Why, in the operator's words: "in use by another program",
    // "permission denied (join the dialout group)", "no such device",
    // "not a serial device", "names no device", or the system's own text.
    std::string Reason() const;
};

// A transfer could not be started. Linux has no line-error flag word, so the
// code is the errno of the failing call (EIO when the device is gone).
class ECommReadWriteError : public ECommError {
public:
    explicit ECommReadWriteError(std::int32_t code);
    std::int32_t ErrorCode;
};
