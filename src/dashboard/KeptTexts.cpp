/*
 * Looks texts up by key and lays out those not yet kept, dropping all of them when the font
 * changes or the limit is reached.
 */
#include "dashboard/KeptTexts.h"

// Use the returned reference before the next call, which may clear or regrow the hash.
const QStaticText& KeptTexts::laidOut(const QString& key, const QString& text, const QFont& font)
{
    if (font != font_ || texts_.size() >= mostKept_) {
        texts_.clear();
        font_ = font;
    }
    auto kept = texts_.find(key);
    if (kept == texts_.end()) {
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), font);
        kept = texts_.insert(key, laid);
    }
    return *kept;
}

const QStaticText* KeptTexts::find(const QString& key, const QFont& font) const
{
    if (font != font_)
        return nullptr;
    const auto kept = texts_.constFind(key);
    return kept == texts_.constEnd() ? nullptr : &*kept;
}
