// BeamUnfold: converts the part programs of FMS_TEMP\NSTSRLST.DAT into laser sources.
//
//   BeamUnfold [/M0 ... /M5]
//   BeamUnfold /ver
#include "prestage/unfold/unfold.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "Usage: BeamUnfold [options...]\n"
            "  Converts every part program of FMS_TEMP\\NSTSRLST.DAT into FMS_TEMP\\<name>.LRC.\n"
            "  options: /M0 ... /M5 the machine kind; BeamUnfold /ver shows the version\n");
        return 0;
    }
    return BeamUnfoldMain(argc, argv);
}
