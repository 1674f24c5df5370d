#include "shell/StatusBar.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>

TStatusBar::TStatusBar(const std::vector<int>& panelWidths, QWidget* parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    for (int width : panelWidths) {
        auto* panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // Fixed in both directions: a new text then repaints its own panel
        // only, instead of laying out and repainting the whole bar.
        panel->setFixedSize(width, panel->sizeHint().height());
        addWidget(panel);
        panels_.push_back(panel);
    }
}

namespace {

constexpr int MinimumPixels = 7;

} // namespace

void TStatusBar::setPanelText(int index, const QString& text)
{
    QLabel* panel = Panel(index);
    if (panel->text() == text)
        return;
    panel->setText(text);
    // The panels keep their widths: a text too wide for its panel is drawn
    // smaller rather than cut off.
    QFont font = this->font();
    const qreal room = panel->contentsRect().width();
    // Glyph widths do not scale smoothly with the size: step down until it fits.
    for (int pixels = QFontInfo(font).pixelSize();
         pixels > MinimumPixels && QFontMetricsF(font).horizontalAdvance(text) > room;)
        font.setPixelSize(--pixels);
    if (panel->font() != font)
        panel->setFont(font);
}

QString TStatusBar::panelText(int index) const
{
    return Panel(index)->text();
}
