#pragma once
// How the data trace shows what the link sent.
#include <QString>

inline QString Cr(const char* s)
{
    // Commands as the data trace shows them: the carriage return as its symbol.
    return QString::fromUtf8(s).replace(QLatin1Char('\r'), QChar(0x240D));
}
