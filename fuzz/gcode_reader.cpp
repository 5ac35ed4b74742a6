// Fuzzes the G-code converter: any bytes as a part program through the whole conversion (reader,
// head statements, block frame, statements, line builder, block writer) with a fixed tool file.
// The first byte picks the machine kind option (0-6; 7 and above: the tool file's). Whatever the
// program, the conversion ends with 1 or 3, and a source it leaves has a head whose bytes 0-1 count
// the non-empty blocks and whose counted lines read back through the shared readers (bytes after
// them are allowed).
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"
#include "prestage/unfold/unfold.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const std::string kProgram = std::string(fuzzsupport::kInp) + "FUZZ.GCD";
const std::string kSource = std::string(fuzzsupport::kInp) + "FUZZ.SRC";

_tools toolGcodeReader(int number, const char* shape, std::int32_t sizeX, std::int32_t sizeY = 0) {
    _tools t{};
    t.tool_no = static_cast<std::int16_t>(number);
    t.station = 'A';
    std::memcpy(t.shape, shape, 2);
    t.size_x = sizeX;
    t.size_y = sizeY;
    return t;
}

template <class T> std::string bytesOfGcodeReader(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The machine FUZZM (metric, 72 stations, index stations 305 and 306, M12 pitch 8 mm) and the
// tool file beside the program, written once per process.
void writeMachine() {
    static bool done = false;
    if (done)
        return;
    done = true;
    _machine m{};
    std::memcpy(m.machine_name, "FUZZM", 5);
    std::memcpy(m.model, "TP3015", 6);
    std::memcpy(m.unit, "METR", 4);
    std::memcpy(m.version, "2.50", 4);
    m.station_count = 72;
    m.max_pitch = 8000;
    m.max_angle_step = 90000;
    m.auto_index1 = 305;
    m.auto_index2 = 306;
    m.controller[0] = '0';
    m.macro_capacity = 8000;
    const _tools tools[] = {
        toolGcodeReader(101, "RO", 10000),       toolGcodeReader(102, "SQ", 10000),
        toolGcodeReader(103, "RO", 5000),        toolGcodeReader(104, "OB", 8000, 4000),
        toolGcodeReader(105, "RE", 30000, 5000), toolGcodeReader(305, "RE", 50000, 5000),
        toolGcodeReader(306, "OB", 30000, 6000)};
    std::string par = bytesOfGcodeReader(m);
    for (int i = 0; i < 72; ++i)
        par += i < 7 ? bytesOfGcodeReader(tools[i]) : std::string(sizeof(_tools), '\0');
    par += std::string(sizeof(NsOffsetData), '\0');
    fuzzsupport::writeFile(std::string(fuzzsupport::kPerm) + "FUZZM.PAR", par);

    NsGmtHead head{};
    std::memcpy(reinterpret_cast<unsigned char*>(&head) + offsetof(NsGmtHead, unit), "METR", 4);
    head.multi_part_kind = '0';
    head.block_delete = 'Y';
    head.tool_count = 7;
    std::string gmt = bytesOfGcodeReader(head) + bytesOfGcodeReader(m);
    for (const _tools& t : tools)
        gmt += bytesOfGcodeReader(t);
    fuzzsupport::writeFile(std::string(fuzzsupport::kInp) + "FUZZ.GMT", gmt);
    fuzzsupport::writeFile(std::string(fuzzsupport::kBin) + "Kalder_list.dat",
                           std::string_view("*KALDER MACHINE LIST\nKD3015*\n"
                                            "*END KALDER MACHINE LIST\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    writeMachine();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    fuzzsupport::writeFile(kProgram, in.data, in.size);
    fuzzsupport::removeFile(kSource);
    const int kind = in.selector % 8 == 7 ? -1 : static_cast<int>(in.selector % 8);
    const int result = UnfoldConvert(kProgram, kSource, kind);
    fuzzsupport::expect(result == 1 || result == 3, "a conversion ends with 1 or 3");
    fuzzsupport::expectSourceReadsBack(kSource);
    return 0;
}
