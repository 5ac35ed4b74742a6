// The fixed files that some harnesses write beside their input, shared with the seed writer
// (tools/fuzz_seeds.cpp), whose seeds start from the same files.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace fuzzsupport {

// A record of NSTSRLST.DAT naming a part program (its path without extension) of the kind ('P'
// punch, 'L' laser) with its rotation index (-1 none).
std::string sourceListRecord(const std::string& base, char kind, int rotationIndex);

// The hit-list harness: the part program with a hit of each tool, a grid, a turned hit of the
// index tool and its last hit; the
// NonAiToAi list of the part; the TOOLASIN.DAT block that turns the part's tool 1 into 8 (3 at
// rotation index 1).
extern const char* const kHitListProgram;
extern const char* const kHitListNonAiToAi;
std::string hitListToolAsin();

// The shear-line job of NstZrn for the selector (zrn_inputs.cpp): each file's Windows path and
// bytes, in the order NSTSETUP.DAT, NST.PR, FNCONF.DAT, NSTPTRN.DAT, NSTTMP.DAT, NSTLOC.DAT,
// RVANE_LAYOUT.DAT, NSARMAIN.TXT, the pattern's G-code program.
std::vector<std::pair<std::string, std::string>> zrnJobFiles(unsigned selector);
// The position in that list of the file the selector makes the input.
int zrnInputFile(unsigned selector);

} // namespace fuzzsupport
