// The Laser page's logic, without its window: the arc I/J and cutting-condition switches and the
// laser path layout of punch/laser combination machines.
#pragma once

#include "extlibs/setup/confedit.h"
#include "extlibs/setup/machinepagefuncs.h"
#include "extlibs/setup/pagefuncs.h"

namespace nstsetup {

// Dialog 135's pairs 1063/1064 ("Variable Parameters :"), hidden; the page neither reads nor
// writes them (nor 1065/1066).
enum : int {
    kIdcVariableParamsYes = 1063,
    kIdcVariableParamsNo = 1064,
};

class LaserPageLogic {
  public:
    int arcIj = 0, cutCondition = 0;
    int subProgram = 0; // the hidden list 1068
    LaserPathLayout layout;

    // The page locks nothing for the call mode: every control stays as the template has it.
    void init(const ConfEdit& e);
    void store(ConfEdit& e) const;
};

} // namespace nstsetup
