#pragma once
// Loading a run: its text into the run table, with the engine-speed rate of
// each sample by central differences.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "curves/curve_fit.h"
#include "curves/curve_store.h"

// A run text gives its lines but the first and the last to the fit, so this
// many lines fill the fit; a longer run is thinned to it.
constexpr int RunTextMaxLines = FitPointCapacity + 2;

// Lines of a run file as the memo takes them: CR LF, LF or CR end a line, a
// final line end adds no empty line, Windows-1252 text.
QStringList RunTextLines(const QByteArray& bytes);

// Step of the thinning of a run text of lineCount lines: every step-th line
// from the first is kept, step the smallest for which they fit
// RunTextMaxLines (1 when the whole text fits).
int RunThinningStep(int lineCount);

// The status trace line telling that a run was thinned.
QString RunThinningTrace(int kept, int lineCount);

// What loading a run text did.
struct RunTextLoad {
    int lineCount = 0;     // lines of the text, the empty lines that end it left out
    int step = 1;          // every step-th line of them went to the table
    QStringList kept;      // those lines, in order: record i holds kept[i]
};

// Loads the run text into the run table, thinned to what the table and the fit
// hold. Empty lines that end the text carry no sample and are left out. Every
// other line is checked in order, kept or not: it needs a ";" between time and
// engine speed, two numbers and a positive engine speed. Kept line i fills
// Time and Rpm of record i; then the rates of records 1 .. kept-2 are
// computed. Records past the kept lines keep what an earlier run left there.
// A fault raises the conversion or floating-point error with "ligne N : " in
// front of its message, N the line's 1-based number in the text as given (for
// a rate, the line of the sample whose rate it is), with the kept lines before
// it loaded.
RunTextLoad LoadRunRecords(const QStringList& lines, RunTableArray& table);
