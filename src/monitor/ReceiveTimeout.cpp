/*
 * Lets one timer serve many short time-outs: an armed flag decides whether its expiry counts.
 */
#include "monitor/ReceiveTimeout.h"

#include <QTimer>

ReceiveTimeout::ReceiveTimeout(QTimer& timer, std::chrono::milliseconds length, std::function<void()> elapsed)
    : timer_(timer), length_(length), elapsed_(std::move(elapsed))
{
    timer_.setInterval(length_);
    connect(&timer_, &QTimer::timeout, this, &ReceiveTimeout::timerRanOut);
}

void ReceiveTimeout::start()
{
    if (armed_)
        return;
    armed_ = true;
    if (timer_.isActive()) {
        // If the timer began at 0 with length 100, a start at 60 is due at 160, so the expiry at
        // 100 waits 60 more.
        due_ = std::chrono::steady_clock::now() + length_;
        return;
    }
    due_.reset();
    timer_.start(length_);
}

void ReceiveTimeout::timerRanOut()
{
    if (!armed_) {
        timer_.stop();
        return;
    }
    if (due_) {
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(*due_ - std::chrono::steady_clock::now());
        due_.reset();
        if (rest.count() > 0) {
            timer_.start(rest);
            return;
        }
    }
    // Disarmed first, so a start() made inside elapsed_ takes effect.
    end();
    elapsed_();
}

void ReceiveTimeout::end()
{
    armed_ = false;
    timer_.stop();
}
