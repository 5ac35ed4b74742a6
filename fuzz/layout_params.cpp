// Fuzzes the layout editor's parameter files besides the .KZP. The selector byte picks the file;
// the rest of the input is the file:
//   0 the stacking cell's JRWPARAM.DAT, read for the material SPCC on opening in the stacking-cell
//     mode (bit 2 metric)
//   1 the reference rectangles UL_ReferenceRect.dat
//   2 the other stacks' rectangles STACKCONV_OtherStackRect.dat (SY2 edit mode)
//   3 any file through the parameter-file tokenizer, line by line
#include "fuzz/fuzzsupport.h"
#include "unloadlayout/core/machineparams.h"
#include "unloadlayout/core/parser.h"
#include "unloadlayout/core/runmode.h"

#include <cstdint>
#include <string>

// A namespace of its own: the replay build compiles the harnesses in batches.
namespace fuzz_layout_params {

const std::string kData = fuzzsupport::kData;
const std::string kTemp = fuzzsupport::kTemp;

void jrwParameters(const fuzzsupport::Split& in) {
    LayoutRunMode& run = CurrentLayoutRunMode();
    run.mode = kModeJrw;
    run.metric = (in.selector & 4) != 0;
    const std::string path = kData + "JRWPARAM.DAT";
    fuzzsupport::writeFile(path, in.data, in.size);
    MachineParameters parameters;
    if (ReadMachineParameters(path, "SPCC", parameters) != 0)
        return;
    // A stacking cell opened has a table and a stack height to divide by.
    fuzzsupport::expect(parameters.table.GetMax().GetX() != 0 &&
                            parameters.table.GetMax().GetY() != 0 && parameters.maxStackHeight != 0,
                        "an opened cell has its table and stack height");
}

void referenceRects(const fuzzsupport::Split& in) {
    fuzzsupport::writeFile(kData + "UL_ReferenceRect.dat", in.data, in.size);
    ReadReferenceRects();
}

void otherStackRects(const fuzzsupport::Split& in) {
    LayoutRunMode& run = CurrentLayoutRunMode();
    run.sy2Edit = true;
    fuzzsupport::writeFile(kTemp + "STACKCONV_OtherStackRect.dat", in.data, in.size);
    ReadOtherStackRects();
    // No more rectangles than the file has lines.
    std::size_t lines = 0;
    for (std::size_t i = 0; i < in.size; ++i)
        lines += in.data[i] == '\n';
    fuzzsupport::expect(run.tables.otherStackRects.size() <= lines,
                        "no more rectangles than lines after the count");
}

void tokens(const fuzzsupport::Split& in) {
    const std::string path = kData + "PARAM.DAT";
    fuzzsupport::writeFile(path, in.data, in.size);
    Parser p(path);
    for (int n = p.ReadLine(); n != -1; n = p.ReadLine()) {
        fuzzsupport::expect(static_cast<std::size_t>(n) <= in.size + 1,
                            "the reading ends with the bytes");
        for (int t = 0; t < p.TokenCount(); ++t)
            fuzzsupport::expect(!p.Token(t).empty(), "no token is empty");
    }
}

int fuzzInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    ResetLayoutRunMode();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    switch (in.selector % 4) {
    case 0:
        jrwParameters(in);
        break;
    case 1:
        referenceRects(in);
        break;
    case 2:
        otherStackRects(in);
        break;
    default:
        tokens(in);
        break;
    }
    ResetLayoutRunMode();
    return 0;
}

} // namespace fuzz_layout_params

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    return fuzz_layout_params::fuzzInput(input, length);
}
