/*
 * Decides from a row's numbers and the last published row whether it goes out.
 */
#include "publish/Thinning.h"

#include <cmath>

namespace {

bool SameValue(double a, double b)
{
    // NaN never equals itself, so a lasting NaN would otherwise count as a change.
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

bool Thinning::wanted(const StoredReading& reading) const
{
    const std::int64_t last = reading.seq + reading.repeats;
    // With every_ 5, row 8 to 11 gives 2 > 1 and is wanted; row 11 to 14 gives 2 > 2 and is not.
    const bool holdsAnNth = last / every_ > (reading.seq - 1) / every_;
    return holdsAnNth && !(onChange_ && sameAsLast(reading));
}

bool Thinning::sameAsLast(const StoredReading& reading) const
{
    if (!last_ || last_->status1 != reading.status1 || last_->status2 != reading.status2)
        return false;
    for (std::size_t k = 0; k < reading.values.size(); ++k)
        if (!SameValue(last_->values[k], reading.values[k]))
            return false;
    return true;
}
