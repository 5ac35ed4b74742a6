// LeLayout.dat: every pattern with its sheet, quantity and location blocks, written from the nest
// files (NSTPTRN.DAT, NSTLOC.DAT, and FNLOC.DAT for shape nests).
#include "extlibs/arrangelink/lecore.h"
#include "extlibs/arrangelink/lefile.h"
#include "extlibs/arrangelink/lerecords.h"

#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"

#include <cmath>
#include <cstring>
#include <memory>

using arrangelink::InterfaceFile;
using arrangelink::unit;

namespace {

int blockCounter = 0; // the pattern's blocks of more than one part written so far
// Shared by LeWriteLocation, which raises it, tooManyBlocks, which limits it, and LeWriteLayout,
// which prints it as the pattern's location count. LeResetBlockCounter must run before each
// pattern.
int blocksWritten = 0;

void errorLayout(const std::string& text) {
    disp_error(text.c_str());
}

// The blocks of one pattern, gathered before the pattern's lines because its head carries their
// number.
class PatternBlocks {
  public:
    PatternBlocks() : file_(open_memstream(&buffer_, &size_)) {}
    ~PatternBlocks() {
        // The stream must be closed before the memory is freed, since closing still writes to the
        // buffer and may move it.
        if (file_)
            std::fclose(file_);
        std::free(buffer_);
    }
    FILE* file() const { return file_; }
    std::string_view text() {
        // The buffer pointer and size are up to date just after a flush. The view holds until the
        // next write or the end of the object.
        std::fflush(file_);
        return std::string_view(buffer_, size_);
    }

  private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    // Declared last on purpose: open_memstream stores into buffer_ and size_, and their initial
    // values would overwrite the result if they were set after it.
    FILE* file_;
};

// Asked before a block is written, so exactly kLeMaxLocations blocks are still accepted.
bool tooManyBlocks(int pattern) {
    if (blocksWritten < kLeMaxLocations)
        return false;
    errorLayout(
        NsFormat("Fatal error: Pattern %d has more than %d locations", pattern, kLeMaxLocations));
    return true;
}

// at is carried from pattern to pattern, so the whole table is walked once. This needs records
// sorted by pattern number; those of a lower number than the current pattern are skipped.
int rectBlocks(FILE* out, int pattern, const std::vector<NsLocRecord>& locs, std::size_t& at) {
    const LeNestData& d = LeData();
    while (at < locs.size() && locs[at].pattern < pattern)
        ++at;
    for (; at < locs.size() && locs[at].pattern == pattern; ++at) {
        const NsLocRecord& r = locs[at];
        int part = r.part;
        if (part < 1 || part > 2 * d.partCount) {
            errorLayout(NsFormat("Fatal error: Invalid part number %d in NSTLOC.DAT", part));
            return 0;
        }
        // Numbers above the part count mean a turned part: with 10 parts, 13 is part 3 at 90
        // degrees. The import numbers them the same way.
        const bool turned = part > d.partCount;
        if (turned)
            part -= d.partCount;
        const char* type = "Single";
        double angle = turned ? 90.0 : 0.0;
        // Reported, but the block is still written, with an angle of 0 even for a turned part.
        if (r.common_line != 0) {
            errorLayout("ZRN common line is not supported by ArrangeDesk");
            type = "Multiple";
            angle = 0.0;
        }
        if (tooManyBlocks(pattern) ||
            !LeWriteLocation(out, part, unit(r.x), unit(r.y), type, r.count_x, r.count_y,
                             unit(r.pitch_x), unit(r.pitch_y), angle, 0))
            return 0;
    }
    return 1;
}

bool validShape(const cPart& part, int shape, int partNumber) {
    if (shape >= 0 && shape < part.head.shapes)
        return true;
    errorLayout(
        NsFormat("Fatal error: Invalid shape index %d of part %d in FNLOC.DAT", shape, partNumber));
    return false;
}

// Writes one FNLOC record as one or more blocks. Single parts and common line arrays give one
// block; combinations and other arrays are broken up into single parts with their own position and
// angle.
int shapeBlock(FILE* out, const NsFnLocRecord& r) {
    const LeNestData& d = LeData();
    const int pattern = r.pattern;
    const int number = r.part;
    if (number < 1 || number > d.fnPartCount || number > d.partCount) {
        errorLayout(NsFormat("Fatal error: Invalid part number %d in FNLOC.DAT", number));
        return 0;
    }
    const cPart& part = d.fnParts[number - 1];
    const int option = d.parts[number - 1].rotation_option;
    const int singles = part.head.shapes;
    const int commonLine = LeCommonLineFlag(part);
    // Widened to 64 bits so that the offsets and repeated steps added below cannot overflow.
    const std::int64_t lx = r.locX, ly = r.locY;
    // The block limit is tested here for each block, because one record can expand into many.
    auto write = [&](double x, double y, const char* type, int cx, int cy, double angle) {
        return !tooManyBlocks(pattern) &&
               LeWriteLocation(out, number, x, y, type, cx, cy, 0.0, 0.0, angle, r.windowFill);
    };
    switch (r.type) {
    case 0: {
        double angle = 0.0;
        if (r.freeAngle) {
            const std::int32_t base = singles > 0 && part.shapes ? part.shapes[0].block.value3 : 0;
            // Undoes the import's conversion: a rotation of 5236 over a base of 0 is 0.5236 rad,
            // written as 30.00 degrees.
            angle = (static_cast<double>(r.rotation) - base) * 0.0001 * 180.0 / M_PI;
        } else {
            if (!validShape(part, r.shape, number))
                return 0;
            angle = GetRotationAngle(singles, r.shape, commonLine, option);
        }
        return write(unit(r.locX), unit(r.locY), "Single", 1, 1, angle);
    }
    case 1: {
        const double grid = unit(LeFnConfValue(d.fnconf.grid_unit, d.fnconf.grid_unit_2));
        for (int k = 0; k < part.combi.block.placements; ++k) {
            // Placements are in grid units from the record's corner: 200 on a 0.05 grid moves the
            // part by 10.
            const cPlacement p = part.combi.places[k];
            if (!validShape(part, p.shape, number))
                return 0;
            if (!write(unit(r.locX) + p.x * grid, unit(r.locY) + p.y * grid, "Single", 1, 1,
                       GetRotationAngle(singles, p.shape, commonLine, option)))
                return 0;
        }
        return 1;
    }
    case 2:
    case 3: {
        const bool alongX = r.type == 2;
        const cArray array = alongX ? part.arrayX : part.arrayY;
        // The import reads the counts back by the type name, so the name and the order of cx and
        // cy must agree: 3 rows of 4 items are "ArrayX" with 4,3 or "ArrayY" with 3,4.
        if (commonLine) {
            const int cx = alongX ? r.oddItems : r.rows;
            const int cy = alongX ? r.rows : r.oddItems;
            return write(unit(r.locX), unit(r.locY), alongX ? "ArrayX" : "ArrayY", cx, cy,
                         array.shapeA == 1 ? 90.0 : 0.0);
        }
        // Items alternate between the two shapes, so both are checked before the first block is
        // written.
        if (!validShape(part, array.shapeA, number) || !validShape(part, array.shapeB, number))
            return 0;
        if (number > d.fnExtentCount) {
            errorLayout(NsFormat("Fatal error: Invalid part number %d in FNLOC.DAT", number));
            return 0;
        }
        double reals[8];
        std::memcpy(reals, alongX ? d.fnExtents[number - 1].arrayX : d.fnExtents[number - 1].arrayY,
                    sizeof reals);
        std::int64_t c[8];
        // Turned into whole thousandths once, so that long rows add exact steps and gather no
        // rounding error.
        for (int k = 0; k < 8; ++k)
            c[k] = sRealToMilli(reals[k]);
        const double angleA = GetRotationAngle(singles, array.shapeA, commonLine, option);
        const double angleB = GetRotationAngle(singles, array.shapeB, commonLine, option);
        // Even items take shape A and odd ones shape B, each with its own start and step. With lx
        // 10000, c[2] 0 and c[0] 200000, item 4 along X is the third A, so k is 2 and x is 410000,
        // written as 410.0000. Rows shift by c[7] along X and by c[6] along Y.
        for (int j = 0; j < r.rows; ++j) {
            for (int i = 0; i < r.oddItems; ++i) {
                const std::int64_t k = i / 2;
                const bool a = i % 2 == 0;
                std::int64_t x, y;
                if (alongX) {
                    x = lx + (a ? c[2] + k * c[0] : c[4] + k * c[1]);
                    y = ly + (a ? c[3] : c[5]) + j * c[7];
                } else {
                    x = lx + (a ? c[2] : c[4]) + j * c[6];
                    y = ly + (a ? c[3] + k * c[0] : c[5] + k * c[1]);
                }
                if (!write(x * 0.001, y * 0.001, "Single", 1, 1, a ? angleA : angleB))
                    return 0;
            }
        }
        return 1;
    }
    default:
        errorLayout(NsFormat("Fatal error: Invalid layout kind %d in FNLOC.DAT", r.type));
        return 0;
    }
}

// Same walk as rectBlocks: at is kept between patterns and the records must be sorted by pattern.
int shapeBlocks(FILE* out, int pattern, const std::vector<NsFnLocRecord>& locs, std::size_t& at) {
    while (at < locs.size() && locs[at].pattern < pattern)
        ++at;
    for (; at < locs.size() && locs[at].pattern == pattern; ++at)
        if (!shapeBlock(out, locs[at]))
            return 0;
    return 1;
}

std::string patternName(int p, const NsPtrnRecord& record) {
    std::string name;
    if (NsFindRealOutputByOrder(p, nullptr, name))
        return name;
    // The export goes on with the name in the record. That field may fill its array without a
    // terminator, hence strnlen.
    errorLayout("Fatal error: Fail to get original pattern name");
    return std::string(record.pattern_name,
                       strnlen(record.pattern_name, sizeof record.pattern_name));
}

} // namespace

void LeResetBlockCounter() {
    blockCounter = 0;
    blocksWritten = 0;
}

int LeWriteLocation(FILE* file, int partsId, double x, double y, const char* layoutType, int countX,
                    int countY, double pitchX, double pitchY, double angle, int windowNest) {
    // Blocks of one part get 0, larger ones the next number: counts of 1,1 then 3,2 then 1,1 then
    // 4,1 give 0, 1, 0, 2.
    const int block = countX > 1 || countY > 1 ? ++blockCounter : 0;
    ++blocksWritten;
    // One block is formatted at a time into a buffer of its own: a nest writes hundreds of
    // thousands of them.
    char text[1024];
    const int n = std::snprintf(text, sizeof text,
                                "\n*LOCATION\n"
                                "Parts id >%d\n"
                                "Location >%.4f,%.4f\n"
                                "Layout type >%s\n"
                                "Num parts >%d,%d\n"
                                "Pitch >%.4f,%.4f\n"
                                "Rotation angle >%.2f\n"
                                "Window nest >%d\n"
                                "Shape offset >0.0000,0.0000\n"
                                "Shape size >0.0000,0.0000\n"
                                "Common block >%d\n",
                                partsId, x, y, layoutType, countX, countY, pitchX, pitchY, angle,
                                windowNest, block);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof text)
        return LeWriteLine(file, std::string_view(text, static_cast<std::size_t>(n)));
    // Reached when the text does not fit the buffer, as very large numbers can take hundreds of
    // digits. Both formats must be kept the same.
    return LeWriteLine(file, NsFormat("\n*LOCATION\nParts id >%d\nLocation >%.4f,%.4f\n"
                                      "Layout type >%s\nNum parts >%d,%d\nPitch >%.4f,%.4f\n"
                                      "Rotation angle >%.2f\nWindow nest >%d\n"
                                      "Shape offset >0.0000,0.0000\nShape size >0.0000,0.0000\n"
                                      "Common block >%d\n",
                                      partsId, x, y, layoutType, countX, countY, pitchX, pitchY,
                                      angle, windowNest, block));
}

// The way back from GetShapeIndex: shape 5 of eight is 225 degrees.
double GetRotationAngle(int singleCount, int shapeIndex, int commonLine, int rotationOption) {
    if (commonLine) {
        if (singleCount == 2)
            singleCount = 4;
        else if (singleCount > 2)
            disp_error("Fatal error: GetRotationAngle - Invalid singlecount for punch common line "
                       "part detected");
    }
    switch (singleCount) {
    case 1:
        return 0.0;
    case 2:
        return shapeIndex * 180.0;
    case 4:
        // With some options the last shapes repeat earlier positions: shape 3 is written as 90
        // instead of 270 for options 4 and 5, and shape 2 as 0 instead of 180 for option 4.
        if (shapeIndex == 3 && (rotationOption == 4 || rotationOption == 5))
            return 90.0;
        if (shapeIndex == 2 && rotationOption == 4)
            return 0.0;
        return shapeIndex * 90.0;
    case 8:
        return shapeIndex * 45.0;
    default:
        disp_error("Fatal error: GetRotationAngle - Invalid singlecount detected");
        return 0.0;
    }
}

// Gives the position, counted from 1, of the first counted sheet with equal size, trim, thickness
// and material text. Sheets passed over still take a number, so the id matches the table the
// import looks it up in. Without a match id is 0.
int GetMaterialId(const LeSheet* sheets, int sheetCount, const NsPtrnRecord& pattern, int& id) {
    for (int i = 0; i < sheetCount; ++i) {
        const LeSheet& s = sheets[i];
        if (LeSheetCounts(s) && s.sheet_y == pattern.sheet_y && s.sheet_x == pattern.sheet_x &&
            s.trim == pattern.trim && s.thickness == pattern.thickness &&
            std::string(s.material, strnlen(s.material, sizeof s.material)) ==
                std::string(pattern.material, strnlen(pattern.material, sizeof pattern.material))) {
            id = i + 1;
            return 1;
        }
    }
    disp_error("Fatal error: GetMaterialId - Fail to find sheet id for a pattern");
    id = 0;
    return 0;
}

int LeWriteLayout() {
    const LeNestData& d = LeData();
    std::vector<NsPtrnRecord> patterns;
    std::vector<NsLocRecord> locs;
    std::vector<NsFnLocRecord> fnlocs;
    if (!arrangelink::readPatterns(patterns) || !arrangelink::readLocations(locs))
        return 0;
    if (LeIsShapeNest() && !arrangelink::readFnLoc(fnlocs))
        return 0;
    // Opened after all tables were read, so a table that cannot be read leaves the layout file
    // untouched.
    InterfaceFile out;
    if (!out.open("LeLayout.dat"))
        return 0;
    out.line("*HEADER");
    out.line(NsFormat("Number of data >%d", static_cast<int>(patterns.size())));
    std::size_t at = 0;
    for (int p = 1; p <= static_cast<int>(patterns.size()) && out.ok(); ++p) {
        const NsPtrnRecord& record = patterns[p - 1];
        // Needed before the blocks are made, as their numbers and the location count start afresh
        // in each pattern.
        LeResetBlockCounter();
        int sheetId = 0;
        GetMaterialId(d.sheets.data(), static_cast<int>(d.sheets.size()), record, sheetId);
        const std::string name = patternName(p, record);
        PatternBlocks blocks;
        if (!blocks.file())
            return LeWriteLine(nullptr, "");
        if (!(LeIsShapeNest() ? shapeBlocks(blocks.file(), p, fnlocs, at)
                              : rectBlocks(blocks.file(), p, locs, at)))
            return 0;
        out.line("");
        out.line("*PATTERN");
        out.line(NsFormat("Sheet id >%d", sheetId));
        out.line("Pattern name >" + name);
        out.line(NsFormat("Quantity >%d", record.sheet_count));
        out.line("Group id >1");
        out.line(NsFormat("Number of location >%04d", blocksWritten));
        // Empty for a pattern without placements, which is then just its header with a count of
        // 0000.
        const std::string_view text = blocks.text();
        if (out.ok() && !text.empty() && !LeWriteLine(out.file(), text))
            return 0;
    }
    // The earlier returns skip this step, so a layout broken off halfway is not committed.
    return out.commit() ? 1 : 0;
}
