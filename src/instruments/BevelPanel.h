#pragma once
// A panel: a rectangle with a centred caption, its own background colour and
// an outer and an inner one-pixel bevel, each none, lowered or raised. The
// lamp and the stopwatch build on it. Disabled, it is hatched over its
// colour: what it shows is not current.
#include <QColor>
#include <QLabel>

class TBevelPanel : public QLabel {
    Q_OBJECT
public:
    enum class Bevel { None, Lowered, Raised };

    // Button-face background, raised outer bevel, no inner bevel.
    explicit TBevelPanel(QWidget* parent = nullptr);

    QColor shownColor() const { return shownColor_; }
    void setShownColor(const QColor& color);

    Bevel outerBevel() const { return outerBevel_; }
    void setOuterBevel(Bevel bevel);

    Bevel innerBevel() const { return innerBevel_; }
    void setInnerBevel(Bevel bevel);

    // The application's button-face colour, read when asked so that a changed
    // palette is followed.
    static QColor ButtonFace();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMargins();
    void drawBevel(QPainter& painter, const QRect& rect, Bevel bevel) const;

    QColor shownColor_;
    Bevel outerBevel_ = Bevel::Raised;
    Bevel innerBevel_ = Bevel::None;
};
