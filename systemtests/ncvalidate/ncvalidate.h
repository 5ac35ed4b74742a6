// The validator of a run's NC programs: for every pattern marked for output (NSTPTRN.DAT byte 48)
// the program under its output name (RealOutput.dat) is read through the interpreter, and its
// hits and laser cuts are checked against what the nest asks for (on a laser machine, types 2
// and 4, the program is a .LCD and cuts only; on a combination machine, types 1 and 6, the .GCD
// punches and cuts with its laser head; on a punch it only punches):
// - expected: every copy of the pattern as the engine lays it out (single parts, combination
//   members, array items at their real positions from FNLOC.DAT and the part files) times the
//   hits and cuts of its part program, read through the interpreter too (not the converter's
//   source: a hit the converter loses is then missing from the program, not from what is asked
//   for), turned by the copy's shape and moved into the copy's box;
// - actual: the hits and cuts of the pattern's program, repositioning included.
// Each expected hit must be punched once, within 0.01 of the unit in X and in Y (the interpreter
// rounds each reading to its records), with a tool of the same shape and sizes at the same angle
// (up to the tool's symmetry); no other hit; every hit on the sheet; no hit's tool footprint
// reaching into another copy's material (the copy's true outline as the part program cuts it
// free, or its blank) by more than 0.01, and no laser cut entering it. The cuts as CompareCuts
// says.
//
// It uses the engine's part reading and so changes the engine's global tables. The data
// library's configuration and current machine must be read.
#pragma once

#include "ncshape/core/primnode.h"
#include "systemtests/ncvalidate/cuts.h"
#include "systemtests/ncvalidate/hits.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ncvalidate {

// A hit the nest asks for, with the tool entry of its part's machine/tool file.
struct ExpectedHit {
    Hit hit;
    NsToolEntry tool{};
    // The interpreter's whole tool state, when the hit was read through the interpreter.
    std::optional<ToolState> state;
    std::string copy;   // the copy it belongs to, for the messages ("PLATE-A [~N001] at (10, 20)")
    int copyIndex = -1; // its copy among the pattern's copies (CopyPiece), -1 when unknown
};

// The material of one copy on the sheet: the rings of its piece (the outer ring, then its holes;
// the inside is what the even-odd rule gives), in the unit, in the sheet's frame. A nest's copies
// share their part's rings in its program's frame (`part`), each with where it places them (turned
// by the cosine and sine, then moved): a part of a quarter of a million holes nested twenty times
// would otherwise hold its rings twenty times over.
using PieceRings = std::vector<std::vector<std::pair<double, double>>>;
struct CopyPiece {
    CopyPiece() = default;
    CopyPiece(std::string name, PieceRings placed)
        : copy(std::move(name)), rings(std::move(placed)) {}
    std::string copy;
    PieceRings rings; // placed; or empty, and the part's rings are placed as asked
    std::shared_ptr<const PieceRings> part;
    double cosine = 1.0, sine = 0.0, dx = 0.0, dy = 0.0;
    // The rings where the copy lies on the sheet.
    PieceRings Placed() const;
};

// The hits of an NC program (Windows path; its machine/tool file beside it with the extension
// .GMT) as the converter reads it back into the validator's work source FMS_TEMP\NCVALID.SRC,
// with the tools of that file (the converter's own reading, which the validator's checks no
// longer use: they read programs through the interpreter). False with `error`.
bool ProgramHits(const std::string& program, ToolTable& tools, std::vector<Hit>& hits,
                 std::string& error);

// The faults of one program: expected against actual hits, within 0.01 in X and in Y, inside a
// sheet of sheetX x sheetY from (0, 0). `tools` names the actual hits' tools. Each fault names its
// kind: a missing hit, one moved (a hit of its tool that nobody asks for lies within 5), a wrong
// tool, a doubled hit, a hit where no part has one, a hit outside the sheet; a program that
// punches far more hits than asked for gets one fault, not one per hit.
// `matched`, when given, receives for each actual hit the index of the expected hit it was
// paired with (as the right hit, a wrong tool or a moved one), -1 for none. With `states` (the
// interpreter's tool states of `tools`), a hit whose expected hit knows its state too must be
// punched with the same one (SameToolState).
std::vector<std::string> CompareHits(const std::vector<ExpectedHit>& expected,
                                     const std::vector<Hit>& actual, const ToolTable& tools,
                                     double sheetX, double sheetY,
                                     std::vector<int>* matched = nullptr,
                                     const std::map<int, ToolState>* states = nullptr);

// The hits whose tool footprint (round, square, rectangle, obround at the tool's angle plus the
// hit's; any other shape its box of size x by size y) reaches more than 0.01 into the material of
// a copy other than the one it was paired with: one fault each, naming both copies and the
// program line.
std::vector<std::string> HitsIntoOtherCopies(const std::vector<CopyPiece>& copies,
                                             const std::vector<ExpectedHit>& expected,
                                             const std::vector<Hit>& actual, const ToolTable& tools,
                                             const std::vector<int>& matched);

// The laser cuts (lines and arcs with the beam on) that enter the material of a copy other than
// the one whose cut they were paired with (`matched`, from CompareCuts; a cut no part asks for
// belongs to none) by more than 0.01: one fault each, naming the cut, its copy and the copy it
// enters. A shape's cut is not followed.
std::vector<std::string> CutsIntoOtherCopies(const std::vector<CopyPiece>& copies,
                                             const std::vector<Cut>& expected,
                                             const std::vector<Cut>& actual,
                                             const std::vector<int>& matched);

struct ProgramResult {
    int number = 0;      // the pattern's number, from 1
    std::string name;    // the pattern's name
    std::string program; // the NC program (Windows path)
    double sheetX = 0.0; // the sheet, in the unit
    double sheetY = 0.0;
    std::int32_t sheets = 0;      // sheets cut
    std::int32_t yield = 0;       // gross yield, thousandths of a percent
    std::size_t expected = 0;     // hits the nest asks for
    std::size_t actual = 0;       // hits of the program
    std::size_t expectedCuts = 0; // laser cuts the nest asks for (laser and combination machines)
    std::size_t actualCuts = 0;   // laser cuts of the program (both under the beam)
    std::vector<std::string> faults;
};

struct Report {
    std::vector<ProgramResult> programs;
    std::vector<std::string> faults; // faults of the run as a whole (unreadable files)
    // Why no program can be judged (the work copies of the run's part programs are gone); one
    // line, and nothing else is reported.
    std::string unjudged;
    bool ok() const;
    // One line per program: name, program, sheet, yield, hits and its verdict.
    std::string describe() const;
    // Every fault, one per line, each program's after its name (at most `perProgram` each).
    std::string faultText(std::size_t perProgram = 20) const;
    // "3 programs, 4521 hits, no fault" or the number of faults.
    std::string verdict() const;
};

// Validates the NC programs of the installation's last run.
Report ValidateRunPrograms();

} // namespace ncvalidate
