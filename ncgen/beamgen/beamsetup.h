// BeamGen's set-up information at the top of the program, between the empty first line and the
// "O" line: the three header lines "(MA/", "(WK/", "(CL/" (output flag 4) or the set-up comment
// block (output flag 1). Nothing in ATF mode.
#pragma once

// The lines the output flags of the "/nest" command line ask for.
void beam_setup_comments();
