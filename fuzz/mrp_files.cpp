// Fuzzes the parts-entry files: the input (after a selector byte) is a .mrp file read into the
// parts table. A table read is saved; a saved file must read back to the same count of lines, and
// saving those once more must give the same bytes. The selector also picks the nesting mode and
// the unloader kind (bins read as 0); with its top bit set the input is an unloading layout
// archive (.mrl) split into the layout files instead.
#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "fuzz/fuzzsupport.h"
#include "platform/textfile/textfile.h"
#include "workbench/entry/layoutarchive.h"
#include "workbench/entry/mrpfile.h"
#include "workbench/entry/partsdata.h"

#include <cstdint>
#include <string>

namespace {

const std::string kFolder = std::string(fuzzsupport::kInp);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    ResetWorkbenchEntryState();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    if (in.selector & 0x80) {
        fuzzsupport::writeFile(kFolder + "JOB.mrl", in.data, in.size);
        SplitKzLayoutArchive(kFolder + "JOB.mrl");
        return 0;
    }
    WorkbenchEntrySettings().nestingMode = (in.selector & 1) ? 2 : 1;
    const std::uint8_t unloaders[] = {0, 2, 4};
    NsConfiguration().unloader = unloaders[(in.selector >> 1) % 3];
    nsfield::setText(NsCurMachineRecord().machine_name, "CURMACH");

    fuzzsupport::writeFile(kFolder + "JOB.mrp", in.data, in.size);
    ReadMrpFile(kFolder + "JOB.mrp");
    const int count = CurrentParts().count;
    fuzzsupport::expect(count >= 0 && count <= kPartsTableSize, "the count stays in the table");
    // A table that a parts-entry file cannot keep is refused whole; nothing more to check.
    if (count == 0 || WriteMrpFile(kFolder + "ONE.mrp") != 0)
        return 0;
    ClearPartsTable();
    fuzzsupport::expect(ReadMrpFile(kFolder + "ONE.mrp") == 0, "a saved file reads back");
    fuzzsupport::expect(CurrentParts().count == count, "a saved file keeps every line");
    fuzzsupport::expect(WriteMrpFile(kFolder + "TWO.mrp") == 0, "lines read back save again");
    std::string one, two;
    fuzzsupport::expect(textfile::readAll(kFolder + "ONE.mrp", one) &&
                            textfile::readAll(kFolder + "TWO.mrp", two) && one == two,
                        "a saved file read back saves to the same bytes");
    return 0;
}
