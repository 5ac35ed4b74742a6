// Stand-in of the configuration sheet for the blank-sheet selection: nothing is shown or changed.
#include "extlibs/stockpick/setupseam.h"

int DlgNstSetup(ui::Window*, unsigned, int) {
    return 0; // "not changed": the configuration sheet is not built yet
}
