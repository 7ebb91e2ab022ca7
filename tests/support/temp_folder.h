/*
 * Points the program's folder at a fresh temporary directory for as long as the object lives and
 * clears it afterwards; Path, Write and Read address files by name inside that directory.
 */
#pragma once
// A scratch folder that stands in for the program's folder during one test.
#include <QFile>
#include <QTemporaryDir>

#include "platform/sysutils.h"

class TempProgramFolder {
public:
    TempProgramFolder() { vcl::SetApplicationFolder(dir_.path()); }
    ~TempProgramFolder() { vcl::SetApplicationFolder(QString()); }
    QString Path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QByteArray Read(const QString& name) const
    {
        QFile f(Path(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
private:
    QTemporaryDir dir_;
};
