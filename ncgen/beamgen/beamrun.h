// BeamGen's run: the command line ("/ver", "/nest", "/ATF"), the configuration it reads (FNCONF.DAT
// twice, its own reading of the current machine, NSTSETUP.DAT), the job set-up from the head and
// machine record of the .LMT, the start of the NC text and the conversion loop.
#pragma once

#include "ncgen/core/job.h"

// BeamGen's variant record: its names, its one pattern table and its word layer.
const GenVariant& beamGenVariant();
// The whole run; returns the exit code (1 after a run and "/ver", 3 after an error).
int beamgen_main(int argc, char** argv);
// Reads the current machine (NST.PR of the FMS_DATA folder) into the laser build's state; false
// when a part of it cannot be read or it announces more tools than the table holds.
bool beam_read_current_machine();
// The job from the head and machine record of the .LMT: its values, the laser condition tables,
// the widened clamp zone and the start position.
void beam_read_job();
// The main block turned into NC blocks: the start block before the first line after the material
// comment that is not pattern 316.
void beam_conversion();
// Handles the rows of BeamGen's table.
void beam_own_handler(PatHandler handler);
