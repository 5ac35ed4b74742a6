// TurretGen: turns a nested pattern's (or a part's) source file and part machine/tool file into
// the NC text of a turret punch press, some of which carry a plasma torch.
//
//   TurretGen /ver
//   TurretGen <input path> <output path>                        (no O number; the GMT is copied)
//   TurretGen /nest <job path> <O number>
//   TurretGen <mode> <job path> <O number> <flags> <a> <b>      ("/ATF" as mode: a single part)
#include "ncgen/turretgen/turretrun.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: TurretGen /ver\n"
                    "       TurretGen <input path> <output path>\n"
                    "       TurretGen /nest <job path> <O number>\n"
                    "       TurretGen <mode> <job path> <O number> <flags> <a> <b>\n"
                    "Reads .SRC and .GMT, writes .GCD; exit 1 done, 3 failed.\n");
        return 0;
    }
    return turretgen_main(argc, argv);
}
