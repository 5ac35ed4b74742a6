// The blank-sheet selection library NstStockPick: its one export.
#pragma once

#include "platform/nstexport.h"

namespace ui {
class Window;
}

// Shows the "Blank Sheet Selection" dialog, in which the operator chooses the sheets of the stock
// list that the nesting engine may use for the current material and thickness. Returns 1 when the
// dialog ended with OK (the choice is then in STOCKENROLL.DAT), else 0. The parent is not used:
// the dialog has no owner window.
NST_EXPORT int NstMatSl(ui::Window* parent);
