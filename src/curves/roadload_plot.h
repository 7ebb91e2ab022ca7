#pragma once
// The plot of one road-load term against road speed, drawn on canvases.
#include "curves/roadload.h"
#include "platform/canvas.h"

// Draws the curve on the plot canvas and the scale on the strip canvas.
void DrawTermPlot(const TermPlotScale& s, vcl::TCanvas& plot, int width, int height, vcl::TCanvas& strip, int stripWidth,
                  int stripHeight);
