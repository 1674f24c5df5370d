/*
 * Builds a font from an ordered list of families ending in a generic one, sized in pixels, not
 * points.
 */
#include "instruments/GothicFont.h"

#include <QStringList>

QFont GothicFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
