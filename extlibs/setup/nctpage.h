// The NCT page's logic, without its window: the clamps, loader and unloader equipment, tool
// assignment, G-code generation with the path sort, the part-removal (KZ) and bin-sorting (QVT)
// unloader options, the WKT tool storage with its storage database, the M-code options and the NC
// file extension of punch and punch/laser combination machines.
#pragma once

#include "extlibs/setup/confedit.h"
#include "extlibs/setup/machinepagefuncs.h"
#include "extlibs/setup/pagefuncs.h"

#include <array>
#include <string>

namespace nstsetup {

// Control ids of dialog 133 (those it shares with the other machine pages are in
// machinepagefuncs.h).
enum : int {
    kIdcThicknessDetectorYes = 1172,
    kIdcThicknessDetectorNo = 1173,
    kIdcWktYes = 1197,
    kIdcWktNo = 1198,
    kIdcAutoToolAssignYes = 1160,
    kIdcAutoToolAssignNo = 1180,
    kIdcFillerToolAssignYes = 1269,
    kIdcFillerToolAssignNo = 1270,
    kIdcBypassConfirmYes = 1345,
    kIdcBypassConfirmNo = 1346,
    kIdcAcrossStationYes = 1181,
    kIdcAcrossStationNo = 1182,
    kIdcLinearParting = 1395,
    kIdcToolWidth = 1358,
    kIdcUseThis = 1359,
    kIdcDeviation = 1360,
    kIdcOneDirection = 1394,
    kIdcAutoToolPriority = 1084,
    kIdcToolConflict = 1241,
    kIdcLaserStation = 1355,
    kIdcAiAngleSortYes = 1208,
    kIdcAiAngleSortNo = 1209,
    kIdcSizeA = 1222,
    kIdcSizeB = 1223,
    kIdcSizeC = 1224,
    kIdcSizeE = 1225,
    kIdcOriginalOnlyYes = 1199,
    kIdcOriginalOnlyNo = 1200,
    kIdcGlobalPriorityYes = 1201,
    kIdcGlobalPriorityNo = 1202,
    kIdcStorageName = 1206,
    kIdcStoragePick = 1207,
    kIdcPickupSequenceYes = 1339,
    kIdcPickupSequenceNo = 1340,
    kIdcUnloadSheetTo = 1342,
    kIdcKzFeedRate = 1371,
    kIdcCornerFeedRate = 1397,
    kIdcKzType = 1401,
    kIdcLayoutWithMrpYes = 1402,
    kIdcLayoutWithMrpNo = 1403,
    kIdcQvtMinPart = 1219,
    kIdcMcodeFromMachineYes = 1216,
    kIdcMcodeFromMachineNo = 1217,
    kIdcPressOverwriteYes = 1285,
    kIdcPressOverwriteNo = 1286,
    kIdcAirblowOverwriteYes = 1301,
    kIdcAirblowOverwriteNo = 1302,
    kIdcNctSetupSheetYes = 1312,
    kIdcNctSetupSheetNo = 1313,
    // Hidden in the template.
    kIdcLinearPartingYes = 1356,
    kIdcLinearPartingNo = 1357,
    kIdcStrikerGroupYes = 1292,
    kIdcStrikerGroupNo = 1293,
};

extern const char kStrUnloaderNeedsShape[];   // 7
extern const char kStrStorageTitle[];         // 9
extern const char kStrStorageSettingFailed[]; // 10
extern const char kStrStorageName[];          // 11
extern const char kStrStationInvalid[];       // 1259

inline constexpr char kStorageFilter[] = "Storage Files (*.stg)|*.stg||";
inline constexpr char kStorageExtension[] = "stg";
inline constexpr int kStationTextLimit = 3;

inline constexpr const char* kNctLoaderItems[] = {"NO", "YES", "QNF-L/UL"};
inline constexpr const char* kNctUnloaderItems[] = {"NO", "YES", "QVT", "KZ", "KZ-UL"};
inline constexpr const char* kAutoToolPriorityItems[] = {"OFF", "STATION No.", "SIZE", "TYPE",
                                                         "RANGE/TYPE"};
inline constexpr const char* kToolConflictItems[] = {
    "Prompt at Every Conflict", "Take from Machine if Same Tool",
    "Take All from Part",       "Take All from Machine",
    "Yes to All Tools",         "No to All Tools"};
inline constexpr const char* kUnloadSheetToItems[] = {
    "Skeleton Table", "Parts Table If Joint-parts Exists", "Parts Table"};
inline constexpr const char* kKzFeedRateItems[] = {"F1 (Fastest)", "F2", "F3"};
inline constexpr const char* kCornerFeedRateItems[] = {"F1 (Fastest)", "F2", "F3", "F4"};
inline constexpr const char* kKzTypeItems[] = {"KZ-P V1", "KZ-P V2", "ZE-V V2"};

// The unloader list: items 0 to 2 store 0 to 2, items 3 (KZ) and 4 (KZ-UL) store 4 and 5; a stored
// value of 4 or more shows as the item value - 1.
int UnloaderItemOf(int value);
int UnloaderValueOf(int item);

// The storage database's name as 1206 shows it: the name after the last backslash of the path,
// without its ".stg" (any case); false (and no name) for a path without a backslash, a name
// without a "." or with another extension.
bool StorageNameOf(const std::string& path, std::string& name);

class NctPageLogic {
  public:
    std::array<std::string, 4> clampTexts;
    std::array<double, 4> clamps{};
    int loader = 0, unloaderItem = 0;
    int manipulator = 0, thicknessDetector = 0, wkt = 0;
    int autoToolAssign = 0, fillerToolAssign = 0, bypassConfirmation = 0, acrossStation = 0;
    int g25 = 0, eliminateM00 = 0;
    int optimization = 0, linearParting = 0, useThis = 0, oneDirection = 0;
    double deviation = 0;
    int autoToolPriority = 0;
    double holdDownY = 0;
    int toolConflict = 0, afterRepo = 0;
    std::string stationText;
    int stationNumber = 0;
    int windowFirst = 0;
    int aiAngleSort = 0;
    std::array<int, 4> sizes{}; // A, B, C, E
    int manualUnload = 0;
    double sheetReturnX = 0, sheetReturnY = 0;
    int originalOnly = 0, globalToolPriority = 0;
    std::string storagePath; // the storage database file
    std::string storageName; // 1206
    int pickupSequence = 0, unloadSheetTo = 0, kzFeedRate = 0, cornerFeedRate = 0, kzType = 0,
        layoutWithMrp = 0;
    double qvtMinPart = 0;
    std::string extension;
    int mcodeFromMachine = 0, pressOverwrite = 0, airblowOverwrite = 0, setupSheet = 0;
    ToolingFileControls tooling;
    ControlEnables enables;

    // The page's window is made: the values from the records, the profile and the storage
    // database setting (message 10 when it cannot be read, 11 for a name that is no ".stg"), the
    // enabling, the call mode's lock; the System page then knows the NCT page is set up.
    void init(ConfEdit& e);

    // The enabling handlers (the states of the other controls they read are the members').
    void autoToolAssignClicked(const ConfEdit& e, bool yes);
    void aiAngleSortClicked(const ConfEdit& e, bool yes);
    void wktClicked(const ConfEdit& e, bool yes);
    void unloaderChanged(const ConfEdit& e, int item);
    void kzTypeChanged(const ConfEdit& e, int item);
    void optimizationClicked(const ConfEdit& e, bool yes);
    void linearPartingClicked(const ConfEdit& e, bool checked);
    void deviationChoice(const ConfEdit& e, bool useThisChosen);
    void manualUnloadClicked(const ConfEdit& e, bool yes);

    // "..." 1207: the folder the chooser starts in, and the file it gave.
    std::string storageFolder() const;
    void storageChosen(const std::string& path);

    // Leaving the page (also before OK): the checks in order; the values must be read first.
    PageCheck killActive(ConfEdit& e);
    // OK: the page into the records, the storage database setting and the extension's profile
    // value.
    void store(ConfEdit& e) const;

  private:
    void lock(const ConfEdit& e);
};

} // namespace nstsetup
