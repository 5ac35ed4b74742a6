// Fuzzes the simulator's input preparation and the side files it reads for a nested pattern. The
// selector byte picks the file; the rest of the input is the file:
//   0 a punch program's head file (.GMT) beside its program, prepared as the simulator's first
//     call does (bit 3: a nested pattern, mode 1)
//   1 a laser program's head file (.LMT) beside its program
//   2 a shear program's setup head (.ZMS) beside its .ZRN (bit 3: a punch program of the same name
//     too)
//   3 the part-location file (.loc), then the pictures of its geometry section (each part's
//     records and their extents)
//   4 the pattern text list (.txt)
//   5 the pattern's used tools of its head file (bit 3: the laser head .LMT)
//   6 a program with last-hit angle sections, split into its angle programs
// The installation's current machine is a metric punch press.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"
#include "replay/app/locfile.h"
#include "replay/app/prepare.h"
#include "replay/app/replaystate.h"
#include "replay/edit/workcopy.h"

#include <cstdint>
#include <string>
#include <vector>

// A namespace of its own: the replay build compiles the harnesses in batches.
namespace fuzz_replay_input {

const std::string kInp = fuzzsupport::kInp;
const std::string kBase = kInp + "PROG";

constexpr const char* kProgram = "G92X1000.Y500.\nG90X50.Y50.T1\nX100.T2\nG50\n";

_machine punchMachine() {
    _machine m = fuzzsupport::machineRecord("M1", "XJ1000", 'M', "0");
    m.size_y = 1250000;
    return m;
}

const std::vector<_tools>& punchTools() {
    static const std::vector<_tools> tools = {fuzzsupport::toolRecord(1, 'A', "RO", 10000),
                                              fuzzsupport::toolRecord(2, 'B', "SQ", 20000, 20000)};
    return tools;
}

void writeMachine() {
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzzsupport::writeFile(std::string(fuzzsupport::kData) + "NST.PR",
                           std::string(sizeof(NsNstPrHead), '\0') +
                               fuzzsupport::parBytes(punchMachine(), punchTools()));
}

// The program's companions: those named written (the input as the one at `input`), every other
// removed.
void companions(const std::vector<std::string>& extensions, const std::string& input,
                const fuzzsupport::Split& in) {
    for (const char* ext : {".GCD", ".GMT", ".LCD", ".LMT", ".ZRN", ".ZMS", ".SCH", ".PLI"})
        fuzzsupport::removeFile(kBase + ext);
    const std::string gmt = fuzzsupport::gmtBytes(punchMachine(), punchTools(), '0', false);
    for (const std::string& ext : extensions) {
        if (ext == input)
            fuzzsupport::writeFile(kBase + ext, in.data, in.size);
        else if (ext == ".GMT" || ext == ".LMT")
            fuzzsupport::writeFile(kBase + ext, gmt);
        else
            fuzzsupport::writeFile(kBase + ext, kProgram);
    }
}

void prepare(const std::vector<std::string>& words) {
    ReplayState().cmd = MakeCommandLine(words);
    MakeSimWorkFolders();
    if (Prepare(kBase) == 1 && !ReplayState().messagePending)
        PrepareSimWorkCopy();
}

void locationFile(const fuzzsupport::Split& in) {
    const std::string path = kBase + ".loc";
    fuzzsupport::writeFile(path, in.data, in.size);
    LocationState loc;
    LocFileRead read;
    if (!ReadPartLocationFile(path, loc, read) || !read.hasGeometry)
        return;
    const int parts = static_cast<int>(loc.parts.size());
    for (int part = 0; part < parts && part < 8; ++part) {
        LocPartPicture picture;
        if (ReadGeometryRecords(path, read.geometry, parts, part, picture.records))
            FillPartPicture(picture);
    }
}

int fuzzInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    writeMachine();
    ResetReplayState();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    const bool bit3 = (in.selector & 8) != 0;
    switch (in.selector % 8) {
    case 0:
        if (bit3) {
            companions({".GCD", ".GMT", ".SCH", ".PLI"}, ".GMT", in);
            prepare({kBase, "1", "0"});
        } else {
            companions({".GCD", ".GMT"}, ".GMT", in);
            prepare({kBase, "0", "0"});
        }
        break;
    case 1:
        companions({".LCD", ".LMT"}, ".LMT", in);
        prepare({kBase, "0", "1"});
        break;
    case 2:
        companions(bit3 ? std::vector<std::string>{".GCD", ".GMT", ".ZRN", ".ZMS"}
                        : std::vector<std::string>{".ZRN", ".ZMS"},
                   ".ZMS", in);
        prepare({kBase, "0", "2"});
        break;
    case 3:
        locationFile(in);
        break;
    case 4: {
        const std::string path = kBase + ".txt";
        fuzzsupport::writeFile(path, in.data, in.size);
        LocationState loc;
        ReadPatternTextList(path, loc);
        break;
    }
    case 5: {
        fuzzsupport::writeFile(kBase + (bit3 ? ".lmt" : ".gmt"), in.data, in.size);
        LocationState loc;
        ReadPatternToolList(kBase, bit3, loc);
        break;
    }
    default:
        fuzzsupport::writeFile(kBase + ".GCD", in.data, in.size);
        fuzzsupport::writeFile(kBase + ".GMT",
                               fuzzsupport::gmtBytes(punchMachine(), punchTools(), '0', false));
        SplitKzAngleProgram(kBase + ".GCD");
        break;
    }
    ResetReplayState();
    return 0;
}

} // namespace fuzz_replay_input

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    return fuzz_replay_input::fuzzInput(input, length);
}
