// The marker-location files: for every pattern in use, <output name>.LOC beside its .SCH with the
// sheet, the distinct parts with their program files, sizes and quantities, and the centre of
// every placed part, for an outside marking or sorting step.
#include "extlibs/arrangelink/lecore.h"
#include "extlibs/arrangelink/lerecords.h"

#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cstring>
#include <map>
#include <memory>

namespace {

void markerError(const std::string& text) {
    disp_error(text.c_str());
}

struct MarkerFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

std::string fieldText(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}

// A .SCH file: its head and part records. 0 after the message.
int readSchedule(const std::string& path, NsSchHead& head, std::vector<NsSchRecord>& records) {
    std::unique_ptr<FILE, MarkerFileCloser> f(textfile::open(path, "rb"));
    if (!f) {
        markerError("Fatal error: Fail to open SCH for reading");
        return 0;
    }
    if (std::fread(&head, sizeof head, 1, f.get()) != 1) {
        markerError("Fatal error: Fail to read SCH header");
        return 0;
    }
    if (head.record_count < 0 || head.record_count > kLeMaxSchParts) {
        arrangelink::refuseLimit("SCH", head.record_count, kLeMaxSchParts);
        return 0;
    }
    // The old form (version 1000) has shorter records; the bytes it lacks stay 0.
    const std::size_t size =
        head.version == kSchVersionOld ? kSchOldRecordSize : sizeof(NsSchRecord);
    records.assign(static_cast<std::size_t>(head.record_count), NsSchRecord{});
    for (NsSchRecord& r : records) {
        if (std::fread(&r, size, 1, f.get()) != 1) {
            markerError("Fatal error: Fail to read SCH part");
            return 0;
        }
    }
    return 1;
}

// The extensions GetExtension found during one run over the patterns, by part name and filler
// flag: every pattern names the same parts, and each answer reads the extension list again. A part
// without one is asked (and reported) as often as before.
using ExtensionAnswers = std::map<std::pair<std::string, int>, std::string>;

void resolveNcFileName(std::string& path, const NsTmpRecord& record, int filler,
                       ExtensionAnswers* answers);

// The distinct parts of a pattern: the part-table entry of each and its line's values.
struct MarkerPart {
    int tableIndex = 0; // into the part table
    const NsSchRecord* first = nullptr;
    std::int64_t quantity = 0;
};

// The part-table entry of a .SCH record (the same order number and filler flag); -1 when none.
int tableEntryOf(const NsSchRecord& r) {
    const LeNestData& d = LeData();
    for (std::size_t i = 0; i < d.parts.size(); ++i)
        if (d.parts[i].order_number == r.order_number && d.parts[i].filler == r.filler)
            return static_cast<int>(i);
    return -1;
}

// The line of a part-table record among the distinct parts (from 1); 0 when none.
int lineOf(const std::vector<MarkerPart>& parts, int tableRecord) {
    const LeNestData& d = LeData();
    if (tableRecord < 0 || tableRecord >= static_cast<int>(d.parts.size()))
        return 0;
    const NsTmpRecord& t = d.parts[static_cast<std::size_t>(tableRecord)];
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const NsTmpRecord& p = d.parts[static_cast<std::size_t>(parts[i].tableIndex)];
        if (p.order_number == t.order_number && p.filler == t.filler)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

bool validFnShape(const cPart& part, int shape, int number) {
    if (shape >= 0 && shape < part.head.shapes && shape < 8)
        return true;
    markerError(
        NsFormat("Fatal error: Invalid shape index %d of part %d in FNLOC.DAT", shape, number));
    return false;
}

// The location lines of the shape nest's entries of one pattern, and their number.
int shapeMarkerLines(FILE* out, const std::vector<NsFnLocRecord>& fnlocs,
                     const std::vector<int>& lineOfRecord, int& lines) {
    const LeNestData& d = LeData();
    const double grid = LeFnConfValue(d.fnconf.grid_unit, d.fnconf.grid_unit_2) * 0.001;
    for (const NsFnLocRecord& r : fnlocs) {
        const int number = r.part;
        if (number < 1 || number > d.fnPartCount || number > d.fnExtentCount ||
            number > static_cast<int>(d.parts.size())) {
            markerError(NsFormat("Fatal error: Invalid part number %d in FNLOC.DAT", number));
            return 0;
        }
        const cPart& part = d.fnParts[static_cast<std::size_t>(number - 1)];
        const r_cPart& extent = d.fnExtents[static_cast<std::size_t>(number - 1)];
        const int line = lineOfRecord[static_cast<std::size_t>(number - 1)];
        const double x = r.locX * 0.001, y = r.locY * 0.001;
        auto write = [&](double px, double py, int shape) {
            ++lines;
            return out == nullptr || LeWriteMarkerLine(out, line, px, py, extent.size[shape][0],
                                                       extent.size[shape][1]);
        };
        if (r.type == 0) {
            if (!validFnShape(part, r.shape, number) || !write(x, y, r.shape))
                return 0;
        } else if (r.type == 2 || r.type == 3) {
            const bool alongX = r.type == 2;
            const cArray& array = alongX ? part.arrayX : part.arrayY;
            if (!validFnShape(part, array.shapeA, number) ||
                !validFnShape(part, array.shapeB, number))
                return 0;
            const double* c = alongX ? extent.arrayX : extent.arrayY;
            for (int j = 0; j < r.rows; ++j) {
                for (int i = 0; i < r.oddItems; ++i) {
                    const int k = i / 2;
                    const bool a = i % 2 == 0;
                    double px, py;
                    if (alongX) {
                        px = x + k * (a ? c[0] : c[1]) + (a ? c[2] : c[4]);
                        py = y + j * c[7] + (a ? c[3] : c[5]);
                    } else {
                        px = x + j * c[6] + (a ? c[2] : c[4]);
                        py = y + k * (a ? c[0] : c[1]) + (a ? c[3] : c[5]);
                    }
                    if (!write(px, py, a ? array.shapeA : array.shapeB))
                        return 0;
                }
            }
        } else {
            if (!validFnShape(part, r.shape, number))
                return 0;
            for (int k = 0; k < part.combi.block.placements; ++k) {
                const cPlacement& p = part.combi.places[k];
                if (!write(x + p.x * grid, y + p.y * grid, r.shape))
                    return 0;
            }
        }
    }
    return 1;
}

// The whole .LOC text of one pattern from its location records; 0 after the message.
int markerText(FILE* out, const NsSchHead& head, const std::vector<NsSchRecord>& records,
               const std::vector<NsLocRecord>& locs, const std::vector<NsFnLocRecord>& fnlocs,
               ExtensionAnswers& answers) {
    const LeNestData& d = LeData();
    std::vector<MarkerPart> parts;
    for (const NsSchRecord& r : records) {
        const int entry = tableEntryOf(r);
        if (entry < 0) {
            markerError("Fatal error: Fail to find matching parts in SCH and NSTTMP");
            return 0;
        }
        const int line = lineOf(parts, entry);
        if (line > 0)
            parts[static_cast<std::size_t>(line - 1)].quantity += r.quantity;
        else
            parts.push_back({entry, &r, r.quantity});
    }
    std::fprintf(out, "%s\n", "1.0");
    std::fprintf(out, "%d; %.3f; %.3f; %s; %.3f\n", head.pattern_quantity, head.sheet_x * 0.001,
                 head.sheet_y * 0.001, fieldText(head.material, 6).c_str(), head.thickness * 0.001);
    std::fprintf(out, "%d\n", static_cast<int>(parts.size()));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const NsSchRecord& r = *parts[i].first;
        const NsTmpRecord& t = d.parts[static_cast<std::size_t>(parts[i].tableIndex)];
        std::string name, path;
        if (head.names_only) {
            name = fieldText(t.part_name, sizeof t.part_name);
            path = " ";
        } else {
            std::string folder;
            path = fieldText(r.part_path, sizeof r.part_path);
            NsSplitPath(folder, name, path);
            resolveNcFileName(path, t, r.filler, &answers);
        }
        const double sx = (r.turned ? r.size_y : r.size_x) * 0.001;
        const double sy = (r.turned ? r.size_x : r.size_y) * 0.001;
        std::fprintf(out, "%d; %d; %d;%s;%s; %.3f; %.3f; %lld\n", static_cast<int>(i) + 1,
                     r.order_number, r.filler ? 1 : 0, name.c_str(), path.c_str(), sx, sy,
                     static_cast<long long>(parts[i].quantity));
    }
    // The line of every part-table record, found once for the pattern's thousands of locations.
    std::vector<int> lineOfRecord(d.parts.size());
    for (std::size_t j = 0; j < lineOfRecord.size(); ++j)
        lineOfRecord[j] = lineOf(parts, static_cast<int>(j));
    if (LeIsShapeNest()) {
        int lines = 0;
        if (!shapeMarkerLines(nullptr, fnlocs, lineOfRecord, lines))
            return 0;
        std::fprintf(out, "%d\n", lines);
        return shapeMarkerLines(out, fnlocs, lineOfRecord, lines);
    }
    std::fprintf(out, "%d\n", static_cast<int>(locs.size()));
    for (const NsLocRecord& l : locs) {
        if (l.part < 1 || l.part > static_cast<int>(d.parts.size())) {
            markerError(NsFormat("Fatal error: Invalid part number %d in NSTLOC.DAT", l.part));
            return 0;
        }
        const NsTmpRecord& t = d.parts[static_cast<std::size_t>(l.part - 1)];
        if (!LeWriteMarkerLine(out, lineOfRecord[static_cast<std::size_t>(l.part - 1)], l.x * 0.001,
                               l.y * 0.001, t.size_x * 0.001, t.size_y * 0.001))
            return 0;
    }
    return 1;
}

// One pattern's file, put in place only when complete. 0 after the message.
int writeMarkerFile(const NsPtrnRecord& record, const std::vector<NsLocRecord>& locs,
                    const std::vector<NsFnLocRecord>& fnlocs, ExtensionAnswers& answers) {
    std::string folder, name;
    if (!NsFindRealOutput(fieldText(record.pattern_name, sizeof record.pattern_name).c_str(),
                          &folder, name)) {
        markerError("Fatal error: Fail to get original pattern name");
        return 0;
    }
    const std::string base = folder + "\\" + name;
    // Written in blocks (a pattern has thousands of lines) and put in place without waiting for
    // the disk: the file is made again from the nest files at any time, as the other location
    // lists for outside steps are written without a wait.
    textfile::Replacement loc;
    loc.setDurable(false);
    if (!loc.begin(base + ".LOC", "w") || std::setvbuf(loc.file(), nullptr, _IOFBF, 1 << 16) != 0) {
        markerError("Fatal error: Fail to open LOC file for writing");
        return 0;
    }
    NsSchHead head{};
    std::vector<NsSchRecord> records;
    if (!readSchedule(base + ".SCH", head, records))
        return 0;
    // A line that could not be written stops the text; it is reported as the file's failure.
    if (!markerText(loc.file(), head, records, locs, fnlocs, answers) && !std::ferror(loc.file()))
        return 0;
    if (std::ferror(loc.file()) || !loc.commit()) {
        markerError("Fatal error: Fail to open LOC file for writing");
        return 0;
    }
    return 1;
}

} // namespace

int LeWriteMarkerLine(FILE* file, int line, double x, double y, double extentX, double extentY) {
    return std::fprintf(file, "%d; %.4f; %.4f\n", line, x + extentX * 0.5, y + extentY * 0.5) > 0
               ? 1
               : 0;
}

void LeResolveNcFileName(std::string& path, const NsTmpRecord& record, int filler) {
    resolveNcFileName(path, record, filler, nullptr);
}

namespace {

void resolveNcFileName(std::string& path, const NsTmpRecord& record, int filler,
                       ExtensionAnswers* answers) {
    std::string folder, name, extension;
    NsSplitPath(folder, name, fieldText(record.program_name, sizeof record.program_name));
    bool found = false;
    if (answers) {
        const auto known = answers->find({name, filler});
        if (known != answers->end()) {
            extension = known->second;
            found = true;
        }
    }
    if (!found && GetExtension(name.c_str(), filler, extension)) {
        found = true;
        if (answers)
            answers->emplace(std::make_pair(name, filler), extension);
    }
    if (found) {
        path += "." + extension;
        return;
    }
    const bool laser = LeData().machineKind == 2 || LeData().machineKind == 4;
    const std::string gcode = path + (laser ? ".LCD" : ".GCD");
    const std::string tools = path + (laser ? ".LMT" : ".GMT");
    if (winpath::exists(gcode) && winpath::exists(tools)) {
        path = gcode;
        return;
    }
    std::string setting;
    if (!NstGetRegistryCharStrValue_CurrentUser("Nesting", "Configuration", "NC file extension",
                                                setting))
        setting = ".NC";
    const std::string nc = path + (setting == "." ? "" : setting);
    path = winpath::exists(nc) ? nc : path + ".DXF";
}

} // namespace

int LeWriteMarkerLocations() {
    std::vector<NsPtrnRecord> patterns;
    arrangelink::PatternRecords<NsLocRecord> locs;
    arrangelink::PatternRecords<NsFnLocRecord> fnlocs;
    if (!arrangelink::readPatterns(patterns) ||
        !arrangelink::readLocationsByPattern(locs, patterns.size()))
        return 0;
    const bool shapes = LeIsShapeNest();
    if (shapes && !arrangelink::readFnLocByPattern(fnlocs, patterns.size()))
        return 0;
    // One pattern's records at a time (a shape nest's marks come from FNLOC.DAT alone).
    std::vector<NsLocRecord> patternLocs;
    std::vector<NsFnLocRecord> patternFnLocs;
    ExtensionAnswers answers;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        if (patterns[p].present == 0)
            continue;
        if (!(shapes ? fnlocs.records(p + 1, patternFnLocs) : locs.records(p + 1, patternLocs)) ||
            !writeMarkerFile(patterns[p], patternLocs, patternFnLocs, answers))
            return 0;
    }
    return 1;
}

int LeSaveMarkerAll() {
    LeData().sheets.clear();
    const int ok = LeLoadNestData() && LeWriteMarkerLocations();
    LeReleaseNestData();
    return ok ? 1 : 0;
}
