// The maker's automatic tooling library (AutoCamLib) as the workbench, the nesting engine and the
// layout post-processor ask it about a tooling set-up (TCF file): scrap cuts, ending cuts, the
// pre-cut inspection rectangle and the X range of the automatic scrap cuts.
//
// This installation has no such library: the stand-in answers every question with "not needed"
// (0) and reads no tooling file; its tooling set-up editor says it is not available here.
#pragma once

#include "datalib/nsmachinerecords.h"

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

// ---- automatic tooling of a drawing ----------------------------------------------------------

// The tooling parameters of one drawing, handed by value to AutoToolingDxfPartExt and
// WriteAutoToolingParaData. The library's interface was a 704-byte block with 32-bit pointers;
// here the texts are pointers and the tables the data library's records, in the block's order
// (its offsets noted).
struct AutoToolingDxfParams {
    std::int32_t laser = 0;            // 0: 1 in laser nesting mode
    std::int32_t machineKind = 0;      // 4: 0 punch, 1 punch/laser combination, 2 laser
    const char* material = nullptr;    // 8: the material of the first entry line
    double thickness = 0.0;            // 16: its thickness
    const char* dxfPath = nullptr;     // 24: the drawing
    const char* programPath = nullptr; // 28: the program text to write
    std::int32_t word32 = 0;           // 32: the workbench sets 1
    const char* parPath = nullptr;     // 36: the machine parameter file
    NsTlTableA tableA{};               // 40
    NsTlTableB tableB{};               // 472
    const char* tcfPath = nullptr;     // 592: the tooling set-up; null for none
    std::int32_t word596 = 0;          // 596: the workbench sets 1
    const char* partPath = nullptr;    // 600: the work part file (.KRQ)
    NsTlTableC tableC{};               // 608
    double analyzerValue = 0.0;        // 688: the DXF analyzer's value (parameter file only)
};

// Tools the drawing: writes the program text (programPath) and its machine/tool file (the same
// name with ".GMT", laser ".LMT"). 0 on success. Here: shows kAutoToolingDxfNotAvailable and
// answers 1, unless a test installed a source.
int AutoToolingDxfPartExt(AutoToolingDxfParams params);
// Writes the tooling parameters of the DXF analyzer to `path` ("ToolingPara.atp"). 0 on success.
// Here: the same message and 1, unless a test installed a source.
int WriteAutoToolingParaData(AutoToolingDxfParams params, const char* path);

inline constexpr char kAutoToolingDxfNotAvailable[] = "Automatic tooling is not available here.";

using AutoToolingDxfSource = int (*)(const AutoToolingDxfParams& params);
using AutoToolingParaSource = int (*)(const AutoToolingDxfParams& params, const char* path);
// What answers in a test (nullptr: the stand-in again). Each returns the previous source.
AutoToolingDxfSource SetAutoToolingDxfSource(AutoToolingDxfSource source);
AutoToolingParaSource SetAutoToolingParaSource(AutoToolingParaSource source);

#pragma pack(push, 1)

// A drawing element as ReadPartCadData gives it (160 bytes).
struct AutoCamCadElement {
    std::uint16_t flags; // 0: low 4 bits of byte 0: the kind (2 line, 4 circle, 8 and
                         //    12 arc); 0x800: the arc runs clockwise (angles swapped)
    std::uint8_t reserved_2[22];
    double x1;         // 24: line start, or centre
    double y1;         // 32
    double values[4];  // 40: line end (40, 48); arc and circle points
    double radius;     // 72
    double startAngle; // 80: radians
    double endAngle;   // 88: radians
    std::uint8_t reserved_96[64];
};
static_assert(sizeof(AutoCamCadElement) == 160);
NS_FIELD_AT(AutoCamCadElement, flags, 0);
NS_FIELD_AT(AutoCamCadElement, x1, 24);
NS_FIELD_AT(AutoCamCadElement, y1, 32);
NS_FIELD_AT(AutoCamCadElement, values, 40);
NS_FIELD_AT(AutoCamCadElement, radius, 72);
NS_FIELD_AT(AutoCamCadElement, startAngle, 80);
NS_FIELD_AT(AutoCamCadElement, endAngle, 88);
NS_FIELD_AT(AutoCamCadElement, reserved_96, 96);

#pragma pack(pop)

// Reads a drawing's elements: their count, with *elements a malloc'ed array the caller frees
// (null for none). Here: 0 elements (no drawing is read), unless a test installed a source.
int ReadPartCadData(const char* path, AutoCamCadElement** elements);

using ReadPartCadDataSource = int (*)(const char* path, AutoCamCadElement** elements);
ReadPartCadDataSource SetReadPartCadDataSource(ReadPartCadDataSource source);

// ---- forming tools of a drawing ----------------------------------------------------------------

#include "outside/autocamlib/formingtools.h"

// Fills `list->tools` with the forming tools the drawing calls; 1 when read. The stand-in reads no
// drawing: the list stays empty and the answer is 0, unless a test installed a source.
int GetFormingToolNameAngList(FormingToolList* list);
using FormingToolListSource = int (*)(FormingToolList* list);
FormingToolListSource SetFormingToolListSource(FormingToolListSource source);
