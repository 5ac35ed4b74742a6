// The maker's automatic tooling library (AutoCamLib) as the workbench, the nesting engine and the
// layout post-processor ask it about a tooling set-up (TCF file): scrap cuts, ending cuts, the
// pre-cut inspection rectangle and the X range of the automatic scrap cuts.
//
// This installation has no such library: the stand-in answers every question with "not needed"
// (0) and reads no tooling file; its tooling set-up editor says it is not available here.
#pragma once

#include <cstdint>
#include <string>

// Whether the tooling set-up needs scrap cuts: 1 or more needed, 0 not needed, -1 error.
int IsScrapCutToolingNeeded(const char* tcfPath);
// Whether it needs ending cuts (1 or more needed, 0 not needed, -1 error); `endingCutMode` 1 is
// the vertical ending cut.
int IsEndingCutToolingNeeded(const char* tcfPath, int* endingCutMode);

// The pre-cut inspection rectangle of a sheet: 1 with the rectangle's first value (the left trim
// it needs) in `first`, 0 when the set-up has no pre-cut inspection, -1 on error. The reals are in
// the machine's unit: the engine passes its trim and 0, 0; the layout-editor export passes the
// sheet's first and last edge trims and 0.
int GetPreCutInspectionRect(const char* tcfPath, double& first, double& second, double trim,
                            double a, double b);

// What the stand-in answers to GetPreCutInspectionRect: 0 unless a test installs a source
// (nullptr: 0 again). Returns the previous source.
using PreCutInspectionSource = int (*)(const char* tcfPath, double& first, double& second,
                                       double trim, double a, double b);
PreCutInspectionSource SetPreCutInspectionSource(PreCutInspectionSource source);

// The parameter block of GetAutoToolingScrapCutRangeX (832 bytes of 32-bit words in the library's
// interface, two of them text pointers): the words the post-processor sets, every other word 0.
struct AutoToolingScrapCutParams {
    std::int32_t laser = 0;        // word 0: 1 for laser machines (machine types 2 and 4)
    std::int32_t machineClass = 0; // word 1: 2 laser, 1 punch/laser combination, 0 punch
    std::int32_t word6 = 0;        // word 6: the post-processor sets 1
    std::string tcfPath;           // word 146: the tooling file of the current material
    std::int32_t word147 = 0;      // word 147: the post-processor sets 1
    std::string layoutPath;        // word 148: the layout editor's exchange file "LeLayout.dat"
    std::int32_t pattern = 0;      // word 150: the pattern number
};

// The X range of the automatic scrap cuts of the laid-out pattern: 1 with the range (in the
// machine's unit) in `range` and the force flag in `force`; 0 when there is no range.
int GetAutoToolingScrapCutRangeX(AutoToolingScrapCutParams params, double* range, int* force);

// The automatic tooling set-up editor on a tooling file; `laser` 1 for a laser machine's set-up, 0
// for a punch's. The configuration sheet uses no result. Here: shows kAutoToolingNotAvailable and
// answers 0, unless a test installed a source.
int AutoToolingConfig(const char* tcfPath, int laser);

inline constexpr char kAutoToolingNotAvailable[] = "Tooling set-up is not available here.";

// What answers AutoToolingConfig in a test (nullptr: the stand-in again). Returns the previous
// source.
using AutoToolingConfigSource = int (*)(const char* tcfPath, int laser);
AutoToolingConfigSource SetAutoToolingConfigSource(AutoToolingConfigSource source);
