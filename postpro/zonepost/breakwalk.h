// The frame shared by the pattern break handlers: hits, runs of consecutive hits of one zone and
// clamp class, the walks that find them and the run lines that store them. Private to ZonePost.
#pragma once

#include "postpro/zonepost/zonepost.h"

#include <functional>
#include <vector>

namespace zonepost::brk {

// One hit of a pattern: its point (single precision, as the handlers hold points), and for holes
// on an arc its angle on the arc and the tool angle there (degrees).
struct Hit {
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
    float toolAngle = 0.0f;
};

// A run of consecutive hits that share one zone and one clamp class.
struct Run {
    Hit start;
    Hit last;
    int count = 0;
    int zone = 0;
    int clamp = 0;
};

using RunStore = std::function<int(const Run&)>;

// The line being broken and its tool.
struct Pattern {
    const unsigned char* line = nullptr;
    NsToolEntry tool{};
    // The line punches (a positioning move of pattern 15 or a pick of pattern 5 does not, and
    // may go wherever the travel allows).
    bool punches = true;
};
extern Pattern current;

// Stores the line being broken unchanged in a zone and clamp class.
int storeWhole(int zone, int clamp);
// Stores the line unchanged in the zone and class of the point of items 1 and 2 (point patterns,
// and patterns that have no hits).
int storePoint(double x, double y);

// The walk of a pattern's hits in one pass: the whole-pattern test with the box, then the runs.
// `beforeFirstRun` runs once, before the first run of a broken pattern is stored; `beforeWhole`
// before the line of an unbroken walk is stored.
int walkHits(const std::vector<Hit>& hits, const PatternBox& box, const RunStore& store,
             const std::function<int()>& beforeFirstRun = {},
             const std::function<void()>& beforeWhole = {});
// The runs of one row of hits (no whole-pattern test): every change of zone or class ends a run.
int storeRuns(const std::vector<Hit>& row, const RunStore& store);
// The walk of an area given row by row (or side by side): the whole-pattern test, a first pass
// over every hit, and when it breaks a second pass that stores each row's runs.
int walkArea(const std::vector<std::vector<Hit>>& rows, const PatternBox& box,
             const RunStore& store);

// The run lines (items from the source line's item tables).
int sStoreLineRun(const Run& run, double pitchBound, int mode);
int sStoreArcRun(double cx, double cy, double radius, double stepAngle, const Run& run, int mode);
int sStoreLine92Run(const Run& run);

// Appends the items 101-104 the source line has (104 left out when `with104` is false), then 211.
void addCarried(SourceLine& line, bool with104 = true);

// The box of a set of points.
PatternBox boxOf(std::initializer_list<Hit> points);

// The real value of an item of the source line's tables (x 0.001; degrees for angles).
double realItem(int code);
std::int32_t valueItem(int code);
bool presentItem(int code);

// The handlers of the areas, circles and arcs.
int breakRectangle();
int breakShearProof();
int breakGrid();
int breakBoltCircle();
int breakArcHoles();
int breakArc();
int breakRoundHole();

} // namespace zonepost::brk
