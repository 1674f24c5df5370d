/*
 * Holds the fixed table of which report values share a plot.
 */
#include "trends/TrendPlotKinds.h"

const std::array<TrendPlotKind, TrendPlotCount>& TrendPlotKinds()
{
    // Built on the first call and shared afterwards. TrendPlots lays out its rows and gives out
    // curve colours in this order.
    static const std::array<TrendPlotKind, TrendPlotCount> kinds{{
        {ReportValueUnit(ReportValue::DcVoltage), {ReportValue::DcVoltage}},
        {ReportValueUnit(ReportValue::DcCurrent), {ReportValue::DcCurrent, ReportValue::HfCurrent}},
        {ReportValueUnit(ReportValue::Frequency), {ReportValue::Frequency}},
        {ReportValueUnit(ReportValue::Temperature1), {ReportValue::Temperature1, ReportValue::Temperature2}},
        {ReportValueUnit(ReportValue::OutputSetting), {ReportValue::OutputSetting}},
    }};
    return kinds;
}
