// The maker's preview simulator NcPeek as the part open dialog of the workbench calls it
// (NcReplay::FsCorvelTrace on the simulator interface object): the drawing records of a part
// program. Here the program is read by the interpreter library (NcShapeLib) and every line, arc
// and circle primitive it draws becomes one 128-byte record (type 1 line, 2 arc, 3 circle; arcs
// counter-clockwise from their start to their end point, angles in radians and degrees), so the
// preview draws what the interpreter draws.
//
// Its class has the simulator libraries' name; the namespace keeps it apart from theirs.
#pragma once

#include "replay/sim/simrecords.h"

namespace ncpeek {

class NcReplay : public SimInterface {
  public:
    // words[1]: the program path without extension; words[3]: "1" for a laser program (".LCD"),
    // else ".GCD". Frees the previous record buffer (malloc'ed, as are the new ones) and gives the
    // program's records in `records` and `record_count`; a program that does not exist or that
    // the interpreter refuses gives none. 1 with records, 0 without.
    int FsCorvelTrace();
};

} // namespace ncpeek
