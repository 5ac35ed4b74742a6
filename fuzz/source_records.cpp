// Fuzzes the binary source files (.SRC): the head, every line as the post-processor walks it (item
// search, item tables, shifts) and the tool reassignment that rewrites a file. The whole input is
// the file.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Every line's items through the helpers the post-processors use.
void walkLine(const unsigned char* read, int length) {
    unsigned char line[kNsSourceLineMax + 1];
    std::memset(line, 0, sizeof line);
    std::memcpy(line, read, static_cast<std::size_t>(length));
    for (int code : {1, 2, 37, kNsTextItem, 307, 331, 0, -1}) {
        const int at = sFindSourceItem(line, code);
        if (at >= 0) {
            fuzzsupport::expect(at + 6 <= length, "an item found lies inside its line");
            (void)nssource::itemValue(line, at);
        }
    }
    sDivideSrcLong(line);
    sDivideSourceCode(line);
    fuzzsupport::expect(sShiftSourceCode(line, 12345, -678) == length, "a shift keeps the length");
    fuzzsupport::expect(sShiftSourceCodeExt(line, -2147483647, 2147483647) == length,
                        "a shift keeps the length");
    fuzzsupport::expect(sIsShiftablePattern(nssource::patternCode(line)) >= 0, "a pattern test");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const std::string path = std::string(fuzzsupport::kTemp) + "FUZZ.SRC";
    fuzzsupport::writeFile(path, input, length);

    FILE* stream = nullptr;
    NsSourceHead head;
    if (sReadSourceHeader(stream, head, path) == 0) {
        unsigned char line[kNsSourceLineMax + 1];
        int lines = 0;
        for (int n; (n = sReadSourceCode(line, stream)) != 0; ++lines) {
            fuzzsupport::expect(n >= kNsSourceLineMin && n <= kNsSourceLineMax,
                                "a line read has a length the readers accept");
            walkLine(line, n);
        }
        std::fclose(stream);
    } else {
        fuzzsupport::expect(stream == nullptr, "a failed head read leaves no stream");
    }

    // The tool reassignment walks the lines of block 0 and writes them to a new file.
    fuzzsupport::writeFile(std::string(fuzzsupport::kTemp) + "FUZZ.ZcpToolAsin",
                           std::string_view("3\n1 2\n2 1\n37 99\n"));
    NsUpdateZcpSrcTool(path, std::string(fuzzsupport::kTemp) + "FUZZ.ZcpToolAsin");
    return 0;
}
