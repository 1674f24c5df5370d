#include "shell/StatusBar.h"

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

void TStatusBar::setPanelText(int index, const QString& text)
{
    Panel(index)->setText(text);
}

QString TStatusBar::panelText(int index) const
{
    return Panel(index)->text();
}
