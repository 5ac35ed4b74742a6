// The validator of a nest result.
#include "engine/validate/nestvalidate.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "engine/core/fnstate.h"
#include "engine/core/geometry.h"
#include "engine/core/nesttable.h"
#include "engine/core/partfiles.h"
#include "engine/core/parttable.h"
#include "platform/textfile/textfile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace nestvalidate {

namespace {

// Validation runs in one direction: the job is loaded into the engine's global tables, the four
// result files are read whole into vectors, and then the patterns are checked one after another
// against them. The pattern's number, its position in NSTPTRN.DAT from 1, ties the records of the
// other three files to it. Checks add a line to the report and go on where they can; only
// unreadable input ends the run early. The per-part totals gathered along the way are compared
// with the quantities after the last pattern, and the finished report is then turned into text by
// separate functions.
struct FnlocRecord {
    int16_t pattern;
    aNestPart entry;
    int32_t x, y; // the entry's position on the sheet, thousandths
};

// Reads a counted file through the library's open, read and close calls. A failed open returns
// before the close, while a failed read still closes the file. After a failure the vector may hold
// records that were not read, so callers must drop it.
template <class R, class Open, class Read, class Close>
bool read_all(std::vector<R>& out, Open open, Read read, Close close) {
    FILE* f = nullptr;
    int count = 0;
    if (!open(f, count))
        return false;
    out.resize(static_cast<size_t>(count));
    bool ok = true;
    for (R& r : out)
        if (!read(r, f)) {
            ok = false;
            break;
        }
    close(f);
    return ok;
}

// Converts to thousandths with a bias of 0.55 of a unit before the cut toward zero, so a remainder
// of about 0.45 already rounds up: 12.3456 gives 12346 and 12.3444 gives 12344. Negative values
// mirror this.
int32_t thousandths(double v) {
    return static_cast<int32_t>((v + (v < 0 ? -0.00055 : 0.00055)) * 1000);
}

// A part of the job as its user knows it: the part name, then the work copy the engine read
// ("PANEL-B [~N002]").
std::string part_label(int index) {
    std::string name = nsfield::str(parts_list[index].part_name);
    // For a name of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole name is erased and the work copy alone becomes the label.
    name.erase(name.find_last_not_of(' ') + 1);
    std::string copy = nsfield::str(parts_list[index].program_name);
    const size_t cut = copy.find_last_of("\\:/");
    if (cut != std::string::npos)
        copy.erase(0, cut + 1);
    if (name.empty())
        return copy;
    // The bracket is left out when it would be empty or would only repeat the name.
    return copy.empty() || copy == name ? name : name + " [" + copy + "]";
}

} // namespace

std::string Report::text() const {
    std::string out;
    for (const std::string& f : faults)
        out += f + "\n";
    return out;
}

// The order matters: the configuration goes into a local first, so a failed read returns with the
// engine's tables untouched. After the resets a failure leaves them partly loaded, and the caller
// must not use them.
std::string LoadNestedJob() {
    NsFnConfRecord conf{};
    if (!Read_FNCONF(conf))
        return "FNCONF.DAT cannot be read";
    Reset_fnstate();
    Reset_part_table();
    fnconf = conf;
    const bool inch = NsCurMachineRecord().unit[0] == 'E';
    // The machine's unit picks which of the two grid units applies. Both are stored in
    // thousandths, so 1000 becomes a cell of 1.0.
    grid_unit = (inch ? conf.grid_unit : conf.grid_unit_2) / 1000.0;
    gap_a = conf.gap_a;
    gap_b = conf.gap_b;
    array_margin = static_cast<float>(conf.array_margin / 1000.0);
    int tmpCount = 0;
    // A job with no part records counts as unreadable too, so the validator does not go on with an
    // empty part table.
    if (!NsLoadNSTTMP(tmpCount, part_count, parts_list, 1) || tmpCount <= 0)
        return "NSTTMP.DAT cannot be read";
    if (!Read_FNPARTS() || !Read_FPARTSR())
        return "FNPARTS.DAT or FNPARTSR.DAT cannot be read";
    return {};
}

Report Validate_nest_result() {
    Report report;
    auto fault = [&](std::string s) { report.faults.push_back(std::move(s)); };

    // Without the job there is nothing to compare with, so the load fault is the only line of the
    // report and no pattern is listed.
    if (const std::string loaded = LoadNestedJob(); !loaded.empty()) {
        fault(loaded);
        return report;
    }
    // FNLOC.DAT names parts by their FNPARTS position, the engine's tables by part index. If two
    // indices share a position, the later one stays in the map.
    std::map<int, int> byFnparts; // FNPARTS position -> part index
    for (int i = 0; i < part_count; ++i)
        byFnparts[fnparts_number[i]] = i;

    std::vector<NsPtrnRecord> patterns;
    std::vector<NsQntyRecord> quantities;
    std::vector<NsLocRecord> locations;
    if (!read_all(
            patterns, [](FILE*& f, int& n) { return NsOpen_r_NSTPTRN(f, n) != 0; },
            [](NsPtrnRecord& r, FILE* f) { return NsRead_NSTPTRN(r, f); }, NsClose_NSTPTRN) ||
        !read_all(
            quantities, [](FILE*& f, int& n) { return NsOpen_r_NSTQNTY(f, n) != 0; },
            NsRead_NSTQNTY, NsClose_NSTQNTY) ||
        !read_all(
            locations, [](FILE*& f, int& n) { return NsOpen_r_NSTLOC(f, n) != 0; }, NsRead_NSTLOC,
            NsClose_NSTLOC)) {
        fault("NSTPTRN.DAT, NSTQNTY.DAT or NSTLOC.DAT cannot be read");
        return report;
    }

    std::string path;
    NsMakeDataPath("FNLOC.DAT", path);
    std::string bytes;
    if (!textfile::readAll(path, bytes) || bytes.size() < 4) {
        fault("FNLOC.DAT cannot be read");
        return report;
    }
    int32_t fnlocCount = 0;
    std::memcpy(&fnlocCount, bytes.data(), 4);
    // The file is a 4-byte count and records of 124 bytes, so two records make 252 bytes. The loop
    // below follows the file's size and not the stored count, so a wrong count is reported without
    // reading past the buffer, and an incomplete last record is ignored.
    const size_t records = (bytes.size() - 4) / 124;
    if ((bytes.size() - 4) % 124 != 0 || static_cast<size_t>(fnlocCount) != records)
        fault(NsFormat("FNLOC.DAT: count %d, but %zu records of 124 bytes", fnlocCount, records));
    std::vector<FnlocRecord> fnloc;
    for (size_t i = 0; i < records; ++i) {
        const char* r = bytes.data() + 4 + 124 * i;
        FnlocRecord f{};
        std::memcpy(&f.pattern, r, 2);
        std::memset(&f.entry, 0, sizeof f.entry);
        // The entry's 33 stored bytes start at offset 4 and end at offset 36 of the record. They
        // are copied straight over aNestPart, so its leading members must keep the layout of the
        // file; the rest stays zero from the memset.
        std::memcpy(&f.entry, r + 4, 33);
        std::memcpy(&f.x, r + 76, 4);
        std::memcpy(&f.y, r + 80, 4);
        fnloc.push_back(f);
    }

    const NsSetupRecord& cfg = NsConfiguration();
    // Copies of each part over all patterns, at index part number - 1. It is 64 bits wide because
    // it sums products of two stored numbers.
    std::vector<int64_t> used(static_cast<size_t>(part_count), 0);
    for (size_t k = 0; k < patterns.size(); ++k) {
        const NsPtrnRecord& p = patterns[k];
        const int number = static_cast<int>(k + 1);
        PatternSummary summary;
        summary.number = number;
        summary.name = nsfield::str(p.pattern_name);
        // A string as long as the field means no terminator was found in it: in the 9-byte field
        // NCTDAT10 fits, but NCTDAT100 fills it.
        if (summary.name.size() >= sizeof p.pattern_name)
            fault(NsFormat("pattern %d: its name fills the NSTPTRN name field without a terminator",
                           number));
        if (summary.name.empty())
            fault(NsFormat("pattern %d: its name is empty", number));
        summary.sheetX = p.sheet_x;
        summary.sheetY = p.sheet_y;
        summary.sheets = p.sheet_count;
        summary.grossYield = p.gross_yield;
        summary.netYield = p.net_yield;

        int locs = 0, kinds = 0;
        std::map<int, int32_t> perSheet;
        for (const NsQntyRecord& q : quantities)
            if (q.pattern == number) {
                ++kinds;
                // Several quantity records of one part add up here, while kinds counts each
                // record, as the check against kind_count needs.
                perSheet[q.part] += q.per_sheet;
                if (q.part >= 1 && q.part <= part_count) {
                    // per_sheet is for one sheet, so 20 copies on a pattern cut twice use 40 of
                    // the part's quantity.
                    used[static_cast<size_t>(q.part - 1)] +=
                        static_cast<int64_t>(q.per_sheet) * p.sheet_count;
                    summary.parts.push_back({part_label(q.part - 1), q.per_sheet});
                } else {
                    fault(NsFormat("pattern %d: quantity record of part %d, not a part of the job",
                                   number, q.part));
                }
            }
        for (const NsLocRecord& l : locations)
            if (l.pattern == number)
                ++locs;
        if (locs != p.location_count)
            fault(NsFormat("pattern %d: NSTPTRN names %d locations, NSTLOC.DAT holds %d", number,
                           p.location_count, locs));
        if (kinds != p.kind_count)
            fault(NsFormat("pattern %d: NSTPTRN names %d quantity records, NSTQNTY.DAT holds %d",
                           number, p.kind_count, kinds));

        // Repaint every copy of the pattern into one grid of the sheet, each cell naming the
        // FNLOC record that covers it. A copy's material is its outline as the engine paints it
        // (single shape, combination members, array items at their cells), less the inside of
        // its holes: the window fill legitimately places parts there, in any copy of any entry.
        const int32_t w = Milli_to_cells_down(p.sheet_x), h = Milli_to_cells_down(p.sheet_y);
        const int32_t trim = p.trim > 0 ? Milli_to_cells_down(p.trim) : 0;
        // One number per cell, row by row: 0 is free, otherwise the FNLOC record number from 1. A
        // sheet without cells gives an empty vector, which is not indexed because the bounds test
        // in paint then rejects every cell.
        std::vector<int32_t> owner(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0), 0);
        double usedArea = 0, fillerArea = 0, holeArea = 0;
        std::map<int, int32_t> copiesByPart;
        // One overlap and one cell outside are reported per pattern; otherwise a single shifted
        // part would give a line for each of its cells.
        bool overlapShown = false, outsideShown = false;
        for (size_t i = 0; i < fnloc.size(); ++i) {
            const FnlocRecord& f = fnloc[i];
            if (f.pattern != number)
                continue;
            auto it = byFnparts.find(f.entry.part - 1);
            if (it == byFnparts.end()) {
                fault(NsFormat("pattern %d: FNLOC record %zu names FNPARTS part %d, not in the job",
                               number, i + 1, f.entry.part));
                // A skipped record adds no copies, so the comparison with the quantity records
                // further down may report the same pattern again.
                continue;
            }
            aNestPart e = f.entry;
            // The copy of the entry now carries the part index, which Fparts, part_number and
            // Fpartsr are indexed by; f.entry keeps the FNPARTS number from 1.
            e.part = static_cast<int16_t>(it->second);
            const aPart& part = Fparts[static_cast<size_t>(e.part)];
            const std::string label = part_label(it->second);
            if (e.shape < 0 || e.shape >= part.shape_count ||
                (e.type != 0 && e.type != 1 && e.type != 2 && e.type != 3)) {
                fault(NsFormat("pattern %d: FNLOC record %zu has shape %d of type %d", number,
                               i + 1, e.shape, e.type));
                continue;
            }
            const int32_t copies = e.copies();
            // part_number + 1 is the numbering of NSTQNTY.DAT, so a part and its rotated twin are
            // counted together.
            copiesByPart[part_number[e.part] + 1] += copies;
            const aShape& s0 = part.shape(0);
            // The area in cells is the box times its fill ratio, where 10000 stands for a full
            // box: 10 x 10 at 10000 gives 100 cells. Shape 0 is used whatever shape the entry
            // places.
            const double a = static_cast<double>(s0.width) * s0.height * s0.fill_ratio / 10000.0;
            (part.filler != 0 ? fillerArea : usedArea) += a * copies;
            for (const aBound& hole : s0.holes)
                holeArea += static_cast<double>(hole.area) * copies;

            const int32_t record = static_cast<int32_t>(i + 1);
            // The corner part of a ZRN nest without "trim at the lower left corner" takes the
            // sheet's own corner, inside the trim of its two near edges.
            const NsSetupRecord& cfg = NsConfiguration();
            const bool sheetCorner = cfg.nest_type == 1 && cfg.trim_low_left == 0 &&
                                     f.entry.pos.x == 0 && f.entry.pos.y == 0;
            // Only the two near edges are relaxed. With a trim of 5 cells on a sheet 100 cells
            // wide, other parts may cover cells 5 to 94 and the corner part 0 to 94.
            const int32_t lowTrim = sheetCorner ? 0 : trim;
            int32_t painted = 0;
            auto paint = [&](int16_t shapeIndex, CellPos at) {
                // Counted before the checks, so a copy with a bad or empty shape still counts as
                // laid out and does not also raise the copy count fault.
                ++painted;
                if (shapeIndex < 0 || shapeIndex >= part.shape_count) {
                    fault(NsFormat("pattern %d: FNLOC record %zu has a copy of shape %d", number,
                                   i + 1, shapeIndex));
                    return;
                }
                const aShape& shape = part.shape(shapeIndex);
                if (shape.width <= 0 || shape.height <= 0)
                    return;
                // The copy alone in a grid of its box: its outline occupied, its holes freed.
                aGrid g(shape.width, shape.height);
                // A set bit means free: the grid starts all free, occupy clears the cells of the
                // outline, and free_holes sets the inside of the holes again. Reversing the last
                // two calls would leave the holes occupied.
                g.fill(1);
                int32_t counter = 0;
                const CellRect box{0, 0, static_cast<int16_t>(shape.width - 1),
                                   static_cast<int16_t>(shape.height - 1)};
                shape.occupy(g, box, CellPos{0, 0}, counter);
                shape.free_holes(g, counter);
                for (int32_t y = 0; y < shape.height; ++y)
                    for (int32_t x = 0; x < shape.width; ++x) {
                        if (g.bit(x, y))
                            continue;
                        const int32_t X = at.x + x, Y = at.y + y;
                        // This test must come before the access to owner, which has no cells
                        // beyond the sheet.
                        if (X < lowTrim || Y < lowTrim || X >= w - trim || Y >= h - trim) {
                            if (!outsideShown)
                                fault(
                                    NsFormat("pattern %d: FNLOC record %zu (%s) leaves the usable "
                                             "area at cell (%d, %d)",
                                             number, i + 1, label.c_str(), X, Y));
                            outsideShown = true;
                            continue;
                        }
                        int32_t& c = owner[static_cast<size_t>(Y) * w + X];
                        if (c != 0 && !overlapShown) {
                            if (c == record)
                                fault(NsFormat("pattern %d: FNLOC record %zu (%s): its copies "
                                               "overlap at cell (%d, %d)",
                                               number, i + 1, label.c_str(), X, Y));
                            else
                                fault(NsFormat("pattern %d: FNLOC record %zu (%s) overlaps another "
                                               "part, FNLOC record %d, at cell (%d, %d)",
                                               number, i + 1, label.c_str(), c, X, Y));
                            overlapShown = true;
                        }
                        // The later record takes the cell even after an overlap, so an overlap
                        // message names the record being painted first and the earlier one second.
                        c = record;
                    }
            };
            if (e.type == 0) {
                paint(e.shape, e.pos);
            } else if (e.type == 1) {
                for (const aPlacement& m : part.combi.place)
                    paint(m.shape, e.pos + CellPos{m.x, m.y});
            } else {
                Fpartsr[static_cast<size_t>(e.part)].array_item_cells(e.type, e.pos, e.array, part,
                                                                      paint);
            }
            if (painted != copies)
                fault(NsFormat(
                    "pattern %d: FNLOC record %zu (%s) stands for %d copies, %d are laid out",
                    number, i + 1, label.c_str(), copies, painted));
        }
        // Part numbers of NSTQNTY.DAT count the job's parts from 1.
        auto numbered = [&](int part) {
            return part >= 1 && part <= part_count ? part_label(part - 1)
                                                   : "part " + std::to_string(part);
        };
        // perSheet[part] adds a zero entry for a part without a quantity record. The next loop
        // does not report it again, since such a part is in copiesByPart.
        for (const auto& [part, n] : copiesByPart)
            if (perSheet[part] != n)
                fault(NsFormat("pattern %d: the locations hold %d copies of %s, NSTQNTY.DAT %d",
                               number, n, numbered(part).c_str(), perSheet[part]));
        for (const auto& [part, n] : perSheet)
            if (copiesByPart.find(part) == copiesByPart.end())
                fault(NsFormat("pattern %d: NSTQNTY.DAT names %d copies of %s without locations",
                               number, n, numbered(part).c_str()));

        // NSTLOC.DAT, which the later steps read, must say where FNLOC.DAT says: every NSTLOC
        // record of the pattern lies where an FNLOC record of its part lies (a rotated twin's
        // number names the same part).
        std::multiset<std::tuple<int, int32_t, int32_t>> fnlocAt;
        for (const FnlocRecord& f : fnloc) {
            auto it = byFnparts.find(f.entry.part - 1);
            if (f.pattern == number && it != byFnparts.end())
                fnlocAt.insert({part_number[it->second] + 1, f.x, f.y});
        }
        int locRecord = 0;
        for (const NsLocRecord& l : locations) {
            ++locRecord;
            if (l.pattern != number)
                continue;
            // Numbers above part_count belong to rotated twins: with 2 parts, number 4 is the twin
            // of part 2.
            const int part = l.part > part_count ? l.part - part_count : l.part;
            const auto at = fnlocAt.find({part, l.x, l.y});
            if (at != fnlocAt.end()) {
                // Erasing through the iterator removes one match only, so two NSTLOC records at
                // the same place need two FNLOC records there.
                fnlocAt.erase(at);
                continue;
            }
            fault(NsFormat("pattern %d: NSTLOC record %d (%s) at (%.3f, %.3f) mm: FNLOC.DAT has no "
                           "copy of that part there",
                           number, locRecord, numbered(part).c_str(), l.x / 1000.0, l.y / 1000.0));
        }

        const double sheetArea = static_cast<double>(w) * h;
        if (sheetArea > 0) {
            // Used and sheet area are both in cells. 20 squares of 100 and 8 of 25 on 100 x 50
            // cells give 2200 / 5000, which is 44 % and is compared as 44000.
            const double yield =
                (usedArea + (cfg.nest_filler_copy != 0 ? fillerArea : 0)) / sheetArea * 100;
            const int32_t gross = thousandths(yield);
            const int32_t net = gross - thousandths(holeArea / sheetArea * 100);
            // A difference of one thousandth of a percent is accepted as rounding.
            if (std::abs(gross - p.gross_yield) > 1)
                fault(NsFormat("pattern %d: yield %d stored, %d from its locations", number,
                               p.gross_yield, gross));
            if (std::abs(net - p.net_yield) > 1)
                fault(NsFormat("pattern %d: net yield %d stored, %d from its locations", number,
                               p.net_yield, net));
        }
        report.patterns.push_back(summary);
    }
    // This waits until all patterns are done, because a part's copies may be spread over several
    // of them.
    for (int i = 0; i < part_count; ++i)
        if (used[static_cast<size_t>(i)] > parts_list[i].quantity)
            fault(NsFormat("%s: %lld copies nested, quantity %d", part_label(i).c_str(),
                           static_cast<long long>(used[static_cast<size_t>(i)]),
                           parts_list[i].quantity));
    return report;
}

std::string Describe(const Report& report) {
    std::string out;
    for (const PatternSummary& p : report.patterns) {
        out += NsFormat("%-9s sheet %.1f x %.1f  sheets %d  yield %.3f %%  net %.3f %%\n",
                        p.name.c_str(), p.sheetX / 1000.0, p.sheetY / 1000.0, p.sheets,
                        p.grossYield / 1000.0, p.netYield / 1000.0);
        for (const PartCopies& c : p.parts)
            out += NsFormat("    %-20s x %d\n", c.name.c_str(), c.copies);
    }
    return out;
}

// Copies are per sheet and so are multiplied by the sheets cut: 20 + 8 on one sheet gives 28.
// Quantity records of unknown parts are not in the summaries and do not count.
std::string Verdict(const Report& report) {
    long long copies = 0;
    for (const PatternSummary& p : report.patterns)
        for (const PartCopies& c : p.parts)
            copies += static_cast<long long>(c.copies) * p.sheets;
    const size_t n = report.patterns.size();
    const size_t faults = report.faults.size();
    return NsFormat("%zu pattern%s, %lld copies, %s\n", n, n == 1 ? "" : "s", copies,
                    faults == 0   ? "no fault"
                    : faults == 1 ? "1 fault"
                                  : NsFormat("%zu faults", faults).c_str());
}

} // namespace nestvalidate
