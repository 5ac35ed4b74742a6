// The maker's simulator libraries (PunchTrace, CorvelTrace, FsCorvelTrace, LaserTrace,
// FsLaserTrace, PlasmaTrace), one stand-in for all six: the shared library SimTrace. Each method of
// the interface class NcReplay simulates the program the object names through the interpreter
// core (NcShapeCore) and fills the object's buffers; make_DB_by_pattern draws one pattern line.
//
// What a trace makes of the program string 1 + ".GCD" (".LCD" when string 3, the program family,
// is '1'; its machine/tool file beside it):
// - one line index entry per program line; each line's records in line order: the tool
//   footprints of its hits, its cut paths, the interpreter's clamps and marks (pens below); on a
//   line of several hits the last record of each hit carries kSimHitEnd at 124;
// - a line record per G66 line (kind 66), G28 line (28) and single-hit line (101) that holds one
//   such record: the centre of its first hit (simulator units), station, auto-index flag and C
//   angle x 100, pattern angle in hundredths;
// - arrows (type 10, pen 3) along each laser cut: the cut's ends, the arrow head at its middle;
// - the unit flag (1 inch), the sub-program flag (a line with M98 or M96), the reference block at
//   64 and every record's axis positions at 104-116 (below);
// - error records, never message boxes: an interpreter error on the line it names (the calling
//   line of a replayed one), a message of the interpreter's set-up (line 0), and each hit (punch
//   hit, position mark, laser cut end) outside the travel limits of its tool (160-163) or in a
//   clamp zone (200, 205) once per line and error, with byte 151 set.
// With field 56 set (a prepared shear pattern), or when string 1 has a ".ZRN" but no program (a
// shear pattern of the nested pattern mode), the work copy string 1 + ".ZRN" (else ".GCD") is read
// as a shear program instead: a line with an M code of 400-499 and X or Y (the other from
// the last position) is a shear cut at that corner: two lines (pen 6) from the corner to the
// sheet's far edges (the sheet of string 1 + ".GMT", 1200 x 480 units when 0) and a line record
// of kind 101 with the corner, the M code at 10 and the slit flag (between M14 and M15) at 40;
// G25 and G27 move the clamps by their X.
//
// The reference block (twelve int32, simulator units) and the axis positions let the simulator
// draw the work clamps where they stand: b0, b1 the clamps' X shift at the start (0); b2 the
// clamps' depth onto the sheet (machine 282), b3 the sheet edge (0); b4, b5 the left edge of the
// leftmost and the right edge of the rightmost clamp of the .GMT head (52-64; 278 the width);
// b6, b7 the clamp bodies below the edge (0, -depth); b8 the number of clamps, b9 their width;
// b10, b11 the dead zone (depth 298, 0). Every record carries at 104 and 108 the clamps' X shift
// by the repositionings before it, at 112 and 116 b2 and b3.
#pragma once

#include "platform/nstexport.h"
#include "replay/sim/simrecords.h"

// The pens of the records (the simulator's colour table; pens 8, 9, 12, 13 and 15 stay free for
// its highlights).
enum SimTracePen : std::int32_t {
    kPenLaserCut = 0, // black: laser cut paths
    kPenHit = 1,      // dark blue: punch tool footprints
    kPenClamp = 2,    // dark green: work clamps drawn by clamp blocks and repositionings
    kPenArrow = 3,    // dark cyan: direction arrows along laser cuts
    kPenMark = 5,     // dark magenta: position marks (G70, G74) and marking hits (M111-M118)
    kPenShearCut = 6, // dark yellow: shear cuts of a .ZRN program
};

class NST_EXPORT NcReplay : public SimInterface {
  public:
    // The simulator kinds 1 to 6; each simulates as described above (int result: 1 simulated,
    // 0 when nothing could be read; the caller ignores it).
    int PunchTrace();
    int CorvelTrace();
    int FsCorvelTrace();
    int LaserTrace();
    int FsLaserTrace();
    int PlasmaTrace();

    // The footprints of one pattern line (kind 66, 28 or 101 of its line record) at the line
    // record's reference point plus the shift (shift_x, shift_y, simulator units), with the
    // record's words and the tools of string 0 + ".GMT". Fills records, record_count and
    // record_alloc (a new buffer; the object's earlier buffer is not touched). 1, or 0 with no
    // records for another kind or a line the interpreter refuses.
    int make_DB_by_pattern(PatternEditRecord* pattern);
};
