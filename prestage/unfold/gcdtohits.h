// GcdToHits, the hit-list converter: every punch entry of FMS_TEMP\NSTSRLST.DAT becomes a hit list
// FMS_TEMP\<name>.PRC (the hit-list build of the converter), whose lines then get their tool and
// tool angle per part (TOOLASIN.DAT, NonAiToAi.DAT and the entry's rotation index). Paths are
// Windows path text.
#pragma once

#include "datalib/nsmachinerecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One pair of a part's NonAiToAi section: a tool and the angle (thousandths of a degree) it turns
// by.
struct NonAiToAiPair {
    std::int32_t tool = 0;
    std::int32_t offset = 0;
};

// What the program knows of the part being converted and of the run, read by the hit-list build
// while it writes the part's lines.
struct GcdToHitsRun {
    bool share = false;        // the command line was "/SHARE" alone
    bool unloaderFile = false; // unloader 2, 4 or 5 and the part's QVT file exists
    bool keepLastHit = false;  // unloader 4 or 5 in share mode
    int rotationIndex = -1;    // the list entry's byte 356 (-1 none, else 0-3)
    std::vector<NonAiToAiPair> nonAiToAi;
    NsToolEntry startTable[kNsToolTableSize]{}; // built once from NST.PR at start
    NsGmtHead gmtHead{};                        // the part's tool file
    _tools gmtTools[kNsToolTableSize]{};        // and its tool records (gmtHead.tool_count)
    int gmtToolCount = 0;
    // Machine flags of the part's tool file (SetMachineFlags).
    bool lorka = false, feno = false, specialToolM = false;
    int passedOver[2] = {82, 83};
};
GcdToHitsRun& GcdToHitsState();

// The program: exit 1 when every punch entry converted (also when there was none), 3 on a failure.
int GcdToHitsMain(int argc, char** argv);

// The conversion of one part: 1 converted, 3 after the failure was reported.
int ConvertPartProgram(std::string_view gcdPath, std::string_view gmtPath,
                       std::string_view prcPath);
// The part's machine data: 0, -3 (the tool file cannot be read) or -10 (unit letters differ).
int ReadPartMachineData(std::string_view gmtPath);
int ReadPartParFile(std::string_view gmtPath);
void SetMachineFlags(const _machine& machine);
// NSTSETUP.DAT read once more into 256 bytes: 1 when one whole record was read.
int ReadNstSetup(unsigned char* buffer);
// Shows the failure of a part's conversion; returns 3.
int ReportConversionError(std::string_view gcdPath, std::string_view prcPath, int code);
// Record n of GCODE.ERR at `path`: 1 with the text, else 0 with `out` unchanged.
int GetGcodeErrorText(std::string& out, int n, std::string_view path);
// The long name of a part name from FileNameList.txt, then FileNameListFiller.txt (FMS_DATA).
int GetLongName(std::string_view name, std::string& out);

// Name helpers of the keys. FindPathComponent answers the position of `word` as a whole path
// component (after '\', before '\' or the end), or npos.
void StripInpFolder(std::string& out, std::string_view path);
void CutNameToFive(std::string& path);
std::size_t FindPathComponent(std::string_view path, std::string_view word);

// The pairs of the first NonAiToAi section whose key equals `sectionKey` (case ignored), read
// from `path`: false when the file cannot be opened (the part has no list).
bool ReadNonAiToAi(std::string_view path, std::string_view sectionKey,
                   std::vector<NonAiToAiPair>& pairs);

// The tool assignment of a written line that has item 37 (line bytes: length, reserved, pattern,
// items): the TOOLASIN reassignment, the start-up table's index flag and mounting angle, the
// NonAiToAi offsets and the rotation index.
void GcdToHitsAssignTool(unsigned char* line);

// The single hits a pattern record stands for (the hit-list build's single-hit set).
struct UnfoldRecord;
void MakeSingleHits(const UnfoldRecord& record);
