// What the sample installation holds, in a shop's words, read back through the data library.
#include "samples/src/sample.h"

#include "datalib/nsdata.h"
#include "datalib/nsfnparts.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "samples/src/installscope.h"
#include "samples/src/samplecheck.h"
#include "samples/src/unloadingset.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

namespace {

// Both numbers are always passed on, and a format may use one or none, as surplus arguments are
// ignored. Only conversions for doubles fit, so counts are joined with std::to_string instead.
// Text beyond 127 characters is cut.
std::string format(const char* fmt, double a = 0, double b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

// The code is two characters without a terminating zero, which is why the key is built with an
// explicit length. The words returned are literals and stay valid after the call.
const char* shapeWord(const char (&shape)[2]) {
    static const std::map<std::string, const char*> words = {
        {"RO", "round"}, {"SQ", "square"}, {"RE", "rectangle"}, {"OB", "obround"}};
    auto it = words.find(std::string(shape, 2));
    return it == words.end() ? "special" : it->second;
}

std::string trimmed(std::string text) {
    // For a text of blanks only, or an empty one, the search gives npos, and npos + 1 wraps to 0,
    // so everything is erased. "AB  " finds position 1 and erases from 2.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The parts as the preprocessor prepared them for the nesting engine (NSTTMP.DAT and
// FNPARTS.DAT), when a run has made them.
std::string preparedParts() {
    std::string path;
    NsMakeDataPath("FNPARTS.DAT", path);
    // Both files must exist; otherwise the section is left out without a message. Files that exist
    // but fail to load get a message below.
    if (!winpath::exists(NsTablePath(NsPath::NSTTMP)) || !winpath::exists(path))
        return {};
    // Static storage keeps these full-size tables off the stack. They are shared between calls, so
    // the function must not run twice at the same time.
    static NsTmpRecord records[kNsMaxTmpRecords];
    static cPart parts[kNsMaxFnParts];
    int count = 0, partCount = 0;
    std::int16_t half = 0;
    if (NsLoadNSTTMP(count, half, records, 0) != 1 || NsLoad_FNPARTS(partCount, parts, 0) != 1)
        return "Prepared parts: NSTTMP.DAT or FNPARTS.DAT cannot be read\n";
    std::string out = "Prepared for the nesting engine (NSTTMP.DAT, FNPARTS.DAT, FNPARTSR.DAT):\n";
    // The listing stops at `half`, the second number the loader returns, and not at `count`.
    for (int i = 0; i < half; ++i) {
        const NsTmpRecord& r = records[i];
        int shapes = 0;
        std::uint32_t area = 0;
        // Parts are matched by program name over the full width of the field. The loop does not
        // stop at a match, so the last one counts; without a match the line shows 0 orientations
        // and 0 cells.
        for (int k = 0; k < partCount; ++k)
            if (std::strncmp(parts[k].head.name, r.program_name, sizeof r.program_name) == 0) {
                shapes = parts[k].head.shapes;
                area = parts[k].head.area;
            }
        char line[256];
        // The sizes are stored in thousandths of a millimetre: 250500 prints as 250.5.
        std::snprintf(line, sizeof line,
                      "  %-10s %6.1f x %6.1f mm, %4d to nest, %d orientation%s, "
                      "%u cells\n",
                      trimmed(nsfield::str(r.part_name)).c_str(), r.size_x / 1000.0,
                      r.size_y / 1000.0, static_cast<int>(r.quantity), shapes,
                      shapes == 1 ? "" : "s", area);
        out += line;
    }
    // The text holds its own copies of all it shows, so the parts can be released before it is
    // returned.
    NsFreeParts(partCount, parts);
    return out;
}

// The unloading layout editor's files, when the installation holds them.
std::string unloadingText(const std::string& machine, const char* unit) {
    const UnloadingSet set = readUnloadingSet(machine);
    // The section appears when at least one of these four is present; a layout alone does not
    // bring it up.
    if (!set.kzp && !set.jrwParameters && set.pallets.empty() && !set.partsList)
        return {};
    std::string out = "Unloading:\n";
    if (set.kzp) {
        // The reader holds the table in inch.
        const bool inch = std::string(unit) == "in";
        // A stacking table of 48 inches prints as 48 on an inch machine and as 1219.2 on a metric
        // one. The unit is compared as a std::string, because comparing the pointers would not
        // compare the text.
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
    // A negative number stands for no layout, while 0 is a layout with nothing placed and still
    // gets its line.
    if (set.layoutLines >= 0)
        out += "  layout            RVANE_LAYOUT.DAT, " + std::to_string(set.layoutLines) +
               " placed\n";
    return out;
}

// What a machine of a kind is and which generator writes its NC programs.
std::string kindText(int kind) {
    switch (kind) {
    case kNsMachineXJ:
        return "turret punch press (machine kind 0): TurretGen writes its programs (.GCD)";
    case kNsMachineCorvel:
        return "punch/laser combination machine (machine kind 1): ComboGen writes its programs "
               "(.GCD: hits and laser cuts)";
    case kNsMachineLaser:
        return "laser cutting machine (machine kind 2): BeamGen writes its programs (.LCD with "
               ".LMT)";
    case kNsMachinePlasma:
        return "punch press with a plasma torch (machine kind 3): TurretGen writes its programs "
               "(.GCD)";
    case kNsMachineFS:
        return "laser cutting machine with the FS controller (machine kind 4): BeamGen writes its "
               "programs (.LCD with .LMT)";
    case kNsMachineCRVXJ:
        return "punch/laser combination machine (machine kind 5): ComboGen writes its programs "
               "(.GCD: hits and laser cuts)";
    case kNsMachineFSCorvel:
        return "punch/laser combination machine with the FS laser head (machine kind 6): ComboGen "
               "writes its programs (.GCD: hits and laser cuts)";
    }
    // Reached only by a kind without a case above, so an unknown number still shows up in the
    // description.
    return "machine of kind " + std::to_string(kind);
}

// The kind of a machine record with the stored configuration of the machine (`setupPath`, its
// .Ncnf; the working NSTSETUP.DAT when it cannot be read).
int machineKind(const _machine& m, const std::string& setupPath) {
    // This is a copy, so loading the stored configuration over it leaves the library's working one
    // as it was.
    NsSetupRecord config = NsConfiguration();
    std::string bytes;
    // The size must match exactly, since the bytes are copied straight over the record. A shorter
    // or longer file counts as unreadable and the working configuration stays in use.
    if (textfile::readAll(setupPath, bytes) && bytes.size() == sizeof config)
        std::memcpy(&config, bytes.data(), sizeof config);
    // The classifier fills all three values, but only the kind is wanted here. It is given an
    // empty run header in place of the current run's.
    std::uint8_t nestType = 0, kind = 0, rect = 0;
    NsClassifyMachine(nestType, kind, rect, config, NsNstPrHead{}, m);
    return kind;
}

// The laser condition tables of a machine in `folder`: the heights and corner stop of its .TB2,
// the materials and thicknesses of its .TL3.
std::string laserTablesText(const std::string& folder, const std::string& machine) {
    std::string tb2, tl3;
    // The file must hold its head and at least one record, as both are copied below without
    // further checks. Only the first record is used, for the corner stop.
    if (!textfile::readAll(folder + machine + ".TB2", tb2) ||
        tb2.size() < sizeof(NsTb2Head) + sizeof(NsTb2Record))
        return "  laser tables      none in " + folder + "\n";
    NsTb2Head head;
    NsTb2Record record;
    std::memcpy(&head, tb2.data(), sizeof head);
    std::memcpy(&record, tb2.data() + sizeof head, sizeof record);
    std::string out = "  laser tables      " + folder + machine + ".TB2" +
                      format(" (cut height %g mm, rapid height %g mm", head.cut_z / 1000.0,
                             head.rapid_z / 1000.0) +
                      format(", corner stop %g deg), ", record.corner_angle / 1000.0) + machine +
                      ".TL1, " + machine + ".TL3";
    NsTlHead tlHead;
    // Without a readable .TL3 the line simply ends after the table names and lists no conditions.
    if (textfile::readAll(folder + machine + ".TL3", tl3) && tl3.size() >= sizeof tlHead) {
        std::memcpy(&tlHead, tl3.data(), sizeof tlHead);
        // The file holds the head, then material_count material entries, then the condition
        // records. A material with first_record 4 and record_count 2 owns records 4 and 5, counted
        // from recordsAt.
        const std::size_t recordsAt = sizeof tlHead + tlHead.material_count * sizeof(NsTlMaterial);
        // The first condition found is introduced by this text and later ones by a comma, so a
        // table without conditions leaves no dangling heading.
        const char* separator = ": conditions for ";
        for (int i = 0; i < tlHead.material_count; ++i) {
            NsTlMaterial material;
            const std::size_t at = sizeof tlHead + i * sizeof material;
            // The counts come from the file itself, so each entry is checked against the real size
            // before it is copied. A file cut short ends the list and keeps what was gathered so
            // far.
            if (at + sizeof material > tl3.size())
                break;
            std::memcpy(&material, tl3.data() + at, sizeof material);
            for (int k = 0; k < material.record_count; ++k) {
                const std::size_t r = recordsAt + (material.first_record + k) * sizeof(NsTl3Record);
                if (r + sizeof(NsTl3Record) > tl3.size())
                    break;
                // The thickness is the first four bytes of the record, in thousandths: 1500 prints
                // as 1.5.
                std::int32_t thickness;
                std::memcpy(&thickness, tl3.data() + r, sizeof thickness);
                out += separator + nsfield::str(material.material) +
                       format(" %.1f", thickness / 1000.0);
                separator = ", ";
            }
        }
    }
    return out + "\n";
}

// A parts-entry file: its parts and pieces, the material of its first line.
std::string jobText(const std::string& mrpPath) {
    std::string bytes;
    if (!textfile::readAll(mrpPath, bytes))
        return "  job               " + mrpPath + " is missing\n";
    int parts = 0, pieces = 0;
    std::string material;
    for (std::string_view line : textfile::splitLines(bytes)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // The test is "<=" so that a trailing comma still yields a last, empty field. "A,B," has
        // size 4: start goes 0, 2, 4, 5 and gives "A", "B" and "".
        while (start <= line.size()) {
            // The last field has no comma after it; the minimum turns npos into the end of the
            // line.
            const std::size_t comma = std::min(line.find(',', start), line.size());
            fields.emplace_back(line.substr(start, comma - start));
            start = comma + 1;
        }
        // Blank and short lines are passed over and count neither as parts nor as pieces. The
        // check also covers the fields 2, 5 and 6 read below.
        if (fields.size() < 8)
            continue;
        ++parts;
        pieces += std::atoi(fields[2].c_str());
        // The blank between name and thickness makes the text non-empty even if the name is empty,
        // so only the first accepted line can set it.
        if (material.empty())
            material = fields[5] + " " + format("%.1f", std::atof(fields[6].c_str()));
    }
    return "  job               " + mrpPath + ": " + std::to_string(parts) + " parts, " +
           std::to_string(pieces) + " pieces of " + material + "\n";
}

// The machines beside the current one: M2, the laser of the laser mode, and M3, the combination
// machine of the punch mode, each with its condition tables and its job.
std::string otherMachinesText() {
    std::string out;
    for (const OtherMachine& o : otherMachines()) {
        // The folder and the name are joined without a separator, so the folder text must already
        // end in one. The same holds for the .Ncnf and the laser tables.
        const std::string par = std::string(o.perm) + o.name + ".PAR";
        std::string bytes;
        // A machine whose file is missing or shorter than one machine record is left out of the
        // text altogether.
        if (!textfile::readAll(par, bytes) || bytes.size() < sizeof(_machine))
            continue;
        _machine m;
        std::memcpy(&m, bytes.data(), sizeof m);
        const bool inch = m.unit[0] == 'E';
        out += "Machine " + nsfield::str(m.machine_name) + " (model " + nsfield::str(m.model) +
               ", " + (inch ? "inch" : "metric") + ", controller " + nsfield::str(m.controller) +
               "): " + kindText(machineKind(m, std::string(o.perm) + o.name + ".Ncnf")) + "\n";
        int tools = 0;
        // The tool records follow the machine record up to the end of the file, and an incomplete
        // one at the end is ignored. Only a positive tool number counts as a mounted tool.
        for (std::size_t at = sizeof m; at + sizeof(_tools) <= bytes.size(); at += sizeof(_tools)) {
            _tools t;
            std::memcpy(&t, bytes.data() + at, sizeof t);
            tools += t.tool_no > 0 ? 1 : 0;
        }
        out += format("  range %g x %g mm, ", m.size_x / 1000.0, m.size_y / 1000.0) +
               (m.station_count > 0
                    ? "turret: " + std::to_string(m.station_count) + " stations, " +
                          std::to_string(tools) + " tools mounted, and the laser head\n"
                    : std::string("no turret\n"));
        out += laserTablesText(o.tables, o.name);
        out += jobText(o.job);
        out += std::string("  runs              ") + o.how + "\n";
    }
    return out;
}
} // namespace

bool describeInstallation(const std::string& root, std::string& text, std::string& error) {
    // The scope must outlive every read below, since these resolve their paths through the opened
    // installation. Its destructor brings the previous one back on each return, failures included.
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
        // The failed read is reported through `error`, so the library's own error value is cleared
        // and does not stay behind for a later caller.
        NsLibraryError().value = 0;
        return false;
    }
    const _machine& m = NsCurMachineRecord();
    const NsNstPrHead& head = NsCurMachineHead();
    const bool inch = m.unit[0] == 'E';
    const char* unit = inch ? "in" : "mm";

    std::string out;
    std::string setupPath;
    // The machine's own stored configuration decides its kind; machineKind falls back to the
    // working one when this file cannot be read.
    NsMakePermPath(NsCurMachineName() + ".Ncnf", setupPath);
    out += "Machine " + NsCurMachineName() + " (model " + nsfield::str(m.model) + ", " +
           (inch ? "inch" : "metric") + "): table " +
           format("%g x %g ", m.size_x / 1000.0, m.size_y / 1000.0) + unit + ", " +
           kindText(machineKind(m, setupPath)) + "\n";
    // The map keeps the shapes in alphabetical order, so the same tools always give the same text,
    // for example "2 obround, 5 round, 1 square".
    std::map<std::string, int> shapes;
    int tools = 0, autoIndex = 0;
    for (int i = 0; i < kNsToolTableSize; ++i) {
        const _tools& t = NsCurToolTable()[i];
        // A table place without a positive tool number is empty and counts in none of the totals.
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
    // If the stock file cannot be opened, the heading stands alone and the description goes on; a
    // failing read ends the list early but still closes the stream.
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
            // Drive and folder are cut off before the lookup. A name without either gives npos,
            // and npos + 1 is 0, so it is used whole. If the lookup fails, the stored name is
            // shown unchanged.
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
    // Missing stock or job data does not fail the description, so an error value left by those
    // reads is cleared before the next sections use the library.
    NsLibraryError().value = 0;
    out += preparedParts();

    out += unloadingText(NsCurMachineName(), unit);
    out += otherMachinesText();

    // A path that has no host form is shown as its Windows text instead of being dropped.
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
    // The caller's text is set only here, so a failure leaves it untouched.
    text = out;
    return true;
}

} // namespace sample
