#include "shell/Platform.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

void DesktopPlatform::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    box.exec();
}

void DesktopPlatform::ShowException(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message, QMessageBox::Ok);
    box.exec();
}

bool DesktopPlatform::Confirm(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QObject::tr("Confirm"), text, QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString DesktopPlatform::AskSaveFileName(const QString& title, const QString& filter,
                                         const QString& defaultSuffix)
{
    QFileDialog dialog(nullptr, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(defaultSuffix);
    // An existing file is accepted as it is: records are appended to it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

Platform::StartResult DesktopPlatform::StartProgram(const QString& path)
{
    const QFileInfo program(path);
    // Only a missing file in an existing folder is "not found"; a folder
    // that is gone is a failure like any other.
    if (!program.dir().exists())
        return StartResult::Failed;
    if (!program.exists())
        return StartResult::NotFound;
    // Started directly, never through a shell: the path is one argument
    // vector element, so blanks or shell characters in it stay part of it.
    return QProcess::startDetached(path, {}) ? StartResult::Started : StartResult::Failed;
}
