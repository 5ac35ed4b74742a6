// The cuts of a laser program and the cuts its source or its nest asks for, and their comparison:
// the laser counterpart of the hit check. Lengths in the unit (millimetres or inches), angles in
// degrees, every cut in the frame of the sheet.
#pragma once

#include "datalib/nsmachinerecords.h"

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace ncvalidate {

enum class CutKind : unsigned char { Line, Arc, Shape };

// The words the interpreter reads and keeps nothing of, as the controller reads them (a feed
// without a point in hundredths, a length without a point in the unit's last digits, an integer
// word truncated), as they stand when the laser statement that made a cut runs: the feed (F),
// the laser set-up's words (G24's S, P, Q, R and L, each as the last G24 that gave it), the
// dwells (G04 X, seconds) since the laser statement before, and a shape's own A word (a shape
// repeated at a pattern's positions carries the A of the statement that defined it). Read only
// between M100 and M101. NaN: not given (a feed or set-up word not given yet, a shape without A).
// The cutting condition is the E word an FS controller last selected one with (on a block of its
// own or on a move), as the interpreter reads it.
// A value that many cuts hold alike (the shapes of a pattern, a part's cuts in each of its
// copies), held once between them: a sheet at the part cap makes millions of cuts. Read through
// * and ->; edit() gives the cut a copy of its own to change.
template <class T> class Shared {
  public:
    Shared() = default;
    template <class U, class = std::enable_if_t<std::is_convertible_v<U&&, T> &&
                                                !std::is_same_v<std::decay_t<U>, Shared>>>
    Shared(U&& value) : value_(std::make_shared<T>(std::forward<U>(value))) {}
    const T& operator*() const { return value_ ? *value_ : empty(); }
    const T* operator->() const { return &**this; }
    T& edit() {
        if (!value_ || value_.use_count() > 1)
            value_ = std::make_shared<T>(**this);
        return *value_;
    }
    // Holds the very value `other` holds (not only an equal one).
    bool sameAs(const Shared& other) const { return value_ == other.value_; }

  private:
    static const T& empty() {
        static const T none{};
        return none;
    }
    std::shared_ptr<T> value_;
};

struct PassedWords {
    bool known = false; // read from a program; a source's cuts know none of them
    bool first = false; // the program's first laser statement: dwells before it may stand after
                        // the statement before it in a program of many copies
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    double feed = kNone;
    double setUp[5] = {kNone, kNone, kNone, kNone, kNone}; // S P Q R L
    double a = kNone;
    double condition = kNone; // E1 to E10
    // An E word was read after the laser record run before it: the condition was written for
    // this cut (before a pattern, also for the shape it repeats, which cuts nothing).
    bool conditionWritten = false;
    double compD = kNone; // the D word of the last G41 or G42 block that gave one
    std::vector<double> dwells;
};

// A shape's size words, read as a vector of them.
class SizeWords {
  public:
    SizeWords() = default;
    SizeWords(std::vector<double> sizes) : sizes_(std::move(sizes)) {}
    SizeWords(std::initializer_list<double> sizes) : sizes_(std::vector<double>(sizes)) {}
    std::size_t size() const { return sizes_->size(); }
    bool empty() const { return sizes_->empty(); }
    double operator[](std::size_t i) const { return (*sizes_)[i]; }
    auto begin() const { return sizes_->begin(); }
    auto end() const { return sizes_->end(); }
    std::vector<double>& edit() { return sizes_.edit(); }

  private:
    Shared<std::vector<double>> sizes_;
};

// The small fields stand together: a sheet at the part cap holds millions of cuts.
struct Cut {
    CutKind kind = CutKind::Line;
    bool ccw = false;   // an arc's direction: counter-clockwise
    bool beamOn = true; // the beam cut it; an expected one without: a move the part makes
                        // without the beam, which the program must not cut
    // Known, as the words are, when read from a program (passed.known), pierce and side:
    bool pierce = false; // it begins with a pierce: a line or an arc under the beam that does not
                         // run on from a line or an arc under the beam (the first, one after a
                         // rapid move, a shape or a block that left the beam off); every shape
    bool ofPattern = false; // a shape at a position of a pattern of shapes
    bool partLine = false;  // an expected cut of a copy in a nest: `line` is its part program's
    int shapeClass = 0;     // a shape's statement (111 ... 117)
    int side = 0; // the cutter compensation it is cut under: 1 G41, -1 G42, 0 G40 (a shape's from
                  // its record, where it keeps one; a line's, an arc's and G114-G116's the
                  // G40-G42 in force)
    double x0 = 0.0, y0 = 0.0; // a line's or an arc's start; a shape's reference point
    double x1 = 0.0, y1 = 0.0; // a line's or an arc's end
    double cx = 0.0, cy = 0.0; // an arc's centre
    SizeWords sizes;           // a shape's size words in their order (I, J, K, R or C, H, Q ...)
    double angle = 0.0;        // a shape's turn
    double slack = 0.0;        // an expected shape of a pattern: how far beyond the tolerance the
                               // interpreter's rounding of the pattern's steps may place it
    int line = 0;              // its line in the source or the program
    int order = -1;     // read through the interpreter: its place among the program's hits and cuts
    int copyIndex = -1; // an expected cut: its copy among the pattern's, -1 when unknown
    Shared<std::string> copy; // an expected cut: the copy it belongs to, for the messages
    Shared<PassedWords> passed;
};

// The cuts a laser source asks for (block 0 of a .LRC, or the laser-head lines of a .SRC), read
// by the validator's own code: pattern 301 a line, 302 an arc (its start the current position
// when the line has none, its end its start when it has none), each with the beam as the lines
// before it switch it (331 with item 352 1: off by item 354 0, on by 1; the M codes 134 and 135 of
// 316 and the laser head's 48 switch it on), 303-307 and 335 one shape each at
// their point (a shape without X only defines the shape of the patterns after it), 308 and 309
// that shape at each position of the circle, arc, line or grid; 300 and the other lines move or
// set up, they cut nothing; the end (28) ends the reading. The macro calls 7 (at an offset), 23
// (at each place of a layout), 38 (mirrored into each quadrant asked for) and 336 (at an offset)
// give the macro's cuts there; a cut of a macro names the main program's line that called it. A
// shape's absent words are what the interpreter fills in. `unitScale` is what a length of the
// unit counts in the laser items (1000 in millimetres, 10000 in inches; the punching items of
// the calls count in thousandths). "G117" (339) is not read by the interpreter: each goes to
// `notRead`, not to the cuts. False with `error` for a file that cannot be read, a broken line,
// a call of a macro without lines or a pattern of shapes with no shape before it.
bool ExpandSourceCuts(const std::string& sourcePath, double unitScale, std::vector<Cut>& cuts,
                      std::string& error, std::vector<std::string>* notRead = nullptr);

// The cuts an NC program makes (Windows path; its machine/tool file beside it) as the interpreter
// runs it: lines, arcs, shapes (the table-A statements 11 to 13 as 111 to 113) with the size words
// in the source's order (I, J, R or -C, the arc radius R, H, Q; an arc shape's I in degrees, a
// polygon's J its count) and K as the turn; a pattern of shapes one shape per position, the
// shape it repeats. Each cut carries its program line and the beam of its record; travels are
// no cuts. In the program's unit (`inch`, when given, says which). False with `error` when the
// interpreter stops on an error (its number, program line and text) or cannot run the program.
//
// With `asked` (the cuts and hits asked of the program) the reading stops once the program's hits
// and the shapes of its patterns together pass what may still be compared one by one (twice what
// is asked of each kind, and 1,000 more): false with `error` saying the program makes far more
// than asked, before a pattern of 16-bit counts makes millions of shapes.
struct Asked {
    std::size_t cuts = 0;
    std::size_t hits = 0;
};
bool ProgramCuts(const std::string& programPath, std::vector<Cut>& cuts, std::string& error,
                 bool* inch = nullptr, const Asked* asked = nullptr);
// Whether a program that makes `actual` of a kind where `expected` are asked makes far more than
// asked: not compared one by one.
bool FarMore(std::size_t actual, std::size_t expected);

// One program against its source: the program's cuts, the source's read in the program's unit,
// and the faults of the comparison (0.01 mm or 0.001 inch). The source may be a part program
// instead (a text: a source file's head always holds zero bytes): then its own cuts and punch
// hits, read through the interpreter, are what the program must cut and punch, each hit once
// within 0.01 in X and in Y with a tool of its shape and sizes. Without a nest the sheet has no
// far edges: only a cut or hit left of or below its zero point is outside. False with `error`
// when either cannot be read, or when a part program and the program are not in one unit.
struct ProgramCheck {
    std::size_t cuts = 0;     // the program's cuts
    std::size_t expected = 0; // the source's
    bool inch = false;
    bool part = false;            // the source is a part program
    std::size_t hits = 0;         // a part program's check: the program's punch hits
    std::size_t expectedHits = 0; // and the part program's
    std::vector<std::string> faults;
    std::vector<std::string> notRead; // source statements the interpreter does not read (no fault)
};
// Whether a file is a part program (text) rather than a source file.
bool IsPartProgram(const std::string& path);
bool CheckProgramAgainstSource(const std::string& programPath, const std::string& sourcePath,
                               ProgramCheck& check, std::string& error);

// The expected cuts of a program whose laser conditions the generator takes from the machine's
// tables (the condition-number switch off): the table's condition number brings its feed and
// laser set-up, so the part program's F and G24 words are not asked of the program (nor are the
// program's own compared); its dwells and its shapes' A words are.
void ConditionsFromTables(std::vector<Cut>& expected);
// Whether the installation's generators take the laser conditions from the machine's tables for
// the unit: FNCONF.DAT's condition-number switch is off (also when the file cannot be read).
bool MachineConditionsFromTables(bool inch);

// The rule the generators choose a cut's cutting condition by where they take it from the machine's
// tables: the .TL3 record of the material (its first 10 characters) and thickness that the
// program's machine/tool file names, in the tables' folder of the machine's name (the "LASER"
// setting's for a laser program, .LCD, else the "Save Punch KTV9R" setting's, each with
// "\PARAM\"). Its six rows of cutting sizes (thousandths of the unit) and conditions: 0 to 3 the
// shapes, 4 the lines, 5 the arcs. All 0 when the table or the record cannot be read (the
// generators then take their default condition for every cut). A controller of another family
// selects no condition: nothing is checked there.
struct ConditionRule {
    bool fs = false; // the machine's controller is of the FS family: the only one with conditions
    NsTl3Record record{};
    bool inch = false;
    // The laser generator sizes an arc slot (G115) by its angle in hundredths of a degree, the
    // combination generator (and both for G116) in thousandths.
    bool arcSlotTenths = false;
};
ConditionRule ReadConditionRule(const std::string& programPath);
// The cuts under the beam whose cutting condition is not the one the rule gives them: a line by
// its length (row 4), an arc by the mean of its two radii (row 5), G111 by the larger of I and J
// (row 2 with a corner R or C, else 1), G112 likewise (row 0), G113 by I (row 3), G114 by twice I
// (row 1), G115 and G116 by the arc's length (row 0), each shape of a pattern whose condition was
// written for it or the shape it repeats (PassedWords::conditionWritten) as that shape; the first
// of the row's sizes at least as large gives it. One fault per program line and condition. Not
// checked: the shapes of a pattern cut under the condition in force after other cuts (as the
// generators cut it), a cut whose size no entry of its row takes (the generators' default
// condition, worked out from the cuts before), and a cut whose size lies within two steps of the
// interpreter's resolution of two entries' boundary (either condition holds). With `expected` and
// `matched` (as CompareCuts gives it) a fault names the cut asked for that the program's cut was
// paired with.
std::vector<std::string> ConditionFaults(const std::vector<Cut>& cuts, const ConditionRule& rule,
                                         const std::vector<Cut>* expected = nullptr,
                                         const std::vector<int>* matched = nullptr);

// The cuts made under the beam: what a program cuts, or what a part asks to be cut (its moves
// without the beam are travel).
std::size_t CutCount(const std::vector<Cut>& cuts);

// Where an expected cut comes from, for the messages: its source line (and the macro or copy it
// belongs to), or, for a copy of a part in a nest, the copy and the part program's line.
std::string CutOrigin(const Cut& expected);

// The text of a cut for the messages: "line (0.000, 0.000)-(10.000, 0.000)", "counter-clockwise
// arc (10.000, 0.000)-(0.000, 10.000) about (0.000, 0.000)", "shape 111 at (5.000, 5.000) I
// 10.000 J 5.000".
std::string CutText(const Cut& cut);

// The faults of a program's cuts against the expected ones, within `tolerance` (0.01 mm, 0.001
// inch), on a sheet of sheetX x sheetY from (0, 0). The beam decides as much as the geometry: each
// expected cut with the beam on once, of its kind, direction and sizes, with the beam on; an
// expected move without the beam is travel, which the program may make or leave out but must not
// cut; no other cut; every cut's points on the sheet. The program's own moves without the beam
// are travel. A cut pairs with a program cut of its own beam state first, and with one of the
// other state only to name a fault. Each fault names its kind: a missing cut, one moved (an
// unasked cut of its kind starts within 5), a wrong kind or size (another cut where it starts), a
// doubled cut, a cut with the beam off, a move without the beam that the program cuts, a cut no
// part asks for, a cut outside the sheet; with its source line and its program line. `matched`,
// when given, receives for each actual cut the index of the expected cut it was paired with (as
// the right cut, or faulty: with the other beam state, of another kind or size, or moved), -1 for
// none.
std::vector<std::string> CompareCuts(const std::vector<Cut>& expected,
                                     const std::vector<Cut>& actual, double tolerance,
                                     double sheetX, double sheetY,
                                     std::vector<int>* matched = nullptr);

} // namespace ncvalidate
