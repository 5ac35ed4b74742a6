// The layout read back from the outside editor: LeLayout.dat into the nest's pattern, quantity and
// location files (and FNLOC.DAT for shape nests). Every pattern of the file becomes a pattern
// "~TEMPnn"; the editor has chosen its sheet, quantity and placements.
#include "extlibs/arrangelink/lecore.h"

#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

void importError(const std::string& text) {
    disp_error(text.c_str());
}

struct ImportFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// A real from the editor must be a number whose thousandths fit the nest files' 32-bit fields.
constexpr double kImportRealLimit = 2000000.0;
// Values just under 2000000 give almost 2000000000 thousandths, which stays below the 32-bit
// maximum of 2147483647. The finite test is needed because strtod also accepts text such as "nan"
// and "inf".
bool realInRange(double v) {
    return std::isfinite(v) && std::fabs(v) < kImportRealLimit;
}

// A line with its line feed (the last one may lack it), valid until the next line is read; false
// at the end of the file.
bool readRawLine(FILE* f, std::string_view& line) {
    // getline allocates and grows this memory with malloc, so the destructor must use std::free.
    // One buffer per thread serves calls on whatever file, so a view kept across another call may
    // point at overwritten or moved text.
    struct Buffer {
        char* data = nullptr;
        std::size_t size = 0;
        ~Buffer() { std::free(data); }
    };
    thread_local Buffer buffer;
    // getline gives -1 both at the end of the file and on a read error; callers cannot tell the
    // two apart.
    const ssize_t n = getline(&buffer.data, &buffer.size, f);
    line = n > 0 ? std::string_view(buffer.data, static_cast<std::size_t>(n)) : std::string_view();
    return n > 0;
}

// Section lines start with '*', key lines with a letter: most lines fail on the first byte.
bool startsWith(std::string_view line, std::string_view head) {
    // head must not be empty, as its first byte is read without a test. Case counts here, unlike
    // in MatchKeyPrefix: "*Pattern" is not a section line.
    return !line.empty() && line[0] == head[0] && line.substr(0, head.size()) == head;
}

// A kind other than the header and pattern constants falls through to the location heading, so a
// new section kind needs its own case.
const char* sectionHeading(int kind) {
    switch (kind) {
    case kLeSectionHeader:
        return "*HEADER";
    case kLeSectionPattern:
        return "*PATTERN";
    default:
        return "*LOCATION";
    }
}

// The value text after the first '>'; false without one.
bool valueText(std::string_view line, std::string_view& value) {
    // The value keeps its blanks and line end: "Sheet id >3\n" gives "3\n". A second '>' would
    // belong to the value.
    const std::size_t at = line.find('>');
    if (at == std::string_view::npos)
        return false;
    value = line.substr(at + 1);
    return true;
}

bool parseIntText(std::string_view text, int& value) {
    // strtol needs a terminated string, and the view points into the middle of a line, hence the
    // copy.
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // long can be wider than int, so the int limits are tested besides ERANGE. Text behind the
    // digits is ignored, which lets the line feed pass: "12\n" gives 12. On failure value keeps
    // what it held.
    if (end == s.c_str() || errno == ERANGE || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parseRealText(std::string_view text, double& value) {
    const std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // No errno test is needed for overflow: strtod then returns an infinity, which realInRange
    // refuses.
    if (end == s.c_str() || !realInRange(v))
        return false;
    value = v;
    return true;
}

// The two halves of a pair value: before and after the first ',' of the line.
bool pairTexts(std::string_view line, std::string_view& first, std::string_view& second) {
    std::string_view value;
    if (!valueText(line, value))
        return false;
    // The search starts at the head of the line, so a comma inside the key makes the line fail. In
    // "Location >1.5,2.5" the value starts at 10 and the comma is at 13, which gives "1.5" and
    // "2.5".
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos)
        return false;
    const std::size_t valueAt = line.size() - value.size();
    if (comma < valueAt)
        return false;
    first = line.substr(valueAt, comma - valueAt);
    second = line.substr(comma + 1);
    return true;
}

// ---- the records of the import -------------------------------------------------------------

// The nest files of one import, put in place together at the end. Each is a counted file (a
// 32-bit count, then the records) whose records go straight into its staged temporary file while
// the layout is read: the locations of a whole nest run to tens of megabytes. A file that cannot
// be staged is reported only when the layout has been read to its end.
class ImportOutput {
  public:
    ImportOutput();
    void quantity(const NsQntyRecord& r) { add(kQuantities, &r, sizeof r); }
    void location(const NsLocRecord& r) { add(kLocations, &r, sizeof r); }
    void pattern(const NsPtrnRecord& r) { add(kPatterns, &r, sizeof r); }
    void fnLocation(const NsFnLocRecord& r) { add(kFnLocations, &r, sizeof r); }
    // Puts the files in place; 0 after the message of the file that failed.
    int commit();

  private:
    // These values index files_ and must keep the order in which the constructor fills it. The
    // entry for kFnLocations exists just for shape nests, so fnLocation() must not be called for
    // another nest.
    enum { kQuantities, kLocations, kPatterns, kFnLocations };
    struct File {
        std::string path;
        const char* message; // when it cannot be put in place
        FILE* stream = nullptr;
        std::int32_t count = 0;
        int error = 0; // of its first failed write, or of its staging
    };
    void add(int which, const void* record, std::size_t size);

    textfile::ReplacementGroup group_;
    std::vector<File> files_;
};

ImportOutput::ImportOutput() {
    files_ = {
        {NsTablePath(NsPath::NSTQNTY), "Fatal error: Fail to write NSTQNTY.DAT"},
        {NsTablePath(NsPath::NSTLOC), "Fatal error: Fail to write NSTLOC.DAT"},
        {NsTablePath(NsPath::NSTPTRN), "Fatal error: Fail to write NSTPTRN.DAT"},
    };
    if (LeIsShapeNest()) {
        std::string fnloc;
        NsMakeDataPath("FNLOC.DAT", fnloc);
        files_.push_back({fnloc, "Fatal error: Fail to write FNLOC.DAT"});
    }
    const std::int32_t none = 0; // the count, written at the end
    for (File& f : files_) {
        // A failing stdio call may leave errno alone; clearing it first keeps an old code out of
        // the message, and EIO fills in when none was set.
        errno = 0;
        f.stream = group_.stageOrCreateStream(f.path);
        // setvbuf has to come before the first transfer on the stream, so it precedes the
        // placeholder count.
        if (!f.stream || std::setvbuf(f.stream, nullptr, _IOFBF, 1 << 16) != 0 ||
            std::fwrite(&none, sizeof none, 1, f.stream) != 1) {
            f.error = errno ? errno : EIO;
            // The files behind the failed one keep a null stream and no error. commit() walks the
            // list in the same order and returns at the failed entry, so it does not reach those
            // null streams; add() tests for them itself.
            break;
        }
    }
}

void ImportOutput::add(int which, const void* record, std::size_t size) {
    File& f = files_[static_cast<std::size_t>(which)];
    // The count also rises for a record that is not written. That does no harm, because commit()
    // writes counts just into files without an error. The first error sticks and stops further
    // writes to its file.
    ++f.count;
    if (f.stream && f.error == 0 && std::fwrite(record, size, 1, f.stream) != 1)
        f.error = errno ? errno : EIO;
}

// All files are completed before the group is put in place, so a failed count or flush in the last
// file still stops the replacement of the first.
int ImportOutput::commit() {
    for (File& f : files_) {
        errno = 0;
        // The zero written at staging is overwritten with the real count. The flush brings out
        // delayed write errors while the import can still be refused.
        if (f.error == 0 &&
            (std::fseek(f.stream, 0, SEEK_SET) != 0 ||
             std::fwrite(&f.count, sizeof f.count, 1, f.stream) != 1 || std::fflush(f.stream) != 0))
            f.error = errno ? errno : EIO;
        if (f.error != 0) {
            importError(NsFormat("%s: %s", f.path.c_str(), std::strerror(f.error)));
            importError("Fatal error: Fail to open location file for writing");
            return 0;
        }
    }
    // The group numbers its files in the order they were staged, which is the order of files_, so
    // the index picks the matching path and message.
    std::size_t failed = 0;
    if (!group_.commit(&failed)) {
        importError(NsFormat("%s: %s", files_[failed].path.c_str(), std::strerror(errno)));
        importError(files_[failed].message);
        return 0;
    }
    return 1;
}

// A value in grid units: value / grid + 0.01, truncated; false when it does not fit 16 bits.
bool toGrid(double value, double grid, std::int16_t& out) {
    // The 0.01 lifts quotients that fall just short of a whole step: 22.9999 becomes 23, while
    // 22.98 stays 22. Infinities and NaN are refused before the cast, which would be undefined for
    // them.
    const double v = std::trunc(value / grid + 0.01);
    if (!std::isfinite(v) || v < -32768.0 || v > 32767.0)
        return false;
    out = static_cast<std::int16_t>(v);
    return true;
}

void refuseValue(const char* what) {
    importError(NsFormat("Fatal error: %s out of range in interface file", what));
}

// Creating the object already stages the nest files, since out is a member. run() streams records
// into out while it reads, and the caller must call out.commit() once run() has returned 1;
// without that the records are not put in place.
class LayoutImport {
  public:
    explicit LayoutImport(FILE* in) : in_(in), d_(LeData()) {}

    int run(int patternCount);
    ImportOutput out;

  private:
    int readPattern(int k);
    int shapeLocation(int k, const LeLayoutLocation& l, std::int32_t& maxX, std::int32_t& maxY);
    // Rectangle nests have no angle in their location records: a turned part gets a number of its
    // own, partsId plus the part count. Any angle beyond the small tolerance counts, of either
    // sign. Shape nests store the angle itself and so are not renumbered.
    bool turned(const LeLayoutLocation& l) const {
        return !LeIsShapeNest() && std::fabs(l.angle) > 0.001;
    }

    FILE* in_;
    const LeNestData& d_;
    double grid_ = 0.0;
};

int LayoutImport::run(int patternCount) {
    if (LeIsShapeNest()) {
        // The configured unit is in thousandths: 50 gives a grid of 0.05.
        grid_ = LeFnConfValue(d_.fnconf.grid_unit, d_.fnconf.grid_unit_2) * 0.001;
        // Written as a negation so that NaN is refused along with zero and negative units; toGrid
        // divides by this value.
        if (!(grid_ > 0.0)) {
            importError("Fatal error: Invalid grid unit in FNCONF.DAT");
            return 0;
        }
    }
    // readPattern expects the "*PATTERN" line of its pattern to be consumed already. LeReadLayout
    // does this for the first one, and the reading of each pattern up to the next heading does it
    // for its successor.
    for (int k = 1; k <= patternCount; ++k)
        if (!readPattern(k))
            return 0;
    return 1;
}

int LayoutImport::readPattern(int k) {
    LePatternHeader header;
    if (!LeReadPatternHeader(in_, header)) {
        importError("Fatal error: Fail to read pattern data of interface file");
        return 0;
    }
    // Checked before the count sizes the vector below.
    if (header.locations < 0 || header.locations > kLeMaxLocations) {
        importError(NsFormat("Fatal error: Pattern %d has %d locations, more than %d", k,
                             header.locations, kLeMaxLocations));
        return 0;
    }
    // Sheet ids count from 1 and are positions in the sheet table, which must therefore be loaded
    // before the layout is read.
    if (header.sheetId < 1 || header.sheetId > static_cast<int>(d_.sheets.size())) {
        importError(NsFormat("Fatal error: Sheet id %d of pattern %d is not in the sheet table",
                             header.sheetId, k));
        return 0;
    }
    // Here the header ended at the next pattern or at the end of the file. Reading blocks from
    // that point would take another pattern's lines for a location.
    if (header.locations > 0 && !header.locationFollows) {
        importError("Fatal error: Fail to read location data of interface file");
        return 0;
    }
    // Blocks after a header that announces none are passed over up to the next pattern.
    if (header.locations == 0 && header.locationFollows)
        LeSkipToSection(in_, kLeSectionPattern);

    std::vector<LeLayoutLocation> locations(static_cast<std::size_t>(header.locations));
    const int n = d_.partCount;
    // The first half counts parts as drawn, the second half turned ones. The sums are 64-bit
    // because a single block can already hold 32767 * 32767 parts, half the 32-bit range.
    std::vector<std::int64_t> quantity(static_cast<std::size_t>(2 * n), 0);
    for (LeLayoutLocation& l : locations) {
        if (!LeReadLocation(in_, l)) {
            importError("Fatal error: Fail to read location data of interface file");
            return 0;
        }
        // shapeLocation() uses the id as an index into the parts, shape and extent tables alike,
        // so the shortest of them sets the limit.
        const int limit = LeIsShapeNest() ? std::min({n, d_.fnPartCount, d_.fnExtentCount}) : n;
        if (l.partsId < 1 || l.partsId > limit) {
            importError(NsFormat("Fatal error: Invalid parts id %d in interface file", l.partsId));
            return 0;
        }
        // With 10 parts, part 3 is counted at index 2 as drawn and at index 12 when turned.
        const int index = l.partsId - 1 + (turned(l) ? n : 0);
        quantity[static_cast<std::size_t>(index)] += static_cast<std::int64_t>(l.countX) * l.countY;
    }

    // Quantities and the parts area, in part order.
    double partsArea = 0.0, holeArea = 0.0;
    int kinds = 0;
    for (int i = 0; i < 2 * n; ++i) {
        const std::int64_t q = quantity[static_cast<std::size_t>(i)];
        // Numbers without a placement get no record. In a shape nest the second half stays zero,
        // so this test also keeps i inside fnParts.
        if (q <= 0)
            continue;
        if (q > std::numeric_limits<std::int32_t>::max()) {
            refuseValue("Quantity");
            return 0;
        }
        NsQntyRecord r{};
        r.pattern = static_cast<std::int16_t>(k);
        r.part = static_cast<std::int16_t>(i + 1);
        r.per_sheet = static_cast<std::int32_t>(q);
        out.quantity(r);
        ++kinds;
        if (LeIsShapeNest()) {
            const cPart& part = d_.fnParts[static_cast<std::size_t>(i)];
            // A part without shapes keeps its quantity record and counts as a kind; it just adds
            // no area.
            if (part.head.shapes < 1 || !part.shapes)
                continue;
            const cShape& shape = part.shapes[0];
            // fillRatio is in hundredths of a percent of the bounding box. A box of 100 by 80
            // cells on a 0.5 grid with ratio 7500 adds 50 * 40 * 0.75 = 1500 per piece.
            partsArea += shape.bound.head.width * grid_ * shape.bound.head.height * grid_ *
                         shape.block.fillRatio * 0.0001 * static_cast<double>(q);
            double holes = 0.0;
            for (int h = 0; h < shape.block.holes; ++h)
                holes += shape.holes[h].head.area;
            // Hole areas are summed apart from the parts because the net yield subtracts them and
            // the gross yield does not. Rectangle nests leave the sum at zero, so both yields
            // agree there.
            holeArea += static_cast<double>(q) * holes * 0.01;
        } else {
            const NsTmpRecord& part = d_.parts[static_cast<std::size_t>(i)];
            partsArea += part.size_x * 0.001 * (part.size_y * 0.001) * static_cast<double>(q);
        }
    }

    std::int32_t maxX = 0, maxY = 0;
    for (const LeLayoutLocation& l : locations) {
        NsLocRecord r{};
        r.pattern = static_cast<std::int16_t>(k);
        r.part = static_cast<std::int16_t>(l.partsId + (turned(l) ? n : 0));
        r.x = sRealToMilli(l.x);
        r.y = sRealToMilli(l.y);
        r.window_nest = static_cast<std::uint8_t>(l.windowNest);
        r.count_x = static_cast<std::int16_t>(l.countX);
        r.count_y = static_cast<std::int16_t>(l.countY);
        out.location(r);
    }
    // Shape nests get a second record per location, in the same order as the first. A refusal here
    // comes after records were already streamed, which is acceptable because they stay in the
    // staged files.
    if (LeIsShapeNest())
        for (const LeLayoutLocation& l : locations)
            if (!shapeLocation(k, l, maxX, maxY))
                return 0;

    const LeSheet& sheet = d_.sheets[static_cast<std::size_t>(header.sheetId - 1)];
    NsPtrnRecord p{};
    // The suffix keeps two digits: pattern 7 is "~TEMP07", and so is pattern 107.
    std::snprintf(p.pattern_name, sizeof p.pattern_name, "%s%02d", "~TEMP", k % 100);
    std::memcpy(p.material, sheet.material, sizeof p.material);
    p.thickness = sheet.thickness;
    p.sheet_x = sheet.sheet_x;
    p.sheet_y = sheet.sheet_y;
    p.trim = sheet.trim;
    p.shelf = sheet.shelf;
    std::memcpy(p.material_id, sheet.material_id, sizeof p.material_id);
    p.sheet_count = header.quantity;
    // A sheet without area has no yield.
    const double sheetArea = sheet.sheet_x * 0.001 * (sheet.sheet_y * 0.001);
    // Otherwise both yields keep the zero the record was created with, and the division is
    // avoided.
    if (sheetArea > 0.0) {
        // Yields are thousandths of a percent. Parts of 6 with holes of 1 on a sheet of 10 give a
        // net yield of 50000 and a gross yield of 60000.
        p.net_yield = sRealToMilli((partsArea - holeArea) / sheetArea * 100.0);
        p.gross_yield = sRealToMilli(partsArea / sheetArea * 100.0);
    }
    p.location_count = static_cast<std::int16_t>(header.locations);
    p.kind_count = static_cast<std::int16_t>(kinds);
    // Filled by shapeLocation(), so the used size stays 0 in a rectangle nest.
    p.used_x = maxX;
    p.used_y = maxY;
    out.pattern(p);
    return 1;
}

// Turns one location into its FNLOC record and widens maxX and maxY to its far edges. The caller
// has already checked the parts id against the tables indexed here. An angle that matches a stored
// shape is kept as a shape number, any other as a rotation of shape 0.
int LayoutImport::shapeLocation(int k, const LeLayoutLocation& l, std::int32_t& maxX,
                                std::int32_t& maxY) {
    const int p = l.partsId - 1;
    const cPart& part = d_.fnParts[static_cast<std::size_t>(p)];
    const r_cPart& extent = d_.fnExtents[static_cast<std::size_t>(p)];
    const int singles = part.head.shapes;
    const int commonLine = LeCommonLineFlag(part);
    const int option = d_.parts[static_cast<std::size_t>(p)].rotation_option;
    const bool free = IsFreeAngle(singles, commonLine, l.angle, option) != 0;
    // GetShapeIndex rounds an angle down to a step, so it is asked just for angles that
    // IsFreeAngle has found to lie on one.
    const int shape = free ? 0 : GetShapeIndex(singles, commonLine, l.angle);
    // Must come before the first use of part.shapes[shape]. The cap of 8 equals the largest single
    // count GetShapeIndex knows.
    if (singles < 1 || !part.shapes || shape < 0 || shape >= std::min(singles, 8)) {
        importError(NsFormat("Fatal error: Rotation angle %.2f of parts id %d has no shape",
                             static_cast<double>(l.angle), l.partsId));
        return 0;
    }
    NsFnLocRecord r{};
    r.pattern = static_cast<std::int16_t>(k);
    r.part = static_cast<std::int16_t>(p + 1);
    if (!toGrid(l.x, grid_, r.x) || !toGrid(l.y, grid_, r.y)) {
        refuseValue("Location");
        return 0;
    }
    r.shape = static_cast<std::int16_t>(shape);
    const bool single = l.countX <= 1 && l.countY <= 1;
    if (single) {
        r.type = 0;
        r.width = part.shapes[shape].bound.head.width;
        r.height = part.shapes[shape].bound.head.height;
    } else {
        std::int16_t gx = 0, gy = 0;
        if (!toGrid(l.shapeSizeX, grid_, gx) || !toGrid(l.shapeSizeY, grid_, gy)) {
            refuseValue("Shape size");
            return 0;
        }
        r.width = r.arrayWidth = gx;
        r.height = r.arrayHeight = gy;
        // layoutType is filled with zeros behind its text, so the whole array can be compared. A
        // text other than "ArrayX" is stored as an array along Y.
        const bool alongX = std::strncmp(l.layoutType, "ArrayX", sizeof l.layoutType) == 0;
        r.type = alongX ? 2 : 3;
        // The block reader limits both counts to 32767, so the product, at most 1073676289, fits
        // an int.
        const int parts = l.countX * l.countY;
        r.arrayParts = parts;
        // The share of the block's box its parts fill; a block without a box has none.
        const double box = static_cast<double>(l.shapeSizeX) * l.shapeSizeY;
        // Pieces of 100 by 50 with fill ratio 8000, six of them, cover 24000. In a block of 300 by
        // 100 that is stored as 80, a whole percentage.
        const double area =
            extent.size[0][0] * extent.size[0][1] * part.shapes[0].block.fillRatio * 0.0001 * parts;
        const double fill = box > 0.0 ? std::trunc(area / box * 100.0 + 0.5) : 0.0;
        r.fillRatio =
            static_cast<std::int16_t>(std::isfinite(fill) ? std::clamp(fill, 0.0, 32767.0) : 0.0);
        // Rows run across the array direction. "Num parts >4,3" becomes 3 rows of 4 items for
        // "ArrayX" and 4 rows of 3 for "ArrayY". shapeBlock() in the export swaps them back the
        // same way.
        if (alongX) {
            r.rows = static_cast<std::int16_t>(l.countY);
            r.oddItems = r.evenItems = static_cast<std::int16_t>(l.countX);
        } else {
            r.rows = static_cast<std::int16_t>(l.countX);
            r.oddItems = r.evenItems = static_cast<std::int16_t>(l.countY);
        }
    }
    r.windowFill = static_cast<std::uint8_t>(l.windowNest);
    r.freeAngle = free ? 1 : 0;
    if (free) {
        // The rotation is in ten-thousandths of a radian, on top of the base angle of shape 0: 30
        // degrees is 0.5236 rad, stored as 5236 when the base is 0. The export subtracts the same
        // base.
        r.rotation =
            sRealToTenthMilli(l.angle * M_PI / 180.0 + part.shapes[0].block.value3 * 0.0001);
        r.offsetX = sRealToTenthMilli(l.shapeOffsetX);
        r.offsetY = sRealToTenthMilli(l.shapeOffsetY);
        r.sizeX = sRealToTenthMilli(l.shapeSizeX);
        r.sizeY = sRealToTenthMilli(l.shapeSizeY);
        if (!toGrid(l.shapeSizeX, grid_, r.gridSizeX) ||
            !toGrid(l.shapeSizeY, grid_, r.gridSizeY)) {
            refuseValue("Shape size");
            return 0;
        }
    }
    r.locX = sRealToMilli(l.x);
    r.locY = sRealToMilli(l.y);
    double reachX = 0.0, reachY = 0.0;
    // Arrays and freely turned parts have no stored extent that fits, so the size sent by the
    // editor is used; a single part on a step takes the extent of its shape.
    if (!single || free) {
        r.extentX = sRealToMilli(l.shapeSizeX);
        r.extentY = sRealToMilli(l.shapeSizeY);
    } else {
        r.extentX = sRealToMilli(extent.size[shape][0]);
        r.extentY = sRealToMilli(extent.size[shape][1]);
    }
    if (single) {
        reachX = extent.size[0][0];
        reachY = extent.size[0][1];
    } else {
        reachX = l.shapeSizeX;
        reachY = l.shapeSizeY;
    }
    // The largest value over all locations of the pattern ends up as its used size.
    maxX = std::max(maxX, sRealToMilli(l.x + reachX));
    maxY = std::max(maxY, sRealToMilli(l.y + reachY));
    out.fnLocation(r);
    return 1;
}

// The pattern count of the header; 0 after the message.
int readPatternCount(FILE* in, int& count) {
    if (!LeSkipToSection(in, kLeSectionHeader)) {
        importError("Fatal error: Fail to read header of interface file");
        return 0;
    }
    std::string_view line;
    // Lines before the key are passed over. A key without a readable number ends the search at
    // once, with the same message as a missing key.
    while (readRawLine(in, line)) {
        if (MatchKeyPrefix(line, "Number of data")) {
            if (LeParseInt(line, count))
                return 1;
            break;
        }
    }
    importError("Fatal error: Fail to read number of patterns from interface file");
    return 0;
}

} // namespace

// Adding 0.55 of a unit before truncation rounds a fraction of 0.45 or more away from zero:
// 1.234546 gives 12346. Negative values mirror this.
int sRealToTenthMilli(double x) {
    return NsTruncateToInt(x >= 0.0 ? (x + 0.000055) * 10000.0 : (x - 0.000055) * 10000.0);
}

// Just the head of the line is compared, so "location >1,2" matches "Location" and whatever
// follows the key is left to the parsers.
bool MatchKeyPrefix(std::string_view line, std::string_view key) {
    if (line.size() < key.size())
        return false;
    // ASCII case, as the C locale folds it (whatever locale a window program runs in); every
    // line is tried against several keys, so no locale call per character.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < key.size(); ++i)
        if (lower(line[i]) != lower(key[i]))
            return false;
    return true;
}

bool LeParseInt(std::string_view line, int& value) {
    std::string_view text;
    return valueText(line, text) && parseIntText(text, value);
}

// first may already be changed when the second half fails, so the values count just when the
// result is true.
bool LeParseIntPair(std::string_view line, int& first, int& second) {
    std::string_view a, b;
    return pairTexts(line, a, b) && parseIntText(a, first) && parseIntText(b, second);
}

bool LeParseReal(std::string_view line, double& value) {
    std::string_view text;
    return valueText(line, text) && parseRealText(text, value);
}

bool LeParseRealPair(std::string_view line, double& first, double& second) {
    std::string_view a, b;
    return pairTexts(line, a, b) && parseRealText(a, first) && parseRealText(b, second);
}

bool LeParseText(std::string_view line, std::string& text) {
    std::string_view value;
    if (!valueText(line, value))
        return false;
    // The numeric parsers stop at a line end by themselves, but a text would keep it. The line
    // feed has to go first, as a carriage return stands in front of it.
    if (!value.empty() && value.back() == '\n')
        value.remove_suffix(1);
    if (!value.empty() && value.back() == '\r')
        value.remove_suffix(1);
    text.assign(value);
    return true;
}

// The heading line itself is consumed, so the next read starts with the section's first key line.
// At the end of the file the result is 0, without a message.
int LeSkipToSection(FILE* file, int kind) {
    const char* heading = sectionHeading(kind);
    std::string_view line;
    while (readRawLine(file, line))
        if (startsWith(line, heading))
            return 1;
    return 0;
}

// Reads key lines up to the next "*LOCATION" or "*PATTERN" and consumes that heading as well;
// locationFollows tells which of them it was. The end of the file also ends the header. Unknown
// lines are skipped, and when a key is repeated the later line counts.
int LeReadPatternHeader(FILE* file, LePatternHeader& out) {
    out = LePatternHeader{};
    bool sheet = false, name = false, quantity = false, group = false, count = false;
    std::string_view line;
    while (readRawLine(file, line)) {
        if (startsWith(line, "*LOCATION")) {
            out.locationFollows = true;
            break;
        }
        if (startsWith(line, "*PATTERN"))
            break;
        std::string text;
        if (MatchKeyPrefix(line, "Sheet id"))
            sheet = LeParseInt(line, out.sheetId);
        else if (MatchKeyPrefix(line, "Pattern name")) {
            name = LeParseText(line, text);
            std::snprintf(out.patternName, sizeof out.patternName, "%s", text.c_str());
        } else if (MatchKeyPrefix(line, "Quantity"))
            quantity = LeParseInt(line, out.quantity);
        else if (MatchKeyPrefix(line, "Group id"))
            group = LeParseInt(line, out.groupId);
        else if (MatchKeyPrefix(line, "Number of location"))
            count = LeParseInt(line, out.locations);
    }
    // All five keys must be present and readable, since the defaults left in out would otherwise
    // pass for values of the editor.
    return sheet && name && quantity && group && count ? 1 : 0;
}

int LeReadLocation(FILE* file, LeLayoutLocation& out) {
    bool atPattern = false;
    return LeReadLocationBlock(file, out, atPattern);
}

// The block's own "*LOCATION" line must be consumed before the call, and the heading that ends the
// block is consumed too. atPattern lets a caller see that the pattern has no further block. If a
// header announces too many blocks, the reading runs into the next pattern's keys and fails for
// missing marks.
int LeReadLocationBlock(FILE* file, LeLayoutLocation& out, bool& atPattern) {
    out = LeLayoutLocation{};
    atPattern = false;
    // One mark per key: parts id, location, layout type, num parts, pitch, rotation angle,
    // window nest, shape offset, shape size, common block.
    bool found[10] = {};
    bool valid = true;
    std::string_view line;
    // Shared by the real keys. After a failed parse they may hold an earlier key's numbers; these
    // reach out, but the key's mark stays false and the block is refused.
    double a = 0, b = 0;
    while (readRawLine(file, line)) {
        if (startsWith(line, "*LOCATION"))
            break;
        if (startsWith(line, "*PATTERN")) {
            atPattern = true;
            break;
        }
        std::string text;
        if (MatchKeyPrefix(line, "Parts id"))
            found[0] = LeParseInt(line, out.partsId);
        else if (MatchKeyPrefix(line, "Location")) {
            found[1] = LeParseRealPair(line, a, b);
            out.x = static_cast<float>(a);
            out.y = static_cast<float>(b);
        } else if (MatchKeyPrefix(line, "Layout type")) {
            found[2] = LeParseText(line, text);
            // Cleared first and filled to at most one byte less than its size, so a long text is
            // cut and still terminated.
            std::memset(out.layoutType, 0, sizeof out.layoutType);
            std::memcpy(out.layoutType, text.data(),
                        std::min(text.size(), sizeof out.layoutType - 1));
        } else if (MatchKeyPrefix(line, "Num parts")) {
            found[3] = LeParseIntPair(line, out.countX, out.countY);
            // The counts go into 16-bit fields of the nest files, and an empty direction would
            // make a block without parts.
            valid = valid && out.countX >= 1 && out.countX <= 32767 && out.countY >= 1 &&
                    out.countY <= 32767;
        } else if (MatchKeyPrefix(line, "Pitch")) {
            found[4] = LeParseRealPair(line, a, b);
            out.pitchX = static_cast<float>(a);
            out.pitchY = static_cast<float>(b);
        } else if (MatchKeyPrefix(line, "Rotation angle")) {
            found[5] = LeParseReal(line, a);
            out.angle = static_cast<float>(a);
        } else if (MatchKeyPrefix(line, "Window nest")) {
            found[6] = LeParseInt(line, out.windowNest);
            // The flag is stored in a single byte.
            valid = valid && out.windowNest >= 0 && out.windowNest <= 255;
        } else if (MatchKeyPrefix(line, "Shape offset")) {
            found[7] = LeParseRealPair(line, a, b);
            out.shapeOffsetX = static_cast<float>(a);
            out.shapeOffsetY = static_cast<float>(b);
        } else if (MatchKeyPrefix(line, "Shape size")) {
            found[8] = LeParseRealPair(line, a, b);
            out.shapeSizeX = static_cast<float>(a);
            out.shapeSizeY = static_cast<float>(b);
        } else if (MatchKeyPrefix(line, "Common block"))
            found[9] = LeParseInt(line, out.commonBlock);
    }
    return valid && std::all_of(std::begin(found), std::end(found), [](bool f) { return f; }) ? 1
                                                                                              : 0;
}

// Gives the number of the stored shape for an angle, rounded down to the step of the part. -90
// degrees becomes 270000 thousandths, which is shape 3 of four and shape 6 of eight.
int GetShapeIndex(int singleCount, int commonLine, double angle) {
    // A turn of a whole circle or more, or backwards, names the same shape as its rest.
    int a = sRealToMilli(angle) % 360000;
    if (a < 0)
        a += 360000;
    // A common line part with two shapes has them a quarter turn apart, so it is counted in steps
    // of 90 degrees: shape 1 stands for 90, not 180.
    if (commonLine) {
        if (singleCount == 2)
            singleCount = 4;
        else if (singleCount > 2) {
            importError("Fatal error: GetShapeIndex - Invalid singlecount for punch common line "
                        "part detected");
        }
    }
    switch (singleCount) {
    case 1:
        return 0;
    case 2:
        return a / 180000;
    case 4:
        return a / 90000;
    case 8:
        return a / 45000;
    default:
        importError("Fatal error: GetShapeIndex - Invalid singlecount detected");
        return 0;
    }
}

// Returns 1 when no stored shape matches the angle, so that a rotation must be kept instead.
int IsFreeAngle(int singleCount, int commonLine, double angle, int rotationOption) {
    const int a = sRealToMilli(angle);
    if (commonLine)
        return a != 0 && a != 90000 ? 1 : 0;
    const bool laser = LeIsLaserKind(LeData().machineKind);
    // Two-shape parts limited to half turns treat 90 degrees as free. Laser machines have this
    // limit just for option 1, other machines for every option but 2. Without it the test falls
    // through to steps of 45 degrees.
    const bool only180 = laser ? rotationOption == 1 : rotationOption != 2;
    if (singleCount == 2 && only180)
        return a % 180000 != 0 ? 1 : 0;
    return a % 45000 != 0 ? 1 : 0;
}

int LeReadLayout() {
    // Text mode reads its CR LF line ends as LF; a layout of a whole nest holds millions of lines,
    // so the stream reads in blocks of its own buffer.
    std::unique_ptr<FILE, ImportFileCloser> in(
        textfile::open(LeData().tempFolder + "LeLayout.dat", "r"));
    if (!in || std::setvbuf(in.get(), nullptr, _IOFBF, 1 << 16) != 0) {
        importError("Fatal error: Fail to open interface text file");
        return 0;
    }
    int patterns = 0;
    if (!readPatternCount(in.get(), patterns))
        return 0;
    // An empty layout ends the import without a message and leaves the nest files unreplaced.
    if (patterns == 0)
        return 0;
    if (patterns < 0 || patterns > kLeMaxPatterns) {
        importError(NsFormat("Fatal error: Interface file holds %d patterns, more than %d",
                             patterns, kLeMaxPatterns));
        return 0;
    }
    // Moves past the first pattern heading, where readPattern expects to start.
    if (!LeSkipToSection(in.get(), kLeSectionPattern)) {
        importError("Fatal error: Fail to read patten data of interface file");
        return 0;
    }
    // Created after the checks above, so a layout refused by them stages nothing.
    LayoutImport import(in.get());
    if (!import.run(patterns))
        return 0;
    in.reset();
    return import.out.commit();
}

// The nest data must be loaded first, as the layout is checked against its tables. The result is
// kept in a variable so that the data is released after a failure too.
int LeImportAll() {
    LeData().sheets.clear();
    const int ok = LeLoadNestData() && LeReadLayout();
    LeReleaseNestData();
    return ok ? 1 : 0;
}
