/*
 * Keeps the selection in the buttons alone: no index is stored, and ItemIndex finds the checked
 * one. Clicks and program calls both pass through setItemIndex, which sets every button before it
 * emits the signal.
 */
#include "shell/RadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(0);
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, this);
        // Exclusivity is ours, so that "nothing selected" stays possible.
        button->setAutoExclusive(false);
        const int index = static_cast<int>(buttons_.size());
        // A click selects its item, also when it was selected already.
        connect(button, &QRadioButton::clicked, this, [this, index] { setItemIndex(index); });
        layout->addWidget(button);
        buttons_.push_back(button);
    }
}

int TRadioGroup::ItemIndex() const
{
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return static_cast<int>(i);
    return -1;
}

void TRadioGroup::setItemIndex(int index)
{
    // Clicking the selected button has just unchecked it, and this loop checks it again. With
    // three items, index 7 matches none, so all are cleared and the signal carries -1.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(static_cast<int>(i) == index);
    emit itemIndexChanged(ItemIndex());
}
