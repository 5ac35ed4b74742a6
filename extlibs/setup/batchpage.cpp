// The Batch page's logic.
#include "extlibs/setup/batchpage.h"

namespace nstsetup {

namespace {

// Moves the batch settings between the configuration record, which holds thousandths, and the
// page's real numbers. init fills the members and the enable states, sheetFileClicked follows the
// radio buttons, and store writes the members back. The seven conditional boxes are switched
// together; the minimum ratio is not among them because it applies to both sheet sources.
void enableConditionalBoxes(ControlEnables& enables, bool on) {
    enables.enable({kIdcPrimaryX, kIdcPrimaryY, kIdcTrimming, kIdcPrimaryMinRatio, kIdcMinimumX,
                    kIdcMaximumX, kIdcIncrement},
                   on);
}

} // namespace

void BatchPageLogic::init(const ConfEdit& e) {
    const NsSetupRecord& s = e.nstSetup;
    minRatio = FromThousandths(s.batch_min_ratio);
    conditional = s.batch_conditional != 0 ? 1 : 0;
    enableConditionalBoxes(enables, conditional != 0);
    primaryX = FromThousandths(s.primary_x);
    primaryY = FromThousandths(s.primary_y);
    trimming = FromThousandths(s.batch_trimming);
    primaryMinRatio = FromThousandths(s.primary_min_ratio);
    minimumX = FromThousandths(s.batch_min_x);
    maximumX = FromThousandths(s.batch_max_x);
    increment = FromThousandths(s.batch_increment);
}

// Changes only the choice and the enable states; the numbers stay, so switching back shows them
// again.
void BatchPageLogic::sheetFileClicked(bool conditionalChosen) {
    conditional = conditionalChosen ? 1 : 0;
    enableConditionalBoxes(enables, conditionalChosen);
}

void BatchPageLogic::store(ConfEdit& e) const {
    NsSetupRecord& s = e.nstSetup;
    s.batch_min_ratio = ToThousandths(minRatio);
    s.batch_conditional = conditional ? 1 : 0;
    // Written under "Registered" too, from whatever the members hold since init or the last
    // reading of the boxes.
    s.primary_x = ToThousandths(primaryX);
    s.primary_y = ToThousandths(primaryY);
    s.batch_trimming = ToThousandths(trimming);
    s.primary_min_ratio = ToThousandths(primaryMinRatio);
    s.batch_min_x = ToThousandths(minimumX);
    s.batch_max_x = ToThousandths(maximumX);
    s.batch_increment = ToThousandths(increment);
}

} // namespace nstsetup
