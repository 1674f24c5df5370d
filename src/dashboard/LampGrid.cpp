#include "dashboard/LampGrid.h"

#include "alarms/AlarmTracker.h"
#include "dashboard/DashboardTheme.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// One row per status byte.
constexpr int Columns = 8;

} // namespace

LampGrid::LampGrid(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (int i = 0; i < 16; ++i) {
        auto* lamp = new QLabel(QString::fromUtf8(AlarmTracker::Lamps()[static_cast<std::size_t>(i)].name), this);
        lamp->setAlignment(Qt::AlignCenter);
        lamps_[static_cast<std::size_t>(i)] = lamp;
        grid->addWidget(lamp, i / Columns, i % Columns);
        paintLamp(i);
    }
}

void LampGrid::showLamps(const std::array<bool, 16>& lit)
{
    for (int i = 0; i < 16; ++i) {
        if (lit_[static_cast<std::size_t>(i)] == lit[static_cast<std::size_t>(i)])
            continue;
        lit_[static_cast<std::size_t>(i)] = lit[static_cast<std::size_t>(i)];
        paintLamp(i);
    }
}

void LampGrid::setStale(bool stale)
{
    stale_ = stale;
    for (int i = 0; i < 16; ++i)
        paintLamp(i);
}

void LampGrid::setCaptionPixels(int pixels)
{
    for (QLabel* lamp : lamps_) {
        QFont font = lamp->font();
        font.setPixelSize(pixels);
        font.setBold(true);
        lamp->setFont(font);
    }
}

void LampGrid::paintLamp(int index)
{
    using DashboardTheme::Css;
    using DashboardTheme::Tone;
    const bool alarm = AlarmTracker::Lamps()[static_cast<std::size_t>(index)].alarm;
    const bool lit = lit_[static_cast<std::size_t>(index)];
    // Every state has the same border width, so that no lamp changes size.
    const auto style = [](Tone fill, Tone text, Tone edge, const char* line) {
        return QStringLiteral("border-radius: 6px; padding: 2px 6px; background: %1; color: %2; border: 2px %4 %3;")
            .arg(Css(fill), Css(text), Css(edge), QLatin1String(line));
    };
    QString sheet;
    if (stale_)
        sheet = lit ? style(Tone::Edge, Tone::Text, Tone::Quiet, "dashed") : style(Tone::Panel, Tone::Quiet, Tone::Edge, "dashed");
    else if (!lit)
        sheet = style(Tone::Panel, Tone::Quiet, Tone::Edge, "solid");
    else if (alarm)
        sheet = style(Tone::AlarmFill, Tone::AlarmText, Tone::AlarmText, "solid");
    else
        sheet = style(Tone::StatusFill, Tone::StatusText, Tone::StatusFill, "solid");
    lamps_[static_cast<std::size_t>(index)]->setStyleSheet(sheet);
}
