// The ZRN page's logic, without its window: the shear line's table and blade, clamps, unloader
// and nesting switches (NSTSETUP.DAT), the L-shear scrap sizes and the XW shear parameters
// (FNCONF.DAT). The page object outlives its window: removed and added again by the System page,
// it shows what the user chose before, not the records.
#pragma once

#include "extlibs/setup/confedit.h"
#include "extlibs/setup/machinepagefuncs.h"
#include "extlibs/setup/pagefuncs.h"
#include "extlibs/setup/xwparams.h"

#include <string>
#include <vector>

namespace nstsetup {

// Control ids of dialog 136.
enum : int {
    kIdcTableSize = 1092,
    kIdcBladeSize = 1008,
    kIdcSlitting = 1093,
    kIdcHolddown = 1094,
    kIdcZrnThicknessYes = 1153,
    kIdcZrnThicknessNo = 1154,
    kIdcZrnUnloader = 1240,
    kIdcMinUnloadX = 1095,
    kIdcRemnantScrapYes = 1157,
    kIdcRemnantScrapNo = 1158,
    kIdcScrapMaxY = 1057,
    kIdcDefaultBin = 1231,
    kIdcClampLeft = 1059,
    kIdcClampSecond = 1061,
    kIdcClampRight = 1062,
    kIdcZrnDeadZoneX = 1058,
    kIdcZrnDeadZoneY = 1060,
    kIdcNestYOversizedYes = 1161,
    kIdcNestYOversizedNo = 1162,
    kIdcTrimLowLeftYes = 1163,
    kIdcTrimLowLeftNo = 1164,
    kIdcNestLowLeftYes = 1165,
    kIdcNestLowLeftNo = 1166,
    kIdcShiftPartsYes = 1167,
    kIdcShiftPartsNo = 1168,
    kIdcPunchOverYes = 1169,
    kIdcPunchOverNo = 1170,
    kIdcXwMachineYes = 1149,
    kIdcXwMachineNo = 1150,
    kIdcXwParameter = 1243,
    kIdcM228MaxX = 1235,
    kIdcM228MaxY = 1236,
    kIdcM229MaxX = 1237,
    kIdcM229MaxY = 1238,
    kIdcGrowthData = 1159,
};

extern const char kStrZrnUnloaderChanged[];
extern const char kStrSlittingLength[]; // 18
extern const char kStrLShearScrap[];    // 19
extern const char kStrXwDeadZoneLow[];  // 25
inline constexpr const char* kZrnUnloaderItems[] = {"NO", "YES", "XV-P", "XV-M"};

class ZrnPageLogic {
  public:
    // Set when the sheet is built: the next window loads from the records.
    bool loadFromRecords = true;
    int tableIndex = 0, bladeIndex = 0, unloaderIndex = 0;
    std::vector<std::string> tableItems, bladeItems, unloaderItems;
    int thicknessDetector = 0, remnantScrap = 0, nestYOversized = 0, trimLowLeft = 0,
        nestLowLeft = 0, shiftParts = 0, punchOverSheet = 0, xwMachine = 0;
    std::int32_t xwMinDeadZone = 0; // thousandths
    // The XW parameters.
    int xwIndex = 0, sortBin = 0;
    double chopSize = 0, maxChop = 0, boxScrapMax = 0, minSupported = 0;
    int rightScrapMode = 0, scrapHitsMax = 0, leftEdgeScrap = 0;
    // The edit boxes.
    double slitting = 0, holddown = 0, minUnloadX = 0, scrapMaxY = 0;
    double clampLeft = 0, clampSecond = 0, clampRight = 0, deadZoneX = 0, deadZoneY = 0;
    int defaultBin = 0;
    double m228MaxX = 0, m229MaxX = 0, m228MaxY = 0, m229MaxY = 0;
    ControlEnables enables;

    // The page's window is made (first time: from the records; again: from the members).
    void init(ConfEdit& e);
    // The XW Machine pair.
    void xwMachineClicked(const ConfEdit& e, bool yes);
    // "XW Parameter": the block for dialog 148, and its answer after OK.
    XwParams xwParams(const ConfEdit& e) const;
    void takeXwParams(const XwParams& p);
    PageCheck killActive(const ConfEdit& e);
    void store(ConfEdit& e) const;

    // The built-in sizes of a unit (X, Y pairs in the unit).
    static std::vector<std::pair<double, double>> tableSizes(bool inch);
    static std::vector<std::pair<double, double>> bladeSizes(bool inch);
    static std::string sizeText(bool inch, double x, double y);

  private:
    void enableForXwMachine(int xw);
    void lockForLMachine(const ConfEdit& e);
};

} // namespace nstsetup
