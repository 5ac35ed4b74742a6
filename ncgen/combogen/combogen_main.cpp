// ComboGen: turns a nested pattern's (or a part's) source file and part machine/tool file into
// the NC text of the punch/laser combination machine.
//
//   ComboGen /ver
//   ComboGen /nest <job path> <O number>
//   ComboGen <mode> <job path> <O number> <flags> <a> <b>      ("/ATF" as mode: a single part)
#include "ncgen/core/run.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "usage: ComboGen /ver\n"
            "       ComboGen /nest <job path> <O number>\n"
            "       ComboGen <mode> <job path> <O number> <flags> <a> <b>\n"
            "Reads <job path>.SRC and .GMT, writes <job path>.GCD; exit 1 done, 3 failed.\n");
        return 0;
    }
    return ncgen_main(argc, argv, comboGenVariant());
}
