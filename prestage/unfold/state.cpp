// The converter's program state and its two resets.
#include "prestage/unfold/unfoldstate.h"

#include "prestage/unfold/unfoldsteps.h"

// Keeps one state object, built on the first call of Unfold() and shared by reference; both resets
// assign over it in place, so references already held stay valid.
UnfoldState& Unfold() {
    static UnfoldState state;
    return state;
}

void UnfoldResetAll() {
    Unfold() = UnfoldState{};
    const UnfoldVariant& build = UnfoldCurrentBuild();
    Unfold().buildLine = build.buildLine ? build.buildLine : UnfoldBuildLine;
}

void UnfoldResetConversion() {
    UnfoldState& s = Unfold();
    // A field not copied below falls back to its default, so one that must outlive a conversion
    // needs its own line.
    UnfoldState fresh;
    fresh.setup = s.setup;
    fresh.gcodePath = s.gcodePath;
    fresh.zrnGiven = s.zrnGiven;
    fresh.zrnX = s.zrnX;
    fresh.zrnY = s.zrnY;
    fresh.zrnH = s.zrnH;
    fresh.zrnV = s.zrnV;
    fresh.trmGiven = s.trmGiven;
    fresh.trmA = s.trmA;
    fresh.trmB = s.trmB;
    fresh.trmC = s.trmC;
    fresh.trmD = s.trmD;
    fresh.source = s.source;
    fresh.fileErrno = s.fileErrno;
    fresh.buildLine = s.buildLine ? s.buildLine : UnfoldBuildLine;
    s = fresh;
}
