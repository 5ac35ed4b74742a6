// The files the input preparation makes or looks up beside the program: the temporary machine file
// of a nested pattern with its tools and the program generated for a CAD part.
#include "replay/app/prepare.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <strings.h>

namespace {

// The positions of the temporary machine file's tool table: station modulo 100, 0 to 98.
constexpr int kTempMachinePositions = 99;

// Paths of the lists compare as Windows compares them, without ASCII case.
bool sameTextNoCase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

std::string TempMachineFilePath() {
    std::optional<std::string> root = NstRegi_getenv("KTV9R");
    if (!root || root->empty())
        root = "C:\\KTV9R";
    return *root + "\\PERM\\~NCTMP.PAR";
}

bool WriteTempMachineFile(const _machine& machine, const std::vector<_tools>& tools,
                          std::vector<_tools>& collected) {
    collected.clear();
    std::array<_tools, kTempMachinePositions> table{};
    std::array<bool, kTempMachinePositions> taken{};
    for (const _tools& tool : tools) {
        const int station = tool.tool_no;
        const int position = station % 100;
        if (station < 0 || position >= kTempMachinePositions) {
            // The table has no position 99: the tool cannot be given to the converter.
            notice::note("~NCTMP.PAR: tool " + std::to_string(station) +
                         " has no station position and is left out");
            continue;
        }
        table[static_cast<std::size_t>(position)] = tool;
        taken[static_cast<std::size_t>(position)] = true;
        const int other = tool.other_tool;
        const int otherPosition = other % 100;
        if (other <= 0 || otherPosition == 0)
            continue;
        if (otherPosition >= kTempMachinePositions) {
            notice::note("~NCTMP.PAR: tool " + std::to_string(other) +
                         " has no station position and is left out");
            continue;
        }
        if (taken[static_cast<std::size_t>(otherPosition)])
            continue;
        _tools copy = tool;
        copy.tool_no = static_cast<std::int16_t>(other);
        table[static_cast<std::size_t>(otherPosition)] = copy;
        taken[static_cast<std::size_t>(otherPosition)] = true;
        collected.push_back(copy);
    }
    textfile::Replacement out;
    if (!out.begin(TempMachineFilePath(), "wb"))
        return false;
    const NsOffsetData zeros{};
    bool ok = std::fwrite(&machine, sizeof machine, 1, out.file()) == 1 &&
              std::fwrite(table.data(), sizeof(_tools), table.size(), out.file()) == table.size() &&
              std::fwrite(&zeros, sizeof zeros, 1, out.file()) == 1;
    if (!ok || !out.commit())
        return false;
    ReplayState().prepare.tempMachineMade = true;
    return true;
}

void DeleteTempMachineFile() {
    PrepareState& p = ReplayState().prepare;
    if (!p.tempMachineMade)
        return;
    winpath::removeFile(TempMachineFilePath());
    p.tempMachineMade = false;
}

bool FindCadProgram(const std::string& cadBase, bool laser, std::string& programBase) {
    const std::string sys = CustomerFolder(laser) + "~sys\\";
    const std::string gExt = laser ? ".lcd" : ".gcd";
    const std::string tExt = laser ? ".lmt" : ".gmt";
    auto readable = [&](const std::string& shortName) {
        return IsReadable(sys + shortName + gExt) && IsReadable(sys + shortName + tExt);
    };
    for (int index = 0; index < 2; ++index) {
        std::vector<NsFileNameListEntry> entries;
        if (!NsReadFileNameEntries(index, false, entries))
            continue;
        for (const NsFileNameListEntry& e : entries) {
            // A short name becomes part of a path: a name with a separator is none of ours.
            if (NsHasIllegalFileChar(e.shortName) || !sameTextNoCase(e.fullPath, cadBase) ||
                !readable(e.shortName))
                continue;
            programBase = sys + e.shortName;
            // The extension list names the program made for a CAD part (kinds 4 and 5).
            std::vector<NsFileNameListEntry> ext;
            if (NsReadFileNameEntries(index, true, ext))
                for (const NsFileNameListEntry& x : ext)
                    if ((x.kind == 4 || x.kind == 5) && !NsHasIllegalFileChar(x.shortName) &&
                        sameTextNoCase(x.fullPath, cadBase) && readable(x.shortName)) {
                        programBase = sys + x.shortName;
                        break;
                    }
            return true;
        }
    }
    return false;
}
