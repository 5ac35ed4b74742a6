// The CoreStage run: the parts of the job, their outlines, the three part files and the files
// left beside each part program.
#include "outside/corestage/corestage.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "outside/corestage/partsources.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "prestage/unfold/unfold.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <strings.h>

namespace corestage {

namespace {

void show(const std::string& text) {
    const std::string shown = "CoreStage: " + text;
    disp_error(shown.c_str());
}

bool readable(const std::string& path) {
    FILE* f = textfile::open(path, "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

constexpr std::uint8_t kCombiNestType = 3; // NSTSETUP.DAT "Nest Type"

// Machine kinds 2 and 4 are the laser machines: their programs are .lcd with .lmt tool files.
bool laser_kind(int kind) {
    return kind == 2 || kind == 4;
}

// The machines with a laser head: the lasers and the punch/laser combinations (kinds 1, 5 and
// 6). Kind 3's second head is an offset punch, whose sources are not made here.
bool laser_head(int kind) {
    return kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 6;
}

bool read_parts_file(int which, std::vector<NsPartsRecord>& records) {
    FILE* stream = nullptr;
    int count = 0;
    if (!NsOpen_r_NSTPARTS(stream, count, which)) {
        NsFlushPendingError();
        return false;
    }
    records.resize(static_cast<size_t>(count));
    for (NsPartsRecord& r : records) {
        if (!NsRead_NSTPARTS(r, stream)) {
            NsClose_NSTPARTS(stream);
            NsFlushPendingError();
            return false;
        }
    }
    NsClose_NSTPARTS(stream);
    return true;
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::string error;
    if (!WritePartFile(path, bytes, error)) {
        show(error);
        return false;
    }
    return true;
}

} // namespace

bool ParseStageCode(const char* text, StageCode& code) {
    if (text == nullptr || std::strlen(text) != 3)
        return false;
    if ((text[0] != '0' && text[0] != '1') || text[1] < '0' || text[1] > '6' ||
        (text[2] != '0' && text[2] != '1'))
        return false;
    code.filler = text[0] == '1';
    code.machine_kind = text[1] - '0';
    code.common_cut_pass = text[2] == '1';
    return true;
}

bool ReadRunGrid(GridSpec& grid) {
    NsFnConfRecord conf{};
    if (!Read_FNCONF(conf))
        return false;
    if (!NsReadCurMachine()) {
        NsFlushPendingError();
        return false;
    }
    const bool inch = NsCurMachineRecord().unit[0] == 'E';
    const std::int32_t unit = inch ? conf.grid_unit : conf.grid_unit_2;
    if (unit <= 0) {
        const std::string text =
            "The grid unit of the free-shape configuration is " + std::to_string(unit) + ".";
        disp_error(text.c_str());
        return false;
    }
    grid.cell = unit * kLengthPerThousandth;
    // The programs' least input: 0.01 mm, 0.001 inch.
    grid.offsetStep = inch ? kLengthPerThousandth : 10 * kLengthPerThousandth;
    grid.gap_a = conf.gap_a > 0 ? conf.gap_a : 0;
    grid.gap_b = conf.gap_b > 0 ? conf.gap_b : 0;
    // No sheet is longer than the machine's table.
    const _machine& machine = NsCurMachineRecord();
    const long longest = std::max<long>(machine.size_x, machine.size_y);
    grid.longestRow = longest > 0 ? longest * kLengthPerThousandth / grid.cell + 1 : 0;
    return true;
}

bool ReadWireJoint(WireJoint& joint) {
    NsFnConfRecord conf{};
    if (!Read_FNCONF(conf))
        return false;
    joint.inch = NsCurMachineRecord().unit[0] == 'E';
    joint.largest = conf.wire_joint_max > 0
                        ? static_cast<Length>(conf.wire_joint_max) * kLengthPerThousandth
                        : 0;
    return true;
}

// Whether a path resolves to a file below the input folder, where the workbench stages the parts;
// work names are ours, and one that climbs out ("C:..\\..\\x") or names another drive ("Z:~SYS\\x")
// names no file of the job.
bool insideWorkFolder(const std::string& path) {
    std::string folder;
    NsMakeInpPath("", folder);
    std::string root = winpath::absolute(folder);
    const std::string resolved = winpath::absolute(path);
    if (root.empty() || resolved.empty())
        return false;
    if (root.back() != '\\')
        root += '\\';
    return resolved.size() > root.size() &&
           strncasecmp(resolved.c_str(), root.c_str(), root.size()) == 0;
}

bool ListJobParts(const StageCode& code, std::vector<JobPart>& parts) {
    parts.clear();
    std::string material;
    std::int32_t thickness = 0;
    bool first = true;
    for (int which = 0; which < (code.filler ? 2 : 1); ++which) {
        std::vector<NsPartsRecord> records;
        if (!read_parts_file(which, records))
            return false;
        for (size_t i = 0; i < records.size(); ++i) {
            const NsPartsRecord& r = records[i];
            if (which == 0 && first) {
                material = nsfield::str(r.material);
                thickness = r.thickness;
                first = false;
            }
            if (which == 1 && (nsfield::text(r.material) != material || r.thickness != thickness))
                continue;
            // A record without a program name (drive letter, colon, name) names no part.
            if (r.nested >= r.quantity || r.orientation == 31 ||
                ::strnlen(r.work_name, sizeof r.work_name) < 3)
                continue;
            JobPart part;
            part.record = r;
            part.filler = which == 1;
            part.order = static_cast<int>(i) + 1;
            // The record's drive letter, then its name relative to the input folder.
            std::string name(1, r.work_name[0]);
            name += ':';
            name += std::string_view(r.work_name + 2,
                                     ::strnlen(r.work_name + 2, sizeof r.work_name - 2));
            NsMakeInpPath(name, part.path);
            if (!insideWorkFolder(part.path)) {
                show(name + ": the work name lies outside the work folder.");
                return false;
            }
            const bool laser = laser_kind(code.machine_kind);
            part.program = part.path + (laser ? ".lcd" : ".gcd");
            part.toolFile = part.path + (laser ? ".lmt" : ".gmt");
            part.laser = laser;
            if (!readable(part.program) || !readable(part.toolFile)) {
                // As the launcher lists the parts: left out, and the run log says so.
                notice::note("CoreStage: " + JobPartLabel(part) +
                             ": the part program or its machine/tool file cannot be read; the "
                             "part is left out.");
                continue;
            }
            parts.push_back(std::move(part));
        }
    }
    return true;
}

std::string JobPartLabel(const JobPart& part) {
    std::string name = nsfield::str(part.record.part_name);
    name.erase(name.find_last_not_of(' ') + 1);
    return nsfield::str(part.record.work_name) + " (" + name + ")";
}

PartSpec JobPartSpec(const JobPart& part, size_t index) {
    PartSpec desc;
    desc.number = static_cast<std::int16_t>(index + 1);
    desc.name = nsfield::str(part.record.work_name);
    desc.filler = part.filler;
    desc.quantity = part.record.quantity - part.record.nested;
    desc.shape_count = ShapeCountFor(part.record.orientation, part.record.rotation);
    return desc;
}

// What the final pass knows of a part's source: its lines, the shape count its tools allow and,
// for each turn of that count, the tools of the turned lines.
struct PartSource {
    std::string path; // the unturned source, FMS_TEMP\<name>.P00
    SourceLines lines;
    std::vector<std::map<int, int>> tools;
};

// Converts the part program into its unturned source and finds the largest shape count of the
// part's rotation rule whose every turn its tools can make. False after the converter's report
// or a message.
bool PrepareSource(const JobPart& job, int& shapeCount, PartSource& out) {
    out.path = PartSourcePath(nsfield::str(job.record.work_name), 'P', 0);
    const UnfoldPartName named(JobPartLabel(job));
    if (UnfoldConvert(job.program, out.path, -1) != 1) {
        show(JobPartLabel(job) + ": the part program does not convert.");
        return false;
    }
    std::string bytes;
    if (!textfile::readAll(out.path, bytes) || !ParseSource(bytes, out.lines)) {
        show(out.path + ": the converted source cannot be read back.");
        return false;
    }
    for (int count = shapeCount; count >= 1; count /= 2) {
        out.tools.assign(static_cast<size_t>(count), {});
        bool turns = true;
        for (int k = 1; k < count && turns; ++k)
            turns = TurnedTools(out.lines, k * 360 / count, NsCurToolTable(), kNsToolTableSize,
                                out.tools[static_cast<size_t>(k)]);
        if (turns) {
            shapeCount = count;
            return true;
        }
    }
    return true;
}

// Converts the part program by the laser build into its unturned laser source. False after the
// converter's report and a line naming the part.
bool PrepareLaserSource(const JobPart& job, PartSource& out) {
    out.path = PartSourcePath(nsfield::str(job.record.work_name), 'L', 0);
    const UnfoldPartName named(JobPartLabel(job));
    if (UnfoldLaserConvert(job.program, job.toolFile, out.path) != 1) {
        show(JobPartLabel(job) + ": the part program does not convert to its laser source.");
        return false;
    }
    std::string bytes;
    if (!textfile::readAll(out.path, bytes) || !ParseSource(bytes, out.lines)) {
        show(out.path + ": the converted laser source cannot be read back.");
        return false;
    }
    return true;
}

// The line of the last M100 that no M101 follows (the laser section a program opened and never
// closed), or 0. Comments are passed over; the M word's value counts (M0100 is M100, M1000 not).
long OpenLaserSection(const std::string& text) {
    long line = 1, opened = 0;
    bool comment = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
            comment = false;
        } else if (c == '(' || c == ')') {
            comment = c == '(';
        } else if (!comment && (c == 'M' || c == 'm')) {
            std::size_t end = at + 1;
            long value = 0;
            for (; end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])); ++end)
                value = std::min(value * 10 + (text[end] - '0'), 100000L);
            if (end > at + 1 && value == 100)
                opened = line;
            else if (end > at + 1 && value == 101)
                opened = 0;
            at = end - 1;
        }
    }
    return opened;
}

// Whether a part program was cut short. Its converted source without the end line and its text
// without a G50 line, ending inside a line: it ends in the middle of a statement, and a part
// whose contour is lost with its end would be nested and never cut out. Ending after a whole
// line, the program may be whole (the statements allow a program without G50), unless it left a
// laser section open (M100 without M101): a contour cut there is lost with the end, and FnStage
// refuses a wheel-tool section left open the same way. False with `error` naming the part and the
// line; a line in the run log for a program that may be whole.
bool ProgramWhole(const JobPart& job, const SourceLines& source, std::string& error) {
    for (const std::string& line : source.lines) {
        std::int16_t pattern = 0;
        if (line.size() >= 4)
            std::memcpy(&pattern, line.data() + 2, sizeof pattern);
        if (pattern == 28)
            return true;
    }
    // A machine kind whose sources never hold the end line: the program's own G50 line.
    std::string text;
    textfile::readAll(job.program, text);
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        const std::size_t code = text.find_first_not_of(" \t", at);
        if (code != std::string::npos && strncasecmp(text.c_str() + code, "G50", 3) == 0)
            return true;
        if (text.find('\n', at) == std::string::npos)
            break;
    }
    text.erase(text.find_last_not_of(" \t\r\x1a") + 1);
    const std::string part = JobPartLabel(job);
    if (text.empty() || text.back() == '\n') {
        if (const long opened = OpenLaserSection(text); opened != 0) {
            error = part + ": the part program ends inside the laser section of line " +
                    std::to_string(opened) +
                    " (M100 without M101) without its end (G50): it is cut short.";
            return false;
        }
        notice::note("CoreStage: " + part +
                     ": the part program has no end (G50); if it was cut short, its part is "
                     "not cut out.");
        return true;
    }
    const std::size_t start = text.find_last_of('\n') + 1; // 0 on the first line
    const long lineNumber = std::count(text.begin(), text.end(), '\n') + 1;
    error = part + ": the part program ends in the middle of line " + std::to_string(lineNumber) +
            " \"" + text.substr(start, 40) + "\" without its end (G50): it is cut short.";
    return false;
}

// Writes the laser source of every orientation of a built part (L), turned and moved into the
// shape's box as the punch sources are.
bool WriteLaserSources(const JobPart& job, const FnPart& built, const PartSource& source) {
    const std::string name = nsfield::str(job.record.work_name);
    const bool inch = NsCurMachineRecord().unit[0] == 'E';
    const int count = static_cast<int>(built.shapes.size());
    for (int k = 0; k < count; ++k) {
        const FnShape& shape = built.shapes[static_cast<size_t>(k)];
        const auto dx = static_cast<std::int32_t>(std::lround(shape.value1 / 10.0));
        const auto dy = static_cast<std::int32_t>(std::lround(shape.value2 / 10.0));
        if (k == 0 && dx == 0 && dy == 0)
            continue; // the converted file stands as it is
        if (!write_file(PartSourcePath(name, 'L', shape.value3),
                        TurnedLaserSourceBytes(source.lines, k * 360 / count, dx, dy, inch)))
            return false;
    }
    return true;
}

// LPCOMBI.DAT of the Combi nest type: the count and one 324-byte record per part, in the order
// of the part records. The engine keeps the first 308 bytes as read and passes them on; nothing
// here fills them, so they are 0. The last four int32 are the part's clamp clearances in cells
// (single, combination, array x, array y): -1, none, so a part is kept out of the laser clamp
// zone whatever its shape.
bool WriteLowestLaser(size_t parts) {
    constexpr size_t kRecord = 324, kClearances = 308;
    const std::int32_t count = static_cast<std::int32_t>(parts);
    std::string bytes(reinterpret_cast<const char*>(&count), sizeof count);
    std::string record(kRecord, '\0');
    const std::int32_t none = -1;
    for (int k = 0; k < 4; ++k)
        std::memcpy(record.data() + kClearances + 4 * k, &none, sizeof none);
    for (size_t i = 0; i < parts; ++i)
        bytes += record;
    std::string path;
    NsMakeDataPath("LPCOMBI.DAT", path);
    return write_file(path, bytes);
}

// Writes the source of every orientation of a built part, P and C.
bool WritePartSources(const JobPart& job, const FnPart& built, const PartSource& source) {
    const std::string name = nsfield::str(job.record.work_name);
    const int count = static_cast<int>(built.shapes.size());
    for (int k = 0; k < count; ++k) {
        const FnShape& shape = built.shapes[static_cast<size_t>(k)];
        // The shape's offset: the program's zero point in the shape's box, in thousandths.
        const auto dx = static_cast<std::int32_t>(std::lround(shape.value1 / 10.0));
        const auto dy = static_cast<std::int32_t>(std::lround(shape.value2 / 10.0));
        // Every source stands in its shape's box: the unturned one too is moved when the
        // program's zero is not the box's corner (a part drawn away from its zero, or reaching
        // below or left of it).
        const bool moved = k != 0 || dx != 0 || dy != 0;
        std::string bytes;
        if (!moved)
            textfile::readAll(source.path, bytes);
        else
            bytes = TurnedSourceBytes(source.lines, k * 360 / count, dx, dy,
                                      source.tools[static_cast<size_t>(k)]);
        if ((moved && !write_file(PartSourcePath(name, 'P', shape.value3), bytes)) ||
            !write_file(PartSourcePath(name, 'C', shape.value3), bytes))
            return false;
    }
    return true;
}

int RunCoreStage(const StageCode& code) {
    GridSpec grid;
    WireJoint joint;
    if (!ReadRunGrid(grid) || !ReadWireJoint(joint))
        return kStageStopped;
    std::vector<JobPart> parts;
    if (!ListJobParts(code, parts))
        return kStageStopped;
    if (parts.size() > static_cast<size_t>(kMaxFnParts)) {
        show("more than 600 parts to nest.");
        return kStageStopped;
    }

    std::vector<FnPart> fnParts;
    std::vector<FnRealPart> reals;
    std::vector<NsTmpRecord> firsts, seconds;
    for (size_t i = 0; i < parts.size(); ++i) {
        const JobPart& job = parts[i];
        PartSpec desc = JobPartSpec(job, i);
        // The final pass on a punch makes the part sources, and offers only the orientations
        // the part's tools can turn to.
        PartSource source, laserSource;
        const bool sources = !code.common_cut_pass && !laser_kind(code.machine_kind);
        const bool laserSources = !code.common_cut_pass && laser_head(code.machine_kind);
        if (sources && !PrepareSource(job, desc.shape_count, source))
            return kStageStopped;
        std::string error;
        if (laserSources && !PrepareLaserSource(job, laserSource))
            return kStageStopped;
        // A program cut short is refused on every road that converts it.
        const SourceLines* converted = laserSources ? &laserSource.lines
                                       : sources    ? &source.lines
                                                    : nullptr;
        if (converted != nullptr && !ProgramWhole(job, *converted, error)) {
            show(error);
            return kStageStopped;
        }
        if (!PartOutline(job, joint, desc.outline, error)) {
            if (!error.empty())
                show(error);
            return kStageStopped;
        }
        BuiltPart built;
        if (!BuildPart(desc, grid, built, error)) {
            show(error);
            return kStageStopped;
        }
        if (sources && !WritePartSources(job, built.part, source))
            return kStageStopped;
        if (laserSources && !WriteLaserSources(job, built.part, laserSource))
            return kStageStopped;
        TmpSpec tmp;
        tmp.part_name = nsfield::str(job.record.part_name);
        tmp.bin = job.record.bin;
        tmp.order_number = static_cast<std::int16_t>(job.order);
        tmp.priority = static_cast<std::uint8_t>(job.record.priority);
        tmp.sequence_option = job.record.sequence == 'O';
        NsTmpRecord first, second;
        MakeTmpRecords(built, tmp, first, second);
        firsts.push_back(first);
        seconds.push_back(second);
        fnParts.push_back(std::move(built.part));
        reals.push_back(built.real);
    }
    std::vector<NsTmpRecord> records = firsts;
    records.insert(records.end(), seconds.begin(), seconds.end());

    std::string error;
    const std::string fnPartsBytes = FnPartsBytes(fnParts, error);
    if (!error.empty()) {
        show(error);
        return kStageStopped;
    }
    std::string fnPartsPath, fnPartsRPath;
    NsMakeDataPath("FNPARTS.DAT", fnPartsPath);
    NsMakeDataPath("FNPARTSR.DAT", fnPartsRPath);
    if (!write_file(NsTablePath(NsPath::NSTTMP), NstTmpBytes(records)) ||
        !write_file(fnPartsPath, fnPartsBytes) || !write_file(fnPartsRPath, FnPartsRBytes(reals)))
        return kStageStopped;
    if (NsConfiguration().nest_type == kCombiNestType && !WriteLowestLaser(fnParts.size()))
        return kStageStopped;

    // Beside each program: the program as the converters read it, and its sheet offset.
    for (const JobPart& job : parts) {
        std::string program;
        if (!textfile::readAll(job.program, program)) {
            show(job.program + ": " + std::strerror(errno));
            return kStageStopped;
        }
        if (!write_file(job.path + ".tcd", program))
            return kStageStopped;
        textfile::Replacement se;
        errno = 0;
        if (!se.begin(job.path + ".se", "w") || std::fputs(kSheetOffsetText, se.file()) < 0 ||
            !se.commit()) {
            show(job.path + ".se: " + std::strerror(errno));
            return kStageStopped;
        }
    }
    if (!code.common_cut_pass && !WriteSourceList(code, parts))
        return kStageStopped;
    return kStageDone;
}

bool WriteSourceList(const StageCode& code, const std::vector<JobPart>& parts) {
    // The converters take 'P' entries as punch programs; a laser machine's programs are 'L'.
    const char kind = laser_kind(code.machine_kind) ? 'L' : 'P';
    std::vector<NsSrcListRecord> records;
    for (const JobPart& job : parts) {
        NsSrcListRecord r;
        if (!NsMakeSrcListRecord(r, job.path, kind)) {
            show(job.path + ": the path is too long for the list of part programs.");
            return false;
        }
        r.rotation_index = -1;
        records.push_back(r);
    }
    return NsSave_NSTSRLST(records) == 1;
}

} // namespace corestage
