// The exact-geometry checker: the engine's result files, the placed copies with their true
// outlines, the overlap, sheet and count checks and the report.
#include "engine/bench/nestcheck.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace nestcheck {

namespace {

using corestage::Length;
using corestage::Outline;
using corestage::Point;

// Two copies overlap when they share more than this area (square lengths: 1e-6 of a square
// unit), so that rounding of turned outlines cannot count as an overlap.
constexpr double kOverlapArea = 100.0;

// Drives one record file through its open, read and close functions. The open call yields both the
// stream and the record count, so the vector gets its full size before any record is read. The
// stream is closed on the success path and on a short read; after a failed read, `out` keeps its
// full size with the remaining records still default.
template <class R, class Open, class Read, class Close>
bool read_family(std::vector<R>& out, Open open, Read read, Close close, const char* name,
                 std::string& error) {
    FILE* stream = nullptr;
    int count = 0;
    if (!open(stream, count, kNsNoLimit)) {
        error = std::string(name) + " cannot be read";
        return false;
    }
    out.resize(static_cast<size_t>(count));
    for (R& r : out) {
        if (!read(r, stream)) {
            close(stream);
            error = std::string(name) + " ends early";
            return false;
        }
    }
    close(stream);
    return true;
}

// Works on a copy because the same shape of a part is placed many times and must stay at its own
// origin. The holes move by the same offset as the outer ring, otherwise they would no longer cut
// the right area out of the placed part.
Outline moved(const Outline& o, Length dx, Length dy) {
    Outline out = o;
    for (Point& p : out.outer) {
        p.x += dx;
        p.y += dy;
    }
    for (corestage::Ring& h : out.holes)
        for (Point& p : h) {
            p.x += dx;
            p.y += dy;
        }
    return out;
}

// Rounds to the nearest whole length, halves away from zero. The array copies need it because
// their pitches and offsets are real numbers; single and combination copies are computed in whole
// cells and skip it.
Length to_length(double real) {
    return std::llround(real * corestage::kLengthPerUnit);
}

// Each ring becomes a path of its own, outer ring first. The direction in which a ring runs does
// not matter here, since SharedArea fills by the even-odd rule and a ring inside the outer one
// counts as a hole either way.
ClipperLib::Paths paths_of(const Outline& o) {
    ClipperLib::Paths paths;
    auto add = [&](const corestage::Ring& r) {
        ClipperLib::Path path;
        for (const Point& p : r)
            path.emplace_back(p.x, p.y);
        paths.push_back(std::move(path));
    };
    add(o.outer);
    for (const corestage::Ring& h : o.holes)
        add(h);
    return paths;
}

// The comparisons are strict, so boxes that only share an edge do not count: with a from x 0 to 10
// and b from 10 to 20, b.x0 < a.x1 is 10 < 10 and fails. Check uses this as a cheap test before
// the polygon intersection.
bool boxes_overlap(const corestage::Box& a, const corestage::Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The result holds at most 511 characters; snprintf cuts longer text and still terminates it. The
// arguments go straight to a C variadic function, so strings must be passed as c_str().
std::string format(const char* fmt, auto... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

// The copies of one FNLOC entry: shape index and corner in lengths, as the engine lays them out.
struct Copy {
    // Index into CheckPart::shapes, copied from the records unchecked; Check tests its range
    // before using it.
    int shape;
    Length x, y;
};

// Turns one location entry into the copies it stands for, appended to `copies`. Type 0 is a single
// copy, 1 the part's combination, 2 an x array and 3 a y array. Another type fails with `error`
// set and nothing appended.
bool expand_entry(const CheckJob& job, const NsFnLocRecord& e, const CheckPart& part,
                  std::vector<Copy>& copies, std::string& error) {
    const Length X = static_cast<Length>(e.x) * job.cell, Y = static_cast<Length>(e.y) * job.cell;
    const std::int32_t type = e.type;
    if (type == 0) {
        copies.push_back(Copy{e.shape, X, Y});
        return true;
    }
    // The members carry their own shape and a cell offset from the entry's corner, so the entry's
    // shape field plays no part here.
    if (type == 1) {
        for (const corestage::FnPlacement& m : part.members)
            copies.push_back(Copy{m.shape, X + static_cast<Length>(m.x) * job.cell,
                                  Y + static_cast<Length>(m.y) * job.cell});
        return true;
    }
    // Refusing other types at this point lets the code below treat "not 2" as a y array.
    if (type != 2 && type != 3) {
        error = format("type %d", static_cast<int>(type));
        return false;
    }
    const int rows = e.rows, odd = e.oddItems, even = e.evenItems;
    // Arrays are laid out in real units and each copy is rounded once at the end. Rounding the
    // pitch first would multiply its error by the item number along a row.
    const double cellUnit = static_cast<double>(job.cell) / corestage::kLengthPerUnit;
    double x0 = e.x * cellUnit, y0 = e.y * cellUnit;
    const corestage::FnArray& a = type == 2 ? part.x_array : part.y_array;
    const double* r = type == 2 ? part.real.x_array : part.real.y_array;
    // r: pitch A, pitch B, offset A x, offset A y, offset B x, offset B y, then for x arrays the
    // row shift and row pitch, for y arrays the column pitch and column shift.
    for (int j = 1; j <= rows; ++j) {
        // Staggered arrays repeat shape A alone. Rows count from 1, odd rows take `odd` items and
        // even rows `even` items with a shift along the row. With 3 rows, odd 4 and even 3, the
        // result is 4 + 3 + 4 = 11 copies.
        if (a.staggered != 0) {
            const int items = j % 2 == 1 ? odd : even;
            for (int k = 0; k < items; ++k) {
                if (type == 2)
                    copies.push_back(
                        Copy{a.shape_a, to_length(x0 + (j % 2 == 0 ? r[6] : 0.0) + r[2] + k * r[0]),
                             to_length(y0 + r[3])});
                else
                    copies.push_back(
                        Copy{a.shape_a, to_length(x0 + r[2]),
                             to_length(y0 + (j % 2 == 0 ? r[7] : 0.0) + r[3] + k * r[0])});
            }
        } else {
            // Without stagger, A and B alternate within a row, and `odd` is the item count of each
            // row, whatever its number. Each shape has its own pitch and offset: k = 1 and 3 are A
            // at steps 0 and 1 of pitch A, k = 2 and 4 are B at steps 0 and 1 of pitch B.
            for (int k = 1; k <= odd; ++k) {
                const bool isA = k % 2 == 1;
                // `along` is the coordinate in the row's direction and `across` the fixed one. For
                // an x array they are x and y, taking r[2] and r[3] for A; for a y array they
                // swap, taking r[3] and r[2]. B uses r[4] and r[5] in the same way.
                const double along = isA ? r[2 + (type == 2 ? 0 : 1)] + r[0] * ((k - 1) / 2)
                                         : r[4 + (type == 2 ? 0 : 1)] + r[1] * (k / 2 - 1);
                const double across = isA ? r[type == 2 ? 3 : 2] : r[type == 2 ? 5 : 4];
                const int shape = isA ? a.shape_a : a.shape_b;
                if (type == 2)
                    copies.push_back(Copy{shape, to_length(x0 + along), to_length(y0 + across)});
                else
                    copies.push_back(Copy{shape, to_length(x0 + across), to_length(y0 + along)});
            }
        }
        // Moves the origin to the next row: upwards in y for an x array, along x for a y array.
        // The same two values serve the stagger with their roles exchanged, r[6] shifting even
        // rows of x arrays and r[7] those of y arrays.
        if (type == 2)
            y0 += r[7];
        else
            x0 += r[6];
    }
    return true;
}

} // namespace

int Report::count(Fault::Kind kind) const {
    return static_cast<int>(std::count_if(faults.begin(), faults.end(),
                                          [&](const Fault& f) { return f.kind == kind; }));
}

CheckPart CheckPartOf(const corestage::BuiltPart& built) {
    CheckPart part;
    part.name = built.part.name;
    part.shapes = built.shapes;
    part.members = built.part.combination.members;
    part.x_array = built.part.x_array;
    part.y_array = built.part.y_array;
    part.real = built.real;
    part.area = built.area;
    part.demand = built.part.quantity;
    return part;
}

// Rebuilds the job in the order of FNPARTS.DAT, so that the part numbers in the location records
// index job.parts. The job is reset first, and on failure it may be left partly filled, so callers
// must test the return value.
bool ProgramCheckJob(const corestage::StageCode& code, CheckJob& job, std::string& error) {
    job = CheckJob{};
    corestage::GridSpec grid;
    corestage::WireJoint joint;
    std::vector<corestage::JobPart> parts;
    if (!corestage::ReadRunGrid(grid) || !corestage::ReadWireJoint(joint) ||
        !corestage::ListJobParts(code, parts)) {
        error = "the staged job cannot be read";
        return false;
    }
    job.cell = grid.cell;
    std::vector<cPart> written(kNsMaxFnParts);
    int count = 0;
    if (!NsLoad_FNPARTS(count, written.data(), 0)) {
        error = "FNPARTS.DAT cannot be read";
        return false;
    }
    // Nothing but the shape counts is needed from the loaded parts. Copying them out first allows
    // the parts to be freed at once, and the returns further down then have nothing to release.
    std::vector<int> shapeCounts;
    for (int i = 0; i < count; ++i)
        shapeCounts.push_back(written[static_cast<size_t>(i)].head.shapes);
    NsFreeParts(count, written.data());
    // Staged parts and file records are paired by position below, so the two counts must agree
    // before shapeCounts[i] is used.
    if (shapeCounts.size() != parts.size()) {
        error = format("FNPARTS.DAT holds %d parts, the staged job %zu", count, parts.size());
        return false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        corestage::PartSpec desc = corestage::JobPartSpec(parts[i], i);
        desc.shape_count = shapeCounts[i];
        corestage::BuiltPart built;
        // The order matters: PartOutline fills desc.outline, which BuildPart then takes as its
        // input. Either one failing ends the job with whatever it left in `error`.
        if (!corestage::PartOutline(parts[i], joint, desc.outline, error) ||
            !corestage::BuildPart(desc, grid, built, error))
            return false;
        job.parts.push_back(CheckPartOf(built));
    }
    NsTmpRecord records[kNsMaxTmpRecords];
    int total = 0;
    std::int16_t half = 0;
    if (!NsLoadNSTTMP(total, half, records, 1)) {
        error = "NSTTMP.DAT cannot be read";
        return false;
    }
    // Kept in file order, because the quantity records name a part by its number in this list.
    for (int i = 0; i < half; ++i)
        job.tmp_names.push_back(nsfield::str(records[i].program_name));
    return true;
}

// Replaces `result` with the contents of the four files and stops at the first one that fails. The
// records are taken as they stand; their part, pattern and shape numbers are tested in Check.
bool ReadResult(NestResult& result, std::string& error) {
    result = NestResult{};
    if (!read_family(
            result.patterns, NsOpen_r_NSTPTRN,
            [](NsPtrnRecord& r, FILE* f) { return NsRead_NSTPTRN(r, f); }, NsClose_NSTPTRN,
            "NSTPTRN.DAT", error) ||
        !read_family(result.quantities, NsOpen_r_NSTQNTY, NsRead_NSTQNTY, NsClose_NSTQNTY,
                     "NSTQNTY.DAT", error) ||
        !read_family(result.locations, NsOpen_r_NSTLOC, NsRead_NSTLOC, NsClose_NSTLOC, "NSTLOC.DAT",
                     error))
        return false;
    FILE* stream = nullptr;
    int count = 0;
    if (!NsOpen_r_FNLOC(stream, count)) {
        error = "FNLOC.DAT cannot be read";
        return false;
    }
    result.entries.resize(static_cast<size_t>(count));
    // The whole table is read in one call straight into the records, so NsFnLocRecord must match
    // the file's layout byte for byte. fread counts complete records, so a file cut off in the
    // middle of one gives a smaller number. With no entries both sides are 0 and the read
    // succeeds.
    const size_t got =
        std::fread(result.entries.data(), sizeof(NsFnLocRecord), result.entries.size(), stream);
    std::fclose(stream);
    if (got != result.entries.size()) {
        error = "FNLOC.DAT ends early";
        return false;
    }
    return true;
}

// Intersects the two outlines and adds up the signed areas of the resulting paths. Clipper gives
// holes the opposite orientation to outer paths, so their areas are subtracted: a shared square of
// 10 x 10 with a 4 x 4 hole yields 100 - 16 = 84.
double SharedArea(const Outline& a, const Outline& b) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths_of(a), ClipperLib::ptSubject, true);
    clipper.AddPaths(paths_of(b), ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftEvenOdd,
                    ClipperLib::pftEvenOdd);
    double area = 0;
    for (const ClipperLib::Path& p : solution)
        area += ClipperLib::Area(p);
    return std::max(area, 0.0);
}

// Works in three passes: the entries are expanded and sorted onto their sheets, each sheet is
// checked and measured, and the totals are held against the demand. Faults are collected and the
// check carries on, so one run reports problems from all passes.
Report Check(const CheckJob& job, const NestResult& result) {
    Report report;
    auto fault = [&](Fault::Kind kind, int pattern, std::string text) {
        report.faults.push_back(Fault{kind, pattern, std::move(text)});
    };
    // emplace keeps the first entry, so if two parts share a name, quantity records with that name
    // are credited to the earlier one.
    std::map<std::string, int> byName; // part name -> position in FNPARTS.DAT
    for (size_t i = 0; i < job.parts.size(); ++i) {
        byName.emplace(job.parts[i].name, static_cast<int>(i));
        report.wanted += job.parts[i].demand;
    }
    std::vector<long> nestedOf(job.parts.size(), 0);

    const int patterns = static_cast<int>(result.patterns.size());
    std::vector<std::vector<Placed>> onSheet(static_cast<size_t>(patterns));
    for (size_t i = 0; i < result.entries.size(); ++i) {
        const NsFnLocRecord& e = result.entries[i];
        // Patterns and parts count from 1 in the file. The part is made an index here, while the
        // pattern keeps its number for the messages and is reduced by 1 when it indexes onSheet.
        const int pattern = e.pattern, part = e.part - 1;
        if (pattern < 1 || pattern > patterns) {
            fault(Fault::Kind::Record, pattern,
                  format("FNLOC.DAT record %zu: pattern %d of %d", i + 1, pattern, patterns));
            continue;
        }
        if (part < 0 || part >= static_cast<int>(job.parts.size())) {
            fault(
                Fault::Kind::Record, pattern,
                format("FNLOC.DAT record %zu: part %d of %zu", i + 1, part + 1, job.parts.size()));
            continue;
        }
        const CheckPart& p = job.parts[static_cast<size_t>(part)];
        std::vector<Copy> copies;
        std::string error;
        if (!expand_entry(job, e, p, copies, error)) {
            fault(Fault::Kind::Record, pattern,
                  format("FNLOC.DAT record %zu: %s", i + 1, error.c_str()));
            continue;
        }
        for (const Copy& c : copies) {
            // A bad orientation drops this one copy and keeps the others of the entry. The dropped
            // copy is also absent from the placed count that is compared with the quantity
            // records.
            if (c.shape < 0 || c.shape >= static_cast<int>(p.shapes.size())) {
                fault(Fault::Kind::Record, pattern,
                      format("FNLOC.DAT record %zu: orientation %d of part %s", i + 1, c.shape,
                             p.name.c_str()));
                continue;
            }
            Placed placed;
            placed.pattern = pattern;
            placed.entry = static_cast<int>(i);
            placed.part = part;
            placed.shape = c.shape;
            // Each shape's box starts at (0, 0), so shifting by the copy's corner puts the lower
            // left corner of its box exactly there.
            placed.outline = moved(p.shapes[static_cast<size_t>(c.shape)], c.x, c.y);
            onSheet[static_cast<size_t>(pattern - 1)].push_back(std::move(placed));
        }
    }

    for (int pi = 0; pi < patterns; ++pi) {
        const NsPtrnRecord& ptrn = result.patterns[static_cast<size_t>(pi)];
        const int number = pi + 1;
        std::vector<Placed>& placed = onSheet[static_cast<size_t>(pi)];
        const Length L = static_cast<Length>(ptrn.sheet_x) * corestage::kLengthPerThousandth;
        const Length W = static_cast<Length>(ptrn.sheet_y) * corestage::kLengthPerThousandth;

        SheetReport sheet;
        sheet.pattern = number;
        sheet.name = nsfield::str(ptrn.pattern_name);
        sheet.sheets = ptrn.sheet_count;
        sheet.length = static_cast<double>(L) / corestage::kLengthPerUnit;
        sheet.width = static_cast<double>(W) / corestage::kLengthPerUnit;
        sheet.copies = static_cast<int>(placed.size());

        // Runs parallel to `placed`: boxes[i] belongs to placed[i], which the pair loop below
        // relies on.
        std::vector<corestage::Box> boxes;
        double area = 0;
        Length reach = 0;
        std::vector<int> copies(job.parts.size(), 0);
        for (const Placed& c : placed) {
            const corestage::Box b = corestage::OutlineBox(c.outline);
            boxes.push_back(b);
            area += job.parts[static_cast<size_t>(c.part)].area;
            reach = std::max(reach, b.x1);
            ++copies[static_cast<size_t>(c.part)];
            // The sheet is a rectangle from (0, 0) to (L, W), so testing the box is as exact as
            // testing the outline. A part that ends precisely on an edge passes.
            if (b.x0 < 0 || b.y0 < 0 || b.x1 > L || b.y1 > W)
                fault(Fault::Kind::Outside, number,
                      format("sheet %d: part %s (FNLOC.DAT record %d) reaches (%.4f, %.4f) to "
                             "(%.4f, %.4f) on a sheet of %.4f x %.4f",
                             number, job.parts[static_cast<size_t>(c.part)].name.c_str(),
                             c.entry + 1, b.x0 / corestage::kLengthPerUnit,
                             b.y0 / corestage::kLengthPerUnit, b.x1 / corestage::kLengthPerUnit,
                             b.y1 / corestage::kLengthPerUnit, sheet.length, sheet.width));
        }
        // Takes each pair once, which for 100 copies means 4950 pairs, so the box test comes first
        // to spare most distant pairs the polygon intersection.
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j) {
                if (!boxes_overlap(boxes[i], boxes[j]))
                    continue;
                const double shared = SharedArea(placed[i].outline, placed[j].outline);
                if (shared > kOverlapArea)
                    fault(Fault::Kind::Overlap, number,
                          format("sheet %d: part %s (FNLOC.DAT record %d) and part %s (record %d) "
                                 "share %.6f square units",
                                 number,
                                 job.parts[static_cast<size_t>(placed[i].part)].name.c_str(),
                                 placed[i].entry + 1,
                                 job.parts[static_cast<size_t>(placed[j].part)].name.c_str(),
                                 placed[j].entry + 1,
                                 shared / (corestage::kLengthPerUnit * corestage::kLengthPerUnit)));
            }

        // The copies against the quantity records of the pattern.
        std::vector<int> recorded(job.parts.size(), 0);
        int kinds = 0;
        for (const NsQntyRecord& q : result.quantities) {
            if (q.pattern != number)
                continue;
            // Counted before the part is looked up, because the pattern's kind_count is compared
            // with the number of records, including those that name an unknown part.
            ++kinds;
            // This number refers to the part records, not to FNPARTS.DAT. It is translated through
            // the name: part 3 gives tmp_names[2], and byName turns that name into the position in
            // job.parts.
            const int index = q.part - 1;
            if (index < 0 || index >= static_cast<int>(job.tmp_names.size())) {
                fault(Fault::Kind::Record, number,
                      format("NSTQNTY.DAT: sheet %d names part record %d", number, int{q.part}));
                continue;
            }
            const auto found = byName.find(job.tmp_names[static_cast<size_t>(index)]);
            if (found == byName.end()) {
                fault(Fault::Kind::Record, number,
                      "NSTQNTY.DAT: no part " + job.tmp_names[static_cast<size_t>(index)]);
                continue;
            }
            recorded[static_cast<size_t>(found->second)] += q.per_sheet;
        }
        // Runs over all parts of the job, so it catches a part that is recorded but not placed as
        // well as the reverse.
        for (size_t k = 0; k < job.parts.size(); ++k) {
            if (copies[k] != recorded[k])
                fault(Fault::Kind::Count, number,
                      format("sheet %d: part %s has %d copies placed, NSTQNTY.DAT counts %d",
                             number, job.parts[k].name.c_str(), copies[k], recorded[k]));
            nestedOf[k] += static_cast<long>(copies[k]) * ptrn.sheet_count;
        }
        const int locations = static_cast<int>(
            std::count_if(result.locations.begin(), result.locations.end(),
                          [&](const NsLocRecord& l) { return l.pattern == number; }));
        if (locations != ptrn.location_count || kinds != ptrn.kind_count)
            fault(Fault::Kind::Count, number,
                  format("sheet %d: %d NSTLOC.DAT and %d NSTQNTY.DAT records, NSTPTRN.DAT counts "
                         "%d and %d",
                         number, locations, kinds, int{ptrn.location_count}, int{ptrn.kind_count}));

        // Multiplied as doubles, as are the areas below. A sheet without area gets density 0
        // instead of a division by zero.
        const double sheetArea = static_cast<double>(L) * static_cast<double>(W);
        sheet.density = sheetArea > 0 ? area / sheetArea * 100.0 : 0.0;
        sheet.used_length = static_cast<double>(reach) / corestage::kLengthPerUnit;
        // Measures against the strip up to the farthest part instead of the whole sheet. Parts of
        // area 600 on a 100 x 10 sheet give a density of 60 %, and with a reach of 80 they give 75
        // % here.
        sheet.used_density =
            reach > 0 && W > 0
                ? area / (static_cast<double>(reach) * static_cast<double>(W)) * 100.0
                : 0.0;
        // Sums the entries' boxes, whose sides are in cells, as square lengths. It reads the
        // records themselves, so an entry refused during expansion still adds its box although its
        // parts add no area.
        double blocks = 0;
        for (const NsFnLocRecord& e : result.entries)
            if (e.pattern == number)
                blocks += static_cast<double>(e.width) * job.cell * static_cast<double>(e.height) *
                          job.cell;
        // The two figures split the used density: block_cover times block_fill, divided by 100,
        // gives used_density again. Both stay 0 when there is nothing to divide by.
        if (blocks > 0 && reach > 0 && W > 0) {
            sheet.block_cover =
                blocks / (static_cast<double>(reach) * static_cast<double>(W)) * 100.0;
            sheet.block_fill = area / blocks * 100.0;
        }
        report.sheets.push_back(sheet);
        // The outlines are moved out, so this has to remain the last use of `placed`. The report
        // therefore lists the copies sheet by sheet.
        for (Placed& c : placed)
            report.placed.push_back(std::move(c));
    }
    for (size_t k = 0; k < job.parts.size(); ++k) {
        report.nested += nestedOf[k];
        // Placing more than the demand is a fault; placing fewer is not, and shows up just in the
        // nested and wanted totals. Pattern 0 marks a fault that belongs to no single sheet.
        if (nestedOf[k] > job.parts[k].demand)
            fault(Fault::Kind::Count, 0,
                  format("part %s: %ld nested, %d wanted", job.parts[k].name.c_str(), nestedOf[k],
                         job.parts[k].demand));
    }
    return report;
}

// The sheet lines come first, then the totals, then the fault texts in the order Check found them.
// The texts are appended directly and do not pass through format again, so a percent sign in a
// part name is harmless.
std::string Format(const Report& report) {
    std::string out;
    for (const SheetReport& s : report.sheets)
        out += format("sheet %d %s: %d x %.1f x %.1f, %d parts, density %.2f %%, used length %.1f, "
                      "density over the used length %.2f %% (blocks cover %.2f %% of it, the parts "
                      "fill %.2f %% of the blocks)\n",
                      s.pattern, s.name.c_str(), s.sheets, s.length, s.width, s.copies, s.density,
                      s.used_length, s.used_density, s.block_cover, s.block_fill);
    out += format("nested %ld of %ld parts; overlaps %d, outside the sheet %d, count faults %d, "
                  "broken records %d\n",
                  report.nested, report.wanted, report.count(Fault::Kind::Overlap),
                  report.count(Fault::Kind::Outside), report.count(Fault::Kind::Count),
                  report.count(Fault::Kind::Record));
    for (const Fault& f : report.faults)
        out += f.text + "\n";
    return out;
}

} // namespace nestcheck
