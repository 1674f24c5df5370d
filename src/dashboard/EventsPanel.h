#pragma once
// The dashboard's events: what happened in the last 8 hours (the port, the
// unit's silence, alarms, status changes, remarks, bytes sent, problems),
// newest first. Filled from the reading store on a thread of its own when
// it is made, so that a large store never holds the window up, then live
// from the core. A past range from the store can be shown instead, while
// the live events go on being kept. A remark written here takes the main
// window's road: the core's remark, with its history record and its event.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class EventRows;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class StoreQuery;
struct Event;
struct EventRow;

class EventsPanel : public QWidget {
public:
    static constexpr std::int64_t SpanMs = 8 * 3600 * 1000;
    // The rows a column's width is measured from: about a screenful.
    static constexpr int FitRows = 50;
    using RemarkWriter = std::function<void(const QString& remark)>;

    // Without a writer (remarks switched off) there is no remark line.
    explicit EventsPanel(RemarkWriter writeRemark, QWidget* parent = nullptr);

    // Events already known (oldest first), below those that come later.
    void addKnown(const std::vector<EventRow>& oldestFirst);
    // Reads the 8 hours up to `nowMs` from the store at `storePath`; they
    // go below the events known and those that come meanwhile.
    void fillFrom(const std::string& storePath, std::int64_t nowMs);
    bool filling() const;
    void add(const Event& event);
    // Live events older than 8 hours before `nowMs` leave the list.
    void refresh(std::int64_t nowMs);

    // A past range's events (oldest first) instead of the live ones, under
    // `caption`, until showLive().
    void showHistory(const std::vector<EventRow>& oldestFirst, const QString& caption);
    void showLive();

    QLabel* caption() const { return caption_; }
    QTableView* table() const { return table_; }
    // Null without a remark writer.
    QLineEdit* remarkEdit() const { return remark_; }
    QPushButton* writeButton() const { return write_; }
    const EventRows& liveRows() const { return *live_; }

private:
    void addRemarkLine();
    void writeRemark();
    void showLiveCaption();
    void fitColumns();
    void widenColumns(int first, int last);

    RemarkWriter writeRemark_;
    EventRows* live_;
    EventRows* history_;
    StoreQuery* query_;
    QLabel* caption_;
    QTableView* table_;
    QLineEdit* remark_ = nullptr;
    QPushButton* write_ = nullptr;
    QString fillError_;
};
