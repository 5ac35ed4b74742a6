// The command record: the one channel between the block handlers and the execution loop. Every
// block that does something on the sheet leaves one record in the command store; the record's
// numbers are final (lengths in units of 0.01 mm on a metric machine or 0.001 inch, angles in
// 0.01 degree). The parameter area is laid out per class; each layout is a packed struct of its
// own, read and written by value (paramsOf / setParams).
#pragma once

#include "datalib/nsrecords.h"
#include "ncshape/core/runarena.h"

#include <cstdint>
#include <cstring>
#include <vector>

#pragma pack(push, 1)

// One record (62 bytes). The line numbers are 32-bit: only this library reads the record, and a
// 16-bit line number wraps on programs of more than 32767 lines.
struct CommandRecord {
    std::int16_t cls;  // 0: class code (mostly the G code that made it); 50 ends the store
    std::int16_t skip; // 2: 1 = the execution loop passes over the record
    std::int16_t reserved_4[2];
    std::int32_t x;          // 8: X of the record's position
    std::int32_t y;          // 12
    std::int16_t tool;       // 16: the current tool; -2 in laser head mode
    std::int16_t index;      // 18: auto-index state: 0 not an auto-index tool, 1 C given, 2 no C
                             //     (the angle carries over); bit 15 (kOffsetClampBit) the
                             //     offset-clamp flag
    std::int32_t cAngle;     // 20: C angle, remainder of 36000 with its sign
    std::int16_t errorNo;    // 24: 0, an error (error records) or a warning number; -1 under a
                             //     stored-list call issued from line 0
    std::int32_t line;       // 26: the block's line; for a replayed block the innermost calling
                             //     line. Error records: the failing block's own line
    std::int32_t storedLine; // 30: for a replayed block the line it was stored under, else 0.
                             //     Error records: the innermost calling line, or 0
    std::uint8_t params[28]; // 34: class-specific parameters
};
static_assert(sizeof(CommandRecord) == 62);
NS_FIELD_AT(CommandRecord, cls, 0);
NS_FIELD_AT(CommandRecord, skip, 2);
NS_FIELD_AT(CommandRecord, reserved_4, 4);
NS_FIELD_AT(CommandRecord, x, 8);
NS_FIELD_AT(CommandRecord, y, 12);
NS_FIELD_AT(CommandRecord, tool, 16);
NS_FIELD_AT(CommandRecord, index, 18);
NS_FIELD_AT(CommandRecord, cAngle, 20);
NS_FIELD_AT(CommandRecord, errorNo, 24);
NS_FIELD_AT(CommandRecord, line, 26);
NS_FIELD_AT(CommandRecord, storedLine, 30);
NS_FIELD_AT(CommandRecord, params, 34);

constexpr std::uint16_t kOffsetClampBit = 0x8000;

// ---- parameter layouts, offsets from the start of the parameter area --------------------------

// Classes 0 (G00, laser move) and 1 (G01, laser line): x, y hold the start; G00 moves first, so
// both are the target.
struct LaserMoveParams {
    std::int16_t cutState; // 0: 1 = beam on
    std::int32_t endX;     // 2
    std::int32_t endY;     // 6
};
static_assert(sizeof(LaserMoveParams) == 10);
NS_FIELD_AT(LaserMoveParams, cutState, 0);
NS_FIELD_AT(LaserMoveParams, endX, 2);
NS_FIELD_AT(LaserMoveParams, endY, 6);

// Classes 2 (G02) and 3 (G03). Class 2 stores the clockwise arc reversed: x, y hold the block's
// end point and `pointX`, `pointY` its start. Class 3: x, y the start, `pointX`, `pointY` the end.
struct LaserArcParams {
    std::int16_t cutState; // 0
    std::int32_t pointX;   // 2: class 2 the arc's start, class 3 its end
    std::int32_t pointY;   // 6
    std::int32_t centreX;  // 10
    std::int32_t centreY;  // 14
};
static_assert(sizeof(LaserArcParams) == 18);
NS_FIELD_AT(LaserArcParams, cutState, 0);
NS_FIELD_AT(LaserArcParams, pointX, 2);
NS_FIELD_AT(LaserArcParams, pointY, 6);
NS_FIELD_AT(LaserArcParams, centreX, 10);
NS_FIELD_AT(LaserArcParams, centreY, 14);

// Class 5 (G05, clamp positions).
struct ClampParams {
    std::int32_t firstX;  // 0: I (or X)
    std::int32_t secondX; // 4: J (or Y)
};
static_assert(sizeof(ClampParams) == 8);
NS_FIELD_AT(ClampParams, firstX, 0);
NS_FIELD_AT(ClampParams, secondX, 4);

// Classes 11, 12, 13, 111, 112, 113 (laser shape cuts) and 14 (G13/G113 with a negative J).
struct LaserShapeParams {
    std::int16_t cutState; // 0
    std::int16_t side;     // 2: 1 = G41, -1 = G42, 0 = G40
    std::int32_t i;        // 4
    std::int32_t j;        // 8: made positive
    std::int32_t k;        // 12: angle (0.01 degree), plus the rotation angle under G77
    std::int32_t r;        // 16
    std::int32_t h;        // 20
    std::int32_t q;        // 24: lead length
};
static_assert(sizeof(LaserShapeParams) == 28);
NS_FIELD_AT(LaserShapeParams, cutState, 0);
NS_FIELD_AT(LaserShapeParams, side, 2);
NS_FIELD_AT(LaserShapeParams, i, 4);
NS_FIELD_AT(LaserShapeParams, j, 8);
NS_FIELD_AT(LaserShapeParams, k, 12);
NS_FIELD_AT(LaserShapeParams, r, 16);
NS_FIELD_AT(LaserShapeParams, h, 20);
NS_FIELD_AT(LaserShapeParams, q, 24);

// Classes 114 (G114, polygon: `j` the number of sides, `r` = -C when a C word is given) and 115,
// 116 (G115, G116, arc cuts: `i` an angle in 0.01 degree).
struct LaserCutParams {
    std::int16_t cutState; // 0
    std::int16_t reserved_2;
    std::int32_t i; // 4
    std::int32_t j; // 8
    std::int32_t k; // 12: angle
    std::int32_t r; // 16
    std::int32_t h; // 20
    std::int32_t q; // 24: lead length
};
static_assert(sizeof(LaserCutParams) == 28);
NS_FIELD_AT(LaserCutParams, cutState, 0);
NS_FIELD_AT(LaserCutParams, reserved_2, 2);
NS_FIELD_AT(LaserCutParams, i, 4);
NS_FIELD_AT(LaserCutParams, j, 8);
NS_FIELD_AT(LaserCutParams, k, 12);
NS_FIELD_AT(LaserCutParams, r, 16);
NS_FIELD_AT(LaserCutParams, h, 20);
NS_FIELD_AT(LaserCutParams, q, 24);

// Classes 22, 79 (punching along a line) and 69 (nibbling along a line).
struct LineHitsParams {
    double pitch;       // 0: units, with its fraction
    std::int32_t angle; // 8: 0.01 degree
    std::int16_t hits;  // 12: count + 1
};
static_assert(sizeof(LineHitsParams) == 14);
NS_FIELD_AT(LineHitsParams, pitch, 0);
NS_FIELD_AT(LineHitsParams, angle, 8);
NS_FIELD_AT(LineHitsParams, hits, 12);

// Classes 25, 27 (repositioning): the X word, no origin added.
struct RepositionParams {
    std::int32_t x; // 0
};
static_assert(sizeof(RepositionParams) == 4);
NS_FIELD_AT(RepositionParams, x, 0);

// Class 26 (bolt-hole circle), and 126 (a circle of laser shapes: `holes` the number of shapes,
// a negative radius turns the shapes with the circle).
struct BoltCircleParams {
    std::int32_t radius;     // 0
    std::int32_t startAngle; // 4
    std::int16_t holes;      // 8
};
static_assert(sizeof(BoltCircleParams) == 10);
NS_FIELD_AT(BoltCircleParams, radius, 0);
NS_FIELD_AT(BoltCircleParams, startAngle, 4);
NS_FIELD_AT(BoltCircleParams, holes, 8);

// Class 28 (holes along a line), and 128 (a line of laser shapes: `holes` the shapes after the
// first).
struct HoleLineParams {
    std::int32_t spacing; // 0
    std::int32_t angle;   // 4
    std::int16_t holes;   // 8
};
static_assert(sizeof(HoleLineParams) == 10);
NS_FIELD_AT(HoleLineParams, spacing, 0);
NS_FIELD_AT(HoleLineParams, angle, 4);
NS_FIELD_AT(HoleLineParams, holes, 8);

// Class 29 (holes along an arc), and 129 (an arc of laser shapes).
struct HoleArcParams {
    std::int32_t radius;     // 0
    std::int32_t startAngle; // 4
    std::int32_t angleStep;  // 8: 0.01 degree
    std::int16_t holes;      // 12
};
static_assert(sizeof(HoleArcParams) == 14);
NS_FIELD_AT(HoleArcParams, radius, 0);
NS_FIELD_AT(HoleArcParams, startAngle, 4);
NS_FIELD_AT(HoleArcParams, angleStep, 8);
NS_FIELD_AT(HoleArcParams, holes, 12);

// Classes 36, 37 (grids in rows along X, in columns along Y), and 136, 137 (grids of laser
// shapes).
struct GridParams {
    float angle;         // 0: degrees
    std::int32_t pitchX; // 4: I
    std::int16_t countP; // 8: P + 1
    std::int32_t pitchY; // 10: J
    std::int16_t countK; // 14: K + 1
};
static_assert(sizeof(GridParams) == 16);
NS_FIELD_AT(GridParams, angle, 0);
NS_FIELD_AT(GridParams, pitchX, 4);
NS_FIELD_AT(GridParams, countP, 8);
NS_FIELD_AT(GridParams, pitchY, 10);
NS_FIELD_AT(GridParams, countK, 14);

// Class 66 (shear proof).
struct ShearProofParams {
    std::int32_t angle;       // 0
    std::int16_t stepsAlong;  // 4: steps along the line + 1
    std::int16_t stepsAcross; // 6: steps across + 1 (1 without K)
    double pitchAlong;        // 8
    double pitchAcross;       // 16: 0 without K
};
static_assert(sizeof(ShearProofParams) == 24);
NS_FIELD_AT(ShearProofParams, angle, 0);
NS_FIELD_AT(ShearProofParams, stepsAlong, 4);
NS_FIELD_AT(ShearProofParams, stepsAcross, 6);
NS_FIELD_AT(ShearProofParams, pitchAlong, 8);
NS_FIELD_AT(ShearProofParams, pitchAcross, 16);

// Class 67 (square nibbling).
struct SquareNibbleParams {
    float angle;         // 0: rotation angle (G77, else 0), degrees
    double pitchX;       // 4
    std::int16_t stepsX; // 12: X steps + 1
    double pitchY;       // 14
    std::int16_t stepsY; // 22: Y steps + 1
};
static_assert(sizeof(SquareNibbleParams) == 24);
NS_FIELD_AT(SquareNibbleParams, angle, 0);
NS_FIELD_AT(SquareNibbleParams, pitchX, 4);
NS_FIELD_AT(SquareNibbleParams, stepsX, 12);
NS_FIELD_AT(SquareNibbleParams, pitchY, 14);
NS_FIELD_AT(SquareNibbleParams, stepsY, 22);

// Classes 68 (nibbling along an arc) and 78 (punching along an arc).
struct ArcNibbleParams {
    std::int32_t radius;     // 0: plus half the tool width P
    std::int32_t startAngle; // 4
    double angleStep;        // 8: 0.01 degree
    std::int16_t steps;      // 16: steps + 1
};
static_assert(sizeof(ArcNibbleParams) == 18);
NS_FIELD_AT(ArcNibbleParams, radius, 0);
NS_FIELD_AT(ArcNibbleParams, startAngle, 4);
NS_FIELD_AT(ArcNibbleParams, angleStep, 8);
NS_FIELD_AT(ArcNibbleParams, steps, 16);

// Class 98 (multiple-part layout).
struct LayoutParams {
    std::int32_t pitchX; // 0: I
    std::int16_t countP; // 4: P + 1
    std::int32_t pitchY; // 6: J
    std::int16_t countK; // 10: K + 1
};
static_assert(sizeof(LayoutParams) == 12);
NS_FIELD_AT(LayoutParams, pitchX, 0);
NS_FIELD_AT(LayoutParams, countP, 4);
NS_FIELD_AT(LayoutParams, pitchY, 6);
NS_FIELD_AT(LayoutParams, countK, 10);

// Class 103 (X/Y block in marking mode).
struct MarkingParams {
    std::uint8_t reserved_0[8];
    std::int16_t mode; // 8: the M code minus 110
};
static_assert(sizeof(MarkingParams) == 10);
NS_FIELD_AT(MarkingParams, reserved_0, 0);
NS_FIELD_AT(MarkingParams, mode, 8);

#pragma pack(pop)

// The parameter area of a record read as, or written from, one of the layouts above.
template <class P> P paramsOf(const CommandRecord& record) {
    static_assert(sizeof(P) <= sizeof(record.params));
    P p;
    std::memcpy(&p, record.params, sizeof(P));
    return p;
}
template <class P> void setParams(CommandRecord& record, const P& p) {
    static_assert(sizeof(P) <= sizeof(record.params));
    std::memcpy(record.params, &p, sizeof(P));
}

// The command store: records are only appended, in blocks, so a record never moves. It grows up
// to its capacity; the last place is kept for the end or error record, so that the
// store always ends in class 50 (a full store is error 339).
class CommandStore {
  public:
    // Far above real programs (a sheet of 200 000 hits); 62 bytes a record.
    static constexpr int kDefaultCapacity = 1 << 20;

    // Empties the store for a new interpretation (the capacity stays).
    void clear();
    // Frees the records (after the analysis).
    void release();

    int capacity() const { return capacity_; }
    // Tests and the fuzz harness bound the store lower; at least 2 (a record and its error).
    void setCapacity(int capacity);

    // The index of the last appended record, -1 when empty.
    int lastIndex() const { return records_.size() - 1; }
    int size() const { return records_.size(); }
    bool empty() const { return records_.size() == 0; }

    // Room for an ordinary record (the last place stays free), and for an end or error record.
    bool roomForRecord() const { return size() < capacity_ - 1; }
    bool roomForError() const { return size() < capacity_; }

    // Appends a zero-filled record and returns it; the caller checked the room.
    CommandRecord& append();

    CommandRecord& at(int index) { return records_.at(index); }
    const CommandRecord& at(int index) const { return records_.at(index); }
    CommandRecord& last() { return records_.at(records_.size() - 1); }

  private:
    BlockArray<CommandRecord, 256> records_;
    int capacity_ = kDefaultCapacity;
};
