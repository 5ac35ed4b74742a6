// Readers of the free-shape nest files: FNPARTS.DAT rebuilt as cPart records (and freed again),
// FNPARTSR.DAT read whole, FNLOC.DAT opened with its count.
#include "datalib/nsfnparts.h"
#include "datalib/nsinternal.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <new>

namespace {

// A file whose count cannot be right: shown with the path, never read.
void reportBrokenFnparts(const std::string& path, long long count, const char* why) {
    char text[160];
    std::snprintf(text, sizeof text, ": broken file (record count %lld, %s)", count, why);
    disp_error((path + text).c_str());
}

// Checks a count read from a file against the caller's table; false after the message.
bool countFits(const std::string& path, std::int32_t count, int capacity) {
    // The count becomes a loop bound and an index into the caller's table, so it is checked before
    // any record is read. A count equal to the capacity is accepted.
    if (count < 0) {
        reportBrokenFnparts(path, count, "negative");
        return false;
    }
    if (count > capacity) {
        char why[64];
        std::snprintf(why, sizeof why, "more than the %d the table holds", capacity);
        reportBrokenFnparts(path, count, why);
        return false;
    }
    return true;
}

// Context handed down through all the nested read functions. The file is borrowed: the loader that
// opened it also closes it. With points false, outline cells are skipped instead of stored.
struct Reader {
    FILE* file;
    bool points;
    long long size; // of the file, for the seeks over outline cells
};

bool read(const Reader& r, void* data, std::size_t size, const char* failText) {
    if (nsdata::readExact(r.file, data, size))
        return true;
    disp_error(failText);
    return false;
}

// The trailing parentheses value-initialise the elements. The free functions depend on this,
// because after a failed read they also visit elements that were never filled and need null
// pointers there.
template <class T> T* allocate(std::size_t n, const char* failText) {
    T* p = new (std::nothrow) T[n]();
    if (!p)
        disp_error(failText);
    return p;
}

// Deleting null does nothing, so setting both pointers to null makes a repeated call harmless.
void freeBound(cBound& b) {
    delete[] b.boundx;
    delete[] b.boundy;
    b.boundx = nullptr;
    b.boundy = nullptr;
}

// The hole count is the length of the array, so it must not change between readShape and this
// call.
void freeShape(cShape& s) {
    freeBound(s.bound);
    if (s.holes) {
        for (int i = 0; i < s.block.holes; ++i)
            freeBound(s.holes[i]);
        delete[] s.holes;
        s.holes = nullptr;
    }
}

// Frees from the inside out: the outlines and holes of each shape, then the shape array, then the
// combined shape. The shape count must still be the one the array was allocated with.
void freePart(cPart& p) {
    if (p.shapes) {
        for (int i = 0; i < p.head.shapes; ++i)
            freeShape(p.shapes[i]);
        delete[] p.shapes;
        p.shapes = nullptr;
    }
    freeBound(p.combi.bound);
    delete[] p.combi.places;
    p.combi.places = nullptr;
}

// Reads a bound: its head, then (with points) the cells sorted by x and by y; without points the
// cells are skipped and the count set to 0.
bool readBound(const Reader& r, cBound& b) {
    if (!read(r, &b.head, sizeof b.head, "cBound read error"))
        return false;
    // An empty bound has no cells in the file, and both arrays stay null.
    const std::uint16_t n = b.head.count;
    if (n == 0)
        return true;
    if (!r.points) {
        // Covers both cell lists at 8 bytes per counted cell: a count of 3 skips 24 bytes.
        const long long skip = 8LL * n;
        const long position = std::ftell(r.file);
        // A seek past the end succeeds on its own; a bound that the file cuts short is refused
        // here, where it is.
        if (position < 0 || position + skip > r.size ||
            std::fseek(r.file, static_cast<long>(skip), SEEK_CUR) != 0) {
            disp_error("cBound bound[x|y] seek error");
            return false;
        }
        // The arrays stay null, so the count must not promise cells that are not in memory.
        b.head.count = 0;
        return true;
    }
    b.boundx = allocate<NsFnCell>(n, "read_a_cBound memory allocation failed");
    if (!b.boundx)
        return false;
    // If this allocation fails, the first array is not freed here; readPart releases it with the
    // rest of the part.
    b.boundy = allocate<NsFnCell>(n, "read_a_cBound memory allocation failed");
    if (!b.boundy)
        return false;
    return read(r, b.boundx, sizeof(NsFnCell) * n, "cBound boundx read error") &&
           read(r, b.boundy, sizeof(NsFnCell) * n, "cBound boundy read error");
}

// The file order is fixed: the outer bound, the block with the hole count, then one bound per
// hole. Each step must consume exactly its bytes, or everything behind it is read from the wrong
// place.
bool readShape(const Reader& r, cShape& s) {
    if (!readBound(r, s.bound) || !read(r, &s.block, sizeof s.block, "cShape read error"))
        return false;
    const int h = s.block.holes;
    if (h < 0) {
        disp_error("cShape read error");
        s.block.holes = 0;
        return false;
    }
    if (h == 0)
        return true;
    s.holes = allocate<cBound>(h, "read_a_cShape memory allocation failed");
    if (!s.holes)
        return false;
    for (int i = 0; i < h; ++i)
        if (!readBound(r, s.holes[i]))
            return false;
    return true;
}

// Follows the same pattern as readShape, but the placements are flat records and are read in one
// block.
bool readCombi(const Reader& r, cCombiShape& c) {
    if (!readBound(r, c.bound) || !read(r, &c.block, sizeof c.block, "cCombiShape read error"))
        return false;
    const int p = c.block.placements;
    if (p < 0) {
        disp_error("cCombiShape read error");
        return false;
    }
    if (p == 0)
        return true;
    c.places = allocate<cPlacement>(p, "read_a_cCombiShape memory allocation failed");
    return c.places && read(r, c.places, sizeof(cPlacement) * p, "cPlacement read error");
}

// Reads the head, the shapes, the combined shape and the two arrays in file order and stops at the
// first failure. What was allocated by then stays attached to the part, for readPart to free.
bool readPartBody(const Reader& r, cPart& part) {
    if (!read(r, &part.head, sizeof part.head, "cPart read error"))
        return false;
    const int s = part.head.shapes;
    if (s < 0) {
        disp_error("cPart read error");
        part.head.shapes = 0;
        return false;
    }
    if (s > 0) {
        part.shapes = allocate<cShape>(s, "read_a_cPart memory allocation failed");
        if (!part.shapes)
            return false;
        for (int i = 0; i < s; ++i)
            if (!readShape(r, part.shapes[i]))
                return false;
    }
    return readCombi(r, part.combi) &&
           read(r, &part.arrayX, sizeof part.arrayX, "cArray read error") &&
           read(r, &part.arrayY, sizeof part.arrayY, "cArray read error");
}

// Reads one part; on failure what it had allocated is freed at once.
bool readPart(const Reader& r, cPart& part) {
    // Starting from an empty part lets freePart run after a failure at any depth, even when the
    // head itself could not be read.
    part = cPart{};
    if (readPartBody(r, part))
        return true;
    freePart(part);
    return false;
}

// Opens a file of the data folder for binary reading and reads its count; nullptr after the
// message (`report` false: an open failure is silent).
FILE* openCountedFnparts(const char* name, std::string& path, std::int32_t& count,
                         const char* countText, bool reportOpen) {
    // The path is set before the open, so callers can name the file in their own messages.
    NsMakeDataPath(name, path);
    FILE* f = textfile::open(path, "rb");
    if (!f) {
        if (reportOpen)
            nsdata::showFileError(path, errno);
        return nullptr;
    }
    if (!nsdata::readExact(f, &count, sizeof count)) {
        std::fclose(f);
        disp_error(countText);
        return nullptr;
    }
    return f;
}

} // namespace

// On success the caller receives an open stream placed at the first record and has to close it. On
// failure the stream is null and the count 0.
int NsOpen_r_FNLOC(FILE*& stream, int& count) {
    stream = nullptr;
    count = 0;
    std::string path;
    std::int32_t n = 0;
    FILE* f = openCountedFnparts("FNLOC.DAT", path, n, "Number of FNLOC.DAT read error", true);
    if (!f)
        return 0;
    const long long size = nsdata::fileSize(f);
    if (!countFits(path, n, kNsNoLimit)) {
        std::fclose(f);
        return 0;
    }
    // Whole records behind the 4-byte count; the division drops a partial one. A file with room
    // for two and a half records holds 2, so a count of 3 is refused, while surplus records are
    // accepted.
    const long long held =
        size < 4 ? 0 : (size - 4) / static_cast<long long>(sizeof(NsFnLocRecord));
    if (held < n) {
        std::fclose(f);
        char why[64];
        std::snprintf(why, sizeof why, "the file ends after %lld records", held);
        reportBrokenFnparts(path, n, why);
        return 0;
    }
    stream = f;
    count = n;
    return 1;
}

int NsLoad_FNPARTSR(int& count, r_cPart* records, int capacity) {
    count = 0;
    std::string path;
    std::int32_t n = 0;
    FILE* f =
        openCountedFnparts("FNPARTSR.DAT", path, n, "Number of FNPARTSR.DAT read error", false);
    if (!f)
        return 0;
    // A null table counts as capacity 0, so only a file with no records passes.
    if (!countFits(path, n, records ? capacity : 0)) {
        std::fclose(f);
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        if (!nsdata::readExact(f, &records[i], sizeof(r_cPart))) {
            std::fclose(f);
            disp_error("r_cPart read error");
            return 0;
        }
    }
    std::fclose(f);
    count = n;
    return 1;
}

// Loads all parts or none: the count is set only at the end, and a failure frees the parts already
// read. A zero loadPoints keeps the structure but leaves every outline without cells.
int NsLoad_FNPARTS(int& count, cPart* parts, std::int16_t loadPoints, int capacity) {
    count = 0;
    std::string path;
    std::int32_t n = 0;
    FILE* f = openCountedFnparts("FNPARTS.DAT", path, n, "Number of FNPARTS.DAT read error", true);
    if (!f)
        return 0;
    if (!countFits(path, n, parts ? capacity : 0)) {
        std::fclose(f);
        return 0;
    }
    // Reading goes on from the current position, so fileSize must leave the stream just behind the
    // count.
    const Reader r{f, loadPoints != 0, nsdata::fileSize(f)};
    for (int i = 0; i < n; ++i) {
        if (!readPart(r, parts[i])) {
            // Part i has already been freed by readPart, so only those before it remain: a failure
            // at i = 2 frees parts 0 and 1.
            NsFreeParts(i, parts);
            std::fclose(f);
            return 0;
        }
    }
    std::fclose(f);
    count = n;
    return 1;
}

// Frees what the parts own, not the table, which stays with the caller. The count must not exceed
// the number of parts loaded or initialised.
void NsFreeParts(int n, cPart* parts) {
    if (!parts)
        return;
    for (int i = 0; i < n; ++i)
        freePart(parts[i]);
}
