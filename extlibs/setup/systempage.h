// The System page's logic, without its window: the nest type (which adds and removes the ZRN
// page), the general switches, the LIN file version, the schedule export, the bypass ZRN code and
// the output folders of a nesting run.
#pragma once

#include "extlibs/setup/confedit.h"
#include "extlibs/setup/pagefuncs.h"

#include <string>

namespace nstsetup {

// Control ids of dialog 129.
enum : int {
    kIdcShape = 1192,
    kIdcRect = 1193,
    kIdcZrn = 1194,
    kIdcCombi = 1195,
    kIdcTimeStudyYes = 1105,
    kIdcTimeStudyNo = 1104,
    kIdcONumberYes = 1098,
    kIdcONumberNo = 1099,
    kIdcScheduleYes = 1100,
    kIdcScheduleNo = 1101,
    kIdcBypassYes = 1151,
    kIdcBypassNo = 1152,
    kIdcLinVersion = 1399,
    kIdcExportType = 1369,
    kIdcExportMaterial = 1387,
    kIdcOutputFolder = 1271,
    kIdcOutputPick = 1272,
    kIdcScheduleFolder = 1273,
    kIdcSchedulePick = 1275,
    kIdcBatchFolder = 1274,
    kIdcBatchPick = 1276,
    kIdcResetFolders = 1278,
    kIdcCombiPar = 1300,
    kIdcInputDrive = 1040,
    kIdcOutputDrive = 1041,
    kIdcInputDir = 1042,
    kIdcOutputDir = 1043,
    kIdcChoice1 = 1044,
    kIdcChoice2 = 1045,
    kIdcChoiceInput = 1046,
    kIdcChoiceOutput = 1047,
    kIdcLShearYes = 1229,
    kIdcLShearNo = 1230,
};

// Strings of the System page.
extern const char kStrNoOutputFolder[];      // 4
extern const char kStrNestTypeUnloader[];    // 8
extern const char kStrBadDirectoryName[];    // 12
extern const char kStrCombiChanged[];        // 15
extern const char kStrImproperNestType[];    // 20
extern const char kStrBypassWithZrn[];       // 24
extern const char kStrOldBypassFound[];      // 1249
extern const char kStrNoScheduleFolder[];    // 1250
extern const char kStrCommaInFolder[];       // 1252
extern const char kStrReservedFolder[];      // 1253
extern const char kStrImproperBypass[];      // 1254
extern const char kStrSelectLinVersion[];    // 1262
extern const char kStrLinV2Restrictions[];   // 1263
extern const char kStrLinV2PathMayNotSuit[]; // 1264
extern const char kStrUnsupportedCombi[];

// The LIN file version items of 1399.
inline constexpr const char* kLinVersionItems[] = {"Not set", "2", "5"};
inline constexpr const char* kExportTypeItems[] = {"NO", "VOXA-IT (.LI1)"};
inline constexpr const char* kExportMaterialItems[] = {"Material Type", "Type + Thickness",
                                                       "Material ID"};

class SystemPageLogic {
  public:
    // The controls' values.
    int nestType = -1; // the checked radio: 2 Shape, 0 Rect, 1 ZRN, 3 Combi, -1 none
    int timeStudy = 0, oNumber = 0, fmsSchedule = 0, bypassZrn = 0;
    int linIndex = 0; // 0 "Not set", 1 "2", 2 "5"
    int linVersionAccepted = 5;
    int exportType = 0, exportMaterial = 0;
    std::string combiPar; // the text chosen in 1300 (the list is never filled)
    std::string inputDrive, outputDrive, inputDir, outputDir; // the hidden edits
    std::string outputShown, scheduleShown, batchShown;       // 1271, 1273, 1274
    ControlEnables enables;

    // The page's window is made: the records' fixes with their messages, then the values.
    void init(ConfEdit& e);
    // A nest type radio was clicked (the radio's value); adds or removes the ZRN page.
    void chooseNestType(ConfEdit& e, int type);
    // The folder of a "..." button (1272, 1275, 1276) and the folder the chooser gave for it.
    std::string folderOf(const ConfEdit& e, int button) const;
    void chooseFolder(ConfEdit& e, int button, const std::string& chosen);
    // "&Reset": the three folders from the folder settings.
    void resetFolders(ConfEdit& e);
    // "Generate FMS Schedule" Yes / No.
    void setFmsSchedule(const ConfEdit& e, bool yes);
    void exportTypeChanged(int selection);
    // The hidden "Choice" buttons 1044 to 1047.
    void choice(int button);
    // Leaving the page (or OK): the checks in order; the values must be read first.
    PageCheck killActive(ConfEdit& e);
    // OK: the page into the records.
    void store(ConfEdit& e) const;
};

} // namespace nstsetup
