// ZonePost: the layout post-processor of one nested pattern (see zonepost.h).
#include "postpro/zonepost/zonepost.h"

int main(int argc, char** argv) {
    return ZonePostMain(argc, argv);
}
