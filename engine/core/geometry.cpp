// Construction, deep copy and accessors of the part geometry classes.
#include "engine/core/geometry.h"

#include <cstring>
#include <new>
#include <utility>

// ---- aBound ----

aBound::aBound(CellPos size, int32_t area, uint16_t count, int16_t valueA, int16_t valueB,
               const CellPos* boundxSource, const CellPos* boundySource)
    : width(size.x), height(size.y), area(area), count(count), value_a(valueA), value_b(valueB) {
    // With a count of 0 the source pointers are not touched, so they may be null; otherwise each
    // must point to at least count cells.
    if (count == 0)
        return;
    try {
        boundx.assign(boundxSource, boundxSource + count);
        boundy.assign(boundySource, boundySource + count);
    } catch (const std::bad_alloc&) {
        fnerror("aBound constructor memory allocate error\n", 0);
    }
}

// The members start from their defaults and the assignment does the copying. boundgrid is a
// unique_ptr, so a memberwise copy would not compile.
aBound::aBound(const aBound& other) {
    *this = other;
}

// Copies the head and both cell lists but neither cache: boundgrid and self_gaps_y describe the
// outline being replaced. A field added to aBound has to be added here as well.
aBound& aBound::operator=(const aBound& other) {
    // Without this test a self-assignment would clear the very lists it is about to copy.
    if (this == &other)
        return *this;
    boundx.clear();
    boundy.clear();
    boundgrid.reset(); // the target builds its own bound grid when it next needs one
    // The gaps are keyed by offset alone, so an entry kept from the old outline would be returned
    // for the new one.
    self_gaps_y.clear();
    width = other.width;
    height = other.height;
    area = other.area;
    count = other.count;
    value_a = other.value_a;
    value_b = other.value_b;
    try {
        boundx = other.boundx;
        boundy = other.boundy;
    } catch (const std::bad_alloc&) {
        fnerror("aBound::operator= memory allocate error\n", 0);
    }
    return *this;
}

// The first call stores the raster through the mutable pointer although the method is const. The
// reference refers to the grid held by this bound, and assigning to the bound releases that grid,
// so callers should not keep it across an assignment.
const aGrid& aBound::bound_grid() const {
    if (!boundgrid)
        fill_boundgrid();
    return *boundgrid;
}

// ---- aShape ----

aShape::aShape(int32_t value1, int32_t value2, int32_t value3, int16_t holeCount,
               const aBound* holeSource, int16_t fillRatio, const aBound& outer)
    : aBound(outer), value1(value1), value2(value2), value3(value3), hole_count(holeCount),
      fill_ratio(fillRatio) {
    // hole_count keeps the value passed in, even a negative one, while holes stays empty;
    // holeSource is not read in that case.
    if (holeCount <= 0)
        return;
    try {
        holes.assign(holeSource, holeSource + holeCount);
    } catch (const std::bad_alloc&) {
        fnerror("aShape constructor memory allocate error\n", 0);
    }
}

// The base is default-built because the assignment fills it; naming aBound(other) here would copy
// the outline twice.
aShape::aShape(const aShape& other) : aBound() {
    *this = other;
}

// The outline part goes through aBound::operator=, which also drops the cached raster and gaps;
// the shape's own fields and the holes follow. Each hole is an aBound, so its copy starts without
// a raster too.
aShape& aShape::operator=(const aShape& other) {
    if (this == &other)
        return *this;
    holes.clear();
    aBound::operator=(other);
    value1 = other.value1;
    value2 = other.value2;
    value3 = other.value3;
    fill_ratio = other.fill_ratio;
    hole_count = other.hole_count;
    try {
        holes = other.holes;
    } catch (const std::bad_alloc&) {
        fnerror("aShape::operator= memory allocate error\n", 0);
    }
    return *this;
}

// The counter is not reset here: the inside cells of each hole are added to whatever the caller
// passes in. Hole cells are relative to the outer outline, so the grid must cover this shape's
// box.
void aShape::free_holes(aGrid& grid, int32_t& counter) const {
    for (const aBound& hole : holes)
        hole.hole_in_part(grid, counter);
}

// ---- aCombiShape ----

aCombiShape::aCombiShape(int16_t placementCount, int16_t fillRatio, const aPlacement* placeSource,
                         const aBound& outline)
    : aBound(outline), placement_count(placementCount), fill_ratio(fillRatio) {
    // A combination without members still keeps its outline and the count as given; placeSource is
    // then not read.
    if (placementCount <= 0)
        return;
    try {
        place.assign(placeSource, placeSource + placementCount);
    } catch (const std::bad_alloc&) {
        fnerror("aCombiShape constructor memory allocate error\n", 0);
    }
}

aCombiShape::aCombiShape(const aCombiShape& other) : aBound() {
    *this = other;
}

// Same order as aShape: self test, clear, outline through the base, then own fields and members.
// The members are plain index and offset records, so they refer to the shapes of whichever part
// holds the combination.
aCombiShape& aCombiShape::operator=(const aCombiShape& other) {
    if (this == &other)
        return *this;
    place.clear();
    aBound::operator=(other);
    placement_count = other.placement_count;
    fill_ratio = other.fill_ratio;
    try {
        place = other.place;
    } catch (const std::bad_alloc&) {
        fnerror("aCombiShape::operator= memory allocate error\n", 0);
    }
    return *this;
}

// ---- aPart ----

namespace {

// The target is taken as a reference to the array, so sizeof gives 42 and not the size of a
// pointer. A null source leaves an empty name.
void copy_name(char (&target)[42], const char* source) {
    std::memset(target, 0, sizeof target);
    if (source == nullptr)
        return;
    // The last index written is 40, so byte 41 keeps its zero from the memset: a 50-character name
    // is cut to its first 41 characters and still terminated.
    for (size_t i = 0; i + 1 < sizeof target && source[i] != '\0'; ++i)
        target[i] = source[i];
}

} // namespace

// The combination and the shapes are deep copies, so the caller may release its sources
// afterwards. shapeSource is read only for a positive shapeCount and must then hold that many
// shapes.
aPart::aPart(int16_t partNumber, const char* partName, uint8_t fillerFlag, int32_t partQuantity,
             uint32_t sizeMeasure, int16_t shapeCount, const aShape* shapeSource,
             const aCombiShape& combination, const aArray& xArray, const aArray& yArray,
             int16_t rotationFlag)
    : part_number(partNumber), filler(fillerFlag), quantity(partQuantity),
      size_measure(sizeMeasure), rotation(rotationFlag), shape_count(shapeCount),
      combi(combination), x_array(xArray), y_array(yArray) {
    copy_name(name, partName);
    if (shapeCount <= 0)
        return;
    try {
        shapes.assign(shapeSource, shapeSource + shapeCount);
    } catch (const std::bad_alloc&) {
        fnerror("aPart constructor memory allocate error\n", 0);
    }
}

aPart::aPart(const aPart& other) {
    *this = other;
}

// Assigns field by field, so a new aPart field must be added here and in swap_parts, or it is
// silently left behind.
aPart& aPart::operator=(const aPart& other) {
    if (this == &other)
        return *this;
    shapes.clear();
    part_number = other.part_number;
    std::memcpy(name, other.name, sizeof name);
    filler = other.filler;
    quantity = other.quantity;
    size_measure = other.size_measure;
    rotation = other.rotation;
    shape_count = other.shape_count;
    combi = other.combi;
    x_array = other.x_array;
    y_array = other.y_array;
    try {
        shapes = other.shapes;
    } catch (const std::bad_alloc&) {
        fnerror("aPart::operator= memory allocate error\n", 0);
    }
    return *this;
}

// The index is tested against both shape_count and the real list size, since the count is stored
// as given. On failure just area and count are zeroed; the other fields of info keep their earlier
// contents, so callers should test the result first.
int aPart::get_shape_info(int16_t i, aShapeInfo& info) const {
    if (i < 0 || i >= shape_count || static_cast<size_t>(i) >= shapes.size()) {
        info.area = 0;
        info.count = 0;
        return 0;
    }
    const aShape& s = shapes[static_cast<size_t>(i)];
    info.width = s.width;
    info.height = s.height;
    info.area = s.area;
    info.count = s.count;
    info.value_a = s.value_a;
    info.value_b = s.value_b;
    // The pointers are borrowed from the part's own lists and hold only until the shape is
    // assigned, swapped or destroyed. An empty list is handed out as null.
    info.boundx = s.boundx.empty() ? nullptr : s.boundx.data();
    info.boundy = s.boundy.empty() ? nullptr : s.boundy.data();
    info.value1 = s.value1;
    info.value2 = s.value2;
    info.value3 = s.value3;
    info.hole_count = s.hole_count;
    return 1;
}

// The shape index is checked before the hole index, because the hole list can only be reached
// through a valid shape. The cell pointers are borrowed in the same way as in get_shape_info.
int aPart::get_hole_info(int16_t i, int16_t j, aHoleInfo& info) const {
    if (i < 0 || i >= shape_count || static_cast<size_t>(i) >= shapes.size()) {
        info.area = 0;
        info.count = 0;
        return 0;
    }
    const aShape& s = shapes[static_cast<size_t>(i)];
    if (j < 0 || j >= s.hole_count || static_cast<size_t>(j) >= s.holes.size()) {
        info.area = 0;
        info.count = 0;
        return 0;
    }
    const aBound& h = s.holes[static_cast<size_t>(j)];
    info.size = CellPos{h.width, h.height};
    info.area = h.area;
    info.count = h.count;
    info.boundx = h.boundx.empty() ? nullptr : h.boundx.data();
    info.boundy = h.boundy.empty() ? nullptr : h.boundy.data();
    return 1;
}

// Vectors exchange their buffers, so pointers to cells handed out earlier now belong to the other
// part. The fields are listed one by one and the list must stay complete: a field left out would
// remain with the wrong part.
void swap_parts(aPart& a, aPart& b) noexcept {
    using std::swap;
    swap(a.part_number, b.part_number);
    swap(a.name, b.name);
    swap(a.filler, b.filler);
    swap(a.quantity, b.quantity);
    swap(a.size_measure, b.size_measure);
    swap(a.rotation, b.rotation);
    swap(a.shape_count, b.shape_count);
    swap(a.shapes, b.shapes);
    // std::swap works here through the move operations of aCombiShape, so the outline lists, the
    // members and any built raster change places without a deep copy.
    swap(a.combi, b.combi);
    swap(a.x_array, b.x_array);
    swap(a.y_array, b.y_array);
}
