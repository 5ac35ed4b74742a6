// The Nesting page's logic, without its window: the general nesting switches, the distances
// between parts, the dead-zone and bottom trim of NSTSETUP.DAT and the free-shape, filler and
// layout-editor values of FNCONF.DAT.
#pragma once

#include "extlibs/setup/confedit.h"
#include "extlibs/setup/pagefuncs.h"

#include <string>
#include <vector>

namespace nstsetup {

// Control ids of dialog 130.
enum : int {
    kIdcFillerYes = 1106,
    kIdcFillerNo = 1107,
    kIdcRotation = 1372,
    kIdcOneSheetYes = 1110,
    kIdcOneSheetNo = 1111,
    kIdcPartGapX = 1048,
    kIdcPartGapY = 1049,
    kIdcDeadZoneYes = 1183,
    kIdcDeadZoneNo = 1184,
    kIdcBottomTrim = 1050,
    kIdcBottomTrimLabel = 1364,
    kIdcUtilization = 1114,
    kIdcShare = 1115,
    kIdcLongPartYes = 1314,
    kIdcLongPartNo = 1315,
    kIdcCircularYes = 1353,
    kIdcCircularNo = 1354,
    kIdcKeepBottomYes = 1349,
    kIdcKeepBottomNo = 1350,
    kIdcTrapdoorMax = 1074,
    kIdcGridUnit = 1075,
    kIdcWindowMinHole = 1077,
    kIdcFillWindowYes = 1347,
    kIdcFillWindowNo = 1348,
    kIdcLimitFillerYes = 1334,
    kIdcLimitFillerNo = 1335,
    kIdcRemnantX = 1336,
    kIdcRemnantY = 1337,
    kIdcWireJoint = 1295,
    kIdcMaxEntities = 1296,
    kIdcGridAnalysisYes = 1297,
    kIdcGridAnalysisNo = 1298,
    // The controls from here to the end of the list are created hidden and disabled, and exchange
    // does not touch them.
    kIdcUnusedYes = 1108,
    kIdcUnusedNo = 1109,
    kIdcRegularOnly = 1112,
    kIdcRegularFiller = 1113,
    kIdcUnitInch = 1036,
    kIdcUnitMm = 1038,
};

extern const char kStrSheetBottomTrim[];     // label 1364 as the template has it
extern const char kStrShuttleClampLabel[];   // 1260
extern const char kStrShuttleClampSmaller[]; // 1261
extern const char kStrWireJointZero[];       // 1256
extern const char kStrEntitiesZero[];        // 1257

// The position is the value kept in rotation_default, so the order must not change. "180 Only" has
// to stay at index 2, where setActive adds and removes it.
inline constexpr const char* kRotationItems[] = {"No", "Yes", "180 Only"};
// Passed along when the grid unit field is exchanged; the other distances have no range of their
// own.
inline constexpr RealRange kGridUnitRange{0.1, 100.0};

// Holds the page's values as public fields that the dialog exchanges with its controls, together
// with the rules over them. It keeps no reference to a ConfEdit; each call receives the one to
// work on.
class NestingPageLogic {
  public:
    int filler = 0;
    int rotation = 0;
    // Starts with all three entries; setActive trims the list for nest types other than 2 and 3.
    std::vector<std::string> rotationItems{kRotationItems, kRotationItems + 3};
    int oneSheet = 0;
    // Distances are real numbers here and thousandths in the records: 125 loads as 0.125.
    double partGapX = 0, partGapY = 0;
    int deadZone = 0;
    double bottomTrim = 0;
    int utilization = 0; // 1114 checked; 0: "Share"
    int longPartPriority = 0, circular = 0, keepBottom = 0;
    double trapdoorMax = 0, gridUnit = 0, windowMinHole = 0;
    int fillWindow = 0, limitFiller = 0;
    double remnantX = 0, remnantY = 0;
    double wireJoint = 0;
    int maxEntities = 0;
    int gridAnalysis = 0;
    std::string bottomTrimLabel = kStrSheetBottomTrim;
    // Stays 0 for machines outside the QY list; only the value 1 changes the page's behaviour.
    int shuttleClamp = 0;
    // Built up by init, setActive and the click functions; the dialog applies it to the controls
    // in enablingRules.
    ControlEnables enables;

    void init(const ConfEdit& e);
    void setActive(const ConfEdit& e);
    // The filler and limit-filler radios.
    void fillerClicked(const ConfEdit& e, bool yes);
    void limitFillerClicked(bool yes);
    PageCheck killActive(const ConfEdit& e);
    void store(ConfEdit& e) const;

  private:
    bool freeShape(const ConfEdit& e) const;
};

} // namespace nstsetup
