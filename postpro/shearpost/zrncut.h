// The cut points of a pattern for the right-angle shear: corner, edge, grid and blade-split
// points built from the placed parts. Lengths are in millimetres here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nstzrn {

// Longest list of cut points of one pattern, of cut candidates and of repositioning groups.
constexpr int kCutPointsMax = 4020;
constexpr int kCutCandidatesMax = 1000;
constexpr int kCutGroupsMax = 100;

// A placed part of the pattern; parts are numbered from 1 in cut points.
struct PlacedPart {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    int type = 0; // 1-based into the part-type table
    std::string name;
    int mcode = 0;
    int releasePoint = -1; // index into the cut points
};

struct CutPoint {
    float x = 0.0f;
    float y = 0.0f;
    int released = 0; // placed part this cut releases, 0 for a trimming cut
    int owner = 0;    // placed part whose corner or trim made the point, 0 for the sheet edge
    int mcode = 0;
};

// What the cut points of one pattern are built from.
struct CutSetting {
    float sheetLength = 0.0f;
    float sheetWidth = 0.0f;
    bool remnant = false; // pattern status 9
    bool lshear = false;
    float clampX = 0.0f;
    float clampY = 0.0f;
    bool edgeTrimSwitch = false;
    float edgeThreshold = 10.0f; // 10 of the machine unit: 10 mm, or 254 mm on an inch machine
    float edgeTrimWidthLimit = 0.0f;
    float edgeTrimLengthLimit = 0.0f;
    float bladeStepX = 0.0f;  // blade length X of the configuration / 1000
    float bladeStepY = 0.0f;  // kept blade length Y
    float bladeLength = 0.0f; // kept blade length X
    float tableLength = 0.0f;
    float totalRepositioning = 0.0f; // of the job's G-code program, millimetres
    int repositionOption = 0;
};

// Repositioning groups, numbered from 1: group g holds the positions bound(g) + 1 .. bound(g + 1);
// its shift (millimetres, negative moves the sheet back) comes before its first cut; released(g + 1)
// parts are released up to its end.
struct CutGroups {
    std::vector<int> bounds;
    std::vector<float> shifts;
    std::vector<int> releasedParts;
    int count() const { return static_cast<int>(bounds.size()) - 1; }
    int& bound(int g) { return bounds[g - 1]; }
    float& shift(int g) { return shifts[g - 1]; }
    int& released(int g) { return releasedParts[g - 1]; }
};

struct CutPlan {
    std::vector<CutPoint> points; // position p (from 1) is points[p - 1]
    CutGroups groups;
    bool remnantInClampZone = false;
    float remnantOffset = 0.0f;
    bool edgeTrim = false;
    bool outOfTable = false;
};

// Builds the cut points of the placed parts; sets each part's release point. Stops the run
// (exit 3) when the list would pass its limit.
CutPlan make_cut_points(std::vector<PlacedPart>& parts, const CutSetting& s);

// Puts the positions first..last (from 1) in cutting order, the parts they release into the part
// positions from firstPart on; mode 1 cuts the far X first, mode 0 the far Y first.
void order_cuts(CutPlan& plan, std::vector<PlacedPart>& parts, const CutSetting& s, int first, int last,
                int firstPart, int lastPart, int mode);
// Splits the ordered cuts into repositioning groups with their shifts.
void plan_groups(CutPlan& plan, const std::vector<PlacedPart>& parts, const CutSetting& s);
// Orders all cuts, plans the groups and orders each group's cuts.
void plan_cuts(CutPlan& plan, std::vector<PlacedPart>& parts, const CutSetting& s);

// Writes the cut program of the planned pattern through the block writers: the header, the
// groups with their repositioning, the slitting of long parts and the end sequence. The first
// call of a pattern also writes the thickness code and "/M33". Lengths of the sheet in
// millimetres.
void write_cut_program(const CutPlan& plan, const std::vector<PlacedPart>& parts, const CutSetting& s,
                       float sheetLength, float sheetWidth, bool firstCall);

} // namespace nstzrn
