// The record files every export reads whole.
#include "extlibs/arrangelink/lerecords.h"

#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"

#include <new>

namespace arrangelink {

namespace {

void error(const std::string& text) {
    disp_error(text.c_str());
}

// Reads every record of a count-prefixed file: "Fatal error: Fail to open <file> for reading",
// the limit (0: none), `allocText` when the table cannot be had, "Fatal error: Fail to read
// <file>".
template <class R, class Open, class Read, class Close>
int readAll(std::vector<R>& out, const char* file, int limit, Open open, Read read, Close close,
            const char* allocText) {
    // Emptied before the open, so a file that cannot be opened or is over the limit leaves the
    // caller no records of an earlier call.
    out.clear();
    FILE* f = nullptr;
    int count = 0;
    if (!open(f, count)) {
        error(NsFormat("Fatal error: Fail to open %s for reading", file));
        return 0;
    }
    // Checked before memory is taken for the table. A count equal to the limit passes: with a
    // limit of 999, 1000 records are the first refused.
    if (limit > 0 && count > limit) {
        close(f);
        refuseLimit(file, count, limit);
        return 0;
    }
    try {
        out.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        close(f);
        if (allocText)
            error(allocText);
        return 0;
    }
    // The table already has its final size and is filled in place. One failed read empties it
    // again, so the caller gets the whole file or nothing.
    for (R& r : out) {
        if (!read(r, f)) {
            close(f);
            out.clear();
            error(NsFormat("Fatal error: Fail to read %s", file));
            return 0;
        }
    }
    close(f);
    return 1;
}

} // namespace

void refuseLimit(const char* file, int count, int limit) {
    error(NsFormat("Fatal error: %s holds %d records, more than %d", file, count, limit));
}

int readPatterns(std::vector<NsPtrnRecord>& out) {
    return readAll(
        out, "NSTPTRN.DAT", kLeMaxPatterns,
        [](FILE*& f, int& n) { return NsOpen_r_NSTPTRN(f, n, kNsNoLimit); },
        [](NsPtrnRecord& r, FILE* f) { return NsRead_NSTPTRN(r, f); },
        [](FILE* f) { NsClose_NSTPTRN(f); }, nullptr);
}

int readStock(std::vector<LeSheet>& out) {
    return readAll(
        out, "STOCKENROLL.DAT", 0, [](FILE*& f, int& n) { return NsOpen_r_STOCKENROLL(f, n); },
        [](LeSheet& r, FILE* f) { return NsRead_STOCKENROLL(r, f); },
        [](FILE* f) { NsClose_STOCKENROLL(f); },
        "Fatal error: Fail to allocate memory for STOCKENROLL");
}

int readPartTable(std::vector<NsTmpRecord>& out) {
    return readAll(
        out, "NSTTMP.DAT", kLeMaxPartRecords,
        [](FILE*& f, int& n) { return NsOpen_r_NSTTMP(f, n, kNsNoLimit); },
        [](NsTmpRecord& r, FILE* f) { return NsRead_NSTTMP(r, f); },
        [](FILE* f) { NsClose_NSTTMP(f); }, nullptr);
}

int readLocations(std::vector<NsLocRecord>& out) {
    return readAll(
        out, "NSTLOC.DAT", 0, [](FILE*& f, int& n) { return NsOpen_r_NSTLOC(f, n); },
        [](NsLocRecord& r, FILE* f) { return NsRead_NSTLOC(r, f); },
        [](FILE* f) { NsClose_NSTLOC(f); }, "Fatal error: Fail to allocate memory for NSTLOC");
}

int readFnLoc(std::vector<NsFnLocRecord>& out) {
    FILE* f = nullptr;
    int count = 0;
    if (!NsOpen_r_FNLOC(f, count)) {
        error("Fatal error: Fail to open FNLOC.DAT for reading");
        return 0;
    }
    try {
        out.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        error("Fatal error: Fail to allocate memory for FNLOC");
        return 0;
    }
    // All records are taken in one read, so the file must hold them just as NsFnLocRecord lies in
    // memory. An empty table counts as read without calling fread, as data() may then be null.
    const std::size_t bytes = out.size() * sizeof(NsFnLocRecord);
    const bool ok = bytes == 0 || std::fread(out.data(), 1, bytes, f) == bytes;
    std::fclose(f);
    if (!ok) {
        error("Fatal error: Fail to read FNLOC.DAT");
        return 0;
    }
    return 1;
}

template <class R> PatternRecords<R>::~PatternRecords() {
    // A failed index has closed the file itself and set file_ to null, which keeps it from being
    // closed twice.
    if (file_)
        close_(file_);
}

// Takes over the open file, which stays open for records() unless the pass fails. One pass notes
// runs of neighbouring record positions for each pattern instead of the records themselves. If the
// records belong to patterns 1, 1, 2, 1, pattern 1 gets the runs {0, 2} and {3, 1}, and pattern 2
// gets {2, 1}.
template <class R>
int PatternRecords<R>::index(FILE* file, int count, std::size_t patterns, ReadOne read, Close close,
                             const char* readFailText) {
    file_ = file;
    read_ = read;
    close_ = close;
    readFailText_ = readFailText;
    start_ = std::ftell(file);
    // One slot more than there are patterns, so a pattern number from 1 up is the index itself and
    // slot 0 stays empty.
    runs_.assign(patterns + 1, {});
    R r;
    for (int i = 0; i < count; ++i) {
        if (start_ < 0 || !read(r, file)) {
            close(file);
            file_ = nullptr;
            error(readFailText);
            return 0;
        }
        // Records of patterns outside the range are left out, but i still moves on, so the
        // positions of later records stay right.
        if (r.pattern < 1 || static_cast<std::size_t>(r.pattern) > patterns)
            continue;
        std::vector<Run>& runs = runs_[static_cast<std::size_t>(r.pattern)];
        const auto at = static_cast<std::uint32_t>(i);
        if (!runs.empty() && runs.back().first + runs.back().count == at)
            ++runs.back().count;
        else
            runs.push_back({at, 1});
    }
    return 1;
}

// Needs an index call that succeeded, as it seeks in that file. A pattern beyond the table or
// without records gives 1 and an empty out. After a failure out may hold part of the records, so
// use it only when the result is 1.
template <class R> int PatternRecords<R>::records(std::size_t pattern, std::vector<R>& out) {
    out.clear();
    if (pattern >= runs_.size())
        return 1;
    for (const Run& run : runs_[pattern]) {
        // The offset is worked out, not stored, so it is right only while read_ takes exactly
        // sizeof(R) bytes for each record.
        const long at = start_ + static_cast<long>(run.first) * static_cast<long>(sizeof(R));
        if (std::fseek(file_, at, SEEK_SET) != 0) {
            error(readFailText_);
            return 0;
        }
        for (std::uint32_t k = 0; k < run.count; ++k) {
            out.emplace_back();
            if (!read_(out.back(), file_)) {
                error(readFailText_);
                return 0;
            }
        }
    }
    return 1;
}

// The members are defined in this source, so a further record type needs its own instantiation
// here to link.
template class PatternRecords<NsLocRecord>;
template class PatternRecords<NsFnLocRecord>;

namespace {

// Opens a location file (0 after `openFailText`) and reads it once for its patterns.
template <class R>
int openByPattern(PatternRecords<R>& out, std::size_t patterns, int (*open)(FILE*&, int&),
                  typename PatternRecords<R>::ReadOne read, typename PatternRecords<R>::Close close,
                  const char* openFailText, const char* readFailText) {
    FILE* f = nullptr;
    int count = 0;
    if (!open(f, count)) {
        error(openFailText);
        return 0;
    }
    return out.index(f, count, patterns, read, close, readFailText);
}

} // namespace

int readLocationsByPattern(PatternRecords<NsLocRecord>& out, std::size_t patterns) {
    return openByPattern<NsLocRecord>(
        out, patterns, [](FILE*& f, int& n) { return NsOpen_r_NSTLOC(f, n); },
        [](NsLocRecord& r, FILE* f) { return NsRead_NSTLOC(r, f); },
        [](FILE* f) { NsClose_NSTLOC(f); }, "Fatal error: Fail to open NSTLOC.DAT for reading",
        "Fatal error: Fail to read NSTLOC.DAT");
}

int readFnLocByPattern(PatternRecords<NsFnLocRecord>& out, std::size_t patterns) {
    return openByPattern<NsFnLocRecord>(
        out, patterns, [](FILE*& f, int& n) { return NsOpen_r_FNLOC(f, n); },
        [](NsFnLocRecord& r, FILE* f) { return std::fread(&r, sizeof r, 1, f) == 1 ? 1 : 0; },
        [](FILE* f) { std::fclose(f); }, "Fatal error: Fail to open FNLOC.DAT for reading",
        "Fatal error: Fail to read FNLOC.DAT");
}

} // namespace arrangelink
