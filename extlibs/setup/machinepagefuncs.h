// What the machine pages of the configuration sheet share, without any window: the clamp texts and
// the clamp rules (NCT and Laser G-code pages), the NC file extension of the QM540 part files and
// its profile value, the laser path layout code (Laser G-code and Laser pages), and the tooling
// file controls that both clamp pages keep hidden.
#pragma once

#include "extlibs/setup/confedit.h"
#include "extlibs/setup/pagefuncs.h"

#include <array>
#include <cstdint>
#include <string>

namespace nstsetup {

// Control ids that dialogs 133 (NCT), 146 (Laser G-code) and 135 (Laser) share.
enum : int {
    kIdcLoader = 1076,
    kIdcUnloader = 1078,
    kIdcManipulatorYes = 1189,
    kIdcManipulatorNo = 1171,
    kIdcG25 = 1174,
    kIdcG27 = 1175,
    kIdcEliminateM00Yes = 1176,
    kIdcEliminateM00No = 1177,
    kIdcOptimizeYes = 1178,
    kIdcOptimizeNo = 1179,
    kIdcHoldDownY = 1226,
    kIdcBeforeRepo = 1290,
    kIdcAfterRepo = 1291,
    kIdcWindowFirstYes = 1373,
    kIdcWindowFirstNo = 1374,
    kIdcManualUnloadYes = 1378,
    kIdcManualUnloadNo = 1379,
    kIdcSheetReturnX = 1380,
    kIdcSheetReturnY = 1381,
    kIdcClamp1 = 1085,
    kIdcClamp2 = 1086,
    kIdcClamp3 = 1087,
    kIdcClamp4 = 1232,
    kIdcNcExtension = 1213,
    kIdcTcfPath = 1303,
    kIdcTcfPick = 1304,
    kIdcTcfEdit = 1305,
    kIdcTcfList = 1343,
    kIdcCornerLowLeft = 1319,
    kIdcCornerLowRight = 1320,
    kIdcCornerUpLeft = 1321,
    kIdcCornerUpRight = 1322,
    kIdcKeepGridNo = 1328,
    kIdcKeepGridYes = 1329,
    kIdcGridHorizontal = 1365,
    kIdcGridVertical = 1366,
    kIdcArcIjYes = 1116,
    kIdcArcIjNo = 1117,
    kIdcCutConditionYes = 1096,
    kIdcCutConditionNo = 1097,
    kIdcSubProgram = 1068,
    kIdcSubProgramSeqYes = 1065,
    kIdcSubProgramSeqNo = 1066,
};

// The range of the sheet return position, the small-part limits and the parting deviation.
inline constexpr RealRange kLongLengthRange{0.0, 10000.0};

inline constexpr const char* kSubProgramItems[] = {"NO", "SUB PROGRAM", "MACRO"};
extern const char kStrManipulatorWithDevice[]; // 6

// ---- clamps ----

inline constexpr int kClampIds[4] = {kIdcClamp1, kIdcClamp2, kIdcClamp3, kIdcClamp4};
// The longest text of a clamp edit.
inline constexpr int kClampTextLimit = 8;

extern const char kStrClampLocation[]; // 5
extern const char kStrClampsAllZero[]; // 16
extern const char kStrClampValue[];    // 17

// A clamp location as its edit shows it: "%-.3f" of the value, empty for 0.
std::string ClampText(std::int32_t thousandths);
// The clamp texts in the order of kClampIds: each trimmed of blanks; at most 4 characters before
// a "." (or in all without one), no second ".", nothing but digits and "."; an empty text counts
// as 0. Refused with message 17 and the focus on the first clamp that breaks it; accepted with the
// values read (in the machine's unit) in `values`.
PageCheck CheckClampTexts(const std::array<std::string, 4>& texts, std::array<double, 4>& values);
// Clamps 1 and 2 set and in order, clamp 3 after clamp 2 when set, clamp 4 after clamp 3 when set
// (and not without clamp 3); thousandths, 0 for a clamp that is not set.
bool ClampsInOrder(const std::array<std::int32_t, 4>& clamps);
// The clamp rules on values read by CheckClampTexts. All four 0 asks message 16 (No refuses with
// the focus on clamp 1), except on a QY machine (`qyMachine`), which takes them without asking;
// otherwise clamps out of order are refused with message 5, focus on clamp 1.
PageCheck CheckClampRules(const std::array<double, 4>& values, bool qyMachine);
// The clamp locations into the records: clamps 1 to 3 in NSTSETUP.DAT, clamp 4 in both of its
// places in FNCONF.DAT.
void StoreClamps(ConfEdit& e, const std::array<double, 4>& values);
// The clamp locations of the records as the edits show them.
std::array<std::string, 4> ClampTexts(const ConfEdit& e);

// ---- the NC file extension ("Configuration" / "NC file extension" of the host program) ----

inline constexpr int kNcExtensionLimit = 3;
extern const char kStrExtensionNotStored[]; // 13
extern const char kStrBadExtension[];       // 14

// The extension as the edit shows it: the profile value (".NC" when it is missing or empty)
// without a leading ".".
std::string ReadNcFileExtension();
// At most 3 characters, no "." and no blank, and none of GCD, GMT, LCD, LMT in any case; otherwise
// message 14 with the focus on the extension.
PageCheck CheckNcFileExtension(const std::string& text);
// Stores the extension upper-cased with a leading "." (an empty text stores a lone "."); a failed
// write shows message 13.
void WriteNcFileExtension(const std::string& text);

// ---- the laser path layout (NSTSETUP.DAT byte 252) ----

// Start corner 1 lower left, 2 lower right, 3 upper left, 4 upper right; + 10 keep grid; + 20 the
// vertical grid direction.
struct LaserPathLayout {
    int corner = kIdcCornerUpRight; // the checked corner radio (0: none, read as upper right)
    int keepGrid = 0;
    int vertical = 0;

    // A stored code: the corner from its value modulo 10 (any value but 1 to 3 is upper right),
    // keep grid when modulo 20 it is 10 or more, vertical from 20 on.
    static LaserPathLayout fromCode(std::uint8_t code);
    std::uint8_t code() const;
};

// ---- the tooling file controls (hidden on both clamp pages) ----

extern const char kStrTcfPickTitle[]; // 1258
inline constexpr char kTcfPickFilter[] = "ATF Setup Files (*.tcf)|*.tcf||";
inline constexpr char kTcfPickExtension[] = "tcf";

// The tooling file edit 1303 with "..." 1304 and "&Edit..." 1305, and "Edit &TCF File List..."
// 1343. The templates keep 1303 to 1305 hidden and disabled (1343 too on the NCT page); the
// handlers still work as the system has them.
class ToolingFileControls {
  public:
    std::string text; // 1303

    // The edit shows the edit's tooling file ("." none: empty); an empty text disables 1305.
    void init(const ConfEdit& e, ControlEnables& enables);
    // The folder the chooser of 1304 starts in: the tooling file's folder (up to its last
    // backslash), else ".\".
    static std::string pickFolder(const ConfEdit& e);
    // The chooser gave a file: it becomes the edit's tooling file and 1305 is enabled.
    void chosen(ConfEdit& e, const std::string& path, ControlEnables& enables);
    // "&Edit...": the tooling set-up editor on the tooling file (`laser` 1 on the Laser G-code
    // page, 0 on the NCT page).
    static void edit(const ConfEdit& e, int laser);
    // "Edit &TCF File List...": the tooling file list of the edited machine (else the current
    // one), by its parameter file in the machine folder; nothing when that folder is unknown.
    static void editList(const ConfEdit& e);
};

} // namespace nstsetup
