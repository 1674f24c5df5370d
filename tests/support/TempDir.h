/*
 * Turns names into paths inside a QTemporaryDir and writes or reads whole files there by name.
 */
#pragma once
// A temporary folder for one test, removed with everything in it afterwards.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

class TempDir {
public:
    TempDir() { dir_.setAutoRemove(true); }
    QString path() const { return dir_.path(); }
    // Only builds the path; no file is created.
    QString file(const QString& name) const { return dir_.filePath(name); }
    std::string fileStd(const QString& name) const { return file(name).toStdString(); }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile out(file(name));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    }
    // A file that cannot be opened reads as empty, just like an empty one.
    QByteArray read(const QString& name) const
    {
        QFile in(file(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};
