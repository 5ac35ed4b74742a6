// The free-shape part files that the nesting engine reads, as this preprocessor writes them:
// FNPARTS.DAT (the raster shapes of every part in each orientation, its combination and array
// records), FNPARTSR.DAT (the same orientations and arrays in lengths) and NSTTMP.DAT (the part
// records: the parts, then their second variants).
//
// FNPARTS.DAT, all integers little-endian, sizes in cells:
//   int32 part count, then per part: a 56-byte head (+0 int16 part number; +2 the part file name,
//   at most 40 characters and zero-ended; +43 the filler byte, which the post-processors match
//   with NSTTMP +104; +44 int32 quantity; +48 uint32 area of shape 0 in cells; +52 int16
//   rotation flag; +54 int16 shape count 1, 2, 4 or 8), the shapes, the combination and the two
//   array records.
//   Shape: outer bound, 16-byte tail (+0 int32 x and +4 int32 y of the part program's zero point
//   within the shape's box, ten-thousandths; +8 int32 the shape's turn in ten-thousandths of a
//   radian; +12 int16 hole count; +14 int16 fill ratio), then the hole bounds.
//   Bound: 16-byte head (+0 int16 width; +2 int16 height; +4 int32 area in cells; +8 uint16 cell
//   count C; +10, +12 int16 values A and B; +14 zero), then the C cells (int16 x, int16 y) sorted
//   by x and within one x by y, then the same cells sorted by y and within one y by x.
//   Combination: outline bound, int16 member count, int16 fill ratio, then the members (int16
//   shape index, x offset, y offset).
//   Arrays: two 24-byte records, x direction then y direction (pitch A, pitch B, shape A, shape B,
//   offset A x and y, offset B x and y, row shift, row pitch, staggered flag, spare).
// FNPARTSR.DAT: int32 count, then one 288-byte record per part in the order of FNPARTS.DAT.
// NSTTMP.DAT: int32 count 2N, then the N part records and the N second variants (160 bytes).
#pragma once

#include "datalib/nsrecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corestage {

// The limits of the readers: parts of a run, and the longest part file name.
constexpr int kMaxFnParts = 600;
constexpr size_t kMaxPartName = 40;

struct FnCell {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// One outline of cells. `cells` in any order: the writer sorts both lists.
struct FnBound {
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int32_t area = 0;
    std::int16_t value_a = 0;
    std::int16_t value_b = 0;
    std::vector<FnCell> cells;
};

struct FnShape {
    FnBound outer;
    std::int32_t value1 = 0;     // x of the program's zero point in the box, ten-thousandths
    std::int32_t value2 = 0;     // y of it
    std::int32_t value3 = 0;     // the shape's turn, ten-thousandths of a radian
    std::int16_t fill_ratio = 0; // material share of the box, hundredths of a percent
    std::vector<FnBound> holes;
};

struct FnPlacement {
    std::int16_t shape = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
};

struct FnCombination {
    FnBound outline;
    std::int16_t fill_ratio = 0;
    std::vector<FnPlacement> members;
};

#pragma pack(push, 1)
// One array record (24 bytes as the file holds it).
struct FnArray {
    std::int16_t pitch_a;
    std::int16_t pitch_b;
    std::int16_t shape_a;
    std::int16_t shape_b;
    std::int16_t offset_a_x;
    std::int16_t offset_a_y;
    std::int16_t offset_b_x;
    std::int16_t offset_b_y;
    std::int16_t row_shift;
    std::int16_t row_pitch;
    std::int16_t staggered;
    std::int16_t spare;
};
#pragma pack(pop)
static_assert(sizeof(FnArray) == 24);

struct FnPart {
    std::int16_t number = 0;
    std::string name;
    std::uint8_t filler = 0;
    std::int32_t quantity = 0;
    std::uint32_t area = 0;
    std::int16_t rotation = 0;
    std::vector<FnShape> shapes; // 1, 2, 4 or 8
    FnCombination combination;
    FnArray x_array{};
    FnArray y_array{};
};

#pragma pack(push, 1)
// The real-valued record of one part (288 bytes), lengths in the unit. The x array is pitch A,
// pitch B, offset A x, offset A y, offset B x, offset B y, row shift, row pitch; the y array
// pitch A, pitch B, the four offsets, column pitch, column shift.
struct FnRealPart {
    double size[8][2];
    double combi_loc1[2];
    double combi_loc2[2];
    double x_array[8];
    double y_array[8];
};
#pragma pack(pop)
static_assert(sizeof(FnRealPart) == 288);
static_assert(offsetof(FnRealPart, combi_loc1) == 128);
static_assert(offsetof(FnRealPart, combi_loc2) == 144);
static_assert(offsetof(FnRealPart, x_array) == 160);
static_assert(offsetof(FnRealPart, y_array) == 224);

// The bytes of the three files. A value that does not fit its field (a name longer than 40
// characters, a bound of more than 65535 cells) makes the bytes empty and sets `error`.
std::string FnPartsBytes(const std::vector<FnPart>& parts, std::string& error);
std::string FnPartsRBytes(const std::vector<FnRealPart>& parts);
std::string NstTmpBytes(const std::vector<NsTmpRecord>& records);

// Writes the bytes at a Windows path, replacing the file whole (the old file stays as it was when
// anything fails); false with `error` set to the path and the system's error text.
bool WritePartFile(std::string_view path, const std::string& bytes, std::string& error);

} // namespace corestage
