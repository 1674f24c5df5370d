#pragma once
// The Japanese Gothic face the windows use; the first installed family of the
// list wins, so Japanese captions never render as empty boxes.
#include <QFont>

QFont GothicFont(int pixelSize, bool bold = false);
