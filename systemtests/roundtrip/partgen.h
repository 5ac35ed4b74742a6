// Part programs made from a seed: the statements the interpreter reads, in forms nobody wrote into
// statements.txt, for the round trip to run through every road. The same seed gives the same
// program on every machine (the generator has its own random numbers).
#pragma once

#include "systemtests/roundtrip/roundtrip.h"

#include <cstdint>

namespace partgen {

// The forms a program may hold. A form whose known fault is not mended yet is switched off here
// and stands as an open row of statements.txt, so that every other program runs clean.
struct Forms {
    bool inch = true;        // a program in inches now and then
    bool arcs = true;        // G02/G03 by centre and by radius
    bool beamOff = true;     // M104 ... M103 between cuts
    bool shapes = true;      // G111-G116 with their corner and lead words, negative I
    bool repeats = true;     // a shape without I: the last shape again
    bool patterns = true;    // G126, G128, G129, G136, G137
    bool leaveOut = true;    // pattern words left out: the controller's kept words
    bool oddCounts = true;   // counts of 0, negative counts of G129, circles of 7 and 11
    bool passedOver = true;  // G04, G72, G90, G93, G31 and G70 between statements
    bool g24 = true;         // the laser set-up with its words
    bool feeds = true;       // F on lines and arcs
    bool incremental = true; // G91 ... G90
    bool macros = true;      // U1 ... V1 and W1 at two offsets
    bool copies = true;      // the part stored once and called at three places (laser road)
    bool punched = true;     // punched hits and patterns before the laser head's section
    bool nibbling = true;    // G68, G69 and G78 with M12/M13 in the punched section
    bool tableA = true;      // G11-G13 after G72 on a controller of another family, also
                             // while the beam is off

    // A form whose fault is not mended yet gets a switch here, off, and an open row of
    // statements.txt that shows the fault.

    // ---- punched forms
    bool autoIndex = true;       // an auto-index tool 5 with C words on hits and patterns
    bool punchedLists = true;    // a stored list U2 ... V2 replayed by W2 at a pattern's holes
    bool punchedLeaveOut = true; // punched pattern words left out: the controller's kept words
    bool punchedChains = true;   // punched patterns from where the pattern before left the head
    bool countLimits = true;     // counts at the records' 16-bit limit and just beyond

    // ---- the laser head's plain forms
    bool compensation = true; // G40, G41, G42 with and without D before cuts, shapes, patterns
    bool conditions = true;   // E1 to E10 between contours (FS controller)
    bool feedsOff = true;     // F on G00, alone on its block, on shapes and patterns
    bool comments = true;     // ( ... ) on a line of its own and after words
    bool modalMoves = true;   // X/Y/I/J/R blocks without a G word: the modal G00-G03 again
    bool noPoint = true;      // lengths and angles without a point, in the unit's last digits
    bool wideInch = true;     // inch parts reaching beyond 16 inches in X
    bool tableASides = true;  // G40-G42 between the cuts of a controller of another family

    // ---- laser replays
    bool memories = true;    // A1 G01 ... kept and run, B1 runs it again, in G91 and G90
    bool mirrored = true;    // G73 of a stored list, about X, Y or both
    bool rotated = true;     // G77 of a stored list: the road refuses it (the row says so)
    bool layouts = true;     // G98 and G75/G76 of a stored list (refused on the combination
                             // machine, as its controller refuses them)
    bool subprograms = true; // M98 and M96 with P and L, calling a sub-program of the row
    bool listCalls = true;   // a sub-program called from a stored list, which keeps the
                             // lines it runs where the list runs while it is stored

    // ---- other statements
    bool stops = true;          // M00 and M01 between statements of both sections
    bool passedBy = true;       // G21 (metric parts), G05 with its words and G32 L in both sections
    bool marks = true;          // G74 in both sections; G70, G72 and G93 before a punched hit
    bool inchLaserMarks = true; // G70 and G74 in an inch part's laser head's section
    bool toolAlone = true;      // a punched tool change on a block of its own

    // ---- machine moves and program ends
    bool shearProof = true;   // G66 along an axis from a hit, the tool's sizes as P and Q
    bool squareNibble = true; // G67 from a hit of the round or the square tool, its own sizes
    bool repositions = true;  // G25 and G27 between punched hits: the clamps there and back
    bool programEnds = true;  // G10, G50, M02 or M30 as the last statement of either section
    bool offsetClamp = true;  // G16: a hit with the offset clamp, X and Y or X alone

    // ---- punched statements
    bool punchedIncremental = true; // G91 hits, on the G91 block and after it, then G90
    bool secondReference = true;    // a second G92 before hits of both axes and of one
    bool punchedMemories = true;    // A1 to A5 of a hit in G91 or of a pattern in G90, B again
    bool toolNumbers = true;        // S: the tool of the next hits without a tool change
    bool listsAlone = true;         // W on a block of its own, under a shifted origin
    bool punchedSubprograms = true; // M98 (M96) of punched sub-programs ending in M99 (M97),
                                    // numbers apart only in their leading zeros
    bool punchedMirrored = true;    // G73 of a stored punched list under a shifted origin
    bool punchedRotated = true;     // G77 of a stored punched list, about the origin or a centre
    bool lineToPoint = true;        // G22 along an axis from the hit before it, in place of a
                                    // nibbled line (from numbers of its own)

    // ---- M codes and the laser head's tool words
    bool beamSwitches = true; // M134, M135 and M100 turn the beam on in the laser head's section;
                              // M101, M103, M104, M134 and M135 between punched hits
    bool markingTools = true; // M112-M118 then M110 between punched hits; M110-M118 between
                              // the laser head's statements
    bool laserTools = true;   // T and S between the laser head's statements
    bool holdDown = true;     // G25 and G27 between the laser head's cuts
    bool headClosed = true;   // M101 ends the laser head's section early (a rapid move after it,
                              // or a cut the controller refuses); M100 ... M101 among punched
                              // hits (combination road only)

    // ---- nibbling without a largest pitch
    bool noLargestPitch = true; // now and then a punched program on a machine whose file gives
                                // no largest pitch: the controller refuses G68, G69 and the
                                // nibbling under M12 there (147)

    // ---- sheet references
    bool laserReference = true; // G92 between the laser head's statements: where the head stands

    // ---- a hit's move under M12
    bool m12Hits = true; // hits under M12 after the punched section's last hit, moving within the
                         // largest pitch and now and then beyond it (147)

    // ---- pattern words on a rounding tie
    bool ties = true; // the lengths and angles of patterns (pitch, radius, angle, start angle,
                      // step, layout pitch), punched and cut, in stored lists too, now and then
                      // on a tie of the record's units (0.005 mm, 0.0005 inch, 0.005 degree),
                      // just below it or just above it (not a grid of shapes' angle Q, which the
                      // road refuses where it turns the grid otherwise)

    // ---- the controller's refusals
    // Beyond the fixed seeds a statement the controller refuses is written once in several times
    // its form comes up (the accepted form of the statement, or none, the other times), so that
    // few runs end at a refusal and the statements the controller carries get them. The fixed
    // seeds write each every time: together they hold every refusal form.
    bool seldomRefusals = true;

    // ---- positioning and repositioning
    bool positioning = true; // G70 and G74 (one axis or both, also in G91) between the punched
                             // hits and the laser head's statements, the head brought back;
                             // G25 and G27 where such a move left the head; both units
};

// The seeds partgen_test.cpp runs every time, 1 to kFixedSeeds: together they write every form.
constexpr std::uint64_t kFixedSeeds = 120;

// The part program of a seed as a row of the round trip: its roads, unit, place and lines.
roundtrip::Row Generate(std::uint64_t seed, const Forms& forms = {});

} // namespace partgen
