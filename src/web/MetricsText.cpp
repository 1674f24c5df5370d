#include "web/MetricsText.h"

#include <cmath>
#include <cstdio>

namespace {

// A label value as the text format writes it.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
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

std::string Number(double value)
{
    if (std::isnan(value))
        return "NaN";
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

class Writer {
public:
    explicit Writer(const std::string& unit) : unit_("unit=\"" + Escaped(unit) + "\"") {}

    void family(const char* name, const char* type, const char* help)
    {
        name_ = name;
        text_ += std::string("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
    }
    void sample(double value, const std::string& label = {})
    {
        text_ += name_ + '{' + unit_ + (label.empty() ? "" : "," + label) + "} " + Number(value) + '\n';
    }
    void one(const char* name, const char* type, const char* help, double value)
    {
        family(name, type, help);
        sample(value);
    }
    const std::string& text() const { return text_; }

private:
    std::string unit_, name_, text_;
};

double Value(const WebFigures& figures, ReportValue which, double scale = 1.0)
{
    return ValueOf(*figures.values, which) * scale;
}

void WriteValues(Writer& out, const WebFigures& f)
{
    if (!f.values)
        return;
    out.one("quenmark_dc_voltage_volts", "gauge", "DC voltage of the latest report.", Value(f, ReportValue::DcVoltage));
    out.one("quenmark_dc_current_amperes", "gauge", "DC current of the latest report.", Value(f, ReportValue::DcCurrent));
    out.one("quenmark_hf_current_amperes", "gauge", "HF current of the latest report.", Value(f, ReportValue::HfCurrent));
    out.one("quenmark_output_setting_ratio", "gauge", "Output setting of the latest report, 0 to 1.",
            Value(f, ReportValue::OutputSetting, 0.01));
    out.one("quenmark_frequency_hertz", "gauge", "Frequency of the latest report.", Value(f, ReportValue::Frequency, 1000.0));
    out.family("quenmark_temperature_celsius", "gauge", "Temperatures of the latest report.");
    out.sample(Value(f, ReportValue::Temperature1), "sensor=\"1\"");
    out.sample(Value(f, ReportValue::Temperature2), "sensor=\"2\"");
    out.family("quenmark_lamp_on", "gauge", "1 while the lamp is lit in the latest report.");
    for (std::size_t i = 0; i < LampCount; ++i)
        out.sample(f.lamps[i] ? 1 : 0, "lamp=\"" + Escaped(ReportLamps()[i].name) + '"');
}

int StateNumber(AlarmState state)
{
    switch (state) {
    case AlarmState::Normal: return 0;
    case AlarmState::RaisedUnacknowledged: return 1;
    case AlarmState::RaisedAcknowledged: return 2;
    case AlarmState::ClearedUnacknowledged: return 3;
    }
    return 0;
}

void WriteAlarms(Writer& out, const WebFigures& f)
{
    out.family("quenmark_alarm_state", "gauge",
               "0 normal, 1 raised, 2 acknowledged, 3 cleared and not acknowledged.");
    for (int alarm = 0; alarm < AlarmTracker::AlarmCount; ++alarm) {
        if (alarm < static_cast<int>(LampCount) && !ReportLamps()[alarm].alarm)
            continue;
        out.sample(StateNumber(f.alarms[alarm]), "alarm=\"" + Escaped(AlarmTracker::AlarmName(alarm)) + '"');
    }
}

void WriteRoad(Writer& out, const WebFigures& f)
{
    out.one("quenmark_reports_total", "counter", "Decoded reports since the program started.",
            static_cast<double>(f.reportsTotal));
    out.one("quenmark_ng_total", "counter", "Broken lines since the program started.", static_cast<double>(f.ngTotal));
    out.one("quenmark_port_open", "gauge", "1 while the serial port is open.", f.portOpen ? 1 : 0);
    out.one("quenmark_silent", "gauge", "1 while the open port brings no report.", f.silent ? 1 : 0);
    if (f.lastReportMs != 0)
        out.one("quenmark_last_report_timestamp_seconds", "gauge", "Arrival of the latest report, Unix time.",
                static_cast<double>(f.lastReportMs) / 1000.0);
    if (f.storePending)
        out.one("quenmark_store_pending_rows", "gauge", "Readings waiting to be written to the store.",
                static_cast<double>(*f.storePending));
    if (f.publishPending)
        out.one("quenmark_publish_pending", "gauge", "Messages waiting for the MQTT broker.",
                static_cast<double>(*f.publishPending));
}

}  // namespace

std::string MetricsText(const WebFigures& figures, const std::string& unit)
{
    Writer out(unit);
    WriteValues(out, figures);
    WriteAlarms(out, figures);
    WriteRoad(out, figures);
    return out.text();
}
