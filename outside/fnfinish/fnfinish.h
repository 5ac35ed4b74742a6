// FnFinish: the nest post-processor the run chain starts after the pattern choice. For every
// pattern marked for output it writes the work machine/tool file, has ZonePost write the
// pattern's source and the generator of the machine write its NC text, copies the results under
// the pattern's output name and writes the pattern's schedule file (.SCH). At the end it records
// the run's nested copies in the parts files (NSTPARTS.DAT, PARTSBENCH.DAT), which the workbench
// reads back: each part's nested quantity when the run began plus the copies of the marked
// patterns, so that a run that comes here again records its last choice once.
//
// Exit codes to the chain: 1 done (also when no pattern is marked), 2 back to the pattern choice
// (ZonePost asked for it), 3 stopped after a message. Started by ZonePost as "FnFinish
// /ARMAIN=<n>" it ends at once with n, so the waiting FnFinish reads ZonePost's code.
#pragma once

#include <string>

namespace fnfinish {

constexpr int kDone = 1;
constexpr int kBackToChoice = 2;
constexpr int kStopped = 3;

// The program: the arguments as main gets them. Children start by bare name from the current
// folder (FMS_BIN in a run), one at a time.
int run(int argc, char** argv);

// The generator of a machine type: "TurretGen", "ComboGen" or "BeamGen".
const char* generatorOf(int machineType);

// The work base of a pattern: the FMS_OUT (LASER_OUT for laser machines) twin of the
// configuration's output drive and folder joined with the pattern name, without extension.
std::string workBase(const std::string& patternName, bool laser);

} // namespace fnfinish
