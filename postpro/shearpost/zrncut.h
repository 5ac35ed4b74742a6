// The cut points of a pattern for the right-angle shear: corner, edge, grid and blade-split
// points built from the placed parts. Lengths are in millimetres here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nstzrn {

// Longest list of cut points of one pattern.
constexpr int kCutPointsMax = 4020;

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
};

struct CutPlan {
    std::vector<CutPoint> points;
    bool remnantInClampZone = false;
    float remnantOffset = 0.0f;
    bool edgeTrim = false;
    bool outOfTable = false;
};

// Builds the cut points of the placed parts; sets each part's release point. Stops the run
// (exit 3) when the list would pass its limit.
CutPlan make_cut_points(std::vector<PlacedPart>& parts, const CutSetting& s);

} // namespace nstzrn
