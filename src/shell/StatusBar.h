#pragma once
// The window's status bar: fixed-width panels addressed by index.
#include <QStatusBar>
#include <vector>

class QLabel;

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    TStatusBar(const std::vector<int>& panelWidths, QWidget* parent = nullptr);

    void setPanelText(int index, const QString& text);
    QString panelText(int index) const;
    QLabel* Panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }

private:
    std::vector<QLabel*> panels_;
};
