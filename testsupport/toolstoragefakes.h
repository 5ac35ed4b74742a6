// Recording fakes of the tool-storage libraries for tests: the parts storage update
// (Stock_Refresh), the turret expander (Turret_Expander) and the turret template library
// (STDT_CopyFromNSTPR, STDT_UpdateNSTPR). Each installs itself while it lives, records what it
// was handed and answers from its script.
#pragma once

#include "outside/stationexpand/stationexpand.h"
#include "outside/stockrefresh/stockrefresh.h"

#include <string>
#include <vector>

namespace testsupport {

class StockRefreshFake {
  public:
    StockRefreshFake();
    ~StockRefreshFake();
    StockRefreshFake(const StockRefreshFake&) = delete;
    StockRefreshFake& operator=(const StockRefreshFake&) = delete;

    int answer = 1;
    std::vector<int> results; // per entry; entries beyond it get 0
    // What each call was handed (the entries as they came in).
    std::vector<std::vector<_SU_PartsList>> calls;
};

class TurretExpanderFake {
  public:
    TurretExpanderFake();
    ~TurretExpanderFake();
    TurretExpanderFake(const TurretExpanderFake&) = delete;
    TurretExpanderFake& operator=(const TurretExpanderFake&) = delete;

    int answer = 1;
    std::vector<int> results; // per entry; entries beyond it get 0
    bool writeOutput = true;  // copy the input file to the output file, as the stand-in does
    std::string outputBytes;  // when not empty: the output file's bytes instead of the copy

    struct Call {
        std::vector<_TE_PartsList> entries;
        std::string inPath, outPath;
        std::string inBytes; // the input file as it was at the call
        // acrossStation, TE_ToolPriority, TE_AssignMode, turretSize, autoToolAssign, TE_ExecMode,
        // mcodeFromPart, turretValue
        std::vector<int> values;
    };
    std::vector<Call> calls;
};

class TurretTemplateFake {
  public:
    TurretTemplateFake();
    ~TurretTemplateFake();
    TurretTemplateFake(const TurretTemplateFake&) = delete;
    TurretTemplateFake& operator=(const TurretTemplateFake&) = delete;

    int copyAnswer = 1;
    int updateAnswer = 1;
    // "copy <file>" / "update <file>", in order.
    std::vector<std::string> calls;
};

} // namespace testsupport
