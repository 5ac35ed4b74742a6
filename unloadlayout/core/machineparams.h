// The machine parameters of the unloading devices as the layout document reads them on opening:
// the part-removal parameters (.KZP) of the part-remover modes, the stacking-cell parameter file
// (JRWPARAM.DAT) of the JRW mode, the reference rectangles of the stacking area and, in SY2 edit
// mode, the rectangles of the job's other stacks.
#pragma once

#include "geometry/primitives.h"

#include <string>
#include <string_view>

// What the document keeps of the parameters: the stacking table and the stacking cell's values
// (all 0 in the part-remover modes).
struct MachineParameters {
    BoundingBox table;          // (0, 0) to the table size, in the editor's unit
    double palletWeight = 0;    // required, not used further
    double maxStackHeight = 0;  // divides by a part's thickness into its stack capacity
    double specificGravity = 0; // of the job's material; required, not used further
};

// Reads the reference rectangles (and the other stacks in SY2 edit mode), then the parameters of
// the mode: JRW mode the file `parameterPath` for the job's material, else the .KZP file of the
// command line into the run state (converted to centimetres in metric mode). 0, or -1 after its
// message ("Invalid float value in parameter file", "Invalid specific gravity value in parameter
// file", "Invalid material type in parameter file", "File Not Found. (KZP) \n%s "; a JRW file
// with a value of 0 fails without one).
int ReadMachineParameters(const std::string& parameterPath, const std::string& material,
                          MachineParameters& parameters);

// Fills the run's reference rectangles from FMS_DATA + "UL_ReferenceRect.dat" (at most 31; the
// count as the file gives it), writing the file with two default rectangles when it is missing.
// False when the folder is unknown (with its message) or the file cannot be made or read.
bool ReadReferenceRects();

// Fills the run's other-stack rectangles from FMS_TEMP + "STACKCONV_OtherStackRect.dat": no
// more than its count line says. A missing file means none (true).
bool ReadOtherStackRects();

// The n-th comma-separated field of a line (from 1) as a real; 0 when it is empty or missing.
double CsvField(std::string_view line, int n);
