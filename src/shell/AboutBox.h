#pragma once
// The version dialog: product name, icon, version and date.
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
};
