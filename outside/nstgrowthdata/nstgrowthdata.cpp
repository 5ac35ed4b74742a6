// The growth compensation dialog stand-in: one message, nothing changed.
#include "outside/nstgrowthdata/nstgrowthdata.h"

#include "platform/nstnotice/nstnotice.h"

int NstGrowthData(ui::Window*) {
    notice::messageBox(kGrowthDataNotAvailable, "", notice::Buttons::Ok, notice::Icon::Information);
    return 0;
}
