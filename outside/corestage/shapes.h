// Builds the engine's view of one part from its true outline: a raster of every orientation the
// part's rotation rule allows, the outlines of cells with their holes, fill ratios and areas, a
// combination of two orientations nested as a pair and arrays of it, in cells for FNPARTS.DAT and
// in lengths for FNPARTSR.DAT.
#pragma once

#include "datalib/nsrecords.h"
#include "outside/corestage/partfiles.h"
#include "outside/corestage/raster.h"

#include <string>
#include <vector>

namespace corestage {

// The grid of a run: the cell side in lengths and the spacings the engine keeps between parts
// (cells along y and along x, FNCONF +8 and +2).
struct GridSpec {
    Length cell = 0;
    std::int16_t gap_a = 0;
    std::int16_t gap_b = 0;
    // The longest row an array can have: the longer side of the largest sheet the machine takes,
    // in cells (0: not known, no bound).
    long longestRow = 0;
    // The resolution a shape's offset (the program's zero point in its box) is held to, in
    // lengths (0: none): the programs' own, so that the part's sources move by whole numbers.
    Length offsetStep = 0;
};

// The shape count for an orientation code of the parts file (+101: 1 none, 3 half turn, 7 and 15
// every quarter turn) or, when the code is not one of these, for its rotation byte (+94: 0 none,
// 1 every quarter turn, any other value the half turn).
int ShapeCountFor(std::uint8_t orientationCode, std::uint8_t rotation);

// The smallest shape count the engine holds (1, 2, 4 or 8) whose turns k x 360 / count include
// every angle given (degrees); 0 when none does.
int ShapeCountCovering(const std::vector<double>& degrees);

// What the builder is told of one part.
struct PartSpec {
    std::int16_t number = 0;
    std::string name; // the part record's file name (NSTTMP +0)
    bool filler = false;
    std::int32_t quantity = 0;
    Outline outline; // the true outline in the part program's frame
    int shape_count = 1;
};

struct BuiltPart {
    FnPart part;
    FnRealPart real{};
    std::vector<Outline> shapes;   // the outline of every orientation, its box at (0, 0)
    std::vector<CellRaster> cells; // the material cells of every orientation
    double area = 0.0;             // the true area in square lengths
};

// Builds a part. False with `error` when the outline has no area or its raster does not fit the
// engine's 16-bit cell numbers.
bool BuildPart(const PartSpec& desc, const GridSpec& grid, BuiltPart& out, std::string& error);

// The combination and the arrays of a built part, from the orientations it holds (BuildPart
// calls it; a caller that drops orientations afterwards calls it again). A plain pair is two
// copies of the first orientation as close as the engine's raster test (its outline with the
// spacing laid outwards, and its material) lets them, side by side or one above the other (at the
// box pitch for a rectangle). When the part holds the first orientation and the one a half turn
// from it, the turned one is moved along x, and along y, to every offset the raster test passes;
// the offset whose box is smallest wins (ties: the smaller width, then right or up of the first).
// The pairs of the rows along x may also have their second member slid against the first along x
// from any offset across. Each array repeats its pair at the smallest pitch along its rows and the
// smallest distance across them that the raster test passes, and its pair is the one whose array
// holds the part's copies in the smallest box (ties: the smaller pair box, the copies first). The
// x array is rows of the combination (the engine takes the positions of a combination's copies
// from its offsets), the y array columns of its pair. False with `error` when the pitches do not
// fit the grid's cell numbers.
bool MakeCombination(BuiltPart& part, const GridSpec& grid, std::string& error);

// The outline of cells of a raster's material as the engine wants it, with its holes: the
// outer outline holds the material cells that touch the outside (the holes filled), together
// with any material cell that the engine's interior fill would not reach from its seeds; each
// hole outline is the ring of cells around a hole region whose inside the engine frees whole.
struct CellOutline {
    FnBound outer;
    std::vector<FnBound> holes;
};
// Where each hole region is worked out: in the box of its own cells (time linear in the raster),
// or in the whole raster (the plain form, kept to show that both give the same outlines).
enum class HoleFrame { RegionBox, WholeRaster };
CellOutline OutlineOfCells(const CellRaster& material, HoleFrame frame = HoleFrame::RegionBox);

// What the engine's interior fill makes of an outline in a box: the outline cells set, then the
// four-neighbour fill from its seeds. Empty when it finds no first seed (the engine then leaves
// that orientation to its other placement methods).
CellRaster SeededFill(const std::vector<FnCell>& outline, int width, int height);

// The cells the engine frees for a hole outline in the shape's box (its marking of a hole's
// inside); `broken` is set when a row of the outline spans a column it has no cell in.
CellRaster FreedByHole(const std::vector<FnCell>& ring, int width, int height, bool& broken);

// The two part records of a part: the part (quantity as given) and its second variant (usable,
// with the same quantity, when the part has a second orientation), sizes of their shapes in
// thousandths, no spacing of their own, no height limit.
struct TmpSpec {
    std::string part_name;         // "Parts No." (NSTTMP +41)
    std::int16_t bin = 0;          // unloading code (+74)
    std::int16_t order_number = 0; // 1-based position in its parts file (+106)
    std::uint8_t priority = 0;     // nesting priority (+121)
    bool sequence_option = false;  // the part program's own order (+123 "O")
};
void MakeTmpRecords(const BuiltPart& part, const TmpSpec& desc, NsTmpRecord& first,
                    NsTmpRecord& second);

// The highest y a part may take when nothing limits it (thousandths; about 100 m).
constexpr std::int32_t kNoTopLimit = 99999999;

} // namespace corestage
