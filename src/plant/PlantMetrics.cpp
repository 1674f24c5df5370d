/*
 * Turns each unit's stored MQTT messages back into the figures MetricsText writes, then adds a
 * quenmark_unit_online line per unit. FiguresOf reads values and lamps from the newest reading,
 * alarm states from the alarms array, and the port and silence flags from PlantUnit::state(). The
 * two report counters are left without a value.
 */
#include "plant/PlantMetrics.h"

#include "alarms/AlarmTracker.h"
#include "store/StoreSchema.h"
#include "web/MetricsText.h"

#include <cmath>

namespace {

AlarmState StateNamed(const QString& state)
{
    if (state == "raised")
        return AlarmState::RaisedUnacknowledged;
    if (state == "acknowledged")
        return AlarmState::RaisedAcknowledged;
    if (state == "cleared")
        return AlarmState::ClearedUnacknowledged;
    return AlarmState::Normal;
}

WebFigures FiguresOf(const PlantUnit& unit)
{
    WebFigures figures;
    figures.reportsTotal = figures.ngTotal = std::nullopt;
    // Without a dated reading, the values, lamps and report time keep WebFigures' defaults.
    if (unit.readingMs != 0) {
        ReportValues values{};
        for (std::size_t k = 0; k < values.size(); ++k) {
            const QJsonValue value = unit.reading.value(store_schema::ValueColumns[k]);
            // A field that is missing or no number becomes NAN, which cannot be taken for a
            // measured 0.
            values[k] = value.isDouble() ? value.toDouble() : NAN;
        }
        figures.values = values;
        figures.lamps = LampsOf(static_cast<std::uint8_t>(unit.reading.value("status1").toInt()),
                                static_cast<std::uint8_t>(unit.reading.value("status2").toInt()));
        figures.lastReportMs = unit.readingMs;
    }
    for (const QJsonValue& value : unit.alarms) {
        const QJsonObject alarm = value.toObject();
        // An alarm whose name AlarmNamed does not know is passed over; the rest still count.
        if (const auto index = AlarmTracker::AlarmNamed(alarm.value("name").toString().toStdString()))
            figures.alarms[static_cast<std::size_t>(*index)] = StateNamed(alarm.value("state").toString());
    }
    const PlantUnit::State state = unit.state();
    figures.portOpen = state != PlantUnit::State::Offline && state != PlantUnit::State::PortLost;
    figures.silent = state == PlantUnit::State::Silent;
    return figures;
}

} // namespace

std::string PlantMetricsText(const std::vector<PlantUnit>& units)
{
    std::vector<UnitFigures> figures;
    std::string online = "# HELP quenmark_unit_online 1 while the unit's recorder is connected to the broker.\n"
                         "# TYPE quenmark_unit_online gauge\n";
    for (const PlantUnit& unit : units) {
        figures.push_back({unit.name, FiguresOf(unit)});
        online += "quenmark_unit_online{unit=\"" + MetricsLabelValue(unit.name) + "\"} "
                  + (unit.status == "online" ? "1" : "0") + '\n';
    }
    // With no units the HELP and TYPE lines would stand alone, so they are left out.
    return MetricsText(figures) + (units.empty() ? "" : online);
}
