/*
 * Decides which of three outputs a report goes to; each follows its own switch.
 */
#include "report/DispatchPlan.h"

DispatchPlan PlanDispatch(std::string_view report, std::string_view lastFrame, const DispatchOptions& options)
{
    const bool changed = report != lastFrame;
    return {options.readDataDump, options.csvData, options.analysis && (!options.changesOnly || changed)};
}
