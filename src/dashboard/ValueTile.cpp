#include "dashboard/ValueTile.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <array>
#include <cmath>

namespace {

// As many decimals as the unit reports.
int DecimalsOf(ReportValue value)
{
    static constexpr std::array<int, ReportValueCount> decimals{0, 1, 1, 1, 1, 0, 0};
    return decimals[static_cast<std::size_t>(value)];
}

} // namespace

ValueTile::ValueTile(ReportValue value, QWidget* parent)
    : QFrame(parent),
      value_(value),
      name_(new QLabel(QString::fromUtf8(ReportValueName(value).data(), ReportValueName(value).size()), this)),
      digits_(new QLabel(QStringLiteral("---"), this)),
      unit_(new QLabel(QString::fromUtf8(ReportValueUnit(value).data(), ReportValueUnit(value).size()), this))
{
    setObjectName(name_->text());
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("ValueTile { background: #101820; } QLabel { color: #e8eef4; }"));
    digits_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Large digits must not make the window wider than the screen.
    digits_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* reading = new QHBoxLayout;
    reading->addWidget(digits_, 1);
    reading->addWidget(unit_, 0, Qt::AlignBottom);
    auto* column = new QVBoxLayout(this);
    column->addWidget(name_);
    column->addLayout(reading, 1);
    setDigitPixels(48);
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
    digits_->setStyleSheet(stale ? QStringLiteral("color: #6b7580;") : QString());
}

void ValueTile::setDigitPixels(int pixels)
{
    askedPixels_ = pixels;
    QFont small = unit_->font();
    small.setPixelSize(std::max(16, pixels / 3));
    unit_->setFont(small);
    name_->setFont(small);
    fitDigits();
}

void ValueTile::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    fitDigits();
}

void ValueTile::fitDigits()
{
    QFont digits = digits_->font();
    digits.setBold(true);
    digits.setPixelSize(askedPixels_);
    // The widest value a field of this kind can show.
    const QString widest = Format(value_, 888.0).replace(QLatin1Char('8'), QLatin1Char('0'));
    const int room = width() - unit_->sizeHint().width() - 24;
    const int needed = QFontMetrics(digits).horizontalAdvance(widest);
    if (room > 0 && needed > room)
        digits.setPixelSize(std::max(16, askedPixels_ * room / needed));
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
