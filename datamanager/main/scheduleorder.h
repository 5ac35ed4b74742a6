// Saving a schedule in a new pattern order: the schedule's results (.RES, batch folder), its list
// (.LIN) and its external list (.LI1, when it has one; schedule folder) rewritten with their
// pattern blocks and lines in the order given, everything else as it was.
#pragma once

#include <string>
#include <vector>

namespace nstplan {

// The order is the pattern names (compared without case). The new files are first written as
// FMS_TEMP's TEMP.RES, TEMP.LIN and TEMP.LI1 (kept there), then put in place of the schedule's
// files one after the other once all three are complete and the originals writable; a failure
// while putting them in place brings back the ones already replaced. 1, or 0 after the message.
int SaveScheduleOrder(const std::string& scheduleName, const std::vector<std::string>& names);

} // namespace nstplan
