// The nesting configuration library NstSetup: the configuration sheet the workbench, the
// blank-sheet selection and the pattern choice open, the machine list that edits a machine's
// stored configuration, and what the workbench calls to make a machine's stored configuration
// current.
//
// A machine keeps its own copy of the configuration in the machine folder (KTV9R + "\PERM\"),
// named after the machine: <name>.Ncnf (a byte copy of NSTSETUP.DAT), <name>.Fcnf (a byte copy of
// FNCONF.DAT), <name>.Pcnf (the four folder settings) and <name>.TcfL (the tooling files by
// material and thickness). The functions need no window: questions and messages go through the
// notice sink of the host program. Results are 1 for success and 0 for failure.
//
// The copies (CopyMacToConfExp, CopyMacToConfExp2, ConfGetTcfPathFromListExp) live in the
// window-free library NstConfCopy, which a program without a window links alone; the sheet and
// the machine list live in NstSetup, which brings NstConfCopy with it.
#pragma once

#include "platform/nstexport.h"

#include <cstdint>
#include <string>

namespace ui {
class Window;
}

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

// Runs the nesting configuration sheet on the working configuration: `firstPage` is the page shown
// when the profile names none the sheet holds; `mode` 0 full editing, 1 opened from the blank-sheet
// selection, 2 from the pattern choice (each page then locks what it must). 1 when the user
// pressed OK and the records and folder settings were written, else 0.
NST_EXPORT int DlgNstSetup(ui::Window* parent, unsigned firstPage, int mode);

// Runs the machine list (dialog 152), from which "&Edit" runs the sheet on a machine's stored
// configuration; returns 1 when the list is closed.
NST_EXPORT int DlgNstMacConf(ui::Window* parent);
