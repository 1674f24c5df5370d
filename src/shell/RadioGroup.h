#pragma once
// A group box of radio buttons with an item index, where -1 means that no
// item is selected (a state plain exclusive button groups cannot show).
#include <QGroupBox>
#include <QStringList>
#include <vector>

class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    int ItemIndex() const;
    void setItemIndex(int index);   // out-of-range values select nothing
    int ItemCount() const { return static_cast<int>(buttons_.size()); }
    QRadioButton* Button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

signals:
    // Whenever the index is set, by a click or by the program.
    void itemIndexChanged(int index);

private:
    std::vector<QRadioButton*> buttons_;
};
