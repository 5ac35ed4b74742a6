// The laser contours of a part program: the runs of lines and arcs the beam cuts one after the
// other, and how far each run's end stands from closing it. A contour that does not close cuts
// nothing free: its piece (the part, or a hole's slug) stays joined to the sheet across the gap.
#pragma once

#include "outside/corestage/raster.h"

#include <cstddef>
#include <vector>

namespace corestage {

// One line or arc of a laser cut, in the direction the head runs it, in lengths.
struct CutStep {
    Point from, to;
    bool arc = false;
    Point centre; // an arc's; an arc whose ends meet is a whole circle
    bool clockwise = false;
    // The step runs on from the one before it: the beam cut that one, and nothing was punched,
    // cut or moved along with the beam off between them.
    bool runsOn = false;
};

// A run of steps whose end does not come back onto the run: `first` is the index of its first
// step; the gap runs from `end` (where the run ends, or where its lead-out starts) to `start`
// (the nearest point it could close on: where the run started, the end of its straight lead-in,
// or a point of the run that the end comes back to round a loop) and is `width` long.
struct ContourGap {
    std::size_t first = 0;
    Point end, start;
    Length width = 0;
};

// The contours of a part's laser cuts and the gap each leaves. A contour is a run of steps each
// of which runs on from the one before and starts where it ended; a run that is one straight cut
// (a lead-in, a slit, cut in one step or in several along one line) is none. Its gap is the
// shortest of: its end to its first point, its end to the end of a straight first step (a
// lead-in), and its end (or the start of a straight last step, a lead-out) to a point of the run
// before it round a loop that encloses more than the gap's square. Every contour whose gap is not
// 0 is given, in the order of the steps. The cost grows with the steps.
std::vector<ContourGap> ContourGaps(const std::vector<CutStep>& steps);

} // namespace corestage
