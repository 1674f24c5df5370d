#pragma once
// The alarm list as alarm handling has it: one row per alarm that is not
// normal, raised ones first, then the cleared ones still waiting for the
// operator, each group newest raise first. A row gives the time of this
// raise, its clear, the duration and how many raises were folded into it;
// a raised alarm not yet acknowledged flashes (unless switched off), an
// acknowledged one is steady, a cleared one has a face of its own, and one
// that is normal again leaves the list. Acknowledged one at a time or all
// at once, with the buttons or the keyboard (Return or Space on a row,
// Ctrl+Return for all). The selection stays with the alarm the operator
// picked while others come in, and an acknowledgement goes to that alarm
// even before the rows are filled again. A selected row keeps its face,
// framed, so that it still flashes.
#include "dashboard/AlarmColours.h"
#include "dashboard/TimeTexts.h"

#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class AlarmTracker;
enum class AlarmState;
struct AlarmOccurrence;
class QPushButton;
class QTableWidget;
class QTimer;

class AlarmList : public QWidget {
    Q_OBJECT
public:
    AlarmList(AlarmTracker& tracker, QWidget* parent = nullptr);

    // Fills the rows again from the tracker; `nowMs` for running durations.
    void refresh(qint64 nowMs);
    // Off: an alarm not yet acknowledged is shown steady.
    void setFlashing(bool flashing);
    // One step of the flash: a timer calls it while an alarm flashes, tests
    // call it themselves.
    void blink();

    QTableWidget* table() const { return table_; }
    QPushButton* acknowledgeButton() const { return acknowledge_; }
    QPushButton* acknowledgeAllButton() const { return acknowledgeAll_; }

    static QString DurationText(qint64 milliseconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showOccurrence(int row, const AlarmOccurrence& occurrence);
    // How the row is drawn now.
    StateFace face(int row) const;
    // Whether the row's face changed.
    bool paintRow(int row);
    void fitTimeColumns();
    void acknowledgeSelected();
    // The id of the occurrence in the selected row, if a row is selected.
    std::optional<std::uint64_t> selectedOccurrence() const;
    void selectOccurrence(std::optional<std::uint64_t> id);
    void flashWhileNeeded();

    AlarmTracker& tracker_;
    QTableWidget* table_;
    QPushButton* acknowledge_;
    QPushButton* acknowledgeAll_;
    QTimer* flash_;
    bool flashing_ = true;
    bool dimPhase_ = false;
    std::vector<AlarmState> states_;  // per row, the state shown
    std::vector<std::optional<StateFace>> painted_;  // per row, the face its cells have
    qint64 nowMs_ = 0;
    MomentTexts moments_;  // the raise and clear times, written every second
};
