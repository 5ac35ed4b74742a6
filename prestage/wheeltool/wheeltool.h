// Wheel tools: rolling tools switched on by an M code, kept on over several blocks and switched
// off by another M code or the end of the main program.
//
// The two classifiers read their lists from the data folder (FMS_DATA of the "File Path"
// settings) once per process, on their first call; a failed load is not retried. The program
// routines scan a part program's main part: from the line after the first one holding "G92" up
// to a line that begins with "G50", "G10" (any case) or "%". Messages go through NstNotice.
#pragma once

#include <string_view>

// 1 when the M code is listed as a wheel-tool code in FMS_DATA\McodeList.dat, else 0.
int NsIsWheelTool(int mcode);

// 0 when the M code is listed in FMS_DATA\WheelToolMcodeNotCancel.dat (it leaves an open
// wheel-tool block open), else 1. 0 also for the call whose load failed (after its message);
// later calls then answer 1.
int NsIsWheelToolCancel(int mcode);

// 1 when the main part of the program uses a wheel-tool M code, else 0 (also after the message
// of a program that cannot be opened).
int NsIsWheelToolGcode(std::string_view path);

// Marks each wheel-tool block of the program with a comment line "(UM<tool>)" before its first
// line and "(VM<tool>)" before the line that ends it, through two work files of FMS_TEMP; the
// program is replaced atomically at the end. 2 when the program uses no wheel tool (nothing
// changed), 1 when the marks were written, 0 after a message (the program unchanged).
int NsAddBlockToWheelToolGcode(std::string_view path);

// Forgets both loaded lists, so that the next classifier call loads again (tests).
void NsResetWheelToolLists();
