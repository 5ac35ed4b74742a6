// Loading a named machine as the workbench's current machine: its parameter file (.PAR of the
// machine parameter folder) becomes the current machine and NST.PR, its special-tool file
// becomes NST.PSP and the view's machine label shows it; and the machine's stored configuration
// for the first entry's material, which is made current after a machine change.
//
// Used by the machine selection, batch nesting, the parts-entry file loader and the machine-file
// date check of the execution chain.
#pragma once

#include <string_view>

// Loads machine `name` (its .PAR in the machine parameter folder) into the current machine and
// NST.PR; 1, or 0 after a message:
// - "Machine parameter file does not exist\n%s" (the name) when the file cannot be read; nothing
//   changes;
// - the library's message when the read fails; the current machine name stays as it was;
// - "This PAR File is broken !!! ..." when the machine declares more than 99 stations; NST.PR is
//   not written and is read again, the current machine name stays as it was;
// - the library's pending error when NST.PR cannot be written.
// A machine whose stored name differs from `name` (without regard to case) is loaded after "File
// name does not much between inside name !..." under the name `name`.
int LoadMachineFromPar(std::string_view name);

// Makes the current machine's stored configuration for the first regular entry's material and
// thickness current (CopyMacToConfExp2 of NstSetup, asking before it stores a new copy); its
// result is not used by the callers.
void CopyMachineConfigurationForFirstPart();
