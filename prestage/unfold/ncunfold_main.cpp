// NcUnfold: converts one part program (G-code) into a source file.
//
//   NcUnfold in_GCDname in_GMTname out_SRCname [/M0 ... /M6]
//   NcUnfold /ver
#include "prestage/unfold/unfold.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // The answer to an argument list it does not take (exit 3), on standard output and without
    // the message layer, so that asking for it changes nothing.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("Usage: NcUnfold in_GCDname in_GMTname out_SRCname [options...]\n"
                    "  options: /M0 ... /M6 the machine kind; NcUnfold /ver shows the version\n");
        return 3;
    }
    return NcUnfoldMain(argc, argv);
}
