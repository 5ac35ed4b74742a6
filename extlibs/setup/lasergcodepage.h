// The Laser G-code page's logic, without its window: laser machines' clamps, loader and unloader,
// manual unloading, the switches of the laser post-processor, the laser path layout, the
// edge-detection block with its outside dialog and the NC file extension of the QM540 part files.
#pragma once

#include "extlibs/setup/confedit.h"
#include "extlibs/setup/machinepagefuncs.h"
#include "extlibs/setup/pagefuncs.h"
#include "outside/edgeprobe/edgeprobe.h"

#include <array>
#include <cstdint>
#include <string>

namespace nstsetup {

// Control ids of dialog 146 (those it shares with the other machine pages are in
// machinepagefuncs.h).
enum : int {
    kIdcShuttleM707 = 1400,
    kIdcSmallPartsFirst = 1391,
    kIdcSmallPartX = 1392,
    kIdcSmallPartY = 1393,
    kIdcLaserSeqYes = 1316,
    kIdcLaserSeqNo = 1317,
    kIdcENumberYes = 1332,
    kIdcENumberNo = 1333,
    kIdcSameXyYes = 1351,
    kIdcSameXyNo = 1352,
    kIdcEdgeDetectYes = 1309,
    kIdcEdgeDetectNo = 1310,
    kIdcEdgeConfig = 1311,
    kIdcG93OffsetYes = 1388,
    kIdcG93OffsetNo = 1389,
    kIdcLaserSetupSheetYes = 1361,
    kIdcLaserSetupSheetNo = 1362,
};

extern const char kStrDeviceNotChosen[]; // 21

inline constexpr const char* kLaserDeviceItems[] = {"NO", "YES"};
inline constexpr const char* kShuttleM707Items[] = {"NO", "At Top", "At Bottom"};

class LaserGcodePageLogic {
  public:
    std::array<std::string, 4> clampTexts;
    std::array<double, 4> clamps{};
    bool qyMachine = false;
    int loader = 0, unloader = 0, manipulator = 0;
    int manualUnload = 0;
    double sheetReturnX = 0, sheetReturnY = 0;
    std::string extension;
    int g25 = 0, eliminateM00 = 0, optimization = 0;
    double holdDownY = 0;
    int arcIj = 0, cutCondition = 0, subProgram = 0, subProgramSeq = 0;
    int laserSeq = 0, eNumber = 0, sameXy = 0, g93Offset = 0;
    int edgeDetect = 0;
    // The edge-detection block: the mode and lengths 1 to 7 in thousandths.
    std::int32_t edgeMode = 0;
    std::array<std::int32_t, 7> edgeValues{};
    int afterRepo = 0;
    LaserPathLayout layout;
    int smallPartsFirst = 0;
    double smallPartX = 0, smallPartY = 0;
    int windowFirst = 0;
    int shuttle = 0;
    int setupSheet = 0;
    ToolingFileControls tooling;
    ControlEnables enables;

    void init(const ConfEdit& e);

    // The enabling handlers (they read the other controls' states from the members).
    void unloaderChanged(const ConfEdit& e, int item);
    void loaderChanged(const ConfEdit& e, int item);
    void manipulatorClicked(const ConfEdit& e, bool yes);
    void manualUnloadClicked(const ConfEdit& e, bool yes);
    void subProgramChanged(const ConfEdit& e, int item);
    void edgeDetectClicked(const ConfEdit& e, bool yes);
    void smallPartsFirstClicked(const ConfEdit& e, bool checked);

    // "&Config...": the block the edge-detection dialog gets (the clamp 1 text as typed), and the
    // dialog run on it: an accepted block (0) becomes the page's values; the records change only
    // on OK.
    EdgeProbeRequest edgeProbeRequest() const;
    void configureEdgeDetection();

    PageCheck killActive(ConfEdit& e);
    void store(ConfEdit& e) const;

  private:
    void enableShuttleWhenFree();
    void lock(const ConfEdit& e);
};

} // namespace nstsetup
