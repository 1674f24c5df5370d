#pragma once
// The sixteen lamps as a labelled grid: a lit alarm white on red in a white
// frame, a lit status lamp dark on light grey (it is normal, so it takes no
// colour), an unlit one grey on dark.
#include "dashboard/DashboardTheme.h"

#include <QLabel>
#include <array>

// One lamp: its caption on a rounded face it paints itself. Lamps change
// many times a second at line rate; a style sheet set at each change would
// be parsed and applied again each time.
class Lamp : public QLabel {
public:
    struct Face {
        DashboardTheme::Tone fill;
        DashboardTheme::Tone text;
        DashboardTheme::Tone edge;
        bool dashed = false;

        friend constexpr bool operator==(const Face&, const Face&) = default;
    };

    Lamp(const QString& caption, QWidget* parent);
    void setFace(const Face& face);
    const Face& face() const { return face_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Face face_;
};

class LampGrid : public QWidget {
    Q_OBJECT
public:
    explicit LampGrid(QWidget* parent = nullptr);

    void showLamps(const std::array<bool, 16>& lit);
    // Lamps that no longer follow the unit: greyed and dashed, lit or not.
    void setStale(bool stale);
    bool stale() const { return stale_; }
    bool lit(int lamp) const { return lit_.at(static_cast<std::size_t>(lamp)); }
    Lamp* lamp(int index) const { return lamps_.at(static_cast<std::size_t>(index)); }
    void setCaptionPixels(int pixels);

private:
    void paintLamp(int index);

    std::array<Lamp*, 16> lamps_{};
    std::array<bool, 16> lit_{};
    bool stale_ = false;
};
