/*
 * Holds the latest rendered JSON, the figures and the stream messages behind one mutex, between
 * the thread that writes them and the web server's readers. Setters replace or append, and getters
 * return copies, so no reference leaves the lock. Broadcast numbers each message, keeps the newest
 * 4096 and calls news_; a stream then asks messagesAfter with a cursor of its own, so all clients
 * share one queue.
 */
#include "web/WebState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void WebState::onNews(std::function<void()> news)
{
    std::lock_guard lock(mutex_);
    news_ = std::move(news);
}

void WebState::setReading(std::string json)
{
    std::lock_guard lock(mutex_);
    reading_ = std::move(json);
}

// Copies the reading and lets go of the lock first: Broadcast takes the same mutex, which is not
// recursive.
void WebState::streamReading()
{
    std::string json;
    {
        std::lock_guard lock(mutex_);
        json = reading_;
    }
    Broadcast("reading", json);
}

void WebState::addToTrend(std::int64_t timeMs, const ReportValues& values)
{
    // Rounds down to the full second, 12345 to 12000, so that later readings of one second
    // overwrite its point.
    const std::int64_t second = timeMs - timeMs % 1000;
    std::lock_guard lock(mutex_);
    if (!trend_.empty() && trend_.back().secondMs == second)
        trend_.back().values = values;
    else
        trend_.push_back({second, values});
    // A clock set back leaves older seconds behind the newest: they go too.
    while (!trend_.empty() && (trend_.front().secondMs <= second - TrendSpanMs || trend_.front().secondMs > second))
        trend_.pop_front();
    if (trend_.empty())
        trend_.push_back({second, values});
}

std::string WebState::trendJson() const
{
    std::lock_guard lock(mutex_);
    std::string json = "[";
    for (const TrendSecond& point : trend_) {
        json += (json.size() > 1 ? ",[" : "[") + std::to_string(point.secondMs);
        for (std::size_t k = 0; k < point.values.size(); ++k) {
            char text[64] = "null";
            // JSON has no NaN or infinity, so such a value stays null.
            if (std::isfinite(point.values[k]))
                std::snprintf(text, sizeof text, "%.*f", DecimalsOf(ReportValueFields[k]), point.values[k]);
            json += std::string(",") + text;
        }
        json += ']';
    }
    return json + ']';
}

void WebState::setAlarms(std::string json)
{
    {
        std::lock_guard lock(mutex_);
        alarms_ = json;
    }
    Broadcast("alarms", json);
}

void WebState::addEvent(std::int64_t seq, std::string json)
{
    {
        std::lock_guard lock(mutex_);
        events_.emplace_back(seq, json);
        if (events_.size() > KeptEvents)
            events_.pop_front();
    }
    Broadcast("event", json);
}

void WebState::setFigures(const WebFigures& figures)
{
    std::lock_guard lock(mutex_);
    figures_ = figures;
}

void WebState::setStorePath(std::string path)
{
    std::lock_guard lock(mutex_);
    storePath_ = std::move(path);
}

std::string WebState::storePath() const
{
    std::lock_guard lock(mutex_);
    return storePath_;
}

// A line that starts with a colon is a comment in server-sent events, which the client ignores. It
// is numbered like the other messages, as messagesAfter counts on ids without gaps.
void WebState::keepAlive()
{
    std::function<void()> news;
    {
        std::lock_guard lock(mutex_);
        messages_.push_back({++lastMessage_, ": keep-alive\n\n"});
        if (messages_.size() > KeptMessages)
            messages_.pop_front();
        news = news_;
    }
    if (news)
        news();
}

void WebState::Broadcast(const char* name, const std::string& json)
{
    std::function<void()> news;
    {
        std::lock_guard lock(mutex_);
        messages_.push_back({++lastMessage_, std::string("event: ") + name + "\ndata: " + json + "\n\n"});
        if (messages_.size() > KeptMessages)
            messages_.pop_front();
        // The callback is copied here and run after the lock is released, so it may read the state
        // without a deadlock.
        news = news_;
    }
    if (news)
        news();
}

std::string WebState::readingJson() const
{
    std::lock_guard lock(mutex_);
    return reading_;
}

std::string WebState::alarmsJson() const
{
    std::lock_guard lock(mutex_);
    return alarms_;
}

std::string WebState::eventsAfter(std::int64_t after) const
{
    std::lock_guard lock(mutex_);
    std::string json = "[";
    for (const auto& [seq, text] : events_) {
        if (seq <= after)
            continue;
        if (json.size() > 1)
            json += ',';
        json += text;
    }
    return json + ']';
}

WebFigures WebState::figures() const
{
    std::lock_guard lock(mutex_);
    return figures_;
}

std::int64_t WebState::newestMessage() const
{
    std::lock_guard lock(mutex_);
    return lastMessage_;
}

bool WebState::messagesAfter(std::int64_t& cursor, std::string& out, std::size_t room) const
{
    std::lock_guard lock(mutex_);
    if (cursor >= lastMessage_)
        return true;
    // The next message wanted is cursor + 1. With 5000 sent and 4096 kept, the oldest is 905: a
    // cursor of 904 can still go on, one of 903 has missed a message.
    if (messages_.empty() || messages_.front().id > cursor + 1)
        return false;
    auto it = messages_.begin() + (cursor + 1 - messages_.front().id);
    for (; it != messages_.end(); ++it) {
        // An empty out takes the first message even when it exceeds room, or a long one would hold
        // up the stream for good. With room for 1000 and messages of 300, 500 and 400 bytes, two
        // are taken and the cursor stops at the second.
        if (!out.empty() && out.size() + it->text.size() > room)
            break;
        out += it->text;
        cursor = it->id;
    }
    return true;
}
