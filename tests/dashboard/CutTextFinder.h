#pragma once
// What a person would find cut off or out of sight in a window: a visible
// widget outside its parent, a label, button or field narrower or lower than
// its text needs, a table cell or heading too narrow for its text or out of
// the table's sight sideways, and the window beyond its screen.
#include <QStringList>

class QWidget;

QStringList CutOrHidden(const QWidget& window);
