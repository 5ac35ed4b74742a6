// The nesting configuration library NstSetup: what the workbench and the blank-sheet selection
// call to make a machine's stored configuration current.
//
// A machine keeps its own copy of the configuration in the machine folder (KTV9R + "\PERM\"),
// named after the machine: <name>.Ncnf (a byte copy of NSTSETUP.DAT), <name>.Fcnf (a byte copy of
// FNCONF.DAT), <name>.Pcnf (the four folder settings) and <name>.TcfL (the tooling files by
// material and thickness). The functions need no window: questions and messages go through the
// notice sink of the host program. Results are 1 for success and 0 for failure.
#pragma once

#include "platform/nstexport.h"

#include <cstdint>
#include <string>

// Makes the stored configuration of `machine` the working one: its .Ncnf and .Fcnf are copied over
// the working files and its .Pcnf goes into the folder settings (the tooling file path as the
// file stores it). With `ask` nonzero, a machine that lacks a copy is offered the working
// configuration as its own (one question per call).
NST_EXPORT int CopyMacToConfExp(const char* machine, int ask);

// The same for one material and thickness (thousandths): the tooling file path comes from the
// machine's .TcfL list, "." when the list names none. The workbench passes its current machine,
// ask = 1 and the material and thickness of the first parts-entry line.
NST_EXPORT int CopyMacToConfExp2(const char* machine, int ask, const char* material,
                                 std::int32_t thickness);

// The tooling file that a .TcfL list names for the material (compared exactly) and thickness
// (thousandths): the first line of that material whose thickness limit is not below the
// thickness. 1 with the path in `tcfPath`; 0 (tcfPath unchanged) when none is found.
NST_EXPORT int ConfGetTcfPathFromListExp(const char* listPath, const char* material,
                                         std::int32_t thickness, std::string& tcfPath);
