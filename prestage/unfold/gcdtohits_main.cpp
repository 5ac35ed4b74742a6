// GcdToHits: converts the punch part programs of FMS_TEMP\NSTSRLST.DAT into hit lists.
//   GcdToHits [/SHARE]
#include "prestage/unfold/gcdtohits.h"

int main(int argc, char** argv) {
    return GcdToHitsMain(argc, argv);
}
