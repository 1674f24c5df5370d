#include "shell/StatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(const std::vector<int>& panelWidths, QWidget* parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    for (int width : panelWidths) {
        auto* panel = new QLabel(this);
        panel->setFixedWidth(width);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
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
