// The interpreter's record fields and what the comparison makes of each.
#include "systemtests/ncvalidate/recordfields.h"

#include "ncshape/core/ncshapecore.h"

#include <cstring>
#include <sstream>
#include <type_traits>

namespace ncvalidate {

// The hooks give the comparison what it reads beside the store: a hook that gains an argument
// gives it something this list does not place yet.
static_assert(std::is_same_v<NcHitHook, void (*)(int, int, int, const ToolState&)>,
              "the hit hook gives more: place it in RecordFields()");
// The test is for the exact function pointer type, so an added argument, a dropped const or a
// reference turned into a pointer stops the build here. It sees the signature alone: a new member
// inside CommandRecord or ToolState leaves the type as it was and passes, which is why the tables
// below also carry sizes and offsets.
static_assert(
    std::is_same_v<NcRecordHook, void (*)(const CommandRecord&, const ToolState&, const PrimNode*)>,
    "the record hook gives more: place it in RecordFields()");

namespace {

// The name is the type's own spelling, and the size and alignment come from the compiler, so a row
// follows the struct when it changes. Only the header path and the class list are written by hand.
// The values stand in the order RecordLayout takes them.
#define NC_LAYOUT(L, header, classes)                                                              \
    { #L, header, classes, sizeof(L), alignof(L) }
// offsetof, sizeof and decltype need no object, and a renamed or removed field stops the build at
// its row. An added field does not, but it shows in the numbers: if one row ends at byte 12 and
// the next, of alignment 4, starts at 16, four bytes have no row; with alignment 8 the same gap is
// plain padding. For an array, the size is that of the whole array and the alignment that of one
// element. FieldUse:: is put before the use, so rows write Compared or LeftOut bare.
#define NC_FIELD(L, f, use, what)                                                                  \
    { #L, #f, offsetof(L, f), sizeof(L::f), alignof(decltype(L::f)), FieldUse::use, what }

// Shared by the rows of CommandRecord and its parameter structs; ToolState is declared elsewhere
// and names its own header.
constexpr const char* kRecords = "ncshape/core/commandrecord.h";

// For words that are not set side by side themselves. A pitch changed from 10 to 12 is noticed
// because the hits it spaces out move, and two patterns worded differently agree when they place
// the same hits.
constexpr const char* kPositions = "through the position of every hit or shape it places";

} // namespace

// One row for each struct a hook hands over, with the record classes that use it as numbers parted
// by blanks. Some classes listed in RecordClasses(), such as 16, 70, 74, 101 and 102, have no
// parameter struct here: for them the CommandRecord row is the only one. RecordFields() groups its
// rows in this same order, so keep the two in step.
const std::vector<RecordLayout>& RecordLayouts() {
    // Built on the first call and kept until the program ends, so callers may hold the reference
    // or pointers into it. The vector is const: nothing may add a row at run time. The two tables
    // below are held the same way.
    static const std::vector<RecordLayout> layouts = {
        NC_LAYOUT(CommandRecord, kRecords, "every class"),
        NC_LAYOUT(LaserMoveParams, kRecords, "0 1"),
        NC_LAYOUT(LaserArcParams, kRecords, "2 3"),
        NC_LAYOUT(ClampParams, kRecords, "5"),
        NC_LAYOUT(LaserShapeParams, kRecords, "11 12 13 14 111 112 113"),
        NC_LAYOUT(LaserCutParams, kRecords, "114 115 116"),
        NC_LAYOUT(LineHitsParams, kRecords, "22 69 79"),
        NC_LAYOUT(RepositionParams, kRecords, "25 27"),
        NC_LAYOUT(BoltCircleParams, kRecords, "26 126"),
        NC_LAYOUT(HoleLineParams, kRecords, "28 128"),
        NC_LAYOUT(HoleArcParams, kRecords, "29 129"),
        NC_LAYOUT(GridParams, kRecords, "36 37 136 137"),
        NC_LAYOUT(ShearProofParams, kRecords, "66"),
        NC_LAYOUT(SquareNibbleParams, kRecords, "67"),
        NC_LAYOUT(ArcNibbleParams, kRecords, "68 78"),
        NC_LAYOUT(LayoutParams, kRecords, "98"),
        NC_LAYOUT(MarkingParams, kRecords, "103"),
        NC_LAYOUT(ToolState, "ncshape/core/primnode.h", "every hit (the hit hook's tool)"),
    };
    return layouts;
}

// States for each listed field whether a difference in it can show in the comparison, and through
// what. The table only declares this: turning a Compared into LeftOut here does not change what
// SameToolState() or the other comparing code looks at, so both have to be changed together. A
// LeftOut needs a reason why the field can alter no cut or hit.
const std::vector<RecordField>& RecordFields() {
    // A text such as "as x" or "as endX" points to the row of that field within the same struct,
    // so rewording or removing that row changes the meaning of those that lean on it.
    static const std::vector<RecordField> fields = {
        NC_FIELD(CommandRecord, cls, Compared,
                 "the kind of cut (line, arc, a shape and its statement), or the hits it places"),
        NC_FIELD(CommandRecord, skip, LeftOut,
                 "a record the execution loop passes over cuts and punches nothing"),
        NC_FIELD(CommandRecord, reserved_4, LeftOut, "holds nothing"),
        NC_FIELD(CommandRecord, x, Compared,
                 "a cut's start, a shape's point, a hit's place (a pattern's through its places), "
                 "a repositioning's point, where a move of the laser head's section leads"),
        NC_FIELD(CommandRecord, y, Compared, "as x"),
        NC_FIELD(CommandRecord, tool, LeftOut,
                 "the T number is each program's own name for a tool: the tool state it selects "
                 "is compared"),
        NC_FIELD(CommandRecord, index, Compared,
                 "the auto-index state, through the turn it gives the tool at every hit (its bit "
                 "15, the offset clamp of the hits after G16, moves only the travel check's "
                 "rectangle: no hit)"),
        NC_FIELD(CommandRecord, cAngle, Compared,
                 "the C angle, through the turn it gives the tool at every hit"),
        NC_FIELD(CommandRecord, errorNo, LeftOut,
                 "an error stops the reading of either program (both must run to their end); a "
                 "warning is the controller's message, no cut or hit"),
        NC_FIELD(CommandRecord, line, LeftOut,
                 "the program line: the two programs number their lines apart (the messages "
                 "name it)"),
        NC_FIELD(CommandRecord, storedLine, LeftOut,
                 "the line a replayed block was stored under: numbering, as the line"),
        NC_FIELD(CommandRecord, params, Compared, "as its class's layout"),

        NC_FIELD(LaserMoveParams, cutState, Compared,
                 "the beam: a cut under it, a move without it (travel, which must not be cut)"),
        NC_FIELD(LaserMoveParams, endX, Compared,
                 "a line's end; a rapid move's target is travel: that it comes between two cuts "
                 "is compared (the cut after it pierces)"),
        NC_FIELD(LaserMoveParams, endY, Compared, "as endX"),

        NC_FIELD(LaserArcParams, cutState, Compared, "the beam"),
        NC_FIELD(LaserArcParams, pointX, Compared, "the arc's start (G02) or end (G03)"),
        NC_FIELD(LaserArcParams, pointY, Compared, "as pointX"),
        NC_FIELD(LaserArcParams, centreX, Compared, "the arc's centre"),
        NC_FIELD(LaserArcParams, centreY, Compared, "as centreX"),

        NC_FIELD(ClampParams, firstX, LeftOut,
                 "where the clamps hold the sheet is the machine's set-up for the sheet the nest "
                 "fills (the generators write the machine's G05): a part's clamp block places "
                 "them for a sheet of its own; the clamps cut and punch nothing"),
        NC_FIELD(ClampParams, secondX, LeftOut, "as firstX"),

        NC_FIELD(LaserShapeParams, cutState, Compared, "the beam"),
        NC_FIELD(LaserShapeParams, side, Compared, "the compensation side"),
        NC_FIELD(LaserShapeParams, i, Compared, "the size word I"),
        NC_FIELD(LaserShapeParams, j, Compared, "the size word J"),
        NC_FIELD(LaserShapeParams, k, Compared, "the shape's turn"),
        NC_FIELD(LaserShapeParams, r, Compared,
                 "the corner R (C below 0); a slot's or a double D's cuts nothing"),
        NC_FIELD(LaserShapeParams, h, Compared, "the size word H"),
        NC_FIELD(LaserShapeParams, q, Compared, "the lead"),

        NC_FIELD(LaserCutParams, cutState, Compared, "the beam"),
        NC_FIELD(LaserCutParams, reserved_2, LeftOut,
                 "holds nothing: the compensation of G114-G116 is the G40-G42 in force, compared "
                 "from the blocks"),
        NC_FIELD(LaserCutParams, i, Compared, "the size word I (G115, G116: the arc's angle)"),
        NC_FIELD(LaserCutParams, j, Compared, "the size word J (G114: the count of sides)"),
        NC_FIELD(LaserCutParams, k, Compared, "the shape's turn"),
        NC_FIELD(LaserCutParams, r, Compared, "the corner, or the arc's radius"),
        NC_FIELD(LaserCutParams, h, Compared, "the size word H"),
        NC_FIELD(LaserCutParams, q, Compared, "the lead"),

        NC_FIELD(LineHitsParams, pitch, Compared, kPositions),
        NC_FIELD(LineHitsParams, angle, Compared, kPositions),
        NC_FIELD(LineHitsParams, hits, Compared, kPositions),

        NC_FIELD(RepositionParams, x, Compared,
                 "the distance the clamps move along the sheet: each repositioning the part "
                 "makes once, of its code, distance and point, between the same hits and cuts "
                 "(moves.h)"),

        NC_FIELD(BoltCircleParams, radius, Compared, kPositions),
        NC_FIELD(BoltCircleParams, startAngle, Compared,
                 "through the places, and the turn of every shape of a circle that turns them"),
        NC_FIELD(BoltCircleParams, holes, Compared, kPositions),

        NC_FIELD(HoleLineParams, spacing, Compared, kPositions),
        NC_FIELD(HoleLineParams, angle, Compared, kPositions),
        NC_FIELD(HoleLineParams, holes, Compared, kPositions),

        NC_FIELD(HoleArcParams, radius, Compared, kPositions),
        NC_FIELD(HoleArcParams, startAngle, Compared,
                 "through the places, and the turn of every shape of an arc that turns them"),
        NC_FIELD(HoleArcParams, angleStep, Compared, "as startAngle"),
        NC_FIELD(HoleArcParams, holes, Compared, kPositions),

        NC_FIELD(GridParams, angle, Compared, kPositions),
        NC_FIELD(GridParams, pitchX, Compared, kPositions),
        NC_FIELD(GridParams, countP, Compared, kPositions),
        NC_FIELD(GridParams, pitchY, Compared, kPositions),
        NC_FIELD(GridParams, countK, Compared, kPositions),

        NC_FIELD(ShearProofParams, angle, Compared, kPositions),
        NC_FIELD(ShearProofParams, stepsAlong, Compared, kPositions),
        NC_FIELD(ShearProofParams, stepsAcross, Compared, kPositions),
        NC_FIELD(ShearProofParams, pitchAlong, Compared, kPositions),
        NC_FIELD(ShearProofParams, pitchAcross, Compared, kPositions),

        NC_FIELD(SquareNibbleParams, angle, Compared, kPositions),
        NC_FIELD(SquareNibbleParams, pitchX, Compared, kPositions),
        NC_FIELD(SquareNibbleParams, stepsX, Compared, kPositions),
        NC_FIELD(SquareNibbleParams, pitchY, Compared, kPositions),
        NC_FIELD(SquareNibbleParams, stepsY, Compared, kPositions),

        NC_FIELD(ArcNibbleParams, radius, Compared, kPositions),
        NC_FIELD(ArcNibbleParams, startAngle, Compared, kPositions),
        NC_FIELD(ArcNibbleParams, angleStep, Compared, kPositions),
        NC_FIELD(ArcNibbleParams, steps, Compared, kPositions),

        NC_FIELD(LayoutParams, pitchX, LeftOut,
                 "the execution loop draws the layout's frame from it, no cut or hit: the parts "
                 "it lays out are replayed by the reading pass at their places, whose cuts and "
                 "hits are compared where they stand"),
        NC_FIELD(LayoutParams, countP, LeftOut, "as pitchX"),
        NC_FIELD(LayoutParams, pitchY, LeftOut, "as pitchX"),
        NC_FIELD(LayoutParams, countK, LeftOut, "as pitchX"),

        NC_FIELD(MarkingParams, reserved_0, LeftOut, "holds nothing"),
        NC_FIELD(MarkingParams, mode, LeftOut,
                 "the marking's tap: a marking (and a G70 or G74 mark) scribes the sheet and the "
                 "hit hook reports none, so neither program's markings are compared"),

        NC_FIELD(ToolState, shape, Compared, "the tool's shape"),
        NC_FIELD(ToolState, station, Compared, "the tool's station size"),
        NC_FIELD(ToolState, dim1, Compared, "the tool's first size"),
        NC_FIELD(ToolState, dim2, Compared, "the tool's second size"),
        NC_FIELD(ToolState, angle, Compared,
                 "the tool's turn (mounting and C angle), with the hit's own turn: the hit's turn"),
        NC_FIELD(ToolState, dim3, Compared, "the tool's third size (a corner, a flat)"),
        NC_FIELD(ToolState, dim4, Compared, "the tool's fourth size"),
        NC_FIELD(ToolState, sizeClass, LeftOut,
                 "the stroke-limit class the T number gives (each program's own number): it "
                 "chooses the travel check, no cut or hit"),
        NC_FIELD(ToolState, cycle, LeftOut,
                 "a drawing colour dealt by the tool's place in the tool file"),
        NC_FIELD(ToolState, spName, Compared, "a special tool's name"),
    };
    return fields;
}

// Says how whole records are judged, by class number and by the section they stand in. Classes 0,
// 70 and 74 need two rows, as a move between cuts matters to the laser head but a positioning
// among punched hits does not; the other classes stand in one row with Section::Any.
const std::vector<RecordClass>& RecordClasses() {
    using U = RecordUse;
    // For a given section no class number occurs in two rows, so the order of rows has no effect
    // on RecordClassOf(). Keep it so: a class put under Any as well as under one section would be
    // answered by whichever row comes first.
    static const std::vector<RecordClass> classes = {
        {"1 2 3 11 12 13 14 111 112 113 114 115 116 126 128 129 136 137", Section::Any, U::Compared,
         "each cut and each shape of a pattern once, with its beam, side, pierce and the words "
         "beside it (CompareCuts, ConditionFaults)"},
        {"16 22 26 28 29 36 37 66 67 68 69 78 79 101", Section::Any, U::Compared,
         "each hit once, with its tool's whole state and its turn"},
        {"98", Section::Any, U::LeftOut, "the layout's frame (LayoutParams)"},
        {"25 27", Section::Any, U::Compared,
         "a repositioning moves the clamps along the sheet (G25 also lowers their zones): where "
         "they hold the sheet at every hit after it follows from it"},
        {"0 70 74", Section::LaserHead, U::WhereItLeads,
         "the head goes where the part sends it between its cuts: each move of the program "
         "leads to the record after it or where the part's head stops before the same cut; the "
         "part's own may be left out, the head going on to the next cut's start. G70 and G74 "
         "alike: the laser head carries no punch tool whose station could offset it"},
        {"70 74", Section::Punched, U::LeftOut,
         "a positioning among the punched hits moves the sheet without a hit: every hit after it "
         "stands where its own words put it (compared), and the generators bring the sheet to "
         "each hit their own way (a pattern's point by G72, clear of the clamps and the turret "
         "at a tool change)"},
        {"0", Section::Punched, U::LeftOut,
         "a rapid move after the laser head closed (its unload move): no cut, no hit"},
        {"5", Section::Any, U::LeftOut,
         "where the clamps hold the sheet is the machine's set-up for the sheet the nest fills "
         "(ClampParams)"},
        {"102", Section::Any, U::LeftOut,
         "a tool change on a block of its own: no move and no check; the tool of every hit "
         "after it is compared"},
        {"103", Section::Any, U::LeftOut,
         "a marking scribes the sheet and the hit hook reports none (MarkingParams)"},
    };
    return classes;
}

// Returns the first row that fits both the section and the number. Class 70 with laserHead true
// gives the WhereItLeads row, with false the LeftOut row of the punched section; class 16 gives
// the same Compared row either way. The pointer leads into the static table, so the caller must
// not free it and may keep it.
const RecordClass* RecordClassOf(int cls, bool laserHead) {
    for (const RecordClass& c : RecordClasses()) {
        // Only a row bound to the other section is passed over; a row with Section::Any meets
        // neither condition and is tried in both cases.
        if ((c.section == Section::Punched && laserHead) ||
            (c.section == Section::LaserHead && !laserHead))
            continue;
        // The list is read as whole numbers, not searched as text, so class 1 does not match the
        // 11 or 112 in a row. Anything but numbers and blanks in a list would end its reading
        // there and hide the classes after it.
        std::istringstream words(c.classes);
        // The condition reads n before the body uses it, and the failed read at the end of the
        // text ends the loop, so an empty list matches nothing.
        for (int n; words >> n;)
            if (n == cls)
                return &c;
    }
    // A class no row names, such as 4, gives null rather than a default. Callers must test for it:
    // it means the class has not been placed, which is different from a row that leaves it out for
    // a stated reason.
    return nullptr;
}

#undef NC_FIELD
#undef NC_LAYOUT

// Tells whether two hits were made with the same tool, whatever T number selected it. Three fields
// are passed over on purpose: sizeClass and cycle are LeftOut in RecordFields(), and angle counts
// only together with the hit's own turn. A tool mounted at 90 with no further turn and one mounted
// at 0 and turned by 90 strike alike, so a test of angle here would part them wrongly.
bool SameToolState(const ToolState& a, const ToolState& b) {
    // The sizes must be equal exactly, with no tolerance. The name is compared over its full
    // width, not up to a closing zero: a name that fills the field needs no terminator, but the
    // bytes after a shorter one count too, so both states must have them filled alike.
    return a.shape == b.shape && a.station == b.station && a.dim1 == b.dim1 && a.dim2 == b.dim2 &&
           a.dim3 == b.dim3 && a.dim4 == b.dim4 &&
           std::memcmp(a.spName, b.spName, sizeof a.spName) == 0;
}

} // namespace ncvalidate
