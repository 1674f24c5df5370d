#pragma once
// The alarm list: one row per raise, newest first, with the times raised
// and cleared, the duration and the state; acknowledged one at a time or
// all at once, with the buttons or the keyboard (Return or Space on a row,
// Ctrl+Return for all). The selection stays on the occurrence the operator
// picked while others come in above it or old ones are dropped, and an
// acknowledgement goes to that occurrence even before the rows are filled
// again.
#include <QWidget>
#include <cstdint>
#include <optional>

class AlarmTracker;
struct AlarmOccurrence;
class QPushButton;
class QTableWidget;

class AlarmList : public QWidget {
    Q_OBJECT
public:
    AlarmList(AlarmTracker& tracker, QWidget* parent = nullptr);

    // Fills the rows again from the tracker; `nowMs` for running durations.
    void refresh(qint64 nowMs);
    QTableWidget* table() const { return table_; }
    QPushButton* acknowledgeButton() const { return acknowledge_; }
    QPushButton* acknowledgeAllButton() const { return acknowledgeAll_; }

    static QString DurationText(qint64 milliseconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showOccurrence(int row, const AlarmOccurrence& occurrence);
    void acknowledgeSelected();
    // The id of the occurrence in the selected row, if a row is selected.
    std::optional<std::uint64_t> selectedOccurrence() const;
    void selectOccurrence(std::optional<std::uint64_t> id);

    AlarmTracker& tracker_;
    QTableWidget* table_;
    QPushButton* acknowledge_;
    QPushButton* acknowledgeAll_;
    qint64 nowMs_ = 0;
};
