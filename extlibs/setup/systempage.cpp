// The System page's logic: opening fixes, nest type and ZRN page, folders, LIN file version and
// the checks before the page may be left.
#include "extlibs/setup/systempage.h"

#include "datalib/nsdata.h"
#include "extlibs/setup/confcopy.h"
#include "outside/foldermake/foldermake.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"

#include <cctype>
#include <strings.h>

namespace nstsetup {

// Holds the state of the System page between the configuration being edited and the controls,
// without touching a window. init repairs stored settings that no longer fit and fills the page's
// fields; the handlers then change those fields and the enables. killActive decides whether the
// page may be left, and store writes the fields back to the records without checking them, so it
// relies on killActive having accepted. The three output folders are an exception: choosing or
// resetting one changes the ConfEdit at once, and store does not handle them.
const char kStrNoOutputFolder[] =
    "Specified folder for NC program output doesn't exist.\nPlease change output location.\n";
const char kStrNestTypeUnloader[] =
    "Specified Nest Type cannot support KZ or QVT unloader which is currently set in the NCT "
    "page.\nIf you wish to use the Nest type other than \"Shape\", please go to the NCT page and "
    "change\nthe Unloader.";
const char kStrBadDirectoryName[] = "Directory name is too long or contains blank space.";
const char kStrCombiChanged[] =
    "The system detected your nest type is set to \"Combi\", but the system doesn't support "
    "\"Combi\" nest.\nThe nest type setting will be changed to \"Shape\" by the system.\nPlease "
    "save new configuration before any nesting operation is performed.";
const char kStrImproperNestType[] =
    "The system detected improper nest type for the current nesting machine type.\nThe nest type "
    "setting will be changed to \"Shape\" by the system.\nPlease save new configuration before "
    "any nesting operation is performed.";
const char kStrBypassWithZrn[] =
    "The setting of Generate Bypass ZRN Code cannot be 'Yes' while Nest Type is ZRN.";
const char kStrOldBypassFound[] =
    "The system found an old data configuration of Generate Bypass ZRN Code.\nPlease confirm the "
    "setting of Generate Bypass ZRN Code.";
// Ends in a line break because the missing path is appended; it serves for the schedule and the
// batch folder alike.
const char kStrNoScheduleFolder[] =
    "Specified folder for schedule file output doesn't exist.\nPlease change output location.\n";
const char kStrCommaInFolder[] = "Comma character is not allowed in the folder name.";
// Starts with a line break because it is appended to the folder the user chose.
const char kStrReservedFolder[] = "\nis reserved by the system.\nPlease select different folder.";
const char kStrImproperBypass[] =
    "The system found improper setting of Generate Bypass ZRN Code.\nThe setting will be changed "
    "to 'No'.\nPlease save new configuration before any nesting operation is performed.";
const char kStrSelectLinVersion[] =
    "Please select desired LIN file version.\nSelect version 2 if you are standard Kelnix or "
    "Tavory user, otherwise select version 5.";
// The text shared by the two version 2 questions, a macro so that the compiler can join it to the
// literals around it.
#define NST_LIN_V2_RESTRICTIONS                                                                    \
    "A few restrictions apply when outputting LIN file V2:\na) The NC Program path in Nesting "    \
    "Configuration must follow C:\\Ktv9r\\Customer\\ directory structure.\nb) The Nesting "        \
    "Output File Location for NC Programs must be set to the Customer folder or subfolder\n     "  \
    "under Customer with no more than one layer of subdirectories under Customer.\nc) The "        \
    "folder name for the NC data output file location must not exceed 12 characters.\nd) The "     \
    "Schedule name must not exceed 6 characters.\n"
const char kStrLinV2Restrictions[] = "You have selected LIN file V2.\n" NST_LIN_V2_RESTRICTIONS;
const char kStrLinV2PathMayNotSuit[] =
    "NC Program path may not suit LIN file V2 output. Please read the restrictions and make "
    "correction if necessary.\n" NST_LIN_V2_RESTRICTIONS " ";
#undef NST_LIN_V2_RESTRICTIONS
const char kStrUnsupportedCombi[] =
    "Unsupported nest type.\nThis software version doesn't support \"COMBI\" nest.\nPlease change "
    "your Nest Type selection.";

namespace {

// One byte of each field is left for the terminating zero.
constexpr int kFolderTextLimitInput = sizeof(NsSetupRecord::input_dir) - 1;
constexpr int kFolderTextLimitOutput = sizeof(NsSetupRecord::output_dir) - 1;

// Both call modes lock the same controls, so a control added to one list normally belongs in the
// other too.
const CallModeLock kSystemLock{
    {kIdcShape, kIdcRect, kIdcZrn, kIdcCombi, kIdcScheduleYes, kIdcScheduleNo, kIdcCombiPar,
     kIdcOutputPick, kIdcSchedulePick, kIdcBatchPick, kIdcResetFolders, kIdcLinVersion},
    {kIdcShape, kIdcRect, kIdcZrn, kIdcCombi, kIdcScheduleYes, kIdcScheduleNo, kIdcCombiPar,
     kIdcOutputPick, kIdcSchedulePick, kIdcBatchPick, kIdcResetFolders, kIdcLinVersion},
};

// The NC program folder as LIN file version 2 needs it: "?:\ktv9r\customer" (any case), then
// at most one folder below it, 30 characters in all.
bool fitsLinVersion2(const std::string& folder) {
    // The 16 characters compared follow the drive letter, which is itself not checked; 17 is thus
    // the length of the bare customer folder.
    if (folder.size() < 17 || strncasecmp(folder.c_str() + 1, ":\\ktv9r\\customer", 16) != 0)
        return false;
    // 30 is the 17 of the customer folder, one backslash and a folder name of 12.
    if (folder.size() > 30)
        return false;
    // Position 17 must be a backslash, which refuses "C:\ktv9r\customer2", and no other may
    // follow, which refuses "C:\ktv9r\customer\a\b". "C:\ktv9r\customer\a" passes.
    if (folder.size() > 17 && (folder[17] != '\\' || folder.find('\\', 18) != std::string::npos))
        return false;
    return true;
}

// A zero byte means no drive and gives an empty text, not a string holding a zero character.
std::string driveText(char drive) {
    return drive ? std::string(1, drive) : std::string();
}

// Counterpart of driveText: an empty text becomes the zero byte, "d" becomes 'D'. The cast to
// unsigned char is needed because toupper is undefined for negative values.
char upperFirst(const std::string& text) {
    return text.empty() ? '\0'
                        : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

} // namespace

// The repairs change the record itself and come before the fields are read, so the page shows the
// repaired values. They last beyond this session only if the configuration is saved, as the
// messages ask.
void SystemPageLogic::init(ConfEdit& e) {
    NsSetupRecord& s = e.nstSetup;
    // Clearing the bit keeps the message from coming up again for this record.
    if (s.legacy_flags & 0x02) {
        showBox(kStrOldBypassFound);
        s.legacy_flags &= static_cast<std::uint8_t>(~0x02);
    }
    if (e.laserMachine() && e.fnConf.bypass_zrn) {
        showBox(kStrImproperBypass);
        e.fnConf.bypass_zrn = 0;
    }
    // Comes before the switch, so a laser machine with type 3 stored gets this message alone and
    // not the Combi one as well.
    if (e.laserMachine() && s.nest_type != 2) {
        showBox(kStrImproperNestType);
        s.nest_type = 2;
    }
    switch (s.nest_type) {
    case 0:
    case 1:
    case 2:
        nestType = s.nest_type;
        break;
    case 3:
        nestType = 2;
        showBox(kStrCombiChanged);
        s.nest_type = 2;
        break;
    default:
        // An unknown type shows no selection, and its byte stays in the record: store skips a
        // negative nestType.
        nestType = -1;
        break;
    }
    timeStudy = YesNoFromByte(s.time_study);
    oNumber = YesNoFromByte(s.o_number);
    fmsSchedule = YesNoFromByte(s.fms_schedule);
    bypassZrn = YesNoFromByte(e.fnConf.bypass_zrn);

    // linIndex is the list item: 1 for version 2, 2 for version 5, 0 for no choice yet.
    // linVersionAccepted remembers whether the version 2 restrictions still need confirming; a
    // record already on version 2 is not asked again.
    if (e.fnConf.lin_version == 2) {
        linIndex = 1;
        linVersionAccepted = 2;
    } else if (e.fnConf.lin_version == 5) {
        linIndex = 2;
        linVersionAccepted = 5;
    } else {
        linIndex = 0;
        linVersionAccepted = 5;
        // Without a version in the record, the first character of the profile value decides.
        // Anything but '2' or '5' leaves item 0, which killActive refuses until the user chooses.
        std::string setting;
        if (NstGetRegistryCharStrValue("Option", "LIN version", setting)) {
            if (!setting.empty() && setting[0] == '2') {
                linIndex = 1;
                linVersionAccepted = 2;
            } else if (!setting.empty() && setting[0] == '5') {
                linIndex = 2;
                linVersionAccepted = 5;
            }
        }
    }
    exportType = e.fnConf.export_type;
    exportMaterial = e.fnConf.export_material;
    if (e.fnConf.export_type == 0)
        enables.disable(kIdcExportMaterial);

    inputDrive = driveText(s.input_drive);
    outputDrive = driveText(s.output_drive);
    inputDir = nsfield::str(s.input_dir);
    // An empty field stands for the default folder name, which is shown in its place; store turns
    // that name back into an empty field.
    if (inputDir.empty())
        inputDir = NsInpLastElement();
    outputDir = nsfield::str(s.output_dir);
    if (outputDir.empty())
        outputDir = NsOutLastElement();

    outputShown = e.outputFolder;
    if (fmsSchedule) {
        scheduleShown = e.scheduleFolder;
        batchShown = e.batchFolder;
    } else {
        // The blanks affect the display alone. The real folders stay in the ConfEdit, and
        // setFmsSchedule shows them again.
        scheduleShown = batchShown = " ";
        enables.disable({kIdcSchedulePick, kIdcBatchPick, kIdcExportType, kIdcExportMaterial});
    }
    if (e.laserMachine())
        enables.disable({kIdcRect, kIdcZrn, kIdcCombi, kIdcCombiPar, kIdcBypassYes, kIdcBypassNo});
    // Type 3 was already turned into 2 above, so this box starts disabled; chooseNestType enables
    // it when type 3 is picked.
    if (s.nest_type != 3)
        enables.disable(kIdcCombiPar);
    LockForCallMode(enables, e.callMode, kSystemLock);
    e.systemPageReady = 1;
}

// Type 1 is the one that needs the ZRN page, so it is added for that type and removed for the
// others. Asking zrnPageAdded first keeps a repeated click from adding or removing it twice;
// without a sheet, just the state changes.
void SystemPageLogic::chooseNestType(ConfEdit& e, int type) {
    nestType = type;
    if (type == 1) {
        if (e.sheet && !e.sheet->zrnPageAdded())
            e.sheet->addZrnPage();
        enables.disable(kIdcCombiPar);
        return;
    }
    if (e.sheet && e.sheet->zrnPageAdded())
        e.sheet->removeZrnPage();
    enables.enable(kIdcCombiPar, type == 3);
}

// A button other than the schedule and batch ones means the output folder, the same rule
// chooseFolder follows.
std::string SystemPageLogic::folderOf(const ConfEdit& e, int button) const {
    if (button == kIdcSchedulePick)
        return e.scheduleFolder;
    if (button == kIdcBatchPick)
        return e.batchFolder;
    return e.outputFolder;
}

// A refused folder changes nothing. An accepted one goes to both the ConfEdit and the shown text,
// which must stay in step.
void SystemPageLogic::chooseFolder(ConfEdit& e, int button, const std::string& chosen) {
    if (chosen.find(',') != std::string::npos) {
        showBox(kStrCommaInFolder);
        return;
    }
    if (NstRegistryIsSystemDir(chosen.c_str())) {
        showBox(chosen + kStrReservedFolder);
        return;
    }
    std::string& folder = button == kIdcSchedulePick ? e.scheduleFolder
                          : button == kIdcBatchPick  ? e.batchFolder
                                                     : e.outputFolder;
    // A choice differing just in letter case counts as the same folder, and the old spelling
    // stays.
    if (strcasecmp(folder.c_str(), chosen.c_str()) == 0)
        return;
    folder = chosen;
    (button == kIdcSchedulePick ? scheduleShown
     : button == kIdcBatchPick  ? batchShown
                                : outputShown) = chosen;
}

// Each folder is reset on its own, so a failure leaves that one as it was. Without the KTV9R root,
// however, the schedule and batch folders cannot be built and both are skipped.
void SystemPageLogic::resetFolders(ConfEdit& e) {
    std::string value;
    if (NstGetRegistryCharStrValue("File Path", "FMS_OUT", value)) {
        e.outputFolder = value;
        outputShown = value;
    } else {
        disp_error("Fail to reset output directory");
    }
    std::string root;
    if (!NstGetRegistryCharStrValue("File Path", "KTV9R", root)) {
        disp_error("Fail to reset schedule directory");
        return;
    }
    // The two folders are kept without their drive and with a trailing backslash.
    auto onRootDrive = [&root](const std::string& folder) {
        // With the root "C:\Ktv9r", a stored "\Ktv9r\Sched\" becomes "C:\Ktv9r\Sched". The length
        // test keeps size() - 1 from wrapping around on an empty text.
        return root.substr(0, 2) + folder.substr(0, folder.empty() ? 0 : folder.size() - 1);
    };
    if (NstGetRegistryCharStrValue("File Path", "KTV9R_SCHEDULE", value)) {
        e.scheduleFolder = onRootDrive(value);
        // With the schedule off the text stays blank, though the folder itself has been reset.
        if (fmsSchedule)
            scheduleShown = e.scheduleFolder;
    } else {
        disp_error("Fail to reset LIN directory");
    }
    if (NstGetRegistryCharStrValue("File Path", "FMS_BATCH", value)) {
        e.batchFolder = onRootDrive(value);
        if (fmsSchedule)
            batchShown = e.batchFolder;
    } else {
        disp_error("Fail to reset RES directory");
    }
}

void SystemPageLogic::setFmsSchedule(const ConfEdit& e, bool yes) {
    fmsSchedule = yes ? 1 : 0;
    enables.enable({kIdcSchedulePick, kIdcBatchPick, kIdcExportType}, yes);
    // The material needs both the schedule and export type 1, so switching the schedule on does
    // not enable it by itself.
    enables.enable(kIdcExportMaterial, yes && exportType == 1);
    scheduleShown = yes ? e.scheduleFolder : " ";
    batchShown = yes ? e.batchFolder : " ";
}

void SystemPageLogic::exportTypeChanged(int selection) {
    exportType = selection;
    enables.enable(kIdcExportMaterial, selection == 1);
}

void SystemPageLogic::choice(int button) {
    if (button != kIdcChoiceInput && button != kIdcChoiceOutput)
        return;
    const bool input = button == kIdcChoiceInput;
    std::string start = input ? NsCurrentInputFolder() : NsCurrentOutputFolder();
    const std::string& drive = input ? inputDrive : outputDrive;
    // The drive chosen on the page replaces the letter of the current folder: "C:\Data" with drive
    // "D" starts at "D:\Data".
    if (!start.empty() && !drive.empty())
        start[0] = drive[0];
    std::string& folder = input ? inputDir : outputDir;
    // FolderMake works on a copy, so a cancelled dialog or a refused name leaves the page's folder
    // unchanged.
    std::string name = folder;
    const std::string& base = input ? NsInpLastElement() : NsOutLastElement();
    if (!FolderMake(start.c_str(), base.c_str(), name))
        return;
    if (name.size() > 12 || name.find(' ') != std::string::npos) {
        showBox(kStrBadDirectoryName);
        return;
    }
    folder = name;
}

// Stops at the first refusal, so the user sees one problem at a time. The two questions come after
// the plain checks and are not asked while one of those still fails.
PageCheck SystemPageLogic::killActive(ConfEdit& e) {
    if (nestType >= 0)
        e.chosenNestType = nestType;
    // With nothing selected, the type chosen earlier counts. The refusal names control 0, as no
    // single control is given the focus.
    if (nestType == 3 || (nestType < 0 && e.chosenNestType == 3)) {
        showBox(kStrUnsupportedCombi);
        return PageCheck::refuse(0);
    }
    if (nestType != 2) {
        // Once the NCT page has been set up, its current unloader counts, not the record's, so a
        // change made there but not yet stored is respected.
        const int unloader = e.nctPageReady ? e.nctUnloader : e.nstSetup.unloader;
        if (unloader == 2 || unloader == 4 || unloader == 5) {
            showBox(kStrNestTypeUnloader);
            return PageCheck::refuse(kIdcShape);
        }
    }
    if (nestType == 1 && bypassZrn) {
        showBox(kStrBypassWithZrn);
        return PageCheck::refuse(kIdcBypassYes);
    }
    if (!winpath::isFolder(e.outputFolder)) {
        showBox(kStrNoOutputFolder + e.outputFolder);
        return PageCheck::refuse(kIdcOutputPick);
    }
    // With the schedule off these two folders may be missing without holding the user on the page.
    if (fmsSchedule) {
        if (!winpath::isFolder(e.scheduleFolder)) {
            showBox(kStrNoScheduleFolder + e.scheduleFolder);
            return PageCheck::refuse(kIdcSchedulePick);
        }
        if (!winpath::isFolder(e.batchFolder)) {
            showBox(kStrNoScheduleFolder + e.batchFolder);
            return PageCheck::refuse(kIdcBatchPick);
        }
    }
    if (linIndex == 0) {
        showBox(kStrSelectLinVersion);
        return PageCheck::refuse(kIdcLinVersion);
    }
    // OK is remembered in linVersionAccepted, so leaving the page again does not repeat the
    // question.
    if (linIndex == 1 && linVersionAccepted != 2) {
        if (AskString(1263, kStrLinV2Restrictions, true, true) != notice::kIdOk)
            return PageCheck::refuse(kIdcLinVersion);
        linVersionAccepted = 2;
    }
    // OK lets an unsuitable path through as a warning. The answer is not kept, so the question
    // returns at each leave while the path does not fit.
    if (linIndex == 1 && !fitsLinVersion2(e.outputFolder)) {
        if (AskString(1264, kStrLinV2PathMayNotSuit, true) != notice::kIdOk)
            return PageCheck::refuse(kIdcOutputPick);
    }
    // The hidden folder texts go into fields of 41 and 42 bytes: a longer one is refused here,
    // before OK could lose it.
    if (inputDir != NsInpLastElement() && inputDir.size() > kFolderTextLimitInput) {
        showBox(kStrBadDirectoryName);
        return PageCheck::refuse(kIdcInputDir);
    }
    if (outputDir != NsOutLastElement() && outputDir.size() > kFolderTextLimitOutput) {
        showBox(kStrBadDirectoryName);
        return PageCheck::refuse(kIdcOutputDir);
    }
    return PageCheck::accept();
}

void SystemPageLogic::store(ConfEdit& e) const {
    NsSetupRecord& s = e.nstSetup;
    if (nestType >= 0)
        s.nest_type = static_cast<std::uint8_t>(nestType);
    s.time_study = ByteFromYesNo(timeStudy);
    s.o_number = ByteFromYesNo(oNumber);
    s.fms_schedule = ByteFromYesNo(fmsSchedule);
    e.fnConf.bypass_zrn = ByteFromYesNo(bypassZrn);
    // Reverses the mapping of init: item 1 gives 2, item 2 gives 5, and no choice gives 0, which
    // sends the next init to the profile value.
    e.fnConf.lin_version = linIndex == 1 ? 2 : linIndex == 2 ? 5 : 0;
    // A list without a selection gives -1, which the cast alone would store as 255; it is stored
    // as 0 instead.
    e.fnConf.export_type = static_cast<std::uint8_t>(exportType < 0 ? 0 : exportType);
    e.fnConf.export_material = static_cast<std::uint8_t>(exportMaterial < 0 ? 0 : exportMaterial);
    // An empty text, or one starting with a blank, leaves the stored parameter as it is.
    if (!combiPar.empty() && combiPar[0] != ' ')
        nsfield::setText(e.fnConf.combi_laser_par, combiPar);
    s.input_drive = upperFirst(inputDrive);
    s.output_drive = upperFirst(outputDrive);
    // Storing the default name as empty lets the record follow the default if that changes later.
    nsfield::setText(s.input_dir, inputDir == NsInpLastElement() ? std::string() : inputDir);
    nsfield::setText(s.output_dir, outputDir == NsOutLastElement() ? std::string() : outputDir);
}

} // namespace nstsetup
