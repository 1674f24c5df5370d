/*
 * Turns the figures of the units into Prometheus text. A fixed table, Families(), pairs each
 * metric's name, type and help with a function that draws samples from one unit's WebFigures.
 * MetricsText walks the table and, within each family, the units, so that the series of a family
 * stand together as the format wants. A figure that a unit lacks yields no sample, and a family
 * without samples is left out altogether.
 */
#include "web/MetricsText.h"

#include <cmath>
#include <cstdio>
#include <functional>

std::string MetricsLabelValue(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        // The backslash goes in first and the character itself follows below: a"b becomes a\"b. A
        // newline has to be replaced instead, because a real one would end the series line.
        if (c == '\\' || c == '"')
            escaped += '\\';
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        escaped += c;
    }
    return escaped;
}

namespace {

std::string Number(double value)
{
    // Written out because printf would give "nan", in a spelling that depends on the platform.
    if (std::isnan(value))
        return "NaN";
    char text[64];
    // 15 digits hide the rounding of binary fractions: 0.55 prints as 0.55, not
    // 0.55000000000000004. Whole numbers of up to 15 digits print exactly.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

struct Sample {
    double value;
    std::string label{};  // beside the unit's, as `name="value"`; empty: none
};
using Samples = std::vector<Sample>;

struct Family {
    const char* name;
    const char* type;
    const char* help;
    std::function<Samples(const WebFigures&)> samples;  // none where the unit has no such figure
};

// Makes the sampler for one value of the report; `scale` brings it to the base unit. A setting of
// 55 with 0.01 becomes 0.55, a frequency of 20.5 with 1000 becomes 20500. The lambda captures by
// value because it outlives this call in the table.
std::function<Samples(const WebFigures&)> Value(ReportValue which, double scale = 1.0)
{
    return [which, scale](const WebFigures& f) {
        return f.values ? Samples{{ValueOf(*f.values, which) * scale}} : Samples{};
    };
}

// The member pointer chooses the counter. An empty optional gives no series, while a count of 0
// gives a series with 0.
std::function<Samples(const WebFigures&)> Count(std::optional<std::int64_t> WebFigures::*count)
{
    return [count](const WebFigures& f) {
        return f.*count ? Samples{{static_cast<double>(*(f.*count))}} : Samples{};
    };
}

Samples Temperatures(const WebFigures& f)
{
    if (!f.values)
        return {};
    // Two series of one family, told apart by their label; without it they would be duplicates.
    return {{ValueOf(*f.values, ReportValue::Temperature1), "sensor=\"1\""},
            {ValueOf(*f.values, ReportValue::Temperature2), "sensor=\"2\""}};
}

Samples Lamps(const WebFigures& f)
{
    Samples samples;
    // Testing f.values in the loop keeps lamps out until a reading came, instead of showing them
    // as off.
    for (std::size_t i = 0; f.values && i < LampCount; ++i)
        samples.push_back({f.lamps[i] ? 1.0 : 0.0, "lamp=\"" + MetricsLabelValue(ReportLamps()[i].name) + '"'});
    return samples;
}

// These numbers are spelled out in the help text of quenmark_alarm_state and read by whoever
// queries it, so both must change together.
int StateNumber(AlarmState state)
{
    switch (state) {
    case AlarmState::Normal: return 0;
    case AlarmState::RaisedUnacknowledged: return 1;
    case AlarmState::RaisedAcknowledged: return 2;
    case AlarmState::ClearedUnacknowledged: return 3;
    }
    // Reached only by a value outside the enumerators. With no default above, a compiler can warn
    // when a new state is not handled.
    return 0;
}

Samples Alarms(const WebFigures& f)
{
    Samples samples;
    for (int alarm = 0; alarm < AlarmTracker::AlarmCount; ++alarm) {
        // Alarm numbers below LampCount are also lamp indexes, and lamps not marked as alarms are
        // skipped. Numbers from LampCount on are all listed. f.values is not asked, so states
        // appear even before the first reading.
        if (alarm < static_cast<int>(LampCount) && !ReportLamps()[alarm].alarm)
            continue;
        samples.push_back({static_cast<double>(StateNumber(f.alarms[alarm])),
                           "alarm=\"" + MetricsLabelValue(AlarmTracker::AlarmName(alarm)) + '"'});
    }
    return samples;
}

const std::vector<Family>& Families()
{
    // Built at the first call and kept, so the returned reference stays valid. The order of the
    // rows is the order in the text.
    static const std::vector<Family> families = {
        {"quenmark_dc_voltage_volts", "gauge", "DC voltage of the latest report.", Value(ReportValue::DcVoltage)},
        {"quenmark_dc_current_amperes", "gauge", "DC current of the latest report.", Value(ReportValue::DcCurrent)},
        {"quenmark_hf_current_amperes", "gauge", "HF current of the latest report.", Value(ReportValue::HfCurrent)},
        {"quenmark_output_setting_ratio", "gauge", "Output setting of the latest report, 0 to 1.",
         Value(ReportValue::OutputSetting, 0.01)},
        {"quenmark_frequency_hertz", "gauge", "Frequency of the latest report.", Value(ReportValue::Frequency, 1000.0)},
        {"quenmark_temperature_celsius", "gauge", "Temperatures of the latest report.", Temperatures},
        {"quenmark_lamp_on", "gauge", "1 while the lamp is lit in the latest report.", Lamps},
        {"quenmark_alarm_state", "gauge", "0 normal, 1 raised, 2 acknowledged, 3 cleared and not acknowledged.",
         Alarms},
        {"quenmark_reports_total", "counter", "Decoded reports since the program started.",
         Count(&WebFigures::reportsTotal)},
        {"quenmark_ng_total", "counter", "Broken lines since the program started.", Count(&WebFigures::ngTotal)},
        {"quenmark_port_open", "gauge", "1 while the serial port is open.",
         [](const WebFigures& f) { return Samples{{f.portOpen ? 1.0 : 0.0}}; }},
        {"quenmark_silent", "gauge", "1 while the open port brings no report.",
         [](const WebFigures& f) { return Samples{{f.silent ? 1.0 : 0.0}}; }},
        {"quenmark_last_report_timestamp_seconds", "gauge", "Arrival of the latest report, Unix time.",
         [](const WebFigures& f) {
             // 0 stands for no report yet and gives no series; otherwise milliseconds become
             // seconds, 1500 giving 1.5.
             return f.lastReportMs != 0 ? Samples{{static_cast<double>(f.lastReportMs) / 1000.0}} : Samples{};
         }},
        {"quenmark_store_pending_rows", "gauge", "Readings waiting to be written to the store.",
         Count(&WebFigures::storePending)},
        {"quenmark_publish_pending", "gauge", "Messages waiting for the MQTT broker.",
         Count(&WebFigures::publishPending)},
    };
    return families;
}

} // namespace

std::string MetricsText(const std::vector<UnitFigures>& units)
{
    std::string text;
    for (const Family& family : Families()) {
        // Collected before the HELP and TYPE lines, which are written only if some unit has a
        // sample.
        std::string series;
        for (const UnitFigures& unit : units) {
            const std::string unitLabel = "unit=\"" + MetricsLabelValue(unit.unit) + '"';
            // A line comes out like quenmark_temperature_celsius{unit="A",sensor="1"} 41.5, with
            // the comma only where the sample has a label of its own.
            for (const Sample& sample : family.samples(unit.figures))
                series += std::string(family.name) + '{' + unitLabel + (sample.label.empty() ? "" : "," + sample.label)
                          + "} " + Number(sample.value) + '\n';
        }
        if (!series.empty())
            text += std::string("# HELP ") + family.name + ' ' + family.help + "\n# TYPE " + family.name + ' '
                    + family.type + '\n' + series;
    }
    return text;
}
