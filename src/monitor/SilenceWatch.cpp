/*
 * Compares report times with a limit and returns each change between silence and reporting once.
 */
#include "monitor/SilenceWatch.h"

void SilenceWatch::watchFrom(std::int64_t nowMs)
{
    watching_ = true;
    if (!silent_)
        lastReportMs_ = nowMs;
}

SilenceWatch::Change SilenceWatch::reportArrived(std::int64_t nowMs)
{
    lastReportMs_ = nowMs;
    if (!silent_)
        return Change::None;
    silent_ = false;
    return Change::Resumed;
}

SilenceWatch::Change SilenceWatch::check(std::int64_t nowMs)
{
    if (!watching_ || silent_ || seconds_ <= 0)
        return Change::None;
    // With seconds_ at 5 and the last report at 1000, silence begins at 6000, not 5999.
    if (nowMs - lastReportMs_ < static_cast<std::int64_t>(seconds_) * 1000)
        return Change::None;
    silent_ = true;
    return Change::BecameSilent;
}
