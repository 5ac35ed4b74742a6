// Special-tool files of the part programs and of the current machine, the short names of the
// special tools before a run and the full names written back after the preprocessing step.
#include "workbench/entry/sptools.h"

#include "workbench/entry/commoncut.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/gmtfile.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/staging.h"

#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

bool isSpTool(const _tools& tool) {
    return tool.shape[0] == 'S' && tool.shape[1] == 'P';
}

std::string spName(const _tools& tool) {
    return nsfield::str(tool.sp_short_name);
}

// Number 7 gives "?007". The leading "?" is what CheckSpToolNames later uses to recognise a
// numbered name.
void setShortName(_tools& tool, int number) {
    char text[16];
    std::snprintf(text, sizeof text, "?%03d", number);
    nsfield::setText(tool.sp_short_name, text);
}

std::string nstPspPath() {
    std::string path;
    NsGetNstPspPath(path);
    return path;
}

// The file's extension starts at the last "." of its file name; npos when it has none.
std::size_t extensionAt(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("\\:");
    // A dot in a folder name is no extension. Without this test "D:\V1.2\PART" would be cut at the
    // folder, and CreateGspByGmt would aim at "D:\V1.GSP".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string_view::npos;
    return dot;
}

} // namespace

int CreateGspByGmt(std::string_view gmtPath) {
    if (!entry::isReadable(gmtPath))
        return 0;
    const std::size_t dot = extensionAt(gmtPath);
    if (dot == std::string_view::npos) {
        entry::message("Internal Error: \nCreateGspByGmt ");
        return 0;
    }
    const std::string gsp = std::string(gmtPath.substr(0, dot)) + ".GSP";
    if (entry::isReadable(gsp))
        return 1;
    // The read puts the tools into the shared used-tool table, so a caller's earlier contents of
    // that table are gone after this call.
    const int count = ReadGmtToolList(gmtPath);
    if (count > 0) {
        // The file is made even when none of the tools is an SP tool. A later call then finds it
        // readable and returns before reading the tool list again.
        NsCreateSpToolFile(gsp);
        const UsedToolTable& used = UsedTools();
        for (int i = 0; i < count; ++i)
            if (isSpTool(used.tools[i]))
                NsAddSpToolToFile(gsp, used.tools[i].tool_no, spName(used.tools[i]).c_str());
    } else if (NsCountSpToolFile(gsp) == 0) {
        NsCreateSpToolFile(gsp);
    }
    return 1;
}

// Works from the tool table in memory and does not read the machine file itself. The name stored
// is the tool record's short-name field. StageZcpFiles puts "?001" style numbers there, so a
// rebuild after it would store those numbers instead of the names.
int RebuildNstPsp() {
    const std::string psp = nstPspPath();
    if (psp.empty())
        return 1;
    NsCreateSpToolFile(psp);
    const _tools* tools = NsCurToolTable();
    for (int i = 0; i < kNsToolTableSize; ++i)
        if (isSpTool(tools[i]))
            NsAddSpToolToFile(psp, tools[i].tool_no, spName(tools[i]).c_str());
    return 1;
}

int StageGspFiles() {
    const std::string psp = nstPspPath();
    // The existing file is kept when it passes the three tests in this order; an empty, locked or
    // missing one is rebuilt from the tool table.
    if (!psp.empty() && entry::hasReadWriteAccess(psp) && NsCountSpToolFile(psp) > 0)
        return 1;
    return RebuildNstPsp();
}

int LoadNstPspForMachine(std::string_view machineName) {
    std::string own;
    NsMakePermPath(std::string(machineName) + ".PSP", own);
    const std::string psp = nstPspPath();
    // The copy is the last condition, so a copy that fails ends in the rebuild just as an
    // unreadable machine file does.
    if (!psp.empty() && entry::isReadable(own) && entry::copyFile(own, psp))
        return 1;
    return RebuildNstPsp();
}

// Expects the used-tool table to hold the tools of gmtPath with their new names, as it does when
// StageZcpFiles has just written that file.
int Kzul_Rotation_Update_SPname(std::string_view gmtPath, int toolCount) {
    UsedToolTable saved;
    // The copy is needed because ReadGmtToolList below loads each variant into the same table and
    // would overwrite the names that are to be handed on.
    std::memcpy(static_cast<void*>(&saved), &UsedTools(), sizeof saved);
    for (const char* suffix : {"90", "180", "270"}) {
        std::string variant(gmtPath);
        NsAddNameSuffix(variant, suffix);
        if (!winpath::exists(variant) || !entry::hasReadWriteAccess(variant))
            continue;
        const int count = ReadGmtToolList(variant);
        // Names are handed over by position, tool i to tool i, so a variant with a different
        // number of tools cannot be matched and is left as it is.
        if (count != toolCount) {
            entry::message("Internal Error !!! \nKzul_Rotation_Update_SPname ");
            continue;
        }
        UsedToolTable& used = UsedTools();
        bool copied = false;
        for (int i = 0; i < count; ++i) {
            if (!isSpTool(used.tools[i]))
                continue;
            std::memcpy(used.tools[i].sp_short_name, saved.tools[i].sp_short_name,
                        sizeof used.tools[i].sp_short_name);
            copied = true;
        }
        // A variant without SP tools has nothing new in it and is not rewritten.
        if (copied)
            WriteGmtToolList(variant);
    }
    return 1;
}

int StageZcpFiles() {
    // Must come before the first NsAddSpToolNameList: the staged programs, the machine's tools and
    // the common-line patterns below all add to this one list.
    NsCreateSpToolNameList();
    const std::string staged = WorkBaseFolder() + "~SYS\\";
    const char* toolExt = ToolFileExtension();
    // The pattern takes names of "~" and up to four characters, such as "~N001" and "~F012". A
    // rotated variant like "~N00190" is longer and is not taken here; it gets its names from
    // Kzul_Rotation_Update_SPname.
    for (const winpath::Entry& file : winpath::list(staged + "~????" + toolExt)) {
        if (file.folder)
            continue;
        const std::string path = staged + file.name;
        if (!entry::hasReadWriteAccess(path)) {
            entry::messagef("Internal Error: \nFile cannot R/W access. \n%s", path.c_str());
            continue;
        }
        const int count = ReadGmtToolList(path);
        UsedToolTable& used = UsedTools();
        bool anySp = false;
        for (int i = 0; i < count; ++i) {
            _tools& tool = used.tools[i];
            if (!isSpTool(tool))
                continue;
            anySp = true;
            std::string fullName;
            NsFindSpToolInGsp(path, tool.tool_no, 0, fullName);
            const int number = NsAddSpToolNameList(fullName.c_str());
            // With number 0 the record keeps its old name, but the file still counts as having SP
            // tools and is written back below.
            if (number != 0)
                setShortName(tool, number);
        }
        if (anySp) {
            if (!WriteGmtToolList(path))
                return 0;
            // Comes after the write because it reads the variants into the used-tool table. From
            // here on `used` may show the tools of a variant, so nothing below in this pass may
            // rely on it.
            Kzul_Rotation_Update_SPname(path, count);
        }
    }

    const std::string psp = nstPspPath();
    // These records are changed in memory only, so the short names reach the machine file when the
    // caller writes it.
    _tools* tools = NsCurToolTable();
    for (int i = 0; i < kNsToolTableSize; ++i) {
        if (!isSpTool(tools[i]))
            continue;
        std::string fullName;
        NsFindSpToolInGsp(psp, tools[i].tool_no, 1, fullName);
        const int number = NsAddSpToolNameList(fullName.c_str());
        // A name that could not be registered keeps its old text: "?000" names no tool.
        if (number != 0)
            setShortName(tools[i], number);
    }

    if (NsConfiguration().nest_type == 1) {
        const PartsTable& regular = RegularParts();
        std::string tmp;
        NsMakeTempPath("ZcpTmp.gmt", tmp);
        for (int i = 0; i < regular.count; ++i) {
            const PartsData& e = regular[i];
            const int pattern = static_cast<unsigned char>(e.record.common_cut);
            // Patterns 1 to 8 are read; a part with another value is left out, as is one without a
            // .ZCP file or whose pattern cannot be extracted.
            if (pattern < 1 || pattern > 8)
                continue;
            const std::string partPath = nsfield::str(e.part_path);
            if (!winpath::exists(partPath + ".ZCP"))
                continue;
            if (!GetZrnPatternGMT(partPath + ".ZCP", pattern, tmp))
                continue;
            std::string model, version;
            // Loads the extracted pattern's tools into the used-tool table, which replaces those
            // of the part before. The temporary file is reused in the same way from part to part.
            ReadGmtUsedTools(tmp, model, version);
            const UsedToolTable& used = UsedTools();
            for (int k = 0; k < used.count; ++k) {
                if (!isSpTool(used.tools[k]))
                    continue;
                std::string fullName;
                NsFindSpToolInGsp(partPath + ".GSP", used.tools[k].tool_no, 0, fullName);
                // The number is not needed here: the name has to be in the list, but no tool
                // record is changed, since the pattern was read from a temporary extract.
                NsAddSpToolNameList(fullName.c_str());
            }
        }
    }
    return 1;
}

// Reads the machine file again to see the short names it holds, looks up their full names and
// writes these to the special-tool file. The read replaces the machine in memory, so the head,
// machine record, tool table, offsets and name are saved first and put back at the end.
int CheckSpToolNames() {
    struct Saved {
        NsNstPrHead head;
        _machine machine;
        _tools tools[kNsToolTableSize];
        NsOffsetData offsets;
    };
    auto saved = std::make_unique<Saved>();
    // These copies have to be taken before NsReadCurMachine. A new block of current-machine data
    // that the read replaces needs a line here and its counterpart at the end.
    std::memcpy(&saved->head, &NsCurMachineHead(), sizeof saved->head);
    std::memcpy(&saved->machine, &NsCurMachineRecord(), sizeof saved->machine);
    std::memcpy(saved->tools, NsCurToolTable(), sizeof saved->tools);
    std::memcpy(&saved->offsets, &NsCurOffsetData(), sizeof saved->offsets);
    const std::string savedName = NsCurMachineName();

    struct Entry {
        int tool;
        std::string fullName;
    };
    std::vector<Entry> entries;
    if (NsReadCurMachine()) {
        const _tools* tools = NsCurToolTable();
        for (int i = 0; i < kNsToolTableSize; ++i) {
            if (!isSpTool(tools[i]))
                continue;
            const std::string shortName = spName(tools[i]);
            std::string fullName;
            // "?007" is looked up in the name list. For a name without the "?" the full name stays
            // empty, so the entry is reported in the second loop and not written.
            if (!shortName.empty() && shortName[0] == '?') {
                if (!NsGetSpToolName(shortName.c_str(), fullName))
                    entry::message(
                        "Internal Error. \nNot match between NST.PR and SpToolNameList.txt ");
            } else {
                entry::message("Internal Error. \nNST.PR short name does not have ?00X ");
            }
            entries.push_back({tools[i].tool_no, fullName});
        }
        const std::string psp = nstPspPath();
        // The tool numbers and names were copied out of the tool table first, so this loop no
        // longer depends on the table while it rewrites the file once per tool.
        for (const Entry& e : entries) {
            if (e.fullName.empty())
                entry::message("Internal Error. \nNo sp name on sp_name. ");
            else
                SetSpToolFileEntry(psp, e.tool, e.fullName);
        }
    } else {
        // NST.PR could not be read again: the failure is reported, the names stay as they are.
        NsFlushPendingError();
    }

    // Runs after a failed read as well, so a half-read machine does not stay in memory.
    std::memcpy(&NsCurMachineHead(), &saved->head, sizeof saved->head);
    std::memcpy(&NsCurMachineRecord(), &saved->machine, sizeof saved->machine);
    std::memcpy(NsCurToolTable(), saved->tools, sizeof saved->tools);
    std::memcpy(&NsCurOffsetData(), &saved->offsets, sizeof saved->offsets);
    NsSetCurMachineName(savedName);
    return 1;
}

// The file has a version line, a count line and then one "number*name" line per tool. It is read
// completely and closed, changed in memory, written to the temporary file and copied back.
int SetSpToolFileEntry(std::string_view path, int toolNumber, std::string_view name) {
    FILE* in = textfile::open(path, "r");
    if (!in)
        return 0;
    std::vector<std::string> lines;
    std::string version, countLine, line;
    textfile::readLineWithoutLf(in, version);
    textfile::readLineWithoutLf(in, countLine);
    int count = entry::readInt(countLine);
    char entryLine[600];
    // Tool 7 named SLOT gives "007*SLOT". The precision is needed because a string_view need not
    // end in a NUL, and the limit of 500 characters keeps the line within its 600-byte buffer.
    std::snprintf(entryLine, sizeof entryLine, "%03d*%.*s", toolNumber,
                  static_cast<int>(std::min<std::size_t>(name.size(), 500)), name.data());
    bool matched = false;
    // Stops at the stated count or at the end of the file, whichever comes first; lines beyond the
    // count are not carried over.
    for (int i = 0; i < count && textfile::readLineWithoutLf(in, line); ++i) {
        if (entry::readInt(line) == toolNumber) {
            lines.emplace_back(entryLine);
            matched = true;
        } else {
            lines.push_back(line);
        }
    }
    std::fclose(in);
    if (count <= 0 || !matched) {
        // The whole file is written anew below, so the new count line keeps its width.
        version = "1.00";
        // A count of 2 without a match becomes 3 with the new line last. A zero or negative count
        // read no lines, so the file then holds just the new entry with count 1.
        count = std::max(count, 0) + 1;
        lines.emplace_back(entryLine);
    }
    char countText[16];
    std::snprintf(countText, sizeof countText, "%03d", count);

    const std::string tmp = std::string(path) + ".tmp";
    FILE* out = textfile::open(tmp, "w");
    if (!out)
        return 0;
    bool ok = std::fprintf(out, "%s\n%s\n", version.c_str(), countText) > 0;
    for (const std::string& l : lines)
        ok = ok && std::fprintf(out, "%s\n", l.c_str()) >= 0;
    // The close is evaluated first, so the file is closed even when a write failed, and a failed
    // close counts as a failed write.
    if (std::fclose(out) != 0 || !ok)
        return 0;
    // The target is not touched until the temporary file is complete, so a write that fails half
    // way leaves the old entries in place.
    if (!entry::copyFile(tmp, path))
        return 0;
    winpath::removeFile(tmp);
    return 1;
}
