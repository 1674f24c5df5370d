/*
 * Derives trend view options from settings; a SilenceSeconds of zero or less keeps the default
 * gap.
 */
#include "trends/TrendOptions.h"

#include "settings/Settings.h"

TrendOptions TrendOptionsFrom(const Settings& settings)
{
    TrendOptions options;
    if (settings.SilenceSeconds > 0)
        options.gapAfterMs = std::int64_t{settings.SilenceSeconds} * 1000;
    options.ranges = ReadTrendRanges(settings.Trend);
    return options;
}
