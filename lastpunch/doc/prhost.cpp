// The host of the last-hit program and the view's rule for a loaded program.
#include "lastpunch/doc/prhost.h"

#include "lastpunch/doc/prmessages.h"
#include "lastpunch/model/processstate.h"
#include "lastpunch/model/suctioncup.h"

#include <cstdio>

namespace {

// A bare pointer that is never deleted here. Whoever sets a host keeps it alive for as long as it
// is set.
PartReleaseHost* gPartReleaseHost = nullptr;

} // namespace

PartReleaseHost::~PartReleaseHost() = default;

PartReleaseHost* CurrentHost() {
    return gPartReleaseHost;
}

void SetCurrentHost(PartReleaseHost* host) {
    gPartReleaseHost = host;
}

void ApplyLoadedProgram(const PartList& parts, std::unique_ptr<SuctionCup>& cups) {
    if (parts.GetCount() > 0) {
        const short unitFlag = parts.GetAt(0)->GetUnitFlag();
        // A model with the wrong unit flag is dropped first, so that the next test builds its
        // replacement. A matching model is kept as it is.
        if (cups && cups->GetUnitFlag() != unitFlag)
            cups.reset();
        if (!cups)
            cups = std::make_unique<SuctionCup>(unitFlag);
        return;
    }
    CurrentProcessState().partProblem = true;
    PrMessage("This part has problem!! \nMay have tab in part ");
}

void UpdateAppTitle() {
    const ProcessState& st = CurrentProcessState();
    char text[600];
    // The angle indices 1 to 4 become 0, 90, 180 and 270 degrees. A text longer than 599
    // characters is cut.
    std::snprintf(text, sizeof text, "%s%s (%d)", "Last Hit Assignment: ", st.programPath.c_str(),
                  st.angleIndex * 90 - 90);
    if (PartReleaseHost* host = CurrentHost())
        host->SetWindowTitle(text);
}
