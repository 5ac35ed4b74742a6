// The builds of the converter: the punch build (NcUnfold), the laser build (BeamUnfold) and the
// hit-list build. One library serves them all; a program picks its build once at start, and every
// step that differs between the builds asks the build's record. Without a choice the punch build
// runs.
#pragma once

#include <string_view>

enum class UnfoldBuild { Punch, Laser, HitList };

// A statement handler of the dispatcher: it reads the block's words and the converter's state.
using UnfoldHandler = void (*)();

// Statement codes 0 to kUnfoldStatementCodes - 1 have a row in a build's table (the hit-list
// build's wheel-tool moves are 400-404); every other code is unsupported in every build.
constexpr int kUnfoldStatementCodes = 405;

struct UnfoldVariant {
    UnfoldBuild build = UnfoldBuild::Punch;
    const char* program = "NcUnfold"; // the name its messages begin with

    // The dispatcher table: a handler per statement code, null for the codes the build refuses
    // with "Unsupported G-code". kUnfoldStatementCodes entries.
    const UnfoldHandler* statements = nullptr;

    // Line length: the read buffer (its pieces hold one character less), the stored macro lines
    // and the line-memory slots.
    int lineLength = 300;
    // Word values held in double precision (the punch build keeps the 32-bit value it reads).
    bool doubleWords = false;

    // Set-up from the part's tool file (0 or a negative result, unfold.h) and the report of a
    // result other than 0 (returns 3).
    int (*setUp)(std::string_view toolFilePath) = nullptr;
    int (*report)(int result) = nullptr;
    // The line builder the block writer turns each record with.
    void (*buildLine)() = nullptr;
    // The cut-frame, E-value and FS M-code lines (kinds 31, 315, 316) have their encodings.
    bool laserConditionItems = true;

    // Block frame.
    bool eWordOnlyFs = false;     // the E word is held only for an "FS" controller of the tool file
    bool mCodeEveryBlock = false; // every block's M word is its M code, whatever its statement
    bool m12TakesAnyM = false;    // no error 144 for an M code in M12 mode
    bool feedCheckSkipsArcs = false; // the F check skips G1, G2 and G3 (else G1 only)
    bool laserReading = false;       // the unloading and exclusion rules of reading a program

    // Statement handlers.
    bool modalShapeWords = false; // G111-G137 keep their words from one statement to the next
    bool laserShapes = false;     // G111-G116 carry their M word and an absent Q as -99999999
    bool g25AnyMode = false;      // G25/G27 also outside contour mode
    bool cutFrameLengths = false; // the cut frame reads B (or R) and Z as lengths in thousandths
    bool g92ToZero = false;       // G92 keeps the reference and sets the position to (0, 0)
};

// The builds of this library.
const UnfoldVariant& UnfoldPunchBuild();
const UnfoldVariant& UnfoldLaserBuild();
const UnfoldVariant& UnfoldHitListBuild();

// The build every later conversion runs (kept by reference: a build lives as long as the program).
void UnfoldUseBuild(const UnfoldVariant& variant);
const UnfoldVariant& UnfoldCurrentBuild();
