// The simulation run of NcReplay's view without its window: the simulator object filled from the
// simulation state, the method of the simulator kind called, the results kept, the extents and the
// error list of the picture. The view calls it after the input preparation and the work-copy
// set-up; a re-simulation after an edit calls it again with `resimulation` set.
#pragma once

#include "replay/app/replaystate.h"

// Runs the simulator once. 1 when the simulator ran; 0 after a refusal (the message shown): a
// program the kind does not take ("%s \nthis is not for punch.", ...), or an unknown kind.
// `multiPattern` marks one pattern of a multi-pattern (batch) run in the object.
int RunSimulation(bool resimulation = false, bool multiPattern = false);

// The word count the simulator object gets: the slots used (slot 0 included), at most the nine
// strings the object carries.
int SimulatorWordCount(const NcReplayCommandLine& cmd);

// The shown error list from the errors of the last run: every error when the over-travel check is
// on or the program has a .SCH beside it, else those without the over-travel mark.
void BuildShownErrors();

// Clears the line index and error list of the simulation state for a reset (one line index entry
// {line 1, no line record} is kept).
void ResetSimulationLines();

// The bounding box of an arc about (cx, cy) of radius r from `start` to `end` (radians,
// counter-clockwise; the same angle within 0.00001 makes a full circle).
void ArcExtents(double cx, double cy, double start, double end, double r, double& minX,
                double& minY, double& maxX, double& maxY);
