// NstZrn: the shear-line post-processor (see zrn.h).
#include "postpro/shearpost/zrn.h"

int main(int argc, char** argv) {
    return zrn_main(argc, argv);
}
