// Fuzzes the special-tool outline files: any bytes as the outline file of a special tool, read
// by a part program's hits with the check outlines on, so that loading, conversion, the "SP" hit,
// the extent lookup, the closed-outline test and the "SS" hit all read it; then the test and the
// placing of the chain once more on the outline as read. The first byte picks the machine's unit
// (bit 0 inch) and the tool's mounting angle (bits 1-7, steps of 3 degrees). The run must end in
// a class-50 record and the chain must stay within the buffer.
#include "fuzz/fuzzsupport.h"
#include "ncshape/core/ncshapecore.h"
#include "prestage/wheeltool/wheeltool.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

template <class T> std::string bytesOfSpecialToolFiles(const T& value) {
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

// Tool 201: the special tool "FZ" (M code 506) at the given angle (thousandths of a degree).
std::string machineFileSpecialToolFiles(bool inch, int angle) {
    NsGmtHead head{};
    head.unit = inch ? 'E' : 'M';
    head.multi_part_kind = '0';
    head.tool_count = 1;
    _machine m{};
    std::memcpy(m.model, "TP3015", 6);
    std::memcpy(m.unit, inch ? "ENGL" : "METR", 4);
    std::memcpy(m.version, "2.50", 4);
    m.macro_capacity = 8000;
    m.max_pitch = 8000;
    m.max_angle_step = 90000;
    _tools t{};
    t.tool_no = 201;
    t.station = 'B';
    std::memcpy(t.shape, "SP", 2);
    std::memcpy(t.sp_name, "FZ", 2);
    std::memcpy(t.numeric, "506", 3);
    t.angle = angle;
    return bytesOfSpecialToolFiles(head) + bytesOfSpecialToolFiles(m) + bytesOfSpecialToolFiles(t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    fuzzsupport::writeInterpreterFiles();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    const bool inch = in.selector & 1;
    const int angle = static_cast<int>(in.selector >> 1) * 3000;
    const std::string outline = std::string(fuzzsupport::kPerm) + "FZ.SPO";
    fuzzsupport::writeFile(outline, in.data, in.size);
    const std::string program = std::string(fuzzsupport::kInp) + "SPFUZZ.GCD";
    fuzzsupport::writeFile(program, "X10.Y10.T201\nX20.Y30.\nG50\n");
    fuzzsupport::writeFile(std::string(fuzzsupport::kInp) + "SPFUZZ.GMT",
                           machineFileSpecialToolFiles(inch, angle));

    NsResetWheelToolLists();
    gNcKeep.checkSpTool = 1;
    NcInterpretProgram(program);
    fuzzsupport::expect(!gNc.store.empty() && gNc.store.last().cls == 50,
                        "the store ends in class 50");
    // The outline as the file holds it, through the chain test and its placing (the run's
    // storage is still there).
    NsSpoFile& buffer = gNc.exec.special.outline;
    NcSpoLoad(outline, buffer);
    const int chain = FindOutlineChain();
    fuzzsupport::expect(chain >= 0 && chain <= 2, "the chain test answers 0, 1 or 2");
    const int count = gNc.exec.special.chainCount;
    fuzzsupport::expect(count >= 0 && count <= kNsSpoRecordMax, "the chain stays in the buffer");
    if (chain == 1)
        EmitOutlineChain(1000, -1000, angle / 10);
    NcFreeRunBuffers();
    gNcKeep.checkSpTool = 0;
    return 0;
}
