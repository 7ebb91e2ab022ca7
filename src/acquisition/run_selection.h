#pragma once
// The time window chosen on the run drawing: a drag from its left to its right
// edge, in image pixels, turned into seconds of the run when the button is released.

struct RunSelection {
    bool Selecting = false;    // the button is down on the drawing
    int SelectionStartX = 0;   // pixel where the drag began
    float SelectionStart = 0;  // s
    float SelectionEnd = 0;    // s

    void Reset() { *this = RunSelection(); }
};
