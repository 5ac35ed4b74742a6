// Fuzzes the counted text lists and the other small text lists the programs of a run pass along:
// RealOutput.dat, the special-tool files .GSP and .PSP, SpToolNameList.txt, the tool reassignment
// list and the machine family lists. The first byte picks the list, the rest is the file.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// File names are appended straight to these folder texts, so each one has to end in a backslash.
const std::string kTempFolder = fuzzsupport::kTemp;
const std::string kInpFolder = fuzzsupport::kInp;
const std::string kBinFolder = fuzzsupport::kBin;

// The list is asked three ways: for a name with its folder, for a name with no folder wanted, and
// by position. The two names differ in letter case.
void realOutput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::writeFile(kTempFolder + "RealOutput.dat", data, size);
    std::string folder, text;
    NsFindRealOutput("~TEMP01", &folder, text);
    NsGetOutputNameByTempName("~temp02", nullptr, text);
    // Positions at the start of the list, far past a short one and below its first entry.
    for (int order : {1, 2, 999, 1000, -1})
        NsFindRealOutputByOrder(order, &folder, text);
}

// One body serves both kinds. The extension of the file and the flag given to NsFindSpToolInGsp
// both come from psp and have to agree: true gives FUZZ.PSP and 1, false gives FUZZ.GSP and 0.
void spToolFile(const std::uint8_t* data, std::size_t size, bool psp) {
    const std::string file = kInpFolder + (psp ? "FUZZ.PSP" : "FUZZ.GSP");
    fuzzsupport::writeFile(file, data, size);
    // Only the path is used, no .GCD file is written here; it shares its folder and base name with
    // the file above.
    const std::string part = kInpFolder + "FUZZ.GCD";
    std::string name;
    (void)NsCountSpToolFile(file);
    for (int tool : {1, 7, 999, -1}) {
        NsFindSpToolInGsp(part, tool, psp ? 1 : 0, name);
        NsLookupSpToolName(file, tool, name);
    }
    // The tool is added after the lookups so that they meet the input bytes unaltered; the count
    // that follows then reads the file as the add left it.
    NsAddSpToolToFile(file, 12, "FUZZTOOL");
    (void)NsCountSpToolFile(file);
}

// Looks up ?001 before and after a name is added, so the reader runs on the raw input and again on
// what the add made of it.
void spToolNameList(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::writeFile(kTempFolder + "SpToolNameList.txt", data, size);
    std::string full;
    NsGetSpToolName("?001", full);
    NsGetSpToolName("?999", full);
    NsAddSpToolNameList("FUZZTOOL");
    NsGetSpToolName("?001", full);
}

// A source file of one block with two lines that carry item 37 (the tool).
std::string smallSource() {
    // The head is zeroed, so blocks 1 and up count no lines, and block_count 1 agrees with the two
    // lines appended below.
    NsSourceHead head{};
    head.block_count = 1;
    head.line_count[0] = 2;
    std::string out(reinterpret_cast<const char*>(&head), sizeof head);
    for (std::int32_t tool : {1, 7}) {
        // Byte 0 equals the line's own size, and the tool number fills bytes 6 to 9. On a
        // little-endian host tool 7 gives 10 0 2 0 37 0 7 0 0 0.
        unsigned char line[10] = {10, 0, 2, 0, 37, 0};
        std::memcpy(line + 6, &tool, sizeof tool);
        out.append(reinterpret_cast<const char*>(line), sizeof line);
    }
    return out;
}

// Only the list carries input bytes; the source is well formed. Both files are written anew on
// each call, so an earlier input leaves nothing behind in them.
void toolReassignment(const std::uint8_t* data, std::size_t size) {
    const std::string list = kTempFolder + "FUZZ.ZcpToolAsin";
    const std::string source = kTempFolder + "FUZZ.SRC";
    fuzzsupport::writeFile(list, data, size);
    fuzzsupport::writeFile(source, smallSource());
    NsUpdateZcpSrcTool(source, list);
}

// All three lists get the same bytes, so one input reaches all three readers.
void familyLists(const std::uint8_t* data, std::size_t size) {
    for (const char* file : {"QY_list.dat", "Kalder_list.dat", "Corvel_list.dat"})
        fuzzsupport::writeFile(kBinFolder + file, data, size);
    // Each row holds nine bytes, zero-filled after its text. Reading the largest length below, 8,
    // therefore stays inside the row even for the empty name.
    const char names[][9] = {"XJ1000", "KALDER1", "CRV245", "", "ABCDEFGH"};
    for (const char* name : names) {
        for (int length : {0, 2, 8}) {
            NsIsQyMachine(name, length);
            NsIsKalderMachine(name, length);
            NsIsCorvelMachine(name, length);
        }
    }
}

} // namespace

// beginInput has to come first, because the files can be written only once the temporary
// installation exists. The selector is reduced modulo 6, so 8 gives 2, the .PSP case; an empty
// input has selector 0 and runs realOutput on an empty file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    switch (in.selector % 6) {
    case 0:
        realOutput(in.data, in.size);
        break;
    case 1:
        spToolFile(in.data, in.size, false);
        break;
    case 2:
        spToolFile(in.data, in.size, true);
        break;
    case 3:
        spToolNameList(in.data, in.size);
        break;
    case 4:
        toolReassignment(in.data, in.size);
        break;
    default:
        familyLists(in.data, in.size);
        break;
    }
    return 0;
}
