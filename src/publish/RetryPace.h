#pragma once
// The waits between tries to reach an MQTT broker: a step longer after each
// try that found no broker (1 s, 2 s, ... up to 10 s), the longest at once
// after the broker refused (a certificate or a password is not mended by
// hurrying), and the shortest again once an accepted connection has ended.
#include <chrono>

class RetryPace {
public:
    enum class Outcome { Accepted, Unreachable, Refused };
    static constexpr int MostSteps = 10;

    explicit RetryPace(std::chrono::milliseconds step) : step_(step) {}

    // The wait before the next try, after a try that ended so.
    std::chrono::milliseconds after(Outcome outcome);
    std::chrono::milliseconds longest() const { return step_ * MostSteps; }

private:
    std::chrono::milliseconds step_;
    int steps_ = 0;
};
