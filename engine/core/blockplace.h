// The block placement in free rectangles: the choice of part entry and block kind for a rectangle,
// the count of copies a block holds, the recording of blocks as placed-block records with their
// nest entries, staggered layouts of circular parts, and the step-area queue that cuts the rest of
// a rectangle into new free rectangles.
//
// Rectangles are {x0, y0, x1, y1} in sheet cells, y growing away from the clamp side.
#pragma once

#include "engine/core/geometry.h"

#include <cstdint>

struct FreeRect {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

// Block kinds.
constexpr int kBlockSingle = 0;
constexpr int kBlockCombi = 1;
constexpr int kBlockArrayX = 2;
constexpr int kBlockArrayY = 3;

// A staggered layout of a circular part (Find_staggered).
struct StaggeredLayout {
    int32_t found;
    int32_t pitch;       // column pitch
    int32_t odd_shift;   // x shift of the odd rows
    int32_t odd_step;    // y step to an odd row
    int32_t even_step;   // y step to a later even row
    int32_t even_count;  // copies in an even row
    int32_t odd_count;   // copies in an odd row
    int32_t full_rows;   // number of full rows
    int32_t extra_count; // copies in an extra last row (0 = none)
    int32_t total;
    int32_t width;
    int32_t height;
};
extern StaggeredLayout staggered_layout; // the current layout (Find_staggered)
extern StaggeredLayout staggered_winner; // the winner's copy (Record_staggered)

// The free-rectangle queue holds this many rectangles per generation: the current one and the
// next one, which Queue_rect fills (the 501st rectangle stops the run: NsReportError(350, 908)
// and the engine's fatal exit).
constexpr int kQueueSize = 500;
extern FreeRect queue_next[kQueueSize];
extern int16_t queue_next_count;
void Queue_rect(const FreeRect& rect);

int32_t Places_left(int entry);
bool Any_regular_left();
bool Any_filler_left();

void Set_part(int entry, int kind);
void Fit_rect(FreeRect& rect);
// Copies of the current part in a block of the rectangle; nx = ny = 0 when nothing fits. `rect`
// becomes the block's rectangle.
void Count_block(FreeRect& rect, int32_t& nx, int32_t& ny, int32_t& firstColumnEnd, int kind,
                 aArrayFit& array, int staggered);
void Eval_block(FreeRect& rect, int32_t& nx, int32_t& ny, int32_t& firstColumnEnd, int entry,
                int kind, aArrayFit& array, int16_t& pairYield, int16_t& singleYield,
                int staggered);
int Find_staggered(int32_t width, int32_t height);
int Choose_widest(FreeRect& rect, int32_t& nx, int32_t& ny, int mode, uint8_t group, int& kind,
                  aArrayFit& array, int rotatedFirst);
int Choose_best_yield(FreeRect& rect, int32_t& nx, int32_t& ny, int filler, int mode, uint8_t group,
                      int& kind, aArrayFit& array, int staggered);
void Record_block(int32_t originX, int32_t originY, int32_t nx, int32_t ny, int kind,
                  const aArrayFit& array);
void Record_staggered(int32_t originX, int32_t originY);
// Records a block in the rectangle; non-zero when one was recorded, with its end (bx, by).
int Place_in_rect(int32_t blockEnd[2], FreeRect rect, int blockType, int filler);
int Step_area_queue(FreeRect rect, int filler);
