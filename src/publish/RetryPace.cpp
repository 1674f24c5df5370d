/*
 * Turns the outcome of each try into a wait by keeping a step count between calls.
 */
#include "publish/RetryPace.h"

#include <algorithm>

std::chrono::milliseconds RetryPace::after(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Accepted:
        steps_ = 1;
        break;
    case Outcome::Unreachable:
        // From 0, the first miss gives one step.
        steps_ = std::min(steps_ + 1, MostSteps);
        break;
    case Outcome::Refused:
        steps_ = MostSteps;
        break;
    }
    return step_ * steps_;
}
