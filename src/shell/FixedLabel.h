#pragma once
// A one-line caption of fixed size for values that change with every report.
// A plain label re-measures its text and asks its parent for a new layout at
// each change; this one only stores the text and repaints, which matters at
// a hundred reports a second.
#include <QString>
#include <QWidget>

class TFixedLabel : public QWidget {
    Q_OBJECT
public:
    explicit TFixedLabel(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
