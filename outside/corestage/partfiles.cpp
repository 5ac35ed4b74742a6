// Writers of the free-shape part files: FNPARTS.DAT, FNPARTSR.DAT and NSTTMP.DAT.
#include "outside/corestage/partfiles.h"

#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace corestage {

namespace {

// Turns parts and records into byte strings in memory, which WritePartFile then puts on disk. Each
// builder appends to one Out, whose chained calls copy values as they lie in memory, so the order
// of the calls and the width of each call are the file layout. FnPartsBytes goes part by part
// through put_part, which calls put_bound for each outline. A refusal below fills the error text
// and travels up as false, and the half-built bytes are dropped.
class Out {
  public:
    Out& i16(std::int16_t v) { return raw(&v, sizeof v); }
    Out& u16(std::uint16_t v) { return raw(&v, sizeof v); }
    Out& i32(std::int32_t v) { return raw(&v, sizeof v); }
    Out& u32(std::uint32_t v) { return raw(&v, sizeof v); }
    Out& raw(const void* p, size_t n) {
        bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string bytes;
};

bool put_bound(Out& out, const FnBound& b, std::string& error) {
    if (b.cells.size() > std::numeric_limits<std::uint16_t>::max()) {
        error = "an outline of more than 65535 cells";
        return false;
    }
    // The cells go out twice, in column order and then in row order, after a 16-byte head. Cells
    // (1,0), (0,1), (0,0) are written as (0,0), (0,1), (1,0) and then (0,0), (1,0), (0,1); with 4
    // bytes a cell, the outline takes 16 + 2 * 3 * 4 = 40 bytes.
    std::vector<FnCell> byX = b.cells, byY = b.cells;
    std::sort(byX.begin(), byX.end(),
              [](FnCell a, FnCell c) { return a.x != c.x ? a.x < c.x : a.y < c.y; });
    std::sort(byY.begin(), byY.end(),
              [](FnCell a, FnCell c) { return a.y != c.y ? a.y < c.y : a.x < c.x; });
    out.i16(b.width).i16(b.height).i32(b.area).u16(static_cast<std::uint16_t>(b.cells.size()));
    out.i16(b.value_a).i16(b.value_b).i16(0);
    for (const FnCell& c : byX)
        out.i16(c.x).i16(c.y);
    for (const FnCell& c : byY)
        out.i16(c.x).i16(c.y);
    return true;
}

bool put_part(Out& out, const FnPart& p, std::string& error) {
    if (p.name.size() > kMaxPartName) {
        error = "the part name " + p.name + " is longer than 40 characters";
        return false;
    }
    // The member count is written as a signed 16-bit number, so 32767 is the most it can hold.
    if (p.shapes.size() > 8 || p.combination.members.size() > 0x7fff) {
        error = "too many shapes of part " + p.name;
        return false;
    }
    // Zero-filled, so a shorter name leaves no stray bytes in the file.
    char name[42] = {};
    std::memcpy(name, p.name.data(), p.name.size());
    name[41] = static_cast<char>(p.filler); // head +43: the filler byte after the zero-ended name
    out.i16(p.number).raw(name, sizeof name).i32(p.quantity).u32(p.area).i16(p.rotation);
    out.i16(static_cast<std::int16_t>(p.shapes.size()));
    for (const FnShape& s : p.shapes) {
        if (s.holes.size() > 0x7fff) {
            error = "too many holes in part " + p.name;
            return false;
        }
        if (!put_bound(out, s.outer, error))
            return false;
        out.i32(s.value1).i32(s.value2).i32(s.value3);
        out.i16(static_cast<std::int16_t>(s.holes.size())).i16(s.fill_ratio);
        for (const FnBound& h : s.holes)
            if (!put_bound(out, h, error))
                return false;
    }
    if (!put_bound(out, p.combination.outline, error))
        return false;
    out.i16(static_cast<std::int16_t>(p.combination.members.size())).i16(p.combination.fill_ratio);
    for (const FnPlacement& m : p.combination.members)
        out.i16(m.shape).i16(m.x).i16(m.y);
    out.raw(&p.x_array, sizeof p.x_array).raw(&p.y_array, sizeof p.y_array);
    return true;
}

} // namespace

// An empty result means failure: even a job without parts gives the 4 bytes of its zero count.
std::string FnPartsBytes(const std::vector<FnPart>& parts, std::string& error) {
    if (parts.size() > static_cast<size_t>(kMaxFnParts)) {
        error = "more than 600 parts";
        return {};
    }
    Out out;
    out.i32(static_cast<std::int32_t>(parts.size()));
    for (const FnPart& p : parts)
        if (!put_part(out, p, error))
            return {};
    return out.bytes;
}

std::string FnPartsRBytes(const std::vector<FnRealPart>& parts) {
    Out out;
    out.i32(static_cast<std::int32_t>(parts.size()));
    // The record goes out as its memory image, so a change to the struct's fields or packing
    // changes the file format.
    for (const FnRealPart& r : parts)
        out.raw(&r, sizeof r);
    return out.bytes;
}

std::string NstTmpBytes(const std::vector<NsTmpRecord>& records) {
    Out out;
    out.i32(static_cast<std::int32_t>(records.size()));
    for (const NsTmpRecord& r : records)
        out.raw(&r, sizeof r);
    return out.bytes;
}

bool WritePartFile(std::string_view path, const std::string& bytes, std::string& error) {
    textfile::Replacement file;
    // Cleared so that an error left by an earlier call is not reported as this one's.
    errno = 0;
    // Binary mode keeps a byte of value 10 from being expanded to two on Windows. The commit is
    // reached only when every byte was accepted.
    if (!file.begin(path, "wb") ||
        std::fwrite(bytes.data(), 1, bytes.size(), file.file()) != bytes.size() || !file.commit()) {
        error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace corestage
