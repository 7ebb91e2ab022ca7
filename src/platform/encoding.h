#pragma once
// Windows-1252, the ANSI code page of the files this program reads and writes,
// so that files made on Windows read as they are.
#include <QByteArray>
#include <QString>

namespace vcl {
QString FromAnsi(const QByteArray& bytes);
// Characters the code page lacks become '?'.
QByteArray ToAnsi(const QString& text);
}
