#pragma once
// The recorded run: its drawing, the pixel-to-time mapping of the selection,
// the RunFile text and the sample time split.
#include <QByteArray>
#include <QString>

#include "acquisition/run_selection.h"
#include "link/link_data.h"
#include "platform/canvas.h"

// Whole seconds the time axis spans: trunc(last sample time + 1), 1 for no sample.
int RunTimeSpan(const RunSample* samples, int count);

// Pixels per second of the time axis of an image of the given width.
float RunPixelsPerSecond(int width, const RunSample* samples, int count);

// Draws the run onto a canvas of width x height pixels: blank, axes, rpm and time
// graduations, red curve. gaugeMax is the maximum of the engine-speed gauge
// (units of 10 rpm).
void DrawRunGraph(vcl::TCanvas& canvas, int width, int height, int gaugeMax, const RunSample* samples, int count);

// Redraws a run on an image as DrawRunGraph does, but when only samples were
// appended since its last drawing on the same, untouched image with the same
// scales, it adds just their segments: the picture is the same, at a cost that
// does not grow with the run.
class RunGraphPainter {
public:
    void Draw(QImage& image, vcl::TCanvas& canvas, int gaugeMax, const RunSample* samples, int count);
    // Whether the last Draw added segments only (for tests and the benchmark).
    bool LastWasIncremental() const { return incremental_; }
private:
    int width_ = -1, height_ = -1, gaugeMax_ = -1, span_ = -1, drawn_ = -1;
    const RunSample* samples_ = nullptr;
    qint64 imageKey_ = 0;
    quint64 prefixHash_ = 0;
    bool incremental_ = false;
};

// The RunFile text of the samples whose time lies in [selStart, selEnd], times
// taken relative to selStart; every line ends with CR LF.
QByteArray RunFileText(const RunSample* samples, int count, float selStart, float selEnd);

// The RunFile text of the samples the selection holds.
QByteArray RunFileText(const RunSample* samples, int count, const RunSelection& selection);

// The drag on the run drawing, x in image pixels. BeginSelection starts it at
// x. SelectionDragWidth is the width the selection box takes while dragging to
// x, EndSelection stops the drag and gives the width at release; both give -1
// when the box keeps its width (x not right of the start). SetSelectionTimes
// turns the box's left edge and x into seconds; the time axis starts 30 pixels in.
void BeginSelection(RunSelection& selection, int x);
int SelectionDragWidth(const RunSelection& selection, int x);
int EndSelection(RunSelection& selection, int x);
void SetSelectionTimes(RunSelection& selection, int boxLeft, int x, float pxPerSecond);

// The selection as shown in edSelec: both bounds cut to whole milliseconds.
QString SelectionText(float selStart, float selEnd);
