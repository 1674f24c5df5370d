#include "dashboard/LampGrid.h"

#include "alarms/AlarmTracker.h"

#include <QGridLayout>
#include <QLabel>

namespace {

constexpr int Columns = 4;

} // namespace

LampGrid::LampGrid(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setSpacing(4);
    for (int i = 0; i < 16; ++i) {
        auto* lamp = new QLabel(QString::fromUtf8(AlarmTracker::Lamps()[static_cast<std::size_t>(i)].name), this);
        lamp->setAlignment(Qt::AlignCenter);
        lamp->setMinimumHeight(36);
        lamp->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
    const bool alarm = AlarmTracker::Lamps()[static_cast<std::size_t>(index)].alarm;
    QString style = QStringLiteral("border-radius: 6px; padding: 4px; ");
    if (stale_)
        style += lit_[static_cast<std::size_t>(index)]
                     ? QStringLiteral("background: #4a4f55; color: #c0c6cc; border: 2px dashed #8a9199;")
                     : QStringLiteral("background: #2b2f33; color: #6b7580; border: 2px dashed #4a4f55;");
    else if (!lit_[static_cast<std::size_t>(index)])
        style += QStringLiteral("background: #2b2f33; color: #8a9199;");
    else if (alarm)
        style += QStringLiteral("background: #d00000; color: white;");
    else
        style += QStringLiteral("background: #1a7f37; color: white;");
    lamps_[static_cast<std::size_t>(index)]->setStyleSheet(style);
}
