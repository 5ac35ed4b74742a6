// Fuzzes the readers of the file-name lists of the regular and filler parts: the name lists
// (FileNameList.txt, FileNameListFiller.txt) and the extension lists (FileNameList_Ext.txt,
// FileNameListFiller_Ext.txt). The first byte picks the list, the rest is the file.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <string>

namespace {

constexpr const char* kShortNames[] = {"~N001", "~n002", "~F001", "", "~N999"};

void nameList(int index, const std::uint8_t* data, std::size_t size) {
    fuzzsupport::writeFile(std::string(fuzzsupport::kData) +
                               (index ? "FileNameListFiller.txt" : "FileNameList.txt"),
                           data, size);
    std::string out;
    for (const char* name : kShortNames) {
        GetFullName(name, index, out);
        GetLongName(name, index, out);
    }
    for (int order : {1, 2, 3, 999, 0, -5})
        GetLongNameByOrder(order, index, out);
}

void extensionList(int which, const std::uint8_t* data, std::size_t size) {
    fuzzsupport::writeFile(std::string(fuzzsupport::kData) +
                               (which ? "FileNameListFiller_Ext.txt" : "FileNameList_Ext.txt"),
                           data, size);
    std::string extension;
    for (const char* name : kShortNames)
        GetExtension(name, which, extension);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    switch (in.selector % 4) {
    case 0:
        nameList(0, in.data, in.size);
        break;
    case 1:
        nameList(1, in.data, in.size);
        break;
    case 2:
        extensionList(0, in.data, in.size);
        break;
    default:
        extensionList(1, in.data, in.size);
        break;
    }
    return 0;
}
