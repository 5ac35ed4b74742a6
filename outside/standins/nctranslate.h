// The outside conversion library NcTranslate: turns a foreign NC file into the system's program
// text and machine/tool file for a machine. This installation has no such library: the stand-in
// says so and converts nothing; tests install a converting answer of their own.
#pragma once

// Arguments: the NC file, the output folder, the machine name, a flag (1 from the part-program
// converter, which converts; 0 from the simulator), two text buffers of 256 characters, a count
// cell it may set (the dynamic-tool-change flag of the converter), a mode value and the laser flag.
// 1 when the program and machine/tool file were written into the output folder under the NC file's
// name (".GCD"/".GMT", laser ".LCD"/".LMT"), 0 after its own message. The stand-in shows "Part file
// conversion is not available." with the NC file and gives 0.
int NcTranslate_C(const char* ncPath, const char* outputFolder, const char* machine, int convert,
                  char* text1, char* text2, int* dynamicToolChange, int mode, int laser);

// What NcTranslate_C answers: the stand-in's refusal unless a test installs a source (nullptr:
// the refusal again). Returns the previous source.
using NcTranslateSource = int (*)(const char* ncPath, const char* outputFolder, const char* machine,
                                  int convert, char* text1, char* text2, int* dynamicToolChange,
                                  int mode, int laser);
NcTranslateSource SetNcTranslateSource(NcTranslateSource source);

// The total repositioning of a G-code program (Windows path): the X words of its G25 and G27
// blocks added up in thousandths of the program's unit into results[0] (results[1] and [2] 0).
// 1 when the program was read, 0 (no answer, the cells untouched) when it cannot be read.
int GetTotalRepo(const char* gcdPath, int* results);
