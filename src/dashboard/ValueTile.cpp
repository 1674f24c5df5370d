#include "dashboard/ValueTile.h"

#include "dashboard/DashboardTheme.h"
#include "dashboard/KeptTexts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// As many decimals as the unit reports.
int DecimalsOf(ReportValue value)
{
    static constexpr std::array<int, ReportValueCount> decimals{0, 1, 1, 1, 1, 0, 0};
    return decimals[static_cast<std::size_t>(value)];
}

// The digits are measured at this size and scaled to their room.
constexpr int ProbePixels = 100;

QFont DigitFont(QFont font, int pixels)
{
    font.setBold(true);
    font.setPixelSize(pixels);
    return font;
}

// The digits on the tile's own fill, drawn by themselves: a new value then
// repaints them alone, not the tile and the window beneath. A value that
// moves between a few readings, five times a second, is laid out once for
// each text it shows.
class Digits : public QLabel {
public:
    explicit Digits(QWidget* parent) : QLabel(QStringLiteral("---"), parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    // A style sheet polished again takes the attribute away.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange)
            setAttribute(Qt::WA_OpaquePaintEvent);
        QLabel::changeEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DashboardTheme::Colour(DashboardTheme::Tone::Panel));
        const QStaticText& shown = texts_.laidOut(text(), font());
        // Where the label puts it: on the right, in the middle of the line.
        const QRect room = contentsRect();
        const QSizeF size = shown.size();
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawStaticText(QPointF(room.left() + room.width() - size.width(), room.top() + (room.height() - size.height()) / 2),
                               shown);
    }

private:
    KeptTexts texts_{64};
};

} // namespace

// The widest value a field of this kind can show.
QString ValueTile::Widest(ReportValue value)
{
    return Format(value, 888.0).replace(QLatin1Char('8'), QLatin1Char('0'));
}

ValueTile::ValueTile(ReportValue value, QWidget* parent)
    : QFrame(parent),
      value_(value),
      name_(new QLabel(QString::fromUtf8(ReportValueName(value).data(), ReportValueName(value).size()), this)),
      room_(new QWidget(this)),
      digits_(new Digits(room_)),
      unit_(new QLabel(QString::fromUtf8(ReportValueUnit(value).data(), ReportValueUnit(value).size()), this))
{
    setObjectName(name_->text());
    digits_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The digits take the room the tile is given; they never ask for more.
    // The room has no layout, so that a new value, five times a second in
    // each tile, lays out nothing but its own label.
    room_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    room_->installEventFilter(this);
    // Name and unit on lines of their own, so that the digits have the
    // tile's whole width: seven tiles share a 1024 pixel wide screen.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(0);
    column->addWidget(name_);
    column->addWidget(room_, 1);
    column->addWidget(unit_, 0, Qt::AlignRight);
    setStale(false);
    setSizes(16, 36);
}

QString ValueTile::Format(ReportValue value, double number)
{
    if (std::isnan(number))
        return QStringLiteral("---");
    return QString::number(number, 'f', DecimalsOf(value));
}

void ValueTile::showValue(double number)
{
    digits_->setText(Format(value_, number));
}

void ValueTile::setStale(bool stale)
{
    stale_ = stale;
    const DashboardTheme::Tone tone = stale ? DashboardTheme::Tone::Quiet : DashboardTheme::Tone::Value;
    digits_->setStyleSheet(QStringLiteral("color: %1;").arg(DashboardTheme::Css(tone)));
}

void ValueTile::setSizes(int captionPixels, int leastDigitPixels)
{
    QFont caption = unit_->font();
    caption.setPixelSize(captionPixels);
    unit_->setFont(caption);
    name_->setFont(caption);
    const QFontMetrics least(DigitFont(digits_->font(), leastDigitPixels));
    room_->setMinimumSize(least.horizontalAdvance(Widest(value_)), least.height());
    fitDigits();
}

bool ValueTile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == room_ && event->type() == QEvent::Resize) {
        digits_->setGeometry(room_->rect());
        fitDigits();
    }
    return QFrame::eventFilter(watched, event);
}

void ValueTile::fitDigits()
{
    QFont digits = DigitFont(digits_->font(), ProbePixels);
    const QString widest = Widest(value_);
    const QSize room = digits_->contentsRect().size();
    const QFontMetrics probe(digits);
    int pixels = std::min(ProbePixels * room.height() / probe.height(),
                          ProbePixels * room.width() / std::max(1, probe.horizontalAdvance(widest)));
    // Hinting makes sizes not quite proportional: step down until it fits.
    for (pixels = std::max(1, pixels); pixels > 1; --pixels) {
        digits.setPixelSize(pixels);
        const QFontMetrics real(digits);
        if (real.height() <= room.height() && real.horizontalAdvance(widest) <= room.width())
            break;
    }
    digits.setPixelSize(pixels);
    digits_->setFont(digits);
}

QString ValueTile::text() const
{
    return digits_->text();
}

int ValueTile::digitPixels() const
{
    return digits_->font().pixelSize();
}

int ValueTile::digitHeight() const
{
    return QFontMetrics(digits_->font()).tightBoundingRect(QStringLiteral("0123456789")).height();
}
