// What the sample installation holds, in a shop's words, read back through the data library.
#include "samples/src/sample.h"

#include "datalib/nsdata.h"
#include "datalib/nsfnparts.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "platform/winpath/winpath.h"
#include "samples/src/installscope.h"
#include "samples/src/unloadingset.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace sample {

namespace {

std::string format(const char* fmt, double a = 0, double b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

const char* shapeWord(const char (&shape)[2]) {
    static const std::map<std::string, const char*> words = {
        {"RO", "round"}, {"SQ", "square"}, {"RE", "rectangle"}, {"OB", "obround"}};
    auto it = words.find(std::string(shape, 2));
    return it == words.end() ? "special" : it->second;
}

std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The parts as the preprocessor prepared them for the nesting engine (NSTTMP.DAT and
// FNPARTS.DAT), when a run has made them.
std::string preparedParts() {
    std::string path;
    NsMakeDataPath("FNPARTS.DAT", path);
    if (!winpath::exists(NsTablePath(NsPath::NSTTMP)) || !winpath::exists(path))
        return {};
    static NsTmpRecord records[kNsMaxTmpRecords];
    static cPart parts[kNsMaxFnParts];
    int count = 0, partCount = 0;
    std::int16_t half = 0;
    if (NsLoadNSTTMP(count, half, records, 0) != 1 || NsLoad_FNPARTS(partCount, parts, 0) != 1)
        return "Prepared parts: NSTTMP.DAT or FNPARTS.DAT cannot be read\n";
    std::string out = "Prepared for the nesting engine (NSTTMP.DAT, FNPARTS.DAT, FNPARTSR.DAT):\n";
    for (int i = 0; i < half; ++i) {
        const NsTmpRecord& r = records[i];
        int shapes = 0;
        std::uint32_t area = 0;
        for (int k = 0; k < partCount; ++k)
            if (std::strncmp(parts[k].head.name, r.program_name, sizeof r.program_name) == 0) {
                shapes = parts[k].head.shapes;
                area = parts[k].head.area;
            }
        char line[256];
        std::snprintf(line, sizeof line,
                      "  %-10s %6.1f x %6.1f mm, %4d to nest, %d orientation%s, "
                      "%u cells\n",
                      trimmed(nsfield::str(r.part_name)).c_str(), r.size_x / 1000.0,
                      r.size_y / 1000.0, static_cast<int>(r.quantity), shapes,
                      shapes == 1 ? "" : "s", area);
        out += line;
    }
    NsFreeParts(partCount, parts);
    return out;
}

// The unloading layout editor's files, when the installation holds them.
std::string unloadingText(const std::string& machine, const char* unit) {
    const UnloadingSet set = readUnloadingSet(machine);
    if (!set.kzp && !set.jrwParameters && set.pallets.empty() && !set.partsList)
        return {};
    std::string out = "Unloading:\n";
    if (set.kzp) {
        // The reader holds the table in inch.
        const bool inch = std::string(unit) == "in";
        const double k = inch ? 1.0 : 25.4;
        out += "  part remover      " + set.kzpPath +
               format(": stacking table %g x %g ", set.kzp->XStackingTable * k,
                      set.kzp->YStackingTable * k) +
               unit + "\n";
    }
    if (set.jrwParameters) {
        out += "  stacking cell     JRWPARAM.DAT, materials";
        for (const std::string& m : set.jrwMaterials)
            out += " " + m;
        out += "\n";
    }
    for (const BinPallet& p : set.pallets)
        out += "  bin pallet        " + p.file + format(": %g x %g, ", p.x, p.y) +
               std::to_string(p.columns) + " x " + std::to_string(p.rows) + " bins\n";
    if (set.partsList) {
        out += "  parts list        RVANE_PARTS.DAT, " + std::to_string(set.programs.size()) +
               " parts:\n";
        for (const UnloadingProgram& p : set.programs) {
            char line[256];
            std::snprintf(line, sizeof line, "    %-10s %4d pieces   %s.gcd%s\n", p.name.c_str(),
                          p.quantity, p.path.c_str(),
                          p.marked ? ", last hit marked" : ", no last-hit mark");
            out += line;
        }
    }
    if (set.layoutLines >= 0)
        out += "  layout            RVANE_LAYOUT.DAT, " + std::to_string(set.layoutLines) +
               " placed\n";
    return out;
}

} // namespace

bool describeInstallation(const std::string& root, std::string& text, std::string& error) {
    InstallationScope scope(root);
    if (!scope.ok()) {
        error = scope.error();
        return false;
    }
    NsSetConfigErrorReturns(1);
    if (NsReadConfiguration() != 1) {
        error = "the nesting configuration cannot be read";
        return false;
    }
    if (NsReadCurMachine() != 1) {
        error = "the current machine NST.PR cannot be read";
        NsLibraryError().value = 0;
        return false;
    }
    const _machine& m = NsCurMachineRecord();
    const NsNstPrHead& head = NsCurMachineHead();
    const bool inch = m.unit[0] == 'E';
    const char* unit = inch ? "in" : "mm";

    std::string out;
    out += "Machine " + NsCurMachineName() + " (model " + nsfield::str(m.model) + ", " +
           (inch ? "inch" : "metric") + "): table " +
           format("%g x %g ", m.size_x / 1000.0, m.size_y / 1000.0) + unit + "\n";
    std::map<std::string, int> shapes;
    int tools = 0, autoIndex = 0;
    for (int i = 0; i < kNsToolTableSize; ++i) {
        const _tools& t = NsCurToolTable()[i];
        if (t.tool_no <= 0)
            continue;
        ++tools;
        ++shapes[shapeWord(t.shape)];
        if (t.auto_index == 'A')
            ++autoIndex;
    }
    out += "  turret: " + std::to_string(m.station_count) + " stations, " + std::to_string(tools) +
           " tools mounted (";
    bool first = true;
    for (const auto& [shape, count] : shapes) {
        out += (first ? "" : ", ") + std::to_string(count) + " " + shape;
        first = false;
    }
    out += "), " + std::to_string(autoIndex) + " auto-index stations\n";

    const NsSetupRecord& c = NsConfiguration();
    out += "Nesting: " + std::string(c.nest_type == 2 ? "free shape" : "other nest type") +
           format(", %g mm between parts, clamp dead zone %g mm\n", c.part_gap_x / 1000.0,
                  c.bottom_trim / 1000.0);
    out += "Material of the run: " + nsfield::str(head.material) +
           format(" %g ", head.thickness / 1000.0) + unit + "\n";

    FILE* stream = nullptr;
    int count = 0;
    out += "Stock sheets:\n";
    if (NsOpen_r_STOCKENROLL(stream, count) == 1) {
        for (int i = 0; i < count; ++i) {
            NsStockRecord s;
            if (NsRead_STOCKENROLL(s, stream) != 1)
                break;
            out += "  " + nsfield::str(s.material) +
                   format(" %g: %g x ", s.thickness / 1000.0, s.sheet_x / 1000.0) +
                   format("%g mm, ", s.sheet_y / 1000.0) + std::to_string(s.quantity) +
                   " sheets on shelf " + std::to_string(s.shelf) +
                   (s.selected ? ", selected" : "") + "\n";
        }
        NsClose_STOCKENROLL(stream);
    }

    out += "Job (NSTPARTS.DAT):\n";
    int pieces = 0;
    if (NsOpen_r_NSTPARTS(stream, count, 0) == 1) {
        for (int i = 0; i < count; ++i) {
            NsPartsRecord p;
            if (NsRead_NSTPARTS(p, stream) != 1)
                break;
            std::string program = nsfield::str(p.work_name);
            const std::size_t cut = program.find_last_of("\\:");
            std::string full;
            if (GetFullName(program.substr(cut + 1).c_str(), 0, full) == 1)
                program = full + ".GCD";
            char line[256];
            std::snprintf(line, sizeof line, "  %-10s %4d pieces   %s\n",
                          trimmed(nsfield::str(p.part_name)).c_str(), p.quantity, program.c_str());
            out += line;
            pieces += p.quantity;
        }
        NsClose_NSTPARTS(stream);
        out += "  " + std::to_string(count) + " parts, " + std::to_string(pieces) + " pieces\n";
    }
    NsLibraryError().value = 0;
    out += preparedParts();

    out += unloadingText(NsCurMachineName(), unit);

    auto hostOf = [](const std::string& win) {
        std::optional<std::string> h = winpath::toHost(win);
        return h ? *h : win;
    };
    out += "Files:\n";
    out += "  installation      " + root + " (NST_INSTALL)\n";
    out += "  machine files     " + hostOf(NsFolderText(NsFolder::KTV9R) + "PERM") + "\n";
    out += "  nest data         " + hostOf(NsFolderText(NsFolder::FMS_DATA)) + "\n";
    out += "  part programs     " + hostOf(NsFolderText(NsFolder::FMS_INP)) + "\n";
    out += "  program folder    " + hostOf(NsFolderText(NsFolder::FMS_BIN)) + "\n";
    text = out;
    return true;
}

} // namespace sample
