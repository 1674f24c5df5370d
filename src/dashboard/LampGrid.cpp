/*
 * Shows sixteen lamps, eight to a row, and repaints them as their state changes. showLamps and
 * setStale record the state, and paintLamp turns it into a face of fill, text and edge tones. The
 * lamp keeps that face and draws it under its caption at the next paint.
 */
#include "dashboard/LampGrid.h"

#include "alarms/AlarmTracker.h"
#include "dashboard/DashboardTheme.h"

#include <QGridLayout>
#include <QPainter>

namespace {

// One row per status byte.
constexpr int Columns = 8;
// Every face has the same border, so that no lamp changes size.
constexpr int BorderPixels = 2;
constexpr int CornerPixels = 6;

} // namespace

Lamp::Lamp(const QString& caption, QWidget* parent)
    : QLabel(caption, parent),
      face_{DashboardTheme::Tone::Panel, DashboardTheme::Tone::Quiet, DashboardTheme::Tone::Edge}
{
    setAlignment(Qt::AlignCenter);
    // The border and some room around the caption.
    setContentsMargins(BorderPixels + 6, BorderPixels + 2, BorderPixels + 6, BorderPixels + 2);
    // Puts the caption's colour into the palette, which initialising face_ alone does not do.
    setFace(face_);
}

// QLabel draws the caption in the palette's WindowText, so the text tone goes there. Fill and edge
// are read in paintEvent, hence the explicit update.
void Lamp::setFace(const Face& face)
{
    face_ = face;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, DashboardTheme::Colour(face.text));
    setPalette(colours);
    update();
}

void Lamp::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QLabel opens its own, as a widget can have only
        // one active painter at a time. The caption then lands on top of the face.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(DashboardTheme::Colour(face_.edge), BorderPixels, face_.dashed ? Qt::DashLine : Qt::SolidLine));
        painter.setBrush(DashboardTheme::Colour(face_.fill));
        // A pen is centred on its outline, so half its width, 1 of 2 pixels, would fall outside
        // the widget and be cut off.
        const qreal inset = BorderPixels / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), CornerPixels, CornerPixels);
    }
    QLabel::paintEvent(event);
}

LampGrid::LampGrid(QWidget* parent) : QWidget(parent)
{
    // The lamps' rounded corners show the ground.
    DashboardTheme::FillGround(*this, DashboardTheme::Tone::Window);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (int i = 0; i < 16; ++i) {
        auto* lamp = new Lamp(QString::fromUtf8(AlarmTracker::Lamps()[static_cast<std::size_t>(i)].name), this);
        // Stored before paintLamp, which reaches the lamp through this array.
        lamps_[static_cast<std::size_t>(i)] = lamp;
        grid->addWidget(lamp, i / Columns, i % Columns);
        paintLamp(i);
    }
}

void LampGrid::showLamps(const std::array<bool, 16>& lit)
{
    for (int i = 0; i < 16; ++i) {
        // Lamps that did not change are left alone, so frequent calls cost a repaint only where
        // something differs.
        if (lit_[static_cast<std::size_t>(i)] == lit[static_cast<std::size_t>(i)])
            continue;
        lit_[static_cast<std::size_t>(i)] = lit[static_cast<std::size_t>(i)];
        paintLamp(i);
    }
}

// Staleness changes the face of lit and unlit lamps alike, so all are painted again.
void LampGrid::setStale(bool stale)
{
    stale_ = stale;
    for (int i = 0; i < 16; ++i)
        paintLamp(i);
}

void LampGrid::setCaptionPixels(int pixels)
{
    for (Lamp* lamp : lamps_) {
        QFont font = lamp->font();
        font.setPixelSize(pixels);
        font.setBold(true);
        lamp->setFont(font);
    }
}

void LampGrid::paintLamp(int index)
{
    using DashboardTheme::Tone;
    const bool alarm = AlarmTracker::Lamps()[static_cast<std::size_t>(index)].alarm;
    const bool lit = lit_[static_cast<std::size_t>(index)];
    Lamp::Face face{Tone::Panel, Tone::Quiet, Tone::Edge};
    // Staleness comes before the alarm check, so a stale alarm loses its alarm colours but can
    // still be told from an unlit lamp.
    if (stale_)
        face = lit ? Lamp::Face{Tone::Edge, Tone::Text, Tone::Quiet, true} : Lamp::Face{Tone::Panel, Tone::Quiet, Tone::Edge, true};
    else if (lit && alarm)
        face = {Tone::AlarmFill, Tone::AlarmText, Tone::AlarmText};
    else if (lit)
        face = {Tone::StatusFill, Tone::StatusText, Tone::StatusFill};
    lamps_[static_cast<std::size_t>(index)]->setFace(face);
}
