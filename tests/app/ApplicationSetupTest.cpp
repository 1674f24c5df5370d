// The windowed program's application object, as main sets it up.
#include "app/ApplicationSetup.h"

#include <QApplication>
#include <QFileDialog>
#include <QLocale>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

TEST(ApplicationSetup, CaptionsAreExactlyTheWindowsOwnAndQtsDialogsSpeakTheOperatorsLanguage)
{
    // Set before SetUpApplication runs, because the last check expects it to have loaded the
    // Japanese texts.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    SetUpApplication(*QCoreApplication::instance());

    QWidget window;
    window.setWindowTitle(QStringLiteral("Quenmark QV 1.0"));
    window.show();
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("Quenmark QV 1.0")) << "no name appended";

    // translate gives back its source text when it finds no translation, so a differing result
    // shows that one is loaded.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("File &name:"))
        << "Qt's Japanese translations are loaded";
}
