// GcdToHits: converts the punch part programs of FMS_TEMP\NSTSRLST.DAT into hit lists.
//   GcdToHits [/SHARE]
#include "prestage/unfold/gcdtohits.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // One start converts hundreds of parts: the heap a part needed is kept for the next one
    // instead of being given back to the system and taken again every time.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    return GcdToHitsMain(argc, argv);
}
