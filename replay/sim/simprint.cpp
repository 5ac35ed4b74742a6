// The printed pages: blank until the simulator's printing fills them.
#include "replay/sim/simprint.h"

int CountReportPages() {
    return 0;
}

void PrintSheetImagePage(draw::Context&) {}

void PrintReportPage(draw::Context&, int) {}
