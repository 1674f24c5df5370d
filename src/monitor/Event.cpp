/*
 * Gives each event kind its outside name from a table indexed by the enum's value, and turns an
 * event's code page 932 text into a QString and, through that, into UTF-8.
 */
#include "monitor/Event.h"

#include "history/TextCodec.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 24> KindNames{
    "started",          "stopped",           "port_opened",        "port_open_failed", "port_lost",
    "port_reopened",    "silence",           "resumed",            "alarm_raised",     "alarm_cleared",
    "alarm_acknowledged", "status_on",       "status_off",         "remark",           "byte_sent",
    "history_failed",   "history_recovered", "records_dropped",    "store_failed",     "store_recovered",
    "publisher_connected", "publisher_lost", "settings_problem", "port_open_reason",
};
// Checks the count only: the names must also stand in the enum's order, from Started (0) to
// PortOpenReason (23).
static_assert(KindNames.size() == static_cast<std::size_t>(EventKind::PortOpenReason) + 1);

} // namespace

std::string_view EventKindName(EventKind kind)
{
    return KindNames[static_cast<std::size_t>(kind)];
}

QString Event::Text() const
{
    return FromAnsi(text);
}

std::string Event::TextUtf8() const
{
    return Text().toStdString();
}
