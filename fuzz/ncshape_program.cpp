// Fuzzes the G-code interpreter: any bytes as a part program through the set-up and the reading
// pass, on machines picked by the first two bytes: bit 0 of the first a KALDER machine, bit 1 a
// ZENTA machine, bit 2 the FS controller, bits 3-4 the controller ("0", "2", "3", "G"), bit 5
// block delete, bit 6 an inch program, bit 7 a laser whose name begins "FS" (its shape cycles and
// patterns); the second byte modulo 5 the multiple-part kind. The run must end, the store must
// end in a class-50 record, and it must stay within its capacity.
#include "fuzz/fuzzsupport.h"
#include "ncshape/core/ncshapecore.h"
#include "prestage/wheeltool/wheeltool.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Smaller than the library's own bounds, so that one input stays well below a second.
constexpr int kStoreCapacity = 20000;
constexpr int kReplayLimit = 20000;

template <class T> std::string bytesOf(const T& value) {
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

_tools tool(int number, char station, const char* shape, int size, char autoIndex) {
    _tools t{};
    t.tool_no = static_cast<std::int16_t>(number);
    t.station = station;
    std::memcpy(t.shape, shape, 2);
    t.size_x = size;
    t.auto_index = autoIndex;
    return t;
}

std::string machineFile(unsigned first, unsigned second) {
    const bool inch = first & 64;
    NsGmtHead head{};
    head.unit = inch ? 'E' : 'M';
    head.multi_part_kind = static_cast<char>('0' + second % 5);
    head.block_delete = (first & 32) ? 'Y' : 'N';
    head.tool_count = 3;
    _machine m{};
    const char* model = (first & 1)     ? "KD2510"
                        : (first & 2)   ? "ZENTA30"
                        : (first & 128) ? "FS3015"
                                        : "TP3015";
    std::memcpy(m.model, model, std::strlen(model));
    std::memcpy(m.unit, inch ? "ENGL" : "METR", 4);
    std::memcpy(m.version, "2.50", 4);
    const char* controllers[] = {"0", "2", "3", "G"};
    const char* controller = (first & 4) ? "FS" : controllers[(first >> 3) & 3];
    std::memcpy(m.controller, controller, std::strlen(controller));
    m.macro_capacity = 8000;
    m.max_pitch = 8000;
    m.max_angle_step = 90000;
    return bytesOf(head) + bytesOf(m) + bytesOf(tool(101, 'A', "RO", 3000, ' ')) +
           bytesOf(tool(305, 'C', "RE", 50000, 'A')) + bytesOf(tool(201, 'B', "SQ", 10000, ' '));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    fuzzsupport::writeInterpreterFiles();
    const unsigned first = length > 0 ? input[0] : 0;
    const unsigned second = length > 1 ? input[1] : 0;
    const std::size_t skip = std::min<std::size_t>(length, 2);
    const std::string program = std::string(fuzzsupport::kInp) + "FUZZ.GCD";
    fuzzsupport::writeFile(program, input + skip, length - skip);
    fuzzsupport::writeFile(std::string(fuzzsupport::kInp) + "FUZZ.GMT", machineFile(first, second));

    NsResetWheelToolLists();
    NcSetStoreCapacity(kStoreCapacity);
    NcSetReplayLimit(kReplayLimit);
    NcInterpretProgram(program);
    fuzzsupport::expect(!gNc.store.empty(), "a run leaves at least its end or error record");
    fuzzsupport::expect(gNc.store.last().cls == 50, "the store ends in class 50");
    fuzzsupport::expect(gNc.store.size() <= kStoreCapacity, "the store stays within its capacity");
    NcFreeRunBuffers();
    return 0;
}
