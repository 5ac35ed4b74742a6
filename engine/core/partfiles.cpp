// Readers of the free-shape part files into the part table, the laser clamp heights, and the
// ordering and variant sizes of the parts.
#include "engine/core/partfiles.h"

#include "datalib/nsfield.h"
#include "engine/core/fnmessage.h"
#include "engine/core/fnstate.h"
#include "engine/core/parttable.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

#pragma pack(push, 1)
// The part head of FNPARTS.DAT (56 bytes).
struct FnPartHead {
    // Read_aPart passes this value on unchanged and never looks a part up by it; parts are matched
    // by the name field.
    int16_t part_number;
    char name[42];
    int32_t quantity;
    uint32_t area;
    // A non-zero flag gives a part with two shapes a second variant in Set_variant_sizes. With 4
    // or 8 shapes the variant exists whatever the flag says.
    int16_t rotation;
    int16_t shape_count;
};
// The head of a bound (16 bytes).
struct FnBoundHead {
    int16_t width;
    int16_t height;
    int32_t area;
    // Cells in each of the two lists that follow the head. Being unsigned, it can reach 65535 and
    // needs no check for a negative value, unlike the signed hole and member counts.
    uint16_t count;
    int16_t value_a;
    int16_t value_b;
    // Read only to keep the head at 16 bytes, so that the cell lists start at the right place; the
    // value is not passed on.
    int16_t reserved_14;
};
// The tail of a shape (16 bytes).
struct FnShapeTail {
    int32_t value1;
    int32_t value2;
    int32_t value3;
    int16_t hole_count;
    int16_t fill_ratio;
};
// The head of a combination after its outline (4 bytes).
struct FnCombiHead {
    int16_t placement_count;
    int16_t fill_ratio;
};
#pragma pack(pop)
// The heads are filled by raw reads, so a padded or moved field would shift the values behind it.
// Packed, this one adds up to 2 + 42 + 4 + 4 + 2 + 2 = 56 bytes.
static_assert(sizeof(FnPartHead) == 56);
static_assert(offsetof(FnPartHead, name) == 2);
static_assert(offsetof(FnPartHead, quantity) == 44);
static_assert(offsetof(FnPartHead, area) == 48);
static_assert(offsetof(FnPartHead, rotation) == 52);
static_assert(offsetof(FnPartHead, shape_count) == 54);
static_assert(sizeof(FnBoundHead) == 16);
static_assert(offsetof(FnBoundHead, area) == 4);
static_assert(offsetof(FnBoundHead, count) == 8);
static_assert(offsetof(FnBoundHead, value_a) == 10);
static_assert(offsetof(FnBoundHead, value_b) == 12);
static_assert(sizeof(FnShapeTail) == 16);
static_assert(offsetof(FnShapeTail, hole_count) == 12);
static_assert(offsetof(FnShapeTail, fill_ratio) == 14);
static_assert(sizeof(FnCombiHead) == 4);

// A short read counts as a failure, so a file that ends inside a record is caught here. Zero bytes
// succeed without calling fread, because the data pointer of an empty vector may be null.
bool read_block(FILE* file, void* target, size_t bytes) {
    return bytes == 0 || std::fread(target, 1, bytes, file) == bytes;
}

// The path of a file of the FMS_DATA folder, or nothing when the setting is missing.
std::optional<std::string> data_path(const char* name) {
    std::optional<std::string> folder = NstRegi_getenv("FMS_DATA");
    if (!folder)
        return std::nullopt;
    // The two texts are joined without a separator, so the setting has to end with one: "D:\fms\"
    // gives "D:\fms\FNPARTS.DAT", while "D:\fms" would name another file.
    return *folder + name;
}

// Opens a part file for reading; shows the message of the reader on failure.
FILE* open_part_file(const char* name, const char* getenvMessage) {
    std::optional<std::string> path = data_path(name);
    if (!path) {
        disp_error(getenvMessage, 8);
        return nullptr;
    }
    FILE* file = textfile::open(*path, "rb");
    if (file == nullptr)
        disp_system_error(*path, errno, 9);
    // The caller owns the open file. A null result has already been reported, so the readers just
    // return 0.
    return file;
}

// Closes the file when the reader leaves its scope, which lets each early return go without its
// own fclose. Keep one object per file: a copy would close the same handle twice.
struct FileCloser {
    FILE* file;
    ~FileCloser() {
        if (file)
            std::fclose(file);
    }
};

// Accepts 0 to shapeCount - 1: with 4 shapes, 3 passes while 4 and -1 fail.
bool valid_shape_index(int16_t index, int16_t shapeCount) {
    return index >= 0 && index < shapeCount;
}

} // namespace

// ---- FNPARTS.DAT ----

int Read_aBound(FILE* file, aBound& bound) {
    // The head comes first because its count gives the length of both lists. With the 4-byte cells
    // of the format, a count of 3 makes a bound of 16 + 12 + 12 = 40 bytes.
    FnBoundHead head;
    if (!read_block(file, &head, sizeof head)) {
        disp_error("Read_aBound  FNPARTS.DAT bound read error.", 22);
        return 0;
    }
    std::vector<CellPos> bx, by;
    // The two allocations are caught apart so that each failure has its own message number, 23 or
    // 24, and ends as a return of 0 instead of an exception.
    try {
        bx.resize(head.count);
    } catch (const std::bad_alloc&) {
        disp_error("Read_aBound  boundx allocation failed.", 23);
        return 0;
    }
    try {
        by.resize(head.count);
    } catch (const std::bad_alloc&) {
        disp_error("Read_aBound  boundy allocation failed.", 24);
        return 0;
    }
    if (!read_block(file, bx.data(), bx.size() * sizeof(CellPos))) {
        disp_error("Read_aBound  FNPARTS.DAT boundx read error.", 25);
        return 0;
    }
    if (!read_block(file, by.data(), by.size() * sizeof(CellPos))) {
        disp_error("Read_aBound  FNPARTS.DAT boundy read error.", 26);
        return 0;
    }
    // Assigned only after the head and both lists have been read, so a failed read leaves the
    // caller's bound as it was.
    bound = aBound(CellPos{head.width, head.height}, head.area, head.count, head.value_a,
                   head.value_b, bx.data(), by.data());
    return 1;
}

// Reads in file order: outer bound, tail, then as many hole bounds as the tail announces. A broken
// bound shows two messages, for example 25 from Read_aBound and then 17 from here, which tells an
// outer bound from a hole (20).
int Read_aShape(FILE* file, aShape& shape) {
    aBound outer;
    if (!Read_aBound(file, outer)) {
        disp_error("Read_aShape  failed Read_aBound for bound.", 17);
        return 0;
    }
    FnShapeTail tail;
    // A negative hole count is a broken file, not a shape without holes.
    if (!read_block(file, &tail, sizeof tail) || tail.hole_count < 0) {
        disp_error("Read_aShape  FNPARTS shape other read error.", 18);
        return 0;
    }
    // Stays empty for a shape without holes; its data pointer may then be null and is passed
    // together with a count of 0.
    std::vector<aBound> holes;
    if (tail.hole_count > 0) {
        try {
            holes.resize(static_cast<size_t>(tail.hole_count));
        } catch (const std::bad_alloc&) {
            disp_error("Read_aShape  hole bound allocation failed.", 19);
            return 0;
        }
        for (aBound& hole : holes) {
            if (!Read_aBound(file, hole)) {
                disp_error("Read_aShape  failed Read_aBound for hole.", 20);
                return 0;
            }
        }
    }
    shape = aShape(tail.value1, tail.value2, tail.value3, tail.hole_count, holes.data(),
                   tail.fill_ratio, outer);
    return 1;
}

// Reads the outline, the head and then all members in one block. The shape count must come from
// the head of the same part, since the members name their shapes by index into that part's shapes.
int Read_combi(FILE* file, aCombiShape& combi, int16_t shapeCount) {
    aBound outline;
    if (!Read_aBound(file, outline)) {
        disp_error("Read_combi  failed Read_aBound for bound.", 29);
        return 0;
    }
    FnCombiHead head;
    // A negative member count is a broken file, not a combination without members.
    if (!read_block(file, &head, sizeof head) || head.placement_count < 0) {
        disp_error("Read_combi  FNPARTS combi read error.", 30);
        return 0;
    }
    std::vector<aPlacement> place;
    if (head.placement_count > 0) {
        try {
            place.resize(static_cast<size_t>(head.placement_count));
        } catch (const std::bad_alloc&) {
            disp_error("Read_combi  place allocation failed.", 31);
            return 0;
        }
        if (!read_block(file, place.data(), place.size() * sizeof(aPlacement))) {
            disp_error("Read_combi  FNPARTS.DAT place read error.", 32);
            return 0;
        }
        // A member naming a shape the part does not have would be painted from outside the
        // part's shape table.
        for (const aPlacement& p : place) {
            if (!valid_shape_index(p.shape, shapeCount)) {
                disp_error("Read_combi  FNPARTS.DAT place read error.", 32);
                return 0;
            }
        }
    }
    combi = aCombiShape(head.placement_count, head.fill_ratio, place.data(), outline);
    return 1;
}

// Reads the x record and then the y record, each checked before going on. If the y record fails,
// xArray has already been overwritten, so the outputs count only when the result is 1.
int Read_array(FILE* file, aArray& xArray, aArray& yArray, int16_t shapeCount) {
    // Shape B is used only by arrays that alternate A and B.
    auto valid = [&](const aArray& a) {
        // With 4 shapes, shape_a 0 and shape_b 5 are rejected when staggered is 0 and accepted
        // when it is not, because shape_b is then left unchecked.
        return valid_shape_index(a.shape_a, shapeCount) &&
               (a.staggered != 0 || valid_shape_index(a.shape_b, shapeCount));
    };
    if (!read_block(file, &xArray, sizeof xArray) || !valid(xArray)) {
        disp_error("Read_array  FNPARTS.DAT x direction read error.", 34);
        return 0;
    }
    if (!read_block(file, &yArray, sizeof yArray) || !valid(yArray)) {
        disp_error("Read_array  FNPARTS.DAT y direction read error.", 35);
        return 0;
    }
    return 1;
}

// The length is capped at the 42 bytes of the name field, so text without a terminator is not read
// beyond that. The whole name must match, and the lowest index wins when two records share it.
int Find_part_by_name(const char* name) {
    const std::string_view wanted(name, ::strnlen(name, sizeof(FnPartHead::name)));
    for (int i = 0; i < part_count; ++i)
        if (nsfield::text(parts_list[i].program_name) == wanted)
            return i;
    return -1;
}

namespace {

// Which parts of the part table FNPARTS.DAT has given (one reading at a time).
std::vector<uint8_t> part_read;

} // namespace

// Reads one complete part and stores it only if the job uses it. Fparts must already hold
// part_count entries, because the part is written at its index in the part table and not at its
// position in the file.
int Read_aPart(FILE* file, int position) {
    FnPartHead head;
    if (!read_block(file, &head, sizeof head)) {
        disp_error("Read_aPart  FNPARTS part header read error.", 13);
        return 0;
    }
    // Only these orientation counts are made by the writer; every other part of the engine
    // relies on them (the second variant's orientation above all).
    const int16_t S = head.shape_count;
    if (S != 1 && S != 2 && S != 4 && S != 8) {
        disp_error("Read_aPart  FNPARTS part header read error.", 13);
        return 0;
    }
    // The name field may fill its 42 bytes: take at most 41 characters.
    char name[42];
    std::memcpy(name, head.name, sizeof name - 1);
    name[sizeof name - 1] = '\0';

    std::vector<aShape> shapes;
    try {
        shapes.resize(static_cast<size_t>(S));
    } catch (const std::bad_alloc&) {
        disp_error("Read_aPart  singles allocation failed.", 14);
        return 0;
    }
    // The element readers have shown their own messages, so this failure and the two after it only
    // pass the 0 on.
    for (aShape& shape : shapes)
        if (!Read_aShape(file, shape))
            return 0;
    aCombiShape combi;
    if (!Read_combi(file, combi, S))
        return 0;
    aArray xArray{}, yArray{};
    if (!Read_array(file, xArray, yArray, S))
        return 0;

    // Looked up only after the arrays are read: a part has no length field, so reading all its
    // blocks is the only way to reach the next part, even for one that is then dropped.
    const int index = Find_part_by_name(name);
    if (index < 0)
        return 1; // a part of another job: read past it
    // The filler mark comes from the part record, not from the file; Sort_parts later reads it
    // from here. If the file repeats a name, the later part replaces the earlier one.
    Fparts[static_cast<size_t>(index)] =
        aPart(head.part_number, name, parts_list[index].filler, head.quantity, head.area, S,
              shapes.data(), combi, xArray, yArray, head.rotation);
    // Two different numbers: the place in the file, and the index in the part table before
    // sorting. exchange_parts moves both with the part, so they still lead back to its origin
    // afterwards.
    fnparts_number[index] = static_cast<int16_t>(position);
    part_number[index] = static_cast<int16_t>(index);
    // Only parts of the job reach this line. Areas 900, 400 and 650 leave 400, as Read_FNPARTS
    // starts from the largest possible value.
    if (head.area < min_area)
        min_area = head.area;
    if (static_cast<size_t>(index) < part_read.size())
        part_read[static_cast<size_t>(index)] = 1;
    return 1;
}

// The count in the file and part_count are independent: the file may hold more parts than the job,
// but each part of the job must be among them. On failure some entries of Fparts may already be
// filled.
int Read_FNPARTS() {
    FILE* file = open_part_file("FNPARTS.DAT", "Read_FNPARTS   getenv FMS_DATA failed.");
    if (file == nullptr)
        return 0;
    FileCloser closer{file};
    int32_t count = 0;
    if (!read_block(file, &count, sizeof count)) {
        disp_error("Read_FNPARTS  FNPARTS.DAT # of parts read error.", 10);
        return 0;
    }
    if (count < 1 || count > kMaxParts) {
        disp_error("Illegal number of FNPARTS.DAT record.", 11);
        return 0;
    }
    min_area = std::numeric_limits<uint32_t>::max();
    try {
        // Sized by the parts of the job, not by the count in the file, and cleared so that nothing
        // from an earlier reading passes as read.
        Fparts.assign(static_cast<size_t>(part_count), aPart());
        part_read.assign(static_cast<size_t>(part_count), 0);
    } catch (const std::bad_alloc&) {
        disp_error("Read_FNPARTS  Fparts allocation failed.", 12);
        return 0;
    }
    for (int position = 0; position < count; ++position)
        if (!Read_aPart(file, position))
            return 0;
    // Every part of the job needs its geometry: an empty part would be read from nothing later.
    for (int i = 0; i < part_count; ++i) {
        if (!part_read[static_cast<size_t>(i)]) {
            std::string text = "Read_FNPARTS  FNPARTS.DAT has no part ";
            text += nsfield::text(parts_list[i].program_name);
            text += ".";
            disp_error(text.c_str(), 10);
            return 0;
        }
    }
    return 1;
}

// ---- FNPARTSR.DAT ----

int Read_FPARTSR() {
    // Records carry no name and belong to the parts by position. This must therefore run after
    // Read_FNPARTS, whose array data it consults, and before Sort_parts changes the order.
    FILE* file = open_part_file("FNPARTSR.DAT", "Read_FPARTSR   getenv FMS_DATA failed.");
    if (file == nullptr)
        return 0;
    FileCloser closer{file};
    try {
        Fpartsr.assign(static_cast<size_t>(part_count), r_aPart{});
    } catch (const std::bad_alloc&) {
        disp_error("Read_FPARTSR  Fpartsr allocation failed.", 12);
        return 0;
    }
    int32_t count = 0;
    if (!read_block(file, &count, sizeof count)) {
        disp_error("Read_r_aPart Size error.", 13);
        return 0;
    }
    for (int i = 0; i < part_count; ++i) {
        r_aPart& r = Fpartsr[static_cast<size_t>(i)];
        // The blocks are read in file order, straight into the fields of the record, so neither
        // the order nor the field sizes may change.
        if (!read_block(file, r.size, sizeof r.size)) {
            disp_error("Read_r_aPart Size error.", 13);
            return 0;
        }
        if (!read_block(file, r.combi_loc1, sizeof r.combi_loc1)) {
            disp_error("Read_r_aPart combi loc 1 error.", 13);
            return 0;
        }
        if (!read_block(file, r.combi_loc2, sizeof r.combi_loc2)) {
            disp_error("Read_r_aPart combi loc 2 error.", 13);
            return 0;
        }
        // The array fit divides by the pitches: a zero pitch is a broken record.
        const aPart& part = Fparts[static_cast<size_t>(i)];
        // The second pitch matters only for an array that is not staggered. The pitches are looked
        // at only after a successful read, because the read stands first in the condition.
        auto pitches_ok = [](const r_aArray& a, double stepAcross, bool staggered) {
            return a.pitch_a != 0 && stepAcross != 0 && (staggered || a.pitch_b != 0);
        };
        if (!read_block(file, &r.x_array, sizeof r.x_array) ||
            !pitches_ok(r.x_array, r.row_pitch(), part.x_array.staggered != 0)) {
            disp_error("Read_r_aPart X array error.", 13);
            return 0;
        }
        if (!read_block(file, &r.y_array, sizeof r.y_array) ||
            !pitches_ok(r.y_array, r.column_pitch(), part.y_array.staggered != 0)) {
            disp_error("Read_r_aPart Y array error.", 13);
            return 0;
        }
    }
    return 1;
}

// ---- LPCOMBI.DAT ----

int Read_lowest_laser() {
    // Takes all records in one read, matched to the parts by position, so this too has to run
    // before Sort_parts.
    FILE* file = open_part_file("LPCOMBI.DAT", "Read_lowest_laser   getenv FMS_DATA failed.");
    if (file == nullptr)
        return 0;
    FileCloser closer{file};
    try {
        lFpartsr.assign(static_cast<size_t>(part_count), LpCombiRecord{});
    } catch (const std::bad_alloc&) {
        disp_error("Read_lowest_laser lFpartsr allocation failed.", 12);
        return 0;
    }
    int32_t count = 0;
    if (!read_block(file, &count, sizeof count) ||
        !read_block(file, lFpartsr.data(), lFpartsr.size() * sizeof(LpCombiRecord))) {
        disp_error("Read_lowest_laser parts_name error.", 13);
        return 0;
    }
    // One record per part of the job: a file of another job would give the parts wrong heights.
    if (count != part_count) {
        disp_error("Read_lowest_laser record count error.", 13);
        return 0;
    }
    return 1;
}

// ---- clamp heights of the Combi nest type ----

int get_clamp_heigth() {
    // The grid unit in thousandths: the inch value for inch machines, else the millimetre value.
    const bool inch = machine_record.unit[0] == 'E';
    const int32_t unit = inch ? fnconf.grid_unit : fnconf.grid_unit_2;

    // LASER_PERM wins and is used as it stands, so it must end with a separator. Otherwise the
    // folder is built: LASER "D:\laser" and machine name "M1" give "D:\laser\perm\M1.PAR".
    std::string path;
    if (std::optional<std::string> perm = NstRegi_getenv("LASER_PERM")) {
        path = *perm;
    } else if (std::optional<std::string> laser = NstRegi_getenv("LASER")) {
        path = *laser + "\\perm\\";
    } else {
        disp_error("get_clamp_heigth  getenv LASER_PERM failed.", 8);
        return 0;
    }
    // The zero-ended laser machine name of the NST.PR head.
    path += nsfield::text(machine_head.combi_laser_machine);
    path += ".PAR";

    FILE* file = textfile::open(path, "rb");
    if (file == nullptr) {
        disp_system_error(path, errno, 9);
        return 0;
    }
    _machine laser{};
    const bool read = read_block(file, &laser, sizeof laser);
    // Closed before the result is tested, so both outcomes release the file.
    std::fclose(file);
    if (!read) {
        disp_error("Read_laser_machine error.", 13);
        return 0;
    }
    // A grid unit of 0 would make every height infinite: no cells then.
    if (unit <= 0) {
        laser_clamp_height = punch_clamp_height = 0;
        return 1;
    }
    // The division drops the remainder: a depth of 95000 with a grid unit of 10000 gives 9 cells.
    // Both depths have to be in the same thousandths as the unit.
    laser_clamp_height = laser.dead_zone_y / unit;
    // One dead-zone size for all stations ('H'), else the depth of size class 4.
    const int32_t punch = machine_record.clamp_kind == 'H' ? machine_record.common_dz_depth
                                                           : machine_record.station_dz_depth[4];
    punch_clamp_height = punch / unit;
    return 1;
}

// ---- order and variant sizes ----

namespace {

// Swaps whatever is indexed by part, since one table left out would give a part the data of
// another. The two vectors that may not be loaded are swapped only when they reach both indices.
void exchange_parts(int i, int j) {
    swap_parts(Fparts[static_cast<size_t>(i)], Fparts[static_cast<size_t>(j)]);
    if (static_cast<size_t>(i) < Fpartsr.size() && static_cast<size_t>(j) < Fpartsr.size())
        std::swap(Fpartsr[static_cast<size_t>(i)], Fpartsr[static_cast<size_t>(j)]);
    if (nest_type == kNestTypeCombi && static_cast<size_t>(i) < lFpartsr.size() &&
        static_cast<size_t>(j) < lFpartsr.size())
        std::swap(lFpartsr[static_cast<size_t>(i)], lFpartsr[static_cast<size_t>(j)]);
    std::swap(fnparts_number[i], fnparts_number[j]);
    std::swap(part_number[i], part_number[j]);
    std::swap(parts_list[i], parts_list[j]);
    // The second variants sit part_count further on: with 10 parts, swapping 2 and 5 also swaps
    // records 12 and 15.
    std::swap(parts_list[part_count + i], parts_list[part_count + j]);
}

// Part i goes behind part j by the near-size rule.
bool behind_by_near_size(const aPart& pi, const aPart& pj) {
    // Only the part in front must have a single shape; the part behind it may have several.
    if (pi.shape_count > 1 || pi.shapes.empty() || pj.shapes.empty())
        return false;
    const aShape& a = pi.shapes[0];
    const aShape& b = pj.shapes[0];
    const int dw = a.width - b.width, dh = a.height - b.height;
    if (dw < -1 || dw > 1 || dh < -1 || dh > 1)
        return false;
    // True when the front part is larger in at least one value. Values (5, 9) and (6, 8) satisfy
    // it both ways round, so the rule is no strict ordering and cannot serve as a std::sort
    // comparison.
    return !(b.value_a >= a.value_a && b.value_b >= a.value_b);
}

// Exchange sort over first up to, not including, last. Entries are fetched again for each pair
// because an exchange changes what stands at i, and the near-size rule can swap parts whatever
// their size_measure.
void sort_group(int first, int last) {
    for (int i = first; i < last; ++i) {
        for (int j = i + 1; j < last; ++j) {
            const aPart& pi = Fparts[static_cast<size_t>(i)];
            const aPart& pj = Fparts[static_cast<size_t>(j)];
            if (pi.size_measure < pj.size_measure || behind_by_near_size(pi, pj))
                exchange_parts(i, j);
        }
    }
}

} // namespace

// Takes the leading run of non-filler parts as the regular group, so it relies on the regular
// parts standing first. Fparts must be loaded, as both the mark and the sizes come from there.
void Sort_parts() {
    int regular = 0;
    while (regular < part_count && Fparts[static_cast<size_t>(regular)].filler == 0)
        ++regular;
    sort_group(0, regular);
    sort_group(regular, part_count);
}

// Run it once per loaded table: the limits are converted from thousandths to cells in place, and a
// second run would convert them again.
void Set_variant_sizes() {
    for (int i = 0; i < part_count; ++i) {
        const aPart& part = Fparts[static_cast<size_t>(i)];
        NsTmpRecord& first = parts_list[i];
        NsTmpRecord& second = parts_list[part_count + i];
        if (part.shape_count > 0 && !part.shapes.empty()) {
            first.size_x = part.shapes[0].width;
            first.size_y = part.shapes[0].height;
        }
        const bool variant = part.shape_count == 4 || part.shape_count == 8 ||
                             (part.rotation != 0 && part.shape_count > 1);
        if (variant) {
            // Only counts of 2, 4 or 8 from Read_aPart get here, the ones RotShapeIndex accepts; a
            // count of 1 would be fatal there.
            const aShape& rotated = part.shape(RotShapeIndex(part_count + i));
            second.size_x = rotated.width;
            second.size_y = rotated.height;
        } else {
            second.quantity = 0;
        }
        for (NsTmpRecord* r : {&first, &second}) {
            // The limits are rounded inwards so that the range never grows: with a cell of 10000,
            // a top of 95000 becomes 9 and a bottom of 12000 becomes 2.
            r->top_limit = Milli_to_cells_down(r->top_limit);
            r->bottom_limit = Milli_to_cells_up(r->bottom_limit);
        }
    }
}
