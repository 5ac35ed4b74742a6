// Builds the free-shape part files for the engine tests field by field (FNPARTS.DAT, FNPARTSR.DAT,
// LPCOMBI.DAT and a laser machine file), so that each test shows which field matters.
#pragma once

#include "engine/core/geometry.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace enginetest {

// Little-endian bytes appended one field at a time.
class Bytes {
  public:
    Bytes& i16(int v) {
        int16_t x = static_cast<int16_t>(v);
        return raw(&x, 2);
    }
    Bytes& u16(unsigned v) {
        uint16_t x = static_cast<uint16_t>(v);
        return raw(&x, 2);
    }
    Bytes& i32(int32_t v) { return raw(&v, 4); }
    Bytes& u32(uint32_t v) { return raw(&v, 4); }
    Bytes& f64(double v) { return raw(&v, 8); }
    // A text field of `width` bytes: the text, then NUL bytes (no NUL when it fills the field).
    Bytes& text(const std::string& s, size_t width) {
        std::string field = s.substr(0, width);
        field.resize(width, '\0');
        bytes_ += field;
        return *this;
    }
    Bytes& zeros(size_t n) {
        bytes_.append(n, '\0');
        return *this;
    }
    Bytes& append(const Bytes& other) {
        bytes_ += other.bytes_;
        return *this;
    }
    const std::string& str() const { return bytes_; }
    size_t size() const { return bytes_.size(); }
    // The first n bytes (a file that ends early).
    std::string cut(size_t n) const { return bytes_.substr(0, n); }

  private:
    Bytes& raw(const void* p, size_t n) {
        bytes_.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string bytes_;
};

// One bound: head and both cell lists, in the file's layout.
inline Bytes bound_bytes(const aBound& b) {
    Bytes out;
    out.i16(b.width).i16(b.height).i32(b.area).u16(b.count).i16(b.value_a).i16(b.value_b).i16(0);
    for (const CellPos& c : b.boundx)
        out.i16(c.x).i16(c.y);
    for (const CellPos& c : b.boundy)
        out.i16(c.x).i16(c.y);
    return out;
}

struct ShapeSpec {
    aBound outer;
    std::vector<aBound> holes;
    int32_t value1 = 0, value2 = 0, value3 = 0;
    int16_t fill = 10000;
    std::optional<int16_t> holeCount; // none: the number of holes given
};

struct PartSpec {
    int16_t number = 1;
    std::string name; // written into the 42-byte field
    int32_t quantity = 1;
    uint32_t area = 100;
    int16_t rotation = 0;
    std::optional<int16_t> shapeCount; // none: the number of shapes given
    std::vector<ShapeSpec> shapes;
    aBound combiOutline;
    std::vector<aPlacement> members;
    int16_t combiFill = 0;
    std::optional<int16_t> memberCount; // none: the number of members given
    aArray xArray{1, 1, 0, 0, {0, 0}, {0, 0}, 0, 1, 0, 0};
    aArray yArray{1, 1, 0, 0, {0, 0}, {0, 0}, 0, 1, 0, 0};
};

inline Bytes part_bytes(const PartSpec& p) {
    Bytes out;
    const int16_t count = p.shapeCount.value_or(static_cast<int16_t>(p.shapes.size()));
    out.i16(p.number).text(p.name, 42).i32(p.quantity).u32(p.area).i16(p.rotation).i16(count);
    for (const ShapeSpec& s : p.shapes) {
        out.append(bound_bytes(s.outer));
        out.i32(s.value1).i32(s.value2).i32(s.value3);
        out.i16(s.holeCount.value_or(static_cast<int16_t>(s.holes.size())));
        out.i16(s.fill);
        for (const aBound& h : s.holes)
            out.append(bound_bytes(h));
    }
    out.append(bound_bytes(p.combiOutline));
    out.i16(p.memberCount.value_or(static_cast<int16_t>(p.members.size()))).i16(p.combiFill);
    for (const aPlacement& m : p.members)
        out.i16(m.shape).i16(m.x).i16(m.y);
    for (const aArray* a : {&p.xArray, &p.yArray})
        out.i16(a->pitch_a)
            .i16(a->pitch_b)
            .i16(a->shape_a)
            .i16(a->shape_b)
            .i16(a->offset_a.x)
            .i16(a->offset_a.y)
            .i16(a->offset_b.x)
            .i16(a->offset_b.y)
            .i16(a->row_shift)
            .i16(a->row_pitch)
            .i16(a->staggered)
            .i16(a->spare);
    return out;
}

// The count is the number of parts given unless one is named.
inline Bytes fnparts_bytes(const std::vector<PartSpec>& parts,
                           std::optional<int32_t> count = std::nullopt) {
    Bytes out;
    out.i32(count.value_or(static_cast<int32_t>(parts.size())));
    for (const PartSpec& p : parts)
        out.append(part_bytes(p));
    return out;
}

// One FNPARTSR.DAT record: sizes of shapes 0-7, two combination locations, x and y arrays.
struct RealSpec {
    double size[8][2] = {};
    double loc1[2] = {0, 0};
    double loc2[2] = {0, 0};
    double x[8] = {1, 1, 0, 0, 0, 0, 0, 1}; // pitch A, pitch B, offsets, row shift, row pitch
    double y[8] = {1, 1, 0, 0, 0, 0, 1, 0}; // pitch A, pitch B, offsets, column pitch, shift
};

inline Bytes fnpartsr_bytes(const std::vector<RealSpec>& records) {
    Bytes out;
    out.i32(static_cast<int32_t>(records.size()));
    for (const RealSpec& r : records) {
        for (const auto& s : r.size)
            out.f64(s[0]).f64(s[1]);
        out.f64(r.loc1[0]).f64(r.loc1[1]).f64(r.loc2[0]).f64(r.loc2[1]);
        for (double v : r.x)
            out.f64(v);
        for (double v : r.y)
            out.f64(v);
    }
    return out;
}

} // namespace enginetest
