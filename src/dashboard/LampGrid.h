#pragma once
// The sixteen lamps as a labelled grid: a lit alarm white on red in a white
// frame, a lit status lamp dark on light grey (it is normal, so it takes no
// colour), an unlit one grey on dark.
#include <QWidget>
#include <array>

class QLabel;

class LampGrid : public QWidget {
    Q_OBJECT
public:
    explicit LampGrid(QWidget* parent = nullptr);

    void showLamps(const std::array<bool, 16>& lit);
    // Lamps that no longer follow the unit: greyed and dashed, lit or not.
    void setStale(bool stale);
    bool stale() const { return stale_; }
    bool lit(int lamp) const { return lit_.at(static_cast<std::size_t>(lamp)); }
    QLabel* lamp(int index) const { return lamps_.at(static_cast<std::size_t>(index)); }
    void setCaptionPixels(int pixels);

private:
    void paintLamp(int index);

    std::array<QLabel*, 16> lamps_{};
    std::array<bool, 16> lit_{};
    bool stale_ = false;
};
