/*
 * Paints small icons with QPainter. Each public function takes a transparent square from Blank,
 * opens an antialiased painter on it and draws, the toolbar and tab functions by passing the
 * painter to the helper that belongs to the enum value. Helpers set their own pen and brush, so
 * none depends on what was drawn before. Toolbar coordinates are fixed for 32 pixels, while the
 * tab helpers work from the size they are given. Nothing is cached, and QPixmap needs the
 * application object to exist before the first call.
 */
#include "shell/Pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int ButtonSize = 32;
constexpr int TabSize = 16;

QPixmap Blank(int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content, so without the fill the parts left unpainted could show
    // garbage.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A thick arrow along y pointing right, its tip at tipX.
void DrawRightArrow(QPainter& p, const QColor& color, int fromX, int tipX, int y)
{
    p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(fromX, y, tipX, y);
    // Both barbs start 5 pixels behind the tip, 5 above and 5 below, which makes 45 degrees. For a
    // tip at (29, 16) they start at (24, 11) and (24, 21). The round caps close the joint at the
    // tip.
    p.drawLine(tipX - 5, y - 5, tipX, y);
    p.drawLine(tipX - 5, y + 5, tipX, y);
}

void DrawExit(QPainter& p)
{
    p.setPen(QPen(QColor(90, 60, 30), 2));
    p.setBrush(QColor(200, 150, 90));
    p.drawRect(6, 3, 16, 26);
    DrawRightArrow(p, Qt::darkRed, 16, 29, 16);
}

void DrawReset(QPainter& p)
{
    p.setPen(QPen(QColor(0, 110, 0), 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc runs from 60 to 350 degrees and leaves a gap of 70. Its start is near (21, 7), where the
    // next two lines form the arrow head.
    p.drawArc(QRect(6, 6, 20, 20), 60 * 16, 290 * 16);
    p.drawLine(20, 5, 26, 9);
    p.drawLine(20, 5, 19, 12);
}

void DrawPort(QPainter& p)
{
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(60, 90, 200));
    QPolygon shell({QPoint(3, 10), QPoint(29, 10), QPoint(25, 22), QPoint(7, 22)});
    p.drawPolygon(shell);
    p.setBrush(Qt::yellow);
    // Five pins at x = 8 to 24, then four at 10 to 22: the shift of 2 sets the lower row between
    // the upper pins.
    for (int x = 8; x <= 24; x += 4)
        p.drawEllipse(QPoint(x, 14), 1, 1);
    for (int x = 10; x <= 22; x += 4)
        p.drawEllipse(QPoint(x, 18), 1, 1);
}

void DrawUtility(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(4, 3, 17, 22);
    // Drawn second, so its white fill covers the overlapping part of the first sheet.
    p.drawRect(11, 8, 17, 22);
    p.setPen(QPen(Qt::darkGray, 1));
    for (int y = 13; y <= 25; y += 3)
        p.drawLine(14, y, 25, y);
    p.setPen(QPen(Qt::red, 2, Qt::DashLine));
    p.drawLine(2, 20, 30, 12);
}

void DrawVersion(QPainter& p)
{
    p.setPen(QPen(QColor(0, 0, 140), 2));
    p.setBrush(QColor(170, 200, 255));
    p.drawEllipse(QRect(3, 3, 26, 26));
    QFont font(QStringLiteral("Serif"));
    // A pixel size, not a point size, keeps the letter inside the 26-pixel circle at any screen
    // resolution.
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("i"));
}

void DrawSendConsole(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(2, 6, 28, 20);
    DrawRightArrow(p, Qt::green, 7, 24, 16);
}

// A screen with a rising trend and a red alarm dot: the large dashboard.
void DrawDashboard(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(20, 30, 50));
    p.drawRect(2, 4, 28, 20);
    p.drawRect(12, 25, 8, 3);
    p.setPen(QPen(QColor(80, 220, 120), 2, Qt::SolidLine, Qt::RoundCap));
    // y grows downwards, so going from 20 to 8 is a rise on the screen.
    p.drawPolyline(QPolygon({QPoint(5, 20), QPoint(10, 15), QPoint(15, 17), QPoint(20, 10), QPoint(26, 8)}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::red);
    p.drawEllipse(QPoint(25, 19), 3, 3);
}

void DrawMonitor(QPainter& p, int size)
{
    p.setPen(Qt::black);
    p.setBrush(Qt::green);
    // With size 16 the circles fill the squares from 1 to 8 and from 8 to 15, so they lie on the
    // diagonal without overlapping.
    p.drawEllipse(QRect(1, 1, size / 2 - 1, size / 2 - 1));
    p.setBrush(Qt::red);
    p.drawEllipse(QRect(size / 2, size / 2, size / 2 - 1, size / 2 - 1));
}

void DrawCommunication(QPainter& p, int size)
{
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(0, 1, size - 1, size - 3);
    p.setPen(Qt::green);
    // With size 16 this gives lines at y = 4, 7 and 10; the bound keeps them off the lower frame.
    for (int y = 4; y < size - 3; y += 3)
        p.drawLine(2, y, size - 4, y);
}

void DrawSettings(QPainter& p, int size)
{
    p.setPen(QPen(Qt::darkGray, 2));
    p.setBrush(Qt::lightGray);
    p.drawEllipse(QRect(2, 2, size - 4, size - 4));
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(size / 2 - 2, size / 2 - 2, 4, 4));
}

} // namespace

QPixmap ToolbarPixmap(ToolbarPicture picture)
{
    QPixmap pixmap = Blank(ButtonSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // There is no default, so a new enum value without a case here yields an empty transparent
    // picture.
    switch (picture) {
    case ToolbarPicture::Exit: DrawExit(painter); break;
    case ToolbarPicture::Reset: DrawReset(painter); break;
    case ToolbarPicture::Port: DrawPort(painter); break;
    case ToolbarPicture::Utility: DrawUtility(painter); break;
    case ToolbarPicture::Version: DrawVersion(painter); break;
    case ToolbarPicture::SendConsole: DrawSendConsole(painter); break;
    case ToolbarPicture::Dashboard: DrawDashboard(painter); break;
    }
    return pixmap;
}

QIcon TabIcon(TabPicture picture)
{
    QPixmap pixmap = Blank(TabSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case TabPicture::Monitor: DrawMonitor(painter, TabSize); break;
    case TabPicture::Communication: DrawCommunication(painter, TabSize); break;
    case TabPicture::Settings: DrawSettings(painter, TabSize); break;
    }
    return QIcon(pixmap);
}

QPixmap ProgramPicture()
{
    QPixmap pixmap = Blank(ButtonSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A heating coil over a flame colour: the power unit's job.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 140, 0));
    painter.drawRoundedRect(2, 2, 28, 28, 5, 5);
    painter.setPen(QPen(QColor(120, 60, 0), 3));
    // Without this the orange brush would fill each ellipse and paint over the edge of its left
    // neighbour.
    painter.setBrush(Qt::NoBrush);
    // Step and width are both 5, so the four loops at x = 7, 12, 17 and 22 touch and read as one
    // coil.
    for (int x = 7; x <= 22; x += 5)
        painter.drawEllipse(QRect(x, 9, 5, 14));
    return pixmap;
}
