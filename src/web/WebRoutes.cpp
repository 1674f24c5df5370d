/*
 * Answers each web request from the shared WebState, or from the reading store for a span of
 * readings. The call operator compares the path and either builds the body at once or, for
 * /api/readings and /api/stream, returns a WebBody that is drawn piece by piece through fill. Bad
 * query values give 400, an absent store 404 and one that cannot be opened 503. The routes only
 * read the state, whose getters lock and copy, so they can run beside the core's thread.
 */
#include "web/WebRoutes.h"

#include "web/LivePage.h"
#include "web/MetricsText.h"
#include "web/ReadingsExport.h"

#include <QDateTime>
#include <QString>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

// The whole text must be the number: "12a", " 12" and "+12" are refused, "-12" is taken, and a
// value beyond 64 bits gives none instead of wrapping.
std::optional<std::int64_t> WholeNumber(const std::string& text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

WebReply Json(std::string json)
{
    WebReply reply;
    reply.body = std::move(json) + "\n";
    return reply;
}

// A stream's messages from the newest one on.
class EventStream : public WebBody {
public:
    // Starting at the newest number means that a new client gets only what is broadcast from then
    // on. The state must outlive the stream.
    explicit EventStream(const WebState& state) : state_(state), cursor_(state.newestMessage()) {}

    long fill(char* out, std::size_t room) override
    {
        // New messages are fetched only once the last batch is fully handed out. A message of 5000
        // bytes with room for 4096 goes out as 4096 and then 904, although the cursor has already
        // passed it.
        if (sent_ == pending_.size()) {
            pending_.clear();
            sent_ = 0;
            if (!state_.messagesAfter(cursor_, pending_, room))
                return End;  // fell too far behind: the browser reconnects and starts afresh
            if (pending_.empty())
                return NothingYet;
        }
        const std::size_t n = std::min(room, pending_.size() - sent_);
        std::memcpy(out, pending_.data() + sent_, n);
        sent_ += n;
        return static_cast<long>(n);
    }

private:
    const WebState& state_;
    std::int64_t cursor_;
    std::string pending_;
    std::size_t sent_ = 0;
};

}  // namespace

std::optional<std::int64_t> QueryTime(const std::string& text)
{
    // Digits alone are milliseconds, as this is tried first: "2024" is 2024 ms after the epoch,
    // not a year.
    if (const auto number = WholeNumber(text))
        return number;
    const QDateTime time = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toMSecsSinceEpoch();
}

WebReply WebRoutes::operator()(const WebRequest& request) const
{
    const std::string& path = request.path;
    if (path == "/")
        return Page();
    if (path == "/metrics") {
        WebReply reply;
        reply.contentType = "text/plain; version=0.0.4; charset=utf-8";
        reply.body = MetricsText(site_.state.figures(), site_.unit);
        return reply;
    }
    if (path == "/api/reading")
        return Json(site_.state.readingJson());
    if (path == "/api/alarms")
        return Json(site_.state.alarmsJson());
    if (path == "/api/meta")
        return Json(site_.metaJson);
    if (path == "/api/events")
        return Events(request);
    if (path == "/api/readings")
        return Readings(request);
    if (path == "/api/trend")
        return Json(site_.state.trendJson());
    if (path == "/api/stream")
        return Stream();
    return WebReply::Text(404, "Not found");
}

// The policy starts from nothing and opens what the page uses: inline script and style, requests
// to its own origin, and images from there or from data: URLs. Another kind of resource in the
// page would need its own entry here, or the browser blocks it.
WebReply WebRoutes::Page() const
{
    WebReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = LivePageHtml();
    // Everything the page needs is in it: nothing may come from elsewhere.
    reply.headers.emplace_back("Content-Security-Policy",
                               "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                               "connect-src 'self'; img-src 'self' data:; base-uri 'none'; frame-ancestors 'none'");
    reply.headers.emplace_back("Referrer-Policy", "no-referrer");
    return reply;
}

WebReply WebRoutes::Events(const WebRequest& request) const
{
    std::int64_t after = 0;
    if (const auto it = request.query.find("after"); it != request.query.end()) {
        const auto number = WholeNumber(it->second);
        if (!number)
            return WebReply::Text(400, "after must be an event number");
        after = *number;
    }
    return Json(site_.state.eventsAfter(after));
}

WebReply WebRoutes::Readings(const WebRequest& request) const
{
    // None means that the name is absent; an empty value stays an empty text, which QueryTime then
    // refuses.
    const auto value = [&](const char* name) -> std::optional<std::string> {
        const auto it = request.query.find(name);
        return it == request.query.end() ? std::nullopt : std::optional(it->second);
    };
    const auto fromText = value("from");
    const auto from = fromText ? QueryTime(*fromText) : std::nullopt;
    if (!from)
        return WebReply::Text(400, "from must be a time: milliseconds since 1970 or ISO 8601");
    const auto toText = value("to");
    // An absent "to" means no upper limit, while one that cannot be read stays none and is
    // answered with 400.
    const auto to = toText ? QueryTime(*toText) : std::optional(std::numeric_limits<std::int64_t>::max());
    if (!to)
        return WebReply::Text(400, "to must be a time: milliseconds since 1970 or ISO 8601");
    const std::string format = value("format").value_or("json");
    if (format != "json" && format != "csv")
        return WebReply::Text(400, "format must be json or csv");
    const std::string storePath = site_.state.storePath();
    std::error_code ignored;
    // With the error_code, exists reports trouble as false instead of throwing, so such a path
    // also gives 404.
    if (storePath.empty() || !std::filesystem::exists(storePath, ignored))
        return WebReply::Text(404, "This recorder keeps no reading store");
    std::string error;
    auto reader = StoreReader::open(storePath, error);
    if (!reader)
        return WebReply::Text(503, "The reading store cannot be read: " + error);
    WebReply reply;
    const bool csv = format == "csv";
    reply.contentType = csv ? "text/csv; charset=utf-8" : "application/json";
    reply.stream = std::make_unique<ReadingsExport>(std::move(*reader), *from, *to,
                                                    csv ? ReadingsExport::Format::Csv : ReadingsExport::Format::Json);
    return reply;
}

WebReply WebRoutes::Stream() const
{
    WebReply reply;
    reply.contentType = "text/event-stream";
    reply.stream = std::make_unique<EventStream>(site_.state);
    return reply;
}
