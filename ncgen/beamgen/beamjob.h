// The laser build's own job state beside the core's: the switches of its run, the current machine
// as it reads NST.PR itself, the program origin and the states of its words and program frame.
// Reset with the job at the start of every run.
#pragma once

#include "datalib/nsdata.h"

#include <cstdint>

struct BeamState {
    // Run switches (FNCONF.DAT, NSTSETUP.DAT and the current machine).
    int rewriteSwitch = 0;      // FNCONF.DAT 85: stored macros become sub-programs
    int nNumberSwitch = 0;      // FNCONF.DAT 87: numbered "G93" blocks in macros
    int m707 = 0;               // FNCONF.DAT 43: 1 after the material comment, 2 at the end
    bool clampAvoidance = true; // off on shuttle-clamp machines of the QY list
    bool omitUnchanged = false; // NSTSETUP.DAT 135 bit value 1
    bool sheetEnd = false;      // NSTSETUP.DAT 135 bit value 2
    bool unloadMove = false;    // NSTSETUP.DAT 100 = 1 with FNCONF.DAT 22 = 1
    bool batch = false;         // NST.PR head byte 22

    // The current machine (NST.PR): head, machine record and its tool table.
    NsNstPrHead currentHead{};
    _machine current{};
    _tools currentTools[kNsToolTableSize]{};

    // The job: the decimals character of the machine record (byte 20) and the program origin as
    // the "G90G92" block writes it (job unit).
    char digits = 0;
    double originX = 0.0, originY = 0.0;

    // Word and frame states.
    bool m80 = false;      // "M80" written, no "M81" since
    bool m00Latch = false; // the step after a statement wrote "M00"
    int lastCutting = 0;   // the last cutting pattern
    bool m100 = false;     // the laser head switched on ("M100"), not yet off ("M101")
    bool programOpen = true;
    std::int32_t holdDownTravel = 0; // thousandths of the job unit
    int pendingComp = 0;             // item 324 of the last pattern 318 line, 0 when none
    int pendingD = 0;                // its D word (item 304), 0 when none
    int sideWritten = 0;             // 41 or 42 while the program leaves that side on, else 0
    int nNumber = 0;                 // the last number of a numbered "G93" block
    // A hole pattern leaves the head where its last shape is, not at the pattern's point that
    // the source goes on from: the next move is written whole.
    bool headAfterPattern = false;

    // Sub-programs: the base of the numbers (CSUBNUMB.DAT) read at the start of the run.
    int subBase = 1000;
};

BeamState& beam_state();
void beam_reset();
