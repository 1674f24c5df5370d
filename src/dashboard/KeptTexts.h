#pragma once
// Texts laid out once and kept, for widgets that draw the same few texts
// again and again: laying a text out (shaping it) costs more than drawing
// it. Bounded: beyond the most kept, they are dropped and laid out again
// as they are drawn.
#include <QFont>
#include <QHash>
#include <QStaticText>

class KeptTexts {
public:
    explicit KeptTexts(qsizetype mostKept) : mostKept_(mostKept) {}

    // `text` laid out in `font`, kept under `key`; all are laid out again
    // once the font changes.
    const QStaticText& laidOut(const QString& key, const QString& text, const QFont& font);
    const QStaticText& laidOut(const QString& text, const QFont& font) { return laidOut(text, text, font); }
    // The one kept under `key` in `font`, if there is one.
    const QStaticText* find(const QString& key, const QFont& font) const;

private:
    qsizetype mostKept_;
    QHash<QString, QStaticText> texts_;
    QFont font_;
};
