#pragma once
// The curve export file: one line per 50 rpm of engine speed, power in cv and
// torque in Nm of a curve, ";" between them, CR LF after every line.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "curves/curve_store.h"

// An engine speed rounded down to its hundred.
int ExportRangeEnd(float rpm);

// Lines for rpm = a, a + 50, ... while rpm <= b.
QStringList CurveExportLines(const CurveReader& read, int c, int a, int b);

// The file's bytes: every line ended by CR LF, Windows-1252 text.
QByteArray CurveExportBytes(const QStringList& lines);
