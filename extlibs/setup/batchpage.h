// The Batch page's logic, without its window: the minimum ratio of batch nesting and whether its
// sheets come from the registered sheet file or from the conditional parameters.
#pragma once

#include "extlibs/setup/confedit.h"
#include "extlibs/setup/pagefuncs.h"

namespace nstsetup {

// Control ids of dialog 137.
enum : int {
    kIdcMinRatio = 1090,
    kIdcRegistered = 1088,
    kIdcConditional = 1089,
    kIdcPrimaryX = 1091,
    kIdcPrimaryY = 1051,
    kIdcTrimming = 1052,
    kIdcPrimaryMinRatio = 1053,
    kIdcMinimumX = 1054,
    kIdcMaximumX = 1055,
    kIdcIncrement = 1056,
};

inline constexpr RealRange kRatioRange{0.0, 100.0};
inline constexpr RealRange kPrimaryRange{1.0, 9999.0};
inline constexpr RealRange kIncrementRange{0.1, 9999.0};

class BatchPageLogic {
  public:
    double minRatio = 0;
    int conditional = 0;
    double primaryX = 0, primaryY = 0, trimming = 0, primaryMinRatio = 0;
    double minimumX = 0, maximumX = 0, increment = 0;
    ControlEnables enables;

    void init(const ConfEdit& e);
    // "Registered" / "Conditional".
    void sheetFileClicked(bool conditionalChosen);
    // The conditional values are read and checked only under "Conditional": under "Registered"
    // their boxes are disabled and the record keeps what it holds, even values out of range.
    bool takesConditionalValues() const { return conditional != 0; }
    void store(ConfEdit& e) const;
};

} // namespace nstsetup
