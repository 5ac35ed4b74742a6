// Set-up of a conversion from the part's tool file and the machine file, and the single-hits
// flags.
#include "prestage/unfold/unfold.h"
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "datalib/nsmachine.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads exactly `size` bytes; false with errno set (ENODATA at an early end of the file).
bool readExact(FILE* f, void* data, std::size_t size) {
    errno = 0;
    if (std::fread(data, 1, size, f) == size)
        return true;
    if (!std::ferror(f) || errno == 0)
        errno = ENODATA;
    return false;
}

// The machine file: the machine record, its tool records (the first 99 kept) and the offset data,
// every part complete.
bool readMachineFile(const std::string& path, _machine& machine, _tools* tools) {
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return false;
    bool ok = readExact(f, &machine, sizeof machine);
    const int count = ok ? NsStationRecordCount(machine) : 0;
    for (int i = 0; ok && i < count; ++i) {
        _tools record;
        ok = readExact(f, &record, sizeof record);
        if (ok && i < kNsToolTableSize)
            tools[i] = record;
    }
    NsOffsetData offsets;
    ok = ok && readExact(f, &offsets, sizeof offsets);
    const int err = errno;
    std::fclose(f);
    errno = err;
    return ok;
}

// Shows "<path>: <system error text>".
void showSystemError(std::string_view path, int err) {
    const std::string text = std::string(path) + ": " + std::strerror(err);
    disp_error(text.c_str());
}

// Shows "<path>: the machine/tool file <what>; it is damaged."
void showDamaged(std::string_view path, const std::string& what) {
    const std::string text =
        std::string(path) + ": the machine/tool file " + what + "; it is damaged.";
    disp_error(text.c_str());
}

// A tool record's shape: two capital letters ("RO", "SQ", ...), as no stray bytes give them.
bool shapeText(const char (&shape)[2]) {
    return shape[0] >= 'A' && shape[0] <= 'Z' && shape[1] >= 'A' && shape[1] <= 'Z';
}

int machineTypeOf(const _machine& m) {
    if (std::memcmp(m.controller, "FS", 2) == 0)
        return 3;
    switch (m.controller[0]) {
    case '0':
    case '6':
    case 'A':
    case 'G':
        return 1;
    case '2':
        return 3;
    case '3':
        return 2;
    default:
        return 0;
    }
}

} // namespace

std::string UnfoldToolFilePath(std::string_view gcodePath) {
    const std::size_t name = gcodePath.find_last_of("\\/:");
    const std::size_t dot = gcodePath.find_last_of('.');
    std::string path(gcodePath);
    if (dot != std::string_view::npos && (name == std::string_view::npos || dot > name))
        path.resize(dot);
    return path + ".GMT";
}

std::string UnfoldPermPath(std::string_view name) {
    const std::optional<std::string> root = NstRegi_getenv("KTV9R");
    const std::optional<std::string> perm = NstRegi_getenv("KTV9R_PERM");
    if (!root || !perm || root->empty()) {
        const std::string text =
            std::string(UnfoldCurrentBuild().program) + " - fail to set perm_path";
        disp_error(text.c_str());
        return {};
    }
    return std::string(1, (*root)[0]) + ":" + *perm + std::string(name);
}

int UnfoldSetUp(std::string_view toolFilePath) {
    UnfoldSetup& setup = Unfold().setup;
    setup = UnfoldSetup{};
    FILE* tool = textfile::open(toolFilePath, "rb");
    NsGmtHead head;
    _machine toolMachine;
    if (!tool || !readExact(tool, &head, sizeof head) ||
        !readExact(tool, &toolMachine, sizeof toolMachine)) {
        const int err = errno;
        if (tool)
            std::fclose(tool);
        showSystemError(toolFilePath, err);
        return kUnfoldToolFileFailed;
    }

    // The machine file named by the tool file's machine record.
    char name[16];
    std::snprintf(name, sizeof name, "%.*s.PAR", 8, toolMachine.machine_name);
    const std::string machinePath = UnfoldPermPath(name);
    if (machinePath.empty() || !readMachineFile(machinePath, setup.machine, setup.tools)) {
        const int err = machinePath.empty() ? ENOENT : errno;
        std::fclose(tool);
        showSystemError(machinePath.empty() ? std::string(name) : machinePath, err);
        return kUnfoldMachineFileFailed;
    }

    // The tool file's tools take the place of the machine's at their stations, ordered as the
    // tool file lists them; the machine's other tools come after them.
    for (_tools& t : setup.tools)
        t.order = static_cast<std::int16_t>(t.order + 100);
    // A broken head or tool records shifted by stray bytes would give the program other tools (or
    // none) without a word: the file is refused.
    if (head.tool_count < 0 || head.tool_count > kNsToolTableSize) {
        std::fclose(tool);
        showDamaged(toolFilePath, "counts " + std::to_string(head.tool_count) + " tool records");
        return kUnfoldToolFileFailed;
    }
    for (int i = 0; i < head.tool_count; ++i) {
        _tools record;
        if (!readExact(tool, &record, sizeof record)) {
            const int err = errno;
            std::fclose(tool);
            showSystemError(toolFilePath, err);
            return kUnfoldToolFileFailed;
        }
        if (record.tool_no == 0)
            continue; // an empty record stands for no station
        if (record.tool_no < 0 || !shapeText(record.shape)) {
            std::fclose(tool);
            showDamaged(toolFilePath, "holds no tool in tool record " + std::to_string(i + 1));
            return kUnfoldToolFileFailed;
        }
        for (_tools& t : setup.tools)
            if (t.tool_no == record.tool_no) {
                t = record;
                t.order = static_cast<std::int16_t>(i + 1);
                break;
            }
    }
    std::fclose(tool);

    if (head.unit != setup.machine.unit[0])
        return kUnfoldUnitsDiffer;
    UnfoldSetKind(setup, head.multi_part_kind);
    setup.blockDelete = head.block_delete == 'Y';
    UnfoldFillSetup();
    return 0;
}

void UnfoldSetKind(UnfoldSetup& setup, char digit) {
    setup.kind = digit - '0';
    setup.layoutKind = std::isdigit(static_cast<unsigned char>(digit)) ? digit - '0' : 0;
}

void UnfoldFillSetup() {
    UnfoldSetup& setup = Unfold().setup;
    const _machine& m = setup.machine;
    setup.inch = m.unit[0] == 'E';
    setup.indexStation1 = m.auto_index1;
    setup.indexStation2 = m.auto_index2;
    setup.machineType = machineTypeOf(m);
    setup.fs = std::memcmp(m.controller, "FS", 2) == 0;
    setup.vo = std::memcmp(m.controller, "VO", 2) == 0;
    setup.qx = std::memcmp(m.machine_name, "QX", 2) == 0;
    setup.macroTextLimit = m.macro_capacity;
    setup.maxPitch = m.max_pitch;
    setup.maxAngleStep = m.max_angle_step;
    setup.kalder = NsIsKalderMachine(m.model, 8) != 0;
    sBuildToolTable(setup.toolTable, m, setup.tools, kNsToolTableSize);
}

void UnfoldReadSingleHits() {
    UnfoldSetup& setup = Unfold().setup;
    setup.singleHits = 0;
    const std::string path = UnfoldPermPath("SINGHITS.FLG");
    if (path.empty())
        return;
    FILE* f = textfile::open(path, "r");
    if (!f)
        return; // no file: no flag
    struct Bit {
        int g;
        unsigned bit;
    };
    static const Bit kBits[] = {{26, kSingleHitG26}, {28, kSingleHitG28}, {29, kSingleHitG29},
                                {36, kSingleHitG36}, {37, kSingleHitG37}, {66, kSingleHitG66},
                                {67, kSingleHitG67}, {68, kSingleHitG68}, {69, kSingleHitG69},
                                {78, kSingleHitG78}, {79, kSingleHitG79}};
    std::string line;
    while (textfile::readLine(f, line)) {
        const std::size_t g = line.find('G');
        if (g == std::string::npos)
            continue;
        int number = 0, on = 0;
        if (std::sscanf(line.c_str() + g + 1, "%d %d", &number, &on) != 2 || on == 0)
            continue;
        for (const Bit& b : kBits)
            if (b.g == number)
                setup.singleHits |= b.bit;
    }
    std::fclose(f);
}
