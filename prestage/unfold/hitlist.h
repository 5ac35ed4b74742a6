// The hit-list build's own state and steps (GcdToHits), private to the converter library: what the
// punch build's block frame, emit step, line builder and writer hand over to it.
#pragma once

#include "prestage/unfold/unfoldsteps.h"

#include <string>
#include <vector>

struct UnfoldHitListState {
    bool lastHitMark = false;  // the line is the part's "(LAST" line and its hit is kept
    bool wheel = false;        // a wheel tool is on
    int lastWheel = 0;         // the last wheel-tool move (400-403)
    bool contour = false;      // M100/M78 up to M101/M79: only G25, G27 and G93 run
    int specialTool = 0;       // the last M110-M116 (0: none)
    bool pendingFeed = false;  // a G01 line waits for its G00 (KALDER-list machines)
    bool last74 = false;       // the last positioning statement was G74
    double keptDwell = 0.0;    // a G04 time for the pending line
    int lastPattern = 0;       // the pattern of the last line built
    bool lastM692 = false;     // the block before was M692
    bool feedGiven = false;    // an F code was given (items 102 and 103)
    int feedBefore = 0;        // the F code in force before the block
    bool sequenceMark = false; // M692, M693: the next M80 or M180 also sets line byte 1 bit 5
    bool pending692 = false;   // the same in wheel-tool mode: a pattern-192 line comes first
    bool macroContour[kUnfoldMacroSlots] = {};     // the contour mode of each macro's definition
    double previousEndX = 0.0, previousEndY = 0.0; // where the last pattern or hit was emitted
    // The last-hit mark of the hit the hit combining holds.
    bool heldLastHitMark = false;
    struct LastHit {
        bool valid = false;
        double x = 0.0, y = 0.0;
        int tool = 0;
        double angle = 0.0;
        int cState = 0;
    } lastHit;           // the last plain hit, for the slot merge
    std::string comment; // the block's comment ("(D n" of a slot)
    // The hits MakeSingleHits emitted: x, y (thousandths) and tool angle (hundredths of a degree).
    struct Hit {
        long long x, y, angle;
        bool operator==(const Hit&) const = default;
    };
    std::vector<Hit> emittedHits;
};
UnfoldHitListState& UnfoldHitList();

// The statement table of the hit-list build (kUnfoldStatementCodes entries).
const UnfoldHandler* UnfoldHitListStatements();
// The main pass over a part program.
void UnfoldHitListMainPass(UnfoldLineReader& reader);
// The block's step after its macro and line-memory words: checks, modes and the statement.
void UnfoldHitListStatementStep(int statement, bool hasG, const std::string& comment);
// A block with X or Y and no G word.
void UnfoldHitListPlainHit();
// The emission step: the M12 pitch from the previous hit, the record, single hits or the writer.
int UnfoldHitListEmit();
// The line builder of the hit-list build.
void UnfoldBuildHitListLine();
// Items the writer adds to a line: the kept dwell before the requests, item 212 and the tool
// assignment after them.
void UnfoldHitListLineItems(UnfoldLine& line, bool beforeRequests);
// Whether request A writes item 211 (KALDER-list machines; LORKA machines with an M68x value).
bool UnfoldHitListWrites211();
// The punch build's row of a kind (linebuild.cpp): false for a kind without one.
bool UnfoldPunchRow(UnfoldRecord& r, bool& trailer);
