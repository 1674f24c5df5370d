#pragma once
// The communication list: a list box whose new lines reach the screen in
// batches. Hundreds of records a second would otherwise cost a model update,
// a selection change and a scroll each; batched, the box shows the same lines
// a few times a second. Everything that reads the lines sees them all.
#include <QListWidget>
#include <QStringList>
#include <chrono>

class QTimer;

class TCommList : public QListWidget {
    Q_OBJECT
public:
    explicit TCommList(std::chrono::milliseconds batchInterval, QWidget* parent = nullptr);

    // Lines shown or waiting to be shown.
    int lineCount() const;
    QStringList lines();
    // Adds a line at the end; it is selected, so the box shows its newest line.
    void appendLine(const QString& line);
    void removeOldestLine();
    void clearLines();
    // Puts the waiting lines into the box now.
    void flush();

private:
    QStringList waiting_;
    int oldestToRemove_ = 0;  // lines still in the box that are already gone
    QTimer* batch_;
};
