// BeamGen: turns a nested laser pattern's (or a part's) source file and part machine/tool file
// into the NC text of an FS-16 laser machine.
//
//   BeamGen /ver
//   BeamGen /nest <job path> <O number> [<flags>]
//   BeamGen /ATF <job path> <O number> ...                      (a single part)
#include "ncgen/beamgen/beamrun.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: BeamGen /ver\n"
                    "       BeamGen /nest <job path> <O number> [<flags>]\n"
                    "       BeamGen /ATF <job path> <O number> ...\n"
                    "Reads <job path>.LRC and .LMT, writes <job path>.LCD; exit 1 done, 3 failed.\n");
        return 0;
    }
    return beamgen_main(argc, argv);
}
