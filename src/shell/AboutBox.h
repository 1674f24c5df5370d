#pragma once
// The version dialog: product name, icon, version and date. It opens in the
// middle of the screen, not over the main window as Qt places a dialog that
// has a parent; shown again, it stays where it was.
#include <QDialog>

class QPushButton;
class QLabel;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QPushButton* OKButton = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;

public slots:
    void OKButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MoveToScreenCentre();
};
