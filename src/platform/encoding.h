#pragma once
// Windows-1252, the ANSI code page of the files the original program wrote.
#include <QByteArray>
#include <QString>

namespace vcl {
QString FromAnsi(const QByteArray& bytes);
// Characters the code page lacks become '?'.
QByteArray ToAnsi(const QString& text);
}
