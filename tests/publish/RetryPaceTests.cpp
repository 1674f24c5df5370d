// The waits between the MQTT client's tries, after each kind of end.
#include "publish/RetryPace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Outcome = RetryPace::Outcome;
constexpr auto U = Outcome::Unreachable;
constexpr auto R = Outcome::Refused;
constexpr auto A = Outcome::Accepted;

} // namespace

TEST(RetryPace, GrowsByAStepUpToTenTheLongestAfterARefusalTheShortestAfterALostConnection)
{
    // Rows are chosen so that the past matters: in U, R, U the wait stays at ten after the
    // refusal, while in R, A, U the accepted connection puts it back to one and the next failure
    // gives two.
    const struct {
        std::vector<Outcome> outcomes;
        std::vector<int> steps;
    } cases[] = {
        {{U, U, U}, {1, 2, 3}},
        {{U, U, U, U, U, U, U, U, U, U, U, U}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10}},
        {{R, R}, {10, 10}},
        {{U, R, U}, {1, 10, 10}},
        {{U, U, A, U}, {1, 2, 1, 2}},
        {{R, A, U}, {10, 1, 2}},
        {{A, A}, {1, 1}},
    };
    for (const auto& c : cases) {
        // A new pace for each row keeps the rows apart; with steps of 1000 ms, a wait of 10000 ms
        // reads as 10.
        RetryPace pace(std::chrono::milliseconds(1000));
        std::vector<int> steps;
        for (const Outcome outcome : c.outcomes)
            steps.push_back(static_cast<int>(pace.after(outcome).count() / 1000));
        EXPECT_EQ(steps, c.steps) << ::testing::PrintToString(c.steps);
    }
}
