#pragma once
// What each path of the web part answers. Paths are matched whole against
// this fixed list; anything else is not found (no path reaches the file
// system). Nothing here changes the recorder.
//   /                      the unit's live page (LivePage.html)
//   /metrics               Prometheus text format
//   /api/reading           the latest reading, as on MQTT; null before one
//   /api/alarms            the alarms that are not normal, as the alarms topic
//   /api/meta              the unit's description, as the meta topic
//   /api/events?after=N    the recent events numbered above N (default 0)
//   /api/readings?from=&to=[&format=csv]  the store's readings, streamed;
//                          without `to`, up to the newest
//   /api/trend             the last hour, a second a point, for the page's trend
//   /api/stream            server-sent events: reading, event, alarms
#include "web/WebReply.h"
#include "web/WebState.h"

#include <cstdint>
#include <optional>
#include <string>

class WebRoutes {
public:
    struct Site {
        const WebState& state;
        std::string unit;
        std::string metaJson;
    };

    explicit WebRoutes(Site site) : site_(std::move(site)) {}
    WebReply operator()(const WebRequest& request) const;

private:
    WebReply Page() const;
    WebReply Events(const WebRequest& request) const;
    WebReply Readings(const WebRequest& request) const;
    WebReply Stream() const;

    Site site_;
};

// A time of a query: milliseconds since the epoch, or ISO 8601 (local time
// without an offset); none when it is neither.
std::optional<std::int64_t> QueryTime(const std::string& text);
