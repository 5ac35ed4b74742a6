// The writer of parts-entry files (version 5.20) and the archive path beside a parts-entry file.
#include "workbench/entry/mrpfile.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/staging.h"

#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Thousandths as "%.3f" of n x 0.001 prints them, without regard to the locale.
std::string thousandthsText(std::int32_t n) {
    const long long v = n;
    const unsigned long long a = v < 0 ? static_cast<unsigned long long>(-v) : v;
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%03llu", v < 0 ? "-" : "", a / 1000, a % 1000);
    return text;
}

const char* rotationText(std::uint8_t rotation) {
    if (rotation == 0)
        return "NO";
    if (rotation == 1)
        return "YES";
    return "180";
}

// One entry line of the 5.20 form.
std::string entryLine(const PartsData& line, const std::string& machine) {
    const NsPartsRecord& r = line.record;
    std::string text;
    const std::string_view path = nsfield::text(line.part_path);
    text += path.substr(0, std::min<std::size_t>(path.size(), 2));
    if (path.size() > 2)
        text += entry::lower(path.substr(2));
    text += ',';
    std::string name(nsfield::text(r.part_name).substr(0, 20));
    for (char& c : name)
        if (c == ',')
            c = '-';
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    text += name;
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, ",%d,%d,%s,", static_cast<int>(r.quantity),
                  static_cast<int>(r.bin), rotationText(r.rotation));
    text += numbers;
    text += nsfield::text(r.material);
    text += ',';
    text += thousandthsText(r.thickness);
    text += ',';
    text += machine;
    std::snprintf(numbers, sizeof numbers, ",%d,%d,", static_cast<int>(r.priority),
                  static_cast<int>(r.nested));
    text += numbers;
    text += r.common_cut == 0 ? 'N' : r.common_cut;
    text += ',';
    // A sequence never set (lines of files before 4.00) is written as an empty field: a NUL byte
    // in the text would end the line for every reader.
    if (r.sequence != 0)
        text += r.sequence;
    std::snprintf(numbers, sizeof numbers, ", %d,%d,%d,", 0, static_cast<int>(line.source_mode),
                  static_cast<int>(line.file_kind));
    text += numbers;
    if (line.source_mode != 0)
        text += nsfield::text(line.extension);
    text += '\n';
    return text;
}

bool holdsLineBreak(std::string_view text) {
    return text.find_first_of("\n\r") != std::string_view::npos;
}

// Why a line written for the record would not read back as the same record, apart from what the
// 5.20 form is known to change (the name's commas and trailing blanks, the path's case after the
// drive, the machine, a common cut of 0, the filler flag; the reader upper-cases the material and
// extension, whose case no file lookup heeds); nullptr when it would. A field that holds the
// comma that separates fields, a line break, a path that reads as a comment or a blank-led line,
// a lower-case common cut (it reads back upper-case, another code) or a line past the reader's
// 255 characters would change data silently, and a count the reader refuses would lose the lines
// after it: such a line is never written.
const char* lineFault(const PartsData& line, const std::string& text) {
    const NsPartsRecord& r = line.record;
    const std::string_view path = nsfield::text(line.part_path);
    if (!HasNoComma(path))
        return "its part path holds a comma";
    if (holdsLineBreak(path))
        return "its part path holds a line break";
    if (!path.empty() && (path[0] == ' ' || path[0] == '('))
        return "its part path begins with a blank or \"(\"";
    if (holdsLineBreak(nsfield::text(r.part_name)))
        return "its part name holds a line break";
    const std::string_view material = nsfield::text(r.material);
    if (!HasNoComma(material))
        return "its material holds a comma";
    if (holdsLineBreak(material))
        return "its material holds a line break";
    if (material.size() > 6)
        return "its material is longer than 6 characters";
    for (const char code : {r.common_cut, r.sequence})
        if (code == ',' || code == '\n' || code == '\r')
            return "its common cut or sequence is a comma or a line break";
    if (r.common_cut >= 'a' && r.common_cut <= 'z')
        return "its common cut is a lower-case letter";
    // The reader refuses a quantity no entry holds and a nested count below 0 (a fixed-column
    // file can give both).
    if (r.quantity < 0 || r.quantity > kMaxEntryQuantity)
        return "its quantity is below 0 or beyond six digits";
    if (r.nested < 0)
        return "its nested count is below 0";
    if (line.source_mode != 0) {
        const std::string_view ext = nsfield::text(line.extension);
        if (holdsLineBreak(ext) || ext.size() > 3)
            return "its file extension holds a line break or is longer than 3 characters";
    }
    // The text without its line end must fit the reader's line.
    if (text.size() - 1 > 255)
        return "it would be longer than 255 characters";
    return nullptr;
}

// The current machine's name is written on every line: it must not break one.
bool machineNameKeepable(const std::string& machine) {
    return HasNoComma(machine) && !holdsLineBreak(machine);
}

} // namespace

std::optional<MrpKeepFault> FindMrpKeepFault() {
    const std::string machine = entry::currentMachineName();
    if (!machineNameKeepable(machine))
        return MrpKeepFault{-1, "the machine name " + machine + " holds a comma or a line break"};
    const PartsTable& table = CurrentParts();
    for (int i = 0; i < table.count; ++i) {
        // A run records nested counts up to the quantity, which may take more digits.
        PartsData after = table[i];
        after.record.nested = std::max(after.record.nested, after.record.quantity);
        const PartsData* const lines[] = {&table[i], &after};
        for (const PartsData* line : lines)
            if (const char* fault = lineFault(*line, entryLine(*line, machine)))
                return MrpKeepFault{i, fault};
    }
    return std::nullopt;
}

int CheckMrpFileReplaceable(std::string_view path) {
    textfile::Replacement file;
    if (!file.begin(path, "w"))
        return errno ? errno : EIO;
    file.abandon();
    return 0;
}

int WriteMrpFile(std::string_view path) {
    textfile::Replacement file;
    int err = 0;
    if (!file.begin(path, "w")) {
        err = errno;
    } else {
        const std::string machine = entry::currentMachineName();
        const PartsTable& table = CurrentParts();
        if (!machineNameKeepable(machine)) {
            file.abandon();
            entry::messagef("The machine name cannot be kept in a parts-entry file\n%s",
                            machine.c_str());
            return -1;
        }
        bool ok = std::fputs("5.20\n", file.file()) >= 0;
        for (int i = 0; ok && i < table.count; ++i) {
            const std::string text = entryLine(table[i], machine);
            if (lineFault(table[i], text)) {
                // The old file stays; the line must be mended first.
                file.abandon();
                entry::messagef("Line %d cannot be kept in a parts-entry file\n%s", i + 1,
                                std::string(nsfield::text(table[i].part_path)).c_str());
                return -1;
            }
            ok = std::fputs(text.c_str(), file.file()) >= 0;
        }
        if (!ok) {
            err = errno ? errno : EIO;
            file.abandon();
        } else if (!file.commit()) {
            err = errno ? errno : EIO;
        }
    }
    if (err) {
        entry::showPathError(path, err);
        return -1;
    }
    return 0;
}

void MakeMrlPath(std::string_view mrpPath, std::string& out) {
    out = entry::lower(mrpPath);
    const std::size_t slash = out.find_last_of("\\/:");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t mrp = out.find(".mrp", nameStart);
    if (mrp == std::string::npos)
        out += ".mrl";
    else
        out.replace(mrp, std::string::npos, ".mrl");
}
