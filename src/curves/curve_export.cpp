/*
 * Builds the export lines from a curve reader, then encodes them as the file's bytes.
 */
#include "curves/curve_export.h"

#include "platform/encoding.h"
#include "platform/sysutils.h"

// Drops the hundreds' remainder: 5987.6 gives 5900.
int ExportRangeEnd(float rpm) { return static_cast<int>(vcl::Trunc(rpm * 0.01L) * 100); }

QStringList CurveExportLines(const CurveReader& read, int c, int a, int b)
{
    QStringList lines;
    const QString sep = QStringLiteral(";");
    for (int rpm = a; rpm <= b; rpm += 50)
        lines << vcl::IntToStr(rpm) + sep + vcl::FloatToStr(read(c, rpm, true) * 0.1L) + sep +
                     vcl::FloatToStr(read(c, rpm, false) * 0.1L);
    return lines;
}

QByteArray CurveExportBytes(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) out += vcl::ToAnsi(line) + "\r\n";
    return out;
}
