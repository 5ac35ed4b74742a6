// The hits of one pattern: each goes through PunchHit; the first non-zero result ends the
// pattern, and a pattern that ran to its end leaves its last hit as the current position.
#pragma once

#include "ncshape/core/ncshapecore.h"

#include <cstdint>

struct NcHitRun {
    const ToolState& tool;
    int check;
    int lastX = 0, lastY = 0;
    bool any = false;
    int result = 0;

    // False when the hit returned a check result (the pattern ends with it).
    bool hit(std::int64_t x, std::int64_t y, int w = 0) {
        if (!NcPositionAllowed(x, y))
            return false;
        result = PunchHit(static_cast<int>(x), static_cast<int>(y), w, tool, check);
        if (result != 0)
            return false;
        lastX = static_cast<int>(x);
        lastY = static_cast<int>(y);
        any = true;
        return true;
    }
    int finish() {
        if (result == 0 && any) {
            gNc.exec.curX = lastX;
            gNc.exec.curY = lastY;
        }
        return result;
    }
    // A pattern's points (ncarith.h) punched as they come, no turn.
    auto points() {
        return [this](std::int64_t x, std::int64_t y, std::int64_t) { return hit(x, y); };
    }
    // The result once the pattern's points ran (`ran` false: a hit ended it).
    int after(bool ran) { return ran ? finish() : result; }
};
