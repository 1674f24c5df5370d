#include "dashboard/TimeTexts.h"

namespace {

constexpr qint64 KeptAtMostMs = 60'000;
// A list with more moments than this has no use for keeping them.
constexpr qsizetype MostKept = 1024;

} // namespace

QString MomentTexts::text(qint64 ms, qint64 nowMs)
{
    if (nowMs < keptFromMs_ || nowMs >= keptUntilMs_ || texts_.size() >= MostKept) {
        texts_.clear();
        const qint64 midnightMs =
            QDateTime::fromMSecsSinceEpoch(nowMs).date().addDays(1).startOfDay().toMSecsSinceEpoch();
        keptFromMs_ = nowMs;
        keptUntilMs_ = std::min(midnightMs, nowMs + KeptAtMostMs);
    }
    const auto kept = texts_.constFind(ms);
    if (kept != texts_.constEnd())
        return *kept;
    return texts_.insert(ms, MomentText(ms, nowMs)).value();
}
