// The text of a simulation's results, as ncreplay-sim prints it and the golden cases hold it:
// the kind, unit and sub-program flags, the reference block, then per program line its number,
// record count, sub-step marks and line record, and the errors the view shows (all of them with
// the over-travel check on or a .SCH beside the program, else those that are no over-travel on a
// single part); with `records` every drawing record under its line.
#pragma once

#include <string>

std::string SimulationText(bool records);
