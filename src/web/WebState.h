#pragma once
// What the web part knows of the unit, handed from the core's thread to the
// web server's thread: the latest reading, the alarms, the recent events,
// the figures that /metrics reports, and the messages of the live stream.
// The core's thread only renders and appends under a short lock; it never
// waits for a client. A stream that falls further behind than the messages
// kept here is ended rather than held up for.
#include "alarms/AlarmTracker.h"
#include "report/ReportLamps.h"
#include "report/ReportValues.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// The figures of /metrics, as of the last notice.
struct WebFigures {
    std::optional<ReportValues> values;  // the latest reading's; none before the first
    LampStates lamps{};
    std::array<AlarmState, AlarmTracker::AlarmCount> alarms{};
    // Decoded reports and broken lines since the program started; none
    // where they are not known (the plant overview's units).
    std::optional<std::int64_t> reportsTotal = 0, ngTotal = 0;
    bool portOpen = false;
    bool silent = false;
    std::int64_t lastReportMs = 0;              // 0: none yet
    std::optional<std::int64_t> storePending;   // none without a store
    std::optional<std::int64_t> publishPending; // none without a publisher
};

// One second of the trend: the last reading's values in that second.
struct TrendSecond {
    std::int64_t secondMs = 0;
    ReportValues values{};
};

// The live stream's messages carry increasing numbers; a client starts
// after the newest one it was given.
struct StreamMessage {
    std::int64_t id = 0;
    std::string text;  // "event: <name>\ndata: <json>\n\n", ready to send
};

class WebState {
public:
    static constexpr std::size_t KeptEvents = 1000;
    static constexpr std::size_t KeptMessages = 4096;
    static constexpr std::int64_t TrendSpanMs = 3600 * 1000;

    // `news` is called, on the core's thread, after each new stream message;
    // it must not wait.
    void onNews(std::function<void()> news);

    // --- the core's thread ----------------------------------------------
    // The latest reading; streamed only when asked (streamReading), so
    // that a fast line does not cost every stream a message per report.
    void setReading(std::string json);
    void streamReading();
    // The reading's values into the trend of the last hour.
    void addToTrend(std::int64_t timeMs, const ReportValues& values);
    void setAlarms(std::string json);
    void addEvent(std::int64_t seq, std::string json);
    void setFigures(const WebFigures& figures);
    // The reading store's file, which follows the history's name; empty: none.
    void setStorePath(std::string path);
    // A comment line that keeps idle streams and their proxies awake.
    void keepAlive();

    // --- any thread -------------------------------------------------------
    std::string readingJson() const;  // "null" before the first reading
    std::string alarmsJson() const;
    // The kept events numbered above `after`, oldest first, as a JSON array.
    std::string eventsAfter(std::int64_t after) const;
    // [[second, value1, ..., value7], ...], oldest first, null where unreadable.
    std::string trendJson() const;
    WebFigures figures() const;
    std::string storePath() const;
    // The newest stream message's number: a new stream starts there.
    std::int64_t newestMessage() const;
    // Appends the messages after `*cursor` to `out` while they fit in
    // `room` bytes (at least one, whatever its size) and moves the cursor.
    // False when the messages after the cursor are no longer kept.
    bool messagesAfter(std::int64_t& cursor, std::string& out, std::size_t room) const;

private:
    void Broadcast(const char* name, const std::string& json);

    mutable std::mutex mutex_;
    std::string reading_ = "null";
    std::string alarms_ = "[]";
    std::deque<std::pair<std::int64_t, std::string>> events_;
    std::deque<TrendSecond> trend_;
    WebFigures figures_;
    std::string storePath_;
    std::deque<StreamMessage> messages_;
    std::int64_t lastMessage_ = 0;
    std::function<void()> news_;
};
