// The part-location run of the simulator's first update: with the pattern's part-location file
// the sheet's parts, positions, text list and used tools are read for the printout; a batch run
// ("/a", "/b") simulates every part program and writes the parts' geometry into the file, an
// interactive run reads the geometry back for the parts' pictures.
#pragma once

#include <string>

// Runs once at the first update. False when a part's input preparation ended the run (the
// end-of-run flag); a missing or malformed part-location file only skips the run.
bool RunPartLocations();

// The kind of a program's extension for command-line slot 4: "GCD" 1, "LCD" 2, "DXF" 4, "KRQ" 5,
// "PRT" 6 (case ignored), any other 3.
int ProgramKindOfExtension(const std::string& extension);
