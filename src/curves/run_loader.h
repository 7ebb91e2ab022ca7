#pragma once
// Loading a run: its text into the run table, with the engine-speed rate of
// each sample by central differences.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "curves/curve_fit.h"

// A run text gives its lines but the first and the last to the fit, so this
// many lines fill the fit; a longer run is refused whole.
constexpr int RunTextMaxLines = FitPointCapacity + 2;

// Lines of a run file as the memo takes them: CR LF, LF or CR end a line, a
// final line end adds no empty line, Windows-1252 text.
QStringList RunTextLines(const QByteArray& bytes);

// The message refusing a run text of lineCount lines; empty when it fits.
QString RunTextLengthProblem(int lineCount);

// Records 0 .. lines-1 of the run table from the run text: time and engine
// speed of each line with a ";", then the rates of records 1 .. n-2. A field
// that is not a number raises the conversion error with the earlier records
// loaded; two samples around one at the same time raise the floating-point
// error. Raises before touching the table for a text longer than the table.
void LoadRunRecords(const QStringList& lines);
