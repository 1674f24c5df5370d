/*
 * Names the application and installs Qt's base translation for the current locale if one loads.
 */
#include "app/ApplicationSetup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void SetUpApplication(QCoreApplication& application)
{
    QCoreApplication::setApplicationName(QStringLiteral("Quenmarkline"));
    // Owned by the application, because it must outlive this function.
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}
