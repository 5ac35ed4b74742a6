// The XW shear machine of the ZRN line without a window: the machine definition file
// XW_Define.dat (machine list and each machine's limits per unit), the parameter block the ZRN page
// hands to dialog 148, and that dialog's logic.
//
// XW_Define.dat, in FMS_DATA: lines of at most 255 characters; a line beginning with "/", a
// blank, a tab or nothing is ignored. "*name" lines list the machines (index = their order),
// ">n" starts machine n's data, "INCH_DATA" / "MM_DATA" (any case) start a unit's section, whose
// lines are "KEY,value[,value]" (at most 10 items of at most 31 characters; empty items skipped).
#pragma once

#include "extlibs/setup/pagefuncs.h"

#include <cstdint>
#include <string>
#include <vector>

// The block the ZRN page hands to the XW parameter dialog; lengths in the machine's unit.
struct XwParams {
    std::int32_t machineIndex = 0;
    std::int32_t sortBin = 0;
    double maxChop = 0, chopSize = 0, minSupported = 0, boxScrapMax = 0;
    std::int32_t rightScrapMode = 0; // 0 no scrap punch, 1 vertical shear only, 2 punch out all
    std::int32_t scrapHitsMax = 0;
    std::int32_t inch = 0;
    double minDeadZone = 0; // set by the dialog: the machine's DEADZONE_Y
    std::int32_t leftEdgeScrap = 0;
};

// One XW machine's limits in one unit (thousandths of the unit); cleared by the reader first.
struct XwMachineData {
    std::int16_t machineIndex = 0;
    std::int32_t TABLE_Y = 0;
    std::int32_t DEADZONE_Y = 0;
    std::int32_t m80Min = 0, m80Max = 0;
    std::int32_t m81Min = 0, m81Max = 0;
    std::int32_t m82Min = 0, m82Max = 0;
    std::int32_t MIN_SCRAP_X = 0;
    std::int32_t MIN_CUT_WIDTH = 0;
    std::int16_t F_CODE = 0;
};

// FMS_DATA + "XW_Define.dat"; 0 after "Cannot find FMS_DATA in registry".
int GetXwDefinePath(std::string& out);
// The machine names joined by ",", and their count. 0 after "XW machine list overflow" when the
// names (with their separators) would reach `capacity` characters, or when the file cannot be
// opened.
int ReadXwMachineList(int capacity, std::string& out, int& count);
// The limits of machine `index` in inch (nonzero) or millimetre. 0 after "Fail to find machine or
// unit in the XW data file" (no ">index" line, or its section of the unit missing before the next
// machine's data), "Too many items found in one line" or "Item too long in one line" (the values
// read before stay).
int ReadXwMachineData(int index, int inch, XwMachineData& out);

namespace nstsetup {

// Control ids of dialog 148.
enum : int {
    kIdcXwMachineType = 1251,
    kIdcXwSortBin = 1246,
    kIdcXwMaxChop = 1247,
    kIdcXwChop = 1248,
    kIdcXwMinSupported = 1252,
    kIdcXwBoxScrap = 1258,
    kIdcXwM80Min = 1254,
    kIdcXwM80Max = 1255,
    kIdcXwM81Min = 1256,
    kIdcXwM81Max = 1249,
    kIdcXwM82Min = 1257,
    kIdcXwM82Max = 1250,
    kIdcXwMinDeadZone = 1260,
    kIdcXwRightScrap = 1244,
    kIdcXwMaxHits = 1245,
    kIdcXwLeftEdgeYes = 1283,
    kIdcXwLeftEdgeNo = 1284,
};

extern const char kStrChopAboveMax[]; // 26
extern const char kStrChopTooSmall[]; // 1248
inline constexpr const char* kRightScrapItems[] = {"Add No Scrap Punch", "Vertical Shear Only",
                                                   "Punch Out All Scrap"};

class ShearParamLogic {
  public:
    explicit ShearParamLogic(const XwParams& params);

    std::vector<std::string> machineNames;
    int machineIndex = 0;
    int sortBin = 0;
    double maxChop = 0, chopSize = 0, minSupported = 0, boxScrapMax = 0;
    int rightScrapMode = 0;
    int scrapHitsMax = 0;
    int leftEdgeScrap = 0;
    double minDeadZone = 0;
    double m80Min = 0, m80Max = 0, m81Min = 0, m81Max = 0, m82Min = 0, m82Max = 0;
    ControlEnables enables;

    // Opening: the machine list and the chosen machine's limits.
    void init();
    void machineChanged(int selection);
    void rightScrapChanged(int selection);
    // OK: the chop checks, then the values into the block.
    PageCheck ok(XwParams& params) const;

  private:
    void readLimits();
    int inch_;
};

} // namespace nstsetup
