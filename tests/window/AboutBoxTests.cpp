// The version dialog opens in the middle of the screen, wherever the main
// window stands.
#include "shell/AboutBox.h"

#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

TEST(AboutBox, OpensCentredOnTheScreenNotOverTheMainWindow)
{
    QWidget mainWindow;
    mainWindow.setGeometry(10, 20, 360, 260);
    mainWindow.show();
    TAboutBox box(&mainWindow);

    box.show();
    const QPoint screenCentre = mainWindow.screen()->availableGeometry().center();
    ASSERT_NE(mainWindow.frameGeometry().center(), screenCentre) << "the test needs a window off the centre";
    EXPECT_LE((box.frameGeometry().center() - screenCentre).manhattanLength(), 1);

    // Hidden and shown again (the version button once more), it stays put.
    box.move(box.pos() + QPoint(30, 40));
    const QPoint moved = box.pos();
    box.hide();
    box.show();
    EXPECT_EQ(box.pos(), moved);
}
