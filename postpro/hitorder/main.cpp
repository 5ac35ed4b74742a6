// HitOrder: the path sort program that ZonePost starts for every step file to be sorted.
#include "postpro/hitorder/hitorder.h"

int main(int argc, char** argv) {
    return hitorder::HitOrderMain(argc, argv);
}
