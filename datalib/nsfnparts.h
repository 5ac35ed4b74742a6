// The free-shape nest files the engine leaves in FMS_DATA, as the programs after it read them: the
// part shapes FNPARTS.DAT (rebuilt in memory as cPart records and freed again), the rotated part
// records FNPARTSR.DAT and the part locations FNLOC.DAT. The file records are packed structs that
// the engine's own reader shares; the in-memory records own the arrays they point to.
//
// Sizes are in grid cells unless a field says otherwise.
#pragma once

#include "datalib/nsrecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#pragma pack(push, 1)

// ---- FNPARTS.DAT: an int32 part count (at most 600), then each part: the part head, its shapes
// (each a bound, a shape block and the block's hole bounds), its combination shape (a bound, a
// combination block and its placements) and two array records.

// A point of an outline: the outline cells are stored twice, sorted by x, then sorted by y.
struct NsFnCell {
    std::int16_t x;
    std::int16_t y;
};
static_assert(sizeof(NsFnCell) == 4);

// The 16-byte head of a bound; its cells follow it in the file.
struct NsFnBoundHead {
    std::int16_t width;  // 0: width in cells (the exchange: the shape's grid width)
    std::int16_t height; // 2: height in cells
    std::int32_t area;   // 4: area enclosed by the outline in cells; for a hole, the hole area
    std::uint16_t count; // 8: number of outline cells
    std::int16_t valueA; // 10: kept as read (the engine's part ordering compares A and B)
    std::int16_t valueB; // 12
    std::int16_t reserved_14;
};
static_assert(sizeof(NsFnBoundHead) == 16);
NS_FIELD_AT(NsFnBoundHead, area, 4);
NS_FIELD_AT(NsFnBoundHead, count, 8);
NS_FIELD_AT(NsFnBoundHead, valueA, 10);
NS_FIELD_AT(NsFnBoundHead, valueB, 12);

// The 16-byte block after a shape's outer bound.
struct NsFnShapeBlock {
    std::int32_t value1;    // 0: kept as read (the exchange: the shape's offset X, 1/10000)
    std::int32_t value2;    // 4: kept as read (the exchange: offset Y, 1/10000)
    std::int32_t value3;    // 8: kept as read (the exchange and the post-processor: the base
                            //    angle (rotation) in 1/10000 radian)
    std::int16_t holes;     // 12: number of hole bounds that follow
    std::int16_t fillRatio; // 14: material share of the outline's box, 1/100 percent
};
static_assert(sizeof(NsFnShapeBlock) == 16);
NS_FIELD_AT(NsFnShapeBlock, value3, 8);
NS_FIELD_AT(NsFnShapeBlock, holes, 12);
NS_FIELD_AT(NsFnShapeBlock, fillRatio, 14);

// The 56-byte part head.
struct NsFnPartHead {
    std::int16_t number; // 0: part number of the writer
    union {
        char name[42]; // 2: part file name, zero-ended (NSTTMP.DAT +0)
        struct {
            char name_text[41];
            std::uint8_t name_last; // 43: post: matched with the filler byte (NSTTMP.DAT +104)
        };
    };
    std::int32_t quantity;     // 44
    std::uint32_t area;        // 48: part area in cells (the engine orders the parts by it)
    std::int16_t rotationFlag; // 52: nonzero lets a part of two shapes use its second one; post:
                               //     the array corner mode (1 columns, 2 rows, 3 both)
    std::int16_t shapes;       // 54: number of shapes (orientations): 1, 2, 4 or 8
};
static_assert(sizeof(NsFnPartHead) == 56);
NS_FIELD_AT(NsFnPartHead, name, 2);
NS_FIELD_AT(NsFnPartHead, name_last, 43);
NS_FIELD_AT(NsFnPartHead, quantity, 44);
NS_FIELD_AT(NsFnPartHead, area, 48);
NS_FIELD_AT(NsFnPartHead, rotationFlag, 52);
NS_FIELD_AT(NsFnPartHead, shapes, 54);

// The 4-byte block after the combination shape's bound.
struct NsFnCombiBlock {
    std::int16_t placements; // 0: number of placements that follow
    std::int16_t fillRatio;  // 2: material share of the combination's box, 1/100 percent
};
static_assert(sizeof(NsFnCombiBlock) == 4);

// A sub-placement of a combination: a shape index and its offset in cells.
struct cPlacement {
    std::int16_t shape;
    std::int16_t x;
    std::int16_t y;
};
static_assert(sizeof(cPlacement) == 6);

// An array record (x direction, then y direction), stored as read.
struct cArray {
    std::int16_t pitchA;     // 0
    std::int16_t pitchB;     // 2
    std::int16_t shapeA;     // 4: shape index A
    std::int16_t shapeB;     // 6: shape index B
    std::int16_t offsetA[2]; // 8
    std::int16_t offsetB[2]; // 12
    std::int16_t rowShift;   // 16
    std::int16_t rowPitch;   // 18
    std::int16_t staggered;  // 20: rows alternate
    std::int16_t spare;      // 22
};
static_assert(sizeof(cArray) == 24);
NS_FIELD_AT(cArray, shapeA, 4);
NS_FIELD_AT(cArray, offsetB, 12);
NS_FIELD_AT(cArray, staggered, 20);

// ---- FNPARTSR.DAT: an int32 count, then one 288-byte record per part, read whole.
struct r_cPart {
    double size[8][2];   // 0: extent X and Y of the shape of each index 0-7
    double combiLoc1[2]; // 128: combination locations (not used by the readers here)
    double combiLoc2[2]; // 144
    // C0-C7 of the array along X / along Y: C0, C1 the pitch of shape A and B along the block,
    // C2, C3 the position of shape A within a pair, C4, C5 that of B, C6 the column pitch along X
    // (array along Y), C7 the row pitch along Y (array along X).
    double arrayX[8]; // 160
    double arrayY[8]; // 224
};
static_assert(sizeof(r_cPart) == 288);
NS_FIELD_AT(r_cPart, combiLoc1, 128);
NS_FIELD_AT(r_cPart, arrayX, 160);
NS_FIELD_AT(r_cPart, arrayY, 224);

// ---- FNLOC.DAT: an int32 count, then one 124-byte record per placed entry, in pattern order.
// Written by the engine; the layout-editor exchange rewrites it with the free-angle fields.
struct NsFnLocRecord {
    std::int16_t pattern;     // 0: pattern number from 1
    std::int16_t reserved_2;  // 2
    std::int16_t part;        // 4: position of the part in FNPARTS.DAT + 1 (the engine's
                              //    FNPARTS number); post: -1 none, 10001 and above common-line
                              //    blocks
    std::int16_t x;           // 6: location in cells
    std::int16_t y;           // 8
    std::int16_t shape;       // 10: shape index (orientation) used
    std::int16_t width;       // 12: box of the entry in cells (arrays: the extent)
    std::int16_t height;      // 14
    std::int32_t type;        // 16: 0 single, 1 combination, 2 array along X, 3 array along Y
    std::int16_t arrayWidth;  // 20: arrays: extent along X; others 0
    std::int16_t arrayHeight; // 22
    std::int32_t arrayParts;  // 24: arrays: number of parts
    std::int16_t fillRatio;   // 28: arrays: fill ratio of the room, 1/100 percent
    std::int16_t rows;        // 30: arrays: rows (X arrays) or columns (Y arrays)
    std::int16_t oddItems;    // 32: arrays: items in the odd rows
    std::int16_t evenItems;   // 34: arrays: items in the even rows
    std::uint8_t windowFill;  // 36: the entry lies inside a hole of another part
    std::uint8_t reserved_37[3];
    std::uint8_t freeAngle; // 40: the rotation is none of the part's shapes (post: shape-offset
                            //     flag)
    std::uint8_t reserved_41[3];
    std::int32_t rotation;    // 44: free-angle rotation, 1/10000 radian
    std::int32_t offsetX;     // 48: shape offset X, 1/10000 (post: shape-offset data)
    std::int32_t offsetY;     // 52
    std::int32_t sizeX;       // 56: shape size X, 1/10000 (post: the shape offset X)
    std::int32_t sizeY;       // 60: (post: the shape offset Y)
    std::int16_t gridSizeX;   // 64: shape size in cells (post: offset X in cells)
    std::int16_t gridSizeY;   // 66
    std::int16_t reserved_68; // 68: zero in the file (post: array position flags in memory)
    std::uint8_t reserved_70[6];
    std::int32_t locX;     // 76: location in thousandths
    std::int32_t locY;     // 80
    std::int32_t extentX;  // 84: extent in thousandths
    std::int32_t extentY;  // 88
    std::int16_t clCount1; // 92: post: counts of a common-line block
    std::int16_t clCount2; // 94
    std::int16_t clGroup;  // 96: post: common-line group kind or block id (0 none)
    std::int16_t reserved_98;
    std::int32_t clMargin[4]; // 100: post: margins of a common-line block
    std::int32_t clValue[2];  // 116: post: values passed to the common-line library
};
static_assert(sizeof(NsFnLocRecord) == 124);
NS_FIELD_AT(NsFnLocRecord, part, 4);
NS_FIELD_AT(NsFnLocRecord, type, 16);
NS_FIELD_AT(NsFnLocRecord, arrayParts, 24);
NS_FIELD_AT(NsFnLocRecord, windowFill, 36);
NS_FIELD_AT(NsFnLocRecord, freeAngle, 40);
NS_FIELD_AT(NsFnLocRecord, rotation, 44);
NS_FIELD_AT(NsFnLocRecord, gridSizeX, 64);
NS_FIELD_AT(NsFnLocRecord, locX, 76);
NS_FIELD_AT(NsFnLocRecord, extentY, 88);
NS_FIELD_AT(NsFnLocRecord, clGroup, 96);
NS_FIELD_AT(NsFnLocRecord, clMargin, 100);
NS_FIELD_AT(NsFnLocRecord, clValue, 116);

// ---- zone location files of the layout post-processor: FMS_TEMP + "LOCZN%02d%1d.DAT" (zone, head
// index) and "ULOZN%02d%1d.DAT" (unloader punch division): an int32 count, then one 96-byte record
// per placement (or section of a wide part) stored in the zone, in the order stored. The outside
// path-order program and the layout-editor exchange read them back.
struct cPloc {
    std::int16_t part;       // 0: part index from 1; -1 the scrap-range record; 10001 and above a
                             //    common-line block of part (index - 10000)
    std::int16_t shape;      // 2: shape index (rotated shape, or sub-shape of a combination/array)
    std::uint8_t window;     // 4: window flag
    std::uint8_t reserved_5; // 5
    std::int16_t zone;       // 6: zone number; minus the zone for the last section of a wide part
    std::int32_t section;    // 8: 0, or the offset of the program section of a wide part
    std::int32_t x;          // 12: location, thousandths
    std::int32_t y;          // 16
    std::int32_t sizeX;      // 20: size, thousandths
    std::int32_t sizeY;      // 24
    std::int32_t pickupX;    // 28: unloader punch division: pickup point; else 0
    std::int32_t pickupY;    // 32
    std::int16_t arrayFlags; // 36: array position flags (column 2-5 | row 16-40, 64 the first)
    std::int16_t clCountX;   // 38: common-block counts (FNLOC.DAT +92, +94)
    std::int16_t clCountY;   // 40
    std::int16_t clId;       // 42: common-block id (FNLOC.DAT +96); KZ arrays: the array group
    std::int32_t clValue[5]; // 44: FNLOC.DAT +100, +104, +108, +112, +116 when the id is set
    std::int32_t clValue5;   // 64: FNLOC.DAT +120 when the id is set
    std::uint8_t offsetFlag; // 68: shape-offset flag (FNLOC.DAT +40)
    std::uint8_t reserved_69[3];
    std::int32_t rotation;    // 72: when the flag is set: rotation (1/10000 radian), the shape
    std::int32_t offsetData1; // 76:   offset data 1 and 2 and the shape offset X and Y (1/10000)
    std::int32_t offsetData2; // 80:   (FNLOC.DAT +44 .. +60)
    std::int32_t offsetX;     // 84
    std::int32_t offsetY;     // 88
    std::int16_t gridOffsetX; // 92: when the flag is set: FNLOC.DAT +64, +66 (grid units)
    std::int16_t gridOffsetY; // 94
};
static_assert(sizeof(cPloc) == 96);
NS_FIELD_AT(cPloc, part, 0);
NS_FIELD_AT(cPloc, shape, 2);
NS_FIELD_AT(cPloc, window, 4);
NS_FIELD_AT(cPloc, reserved_5, 5);
NS_FIELD_AT(cPloc, zone, 6);
NS_FIELD_AT(cPloc, section, 8);
NS_FIELD_AT(cPloc, x, 12);
NS_FIELD_AT(cPloc, y, 16);
NS_FIELD_AT(cPloc, sizeX, 20);
NS_FIELD_AT(cPloc, sizeY, 24);
NS_FIELD_AT(cPloc, pickupX, 28);
NS_FIELD_AT(cPloc, pickupY, 32);
NS_FIELD_AT(cPloc, arrayFlags, 36);
NS_FIELD_AT(cPloc, clCountX, 38);
NS_FIELD_AT(cPloc, clCountY, 40);
NS_FIELD_AT(cPloc, clId, 42);
NS_FIELD_AT(cPloc, clValue, 44);
NS_FIELD_AT(cPloc, clValue5, 64);
NS_FIELD_AT(cPloc, offsetFlag, 68);
NS_FIELD_AT(cPloc, reserved_69, 69);
NS_FIELD_AT(cPloc, rotation, 72);
NS_FIELD_AT(cPloc, offsetData1, 76);
NS_FIELD_AT(cPloc, offsetData2, 80);
NS_FIELD_AT(cPloc, offsetX, 84);
NS_FIELD_AT(cPloc, offsetY, 88);
NS_FIELD_AT(cPloc, gridOffsetX, 92);
NS_FIELD_AT(cPloc, gridOffsetY, 94);

#pragma pack(pop)

// ---- in-memory records built by NsLoad_FNPARTS (each owns the arrays it points to) -------------

// A bound: its head and the cells sorted by x and by y (head.count each). Without points both
// arrays are null and head.count is 0.
struct cBound {
    NsFnBoundHead head{};
    NsFnCell* boundx = nullptr;
    NsFnCell* boundy = nullptr;
};

struct cShape {
    cBound bound;
    NsFnShapeBlock block{};
    cBound* holes = nullptr; // block.holes of them
    // Left to the post-processor (its unloader section list of the shape): the readers clear them
    // and NsFreeParts never touches what they point to.
    std::int32_t postCount = 0;
    void* postData = nullptr;
};

struct cCombiShape {
    cBound bound;
    NsFnCombiBlock block{};
    cPlacement* places = nullptr; // block.placements of them
};

struct cPart {
    NsFnPartHead head{};
    cShape* shapes = nullptr; // head.shapes of them
    cCombiShape combi;
    cArray arrayX{};
    cArray arrayY{};
    std::int16_t unloaderKind = 0; // set by the post-processor; 0 after reading
};

constexpr int kNsMaxFnParts = 600;

// Opens FMS_DATA + "FNLOC.DAT" for binary reading and reads its count; the caller reads the
// records (NsFnLocRecord) and closes the stream. A negative count or a file too short for its
// records is reported as broken. 1 / 0.
int NsOpen_r_FNLOC(FILE*& stream, int& count);
// Reads every record of FMS_DATA + "FNPARTSR.DAT" into `records` (room for `capacity`); a count
// above the room or below 0 is refused. An open failure gives 0 without a message. 1 / 0.
int NsLoad_FNPARTSR(int& count, r_cPart* records, int capacity = kNsMaxFnParts);
// Reads every part of FMS_DATA + "FNPARTS.DAT" into `parts` (room for `capacity`); the outline
// cells only when `loadPoints` is nonzero (else skipped in the file, every bound's count 0). A
// part count above the room or below 0 and negative inner counts are refused. On any failure
// everything read is freed, the file closed and the count 0. 1 / 0.
int NsLoad_FNPARTS(int& count, cPart* parts, std::int16_t loadPoints, int capacity = kNsMaxFnParts);
// Frees what the first n parts own and clears their pointers.
void NsFreeParts(int n, cPart* parts);
