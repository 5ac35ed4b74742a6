// The configuration sweep of the engine: the options of the configuration records that change the
// search (long-part priority, circular parts, limit filler parts, fill window first, the true-shape
// fill, the part spacing, the nest type with its split and ZRN corner switch, batch runs with and
// without the variable sheet, sheet pre-selection, no compaction), every combination of them or a
// smaller set in which every two values of two options meet at least once, and the writing of one
// combination into the configuration records of an installation.
#pragma once

#include "datalib/nsmachinerecords.h"
#include "datalib/nsrecords.h"

#include <string>
#include <vector>

namespace configsweep {

struct Option {
    const char* name;
    std::vector<const char*> levels; // level 0 is the engine's default ("as set": the job's)
};

// The options in sweep order.
const std::vector<Option>& Options();

// One level per option.
using Combination = std::vector<int>;

// Every combination (levels that change nothing for the combination, such as the ZRN corner
// outside a ZRN nest, are left out).
std::vector<Combination> AllCombinations();
// Combinations in which every two levels of two options meet at least once (greedy, fixed order).
std::vector<Combination> PairwiseCombinations();

// "long-part priority=off, ..." (the levels other than 0 only).
std::string Describe(const Combination& combination);

// The records of the job as it was written, before any combination.
struct BaseRecords {
    NsSetupRecord setup{};
    NsFnConfRecord fnconf{};
    NsNstPrHead head{};
};

// Reads the base records of the installation (configuration loaded). False with `error`.
bool ReadBase(BaseRecords& base, std::string& error);

// Writes NSTSETUP.DAT, FNCONF.DAT and NST.PR of the installation as the base records changed by
// the combination, and zero-filled batch status files for a batch run. The variable sheet and the
// ZRN clamp values are taken from the longest selected stock sheet. False with `error`.
bool Apply(const Combination& combination, const BaseRecords& base, std::string& error);

// The exit codes the run of a combination may end with: 1 for an interactive run, 5 for a batch
// run (the minimum ratio is 0, so every pattern is accepted).
int ExpectedExit(const Combination& combination);

} // namespace configsweep
