// The outside conversion library NcTranslate: turns a foreign NC file into the system's program
// text and machine/tool file for a machine. This installation has no such library: the stand-in
// says so and converts nothing.
#pragma once

// Arguments: the NC file, the output folder, the machine name, 1 to convert (0 a preview), two
// text buffers of 256 characters, the dynamic-tool-change flag it may set, a mode value and the
// laser flag. 1 when the program and machine/tool file were written into the output folder under
// the NC file's name, 0 after its own message. The stand-in shows "Part file conversion is not
// available." with the NC file and gives 0.
int NcTranslate_C(const char* ncPath, const char* outputFolder, const char* machine, int convert,
                  char* text1, char* text2, int* dynamicToolChange, int mode, int laser);
