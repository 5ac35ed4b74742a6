// Tests of the nesting mode change without its dialog: the swap of the current and parked file
// sets (required files tested first, every copy made before any file is replaced, NST.PSP), the
// settings, folders and program file kind after it, the view's reload, and a restart that keeps
// the mode of its machine.
#include "workbench/entry/tests/fixture.h"

#include "workbench/entry/entryview.h"
#include "workbench/entry/firstupdate.h"
#include "workbench/entry/modechange.h"
#include "workbench/entry/shellsettings.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/machinefiles.h"

#include <map>

using entrytest::bytesOf;
using entrytest::EntryTest;
using entrytest::Line;

namespace {

const char* const kPunchData = "C:\\KTV9R\\FMS\\DATA\\";
const char* const kLaserData = "C:\\KTV9R\\LASER\\DATA\\";

// The records and lists of a set, without NST.PR and NST.PSP.
const char* const kSetFiles[] = {"NSTSETUP.DAT",         "FNCONF.DAT",
                                 "NSTPARTS.DAT",         "PARTSBENCH.DAT",
                                 "FileNameList.txt",     "FileNameListFiller.txt",
                                 "FileNameList_Ext.txt", "FileNameListFiller_Ext.txt"};

class ModeChangeTest : public EntryTest {
  protected:
    void SetUp() override {
        // Both modes keep their files in one data folder, as installations do.
        inst.setMachine("File Path (Laser)", "FMS_DATA", kPunchData);
        EntryTest::SetUp();
        grid.install();
        punch.name = "M1";
        punch.model = "XJ1000";
        laser.name = "L1";
        laser.model = "VJ3000";
        writeSet(kPunchData, "L", laser, "C:\\LASER\\PARTS\\L1", 4);
        writeSet(kPunchData, "", punch, "C:\\PARTS\\P1", 1);
        ASSERT_EQ(NsReadConfiguration(), 1);
        inst.writeFile(dataFile("NST.PSP"), "1.00\r\n001\r\n001*PUNCHSP\r\n");
        ASSERT_EQ(NsReadCurMachine(), 1);
        NsGetCurMachineKind();
        WorkbenchEntrySettings().inputFolder = "C:\\KTV9R\\INP\\JOB7";
        WorkbenchEntrySettings().fileTypeIndex = 3;
        sink.clear();
    }

    // A whole set in `folder`: NST.PR of the machine, the configuration (nest type `nestType`),
    // FNCONF.DAT and one regular part; under the parked names of `prefix` ("L", "P") or current.
    void writeSet(const std::string& folder, const std::string& prefix,
                  const fixtures::MachineDesc& machine, const std::string& partPath,
                  std::uint8_t nestType) {
        inst.setUser("File Path", "FMS_DATA", folder);
        NsSetupRecord setup{};
        setup.nest_type = nestType;
        inst.writeFile(folder + "NSTSETUP.DAT", bytesOf(setup));
        ASSERT_EQ(NsReadConfiguration(), 1);
        fixtures::writeNstPr(inst, NsNstPrHead{}, machine);
        NsFnConfRecord fnconf{};
        fnconf.kz_type = nestType;
        inst.writeFile(folder + "FNCONF.DAT", bytesOf(fnconf));
        ClearPartsTable();
        Line line;
        line.path = partPath;
        entrytest::addLines({line.build()});
        ASSERT_EQ(WriteRegularParts(), 1);
        {
            FillerTableScope filler;
            ClearPartsTable();
            ASSERT_EQ(WriteFillerParts(), 1);
        }
        ClearPartsTable();
        ASSERT_EQ(UpgradeFileNameLists(), 1);
        if (!prefix.empty()) {
            const std::string pr = prefix == "L" ? "LASER" : "PUNCH";
            ASSERT_TRUE(winpath::rename(folder + "NST.PR", folder + pr + ".PR"));
            for (const char* name : kSetFiles)
                ASSERT_TRUE(winpath::rename(folder + name, folder + prefix + name));
        }
        inst.setUser("File Path", "FMS_DATA", kPunchData);
    }

    // Every file of a folder with its bytes.
    std::map<std::string, std::string> files(const std::string& folder) const {
        std::map<std::string, std::string> out;
        for (const winpath::Entry& e : winpath::list(folder + "*"))
            if (e.regular)
                out[e.name] = inst.readFile(folder + e.name);
        return out;
    }
    int settingsMode() const {
        int mode = 0;
        NstRegistryGetNestingMode(mode);
        return mode;
    }

    entrytest::RecordingGrid grid;
    fixtures::MachineDesc punch, laser;
};

} // namespace

TEST_F(ModeChangeTest, PunchToLaserSwapsTheSetsAndTakesTheLaserMachine) {
    const auto before = files(kPunchData);
    ASSERT_EQ(ChangeNestingMode(1, 2), 1);
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    const auto after = files(kPunchData);
    EXPECT_EQ(after.at("NST.PR"), before.at("LASER.PR"));
    EXPECT_EQ(after.at("PUNCH.PR"), before.at("NST.PR"));
    EXPECT_EQ(after.at("LASER.PR"), before.at("LASER.PR"));
    for (const char* name : kSetFiles) {
        EXPECT_EQ(after.at(name), before.at(std::string("L") + name)) << name;
        EXPECT_EQ(after.at(std::string("P") + name), before.at(name)) << name;
        EXPECT_EQ(after.at(std::string("L") + name), before.at(std::string("L") + name)) << name;
    }
    // No parked laser special-tool file: the punch machine's does not stay current.
    EXPECT_EQ(after.count("NST.PSP"), 0u);
    EXPECT_EQ(after.at("PUNCH.PSP"), before.at("NST.PSP"));

    EXPECT_EQ(settingsMode(), 2);
    EXPECT_EQ(GetNestingMode(), 2);
    EXPECT_EQ(std::string(ProgramExtension()), ".LCD");
    EXPECT_EQ(std::string(ToolFileExtension()), ".LMT");
    EXPECT_EQ(NsCurMachineName(), "L1");
    EXPECT_EQ(NsConfiguration().nest_type, 4);
    // The laser parts, shown on an emptied grid.
    ASSERT_EQ(RegularParts().count, 1);
    EXPECT_EQ(nsfield::str(RegularParts()[0].part_path), "C:\\LASER\\PARTS\\L1");
    EXPECT_NE(std::find(grid.calls.begin(), grid.calls.end(), "reset"), grid.calls.end());
    // The folder and file type of the mode left are kept; the laser mode had none: FMS_INP.
    EXPECT_EQ(KeptModeInputs().punchFolder, "C:\\KTV9R\\INP\\JOB7");
    EXPECT_EQ(KeptModeInputs().punchType, 3);
    EXPECT_EQ(WorkbenchEntrySettings().inputFolder, "C:\\KTV9R\\LASER\\INP");
    EXPECT_EQ(WorkbenchEntrySettings().fileTypeIndex, 0);

    // And back: the punch set as it was, the punch folder and type again.
    WorkbenchEntrySettings().fileTypeIndex = 4;
    ASSERT_EQ(ChangeNestingMode(2, 1), 1);
    const auto back = files(kPunchData);
    EXPECT_EQ(back.at("NST.PR"), before.at("NST.PR"));
    EXPECT_EQ(back.at("NST.PSP"), before.at("NST.PSP"));
    for (const char* name : kSetFiles)
        EXPECT_EQ(back.at(name), before.at(name)) << name;
    EXPECT_EQ(settingsMode(), 1);
    EXPECT_EQ(std::string(ProgramExtension()), ".GCD");
    EXPECT_EQ(WorkbenchEntrySettings().inputFolder, "C:\\KTV9R\\INP\\JOB7");
    EXPECT_EQ(WorkbenchEntrySettings().fileTypeIndex, 3);
    EXPECT_EQ(KeptModeInputs().laserType, 4);
    EXPECT_EQ(nsfield::str(RegularParts()[0].part_path), "C:\\PARTS\\P1");
}

TEST_F(ModeChangeTest, TheSameModeAgainWritesNothing) {
    const auto before = files(kPunchData);
    EXPECT_EQ(ChangeNestingMode(1, 1), 0);
    EXPECT_EQ(files(kPunchData), before);
    EXPECT_EQ(settingsMode(), 1);
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_TRUE(grid.calls.empty());
}

// Every required file is tested before anything changes: the settings too stay as they were.
TEST_F(ModeChangeTest, AMissingRequiredFileChangesNoSettingAndNoFile) {
    for (const char* missing : {"LFNCONF.DAT", "FileNameListFiller_Ext.txt", "LASER.PR"}) {
        SCOPED_TRACE(missing);
        sink.clear();
        const std::string kept = inst.readFile(std::string(kPunchData) + missing);
        ASSERT_TRUE(winpath::removeFile(std::string(kPunchData) + missing));
        const auto before = files(kPunchData);
        EXPECT_EQ(ChangeNestingMode(1, 2), 0);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{std::string("Part File Does Not Exist\n") +
                                                         kPunchData + missing});
        EXPECT_EQ(files(kPunchData), before);
        EXPECT_EQ(settingsMode(), 1);
        EXPECT_EQ(NstRegi_getenv("FMS_INP").value_or(""), "C:\\KTV9R\\INP");
        EXPECT_EQ(GetNestingMode(), 1);
        EXPECT_EQ(std::string(ProgramExtension()), ".GCD");
        inst.writeFile(std::string(kPunchData) + missing, kept);
    }
}

// A copy that fails stops the swap before any file is replaced: the parked set of the mode being
// left is not half written and no current file is overwritten. (A folder in a file's place makes
// the copy fail: the tests run with every file permission.)
TEST_F(ModeChangeTest, AFailedCopyStopsTheSwapBeforeAnyFileChanges) {
    inst.writeFile(std::string(kPunchData) + "LASER.PSP", "1.00\r\n000\r\n");
    struct Case {
        const char* what;
        const char* folder; // a folder in the place of this file
        const char* from;
        const char* to;
    } cases[] = {
        {"the first parking copy", "PUNCH.PR", "NST.PR", "PUNCH.PR"},
        {"the last copy of the laser set", "NST.PSP", "LASER.PSP", "NST.PSP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        const std::string path = std::string(kPunchData) + c.folder;
        const std::string kept = inst.fileExists(path) ? inst.readFile(path) : "";
        if (inst.fileExists(path)) {
            ASSERT_TRUE(winpath::removeFile(path));
        }
        ASSERT_TRUE(winpath::makeFolder(path));
        const auto before = files(kPunchData);
        EXPECT_EQ(ChangeNestingMode(1, 2), 0);
        ASSERT_EQ(sink.texts().size(), 1u);
        const std::string expected = std::string("Cannot copy the file\n") + kPunchData + c.from +
                                     "\nto\n" + kPunchData + c.to + "\n";
        EXPECT_EQ(sink.texts()[0].rfind(expected, 0), 0u) << sink.texts()[0];
        EXPECT_EQ(files(kPunchData), before);
        EXPECT_EQ(settingsMode(), 1);
        ASSERT_TRUE(winpath::removeFolder(path));
        if (!kept.empty())
            inst.writeFile(path, kept);
    }
    // Without the obstacles the change goes through.
    ASSERT_EQ(ChangeNestingMode(1, 2), 1);
    EXPECT_EQ(settingsMode(), 2);
    EXPECT_EQ(inst.readFile(std::string(kPunchData) + "NST.PSP"), "1.00\r\n000\r\n");
}

TEST_F(ModeChangeTest, ALaserSetHoldingAPunchMachineKeepsThePunchProgramFiles) {
    inst.writeFile(std::string(kPunchData) + "LASER.PR",
                   fixtures::nstPrBytes(NsNstPrHead{}, punch));
    ASSERT_EQ(ChangeNestingMode(1, 2), 1);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Internal Error:\nNST.PR is still PUNCH machine mode "});
    EXPECT_EQ(settingsMode(), 2);
    EXPECT_EQ(std::string(ProgramExtension()), ".GCD");
    EXPECT_EQ(std::string(ToolFileExtension()), ".GMT");
}

TEST_F(ModeChangeTest, EachModeKeepsItsFilesInItsOwnDataFolder) {
    // The laser folder set names a data folder of its own.
    inst.setMachine("File Path (Laser)", "FMS_DATA", kLaserData);
    for (const char* name : {"LASER.PR"})
        ASSERT_TRUE(
            winpath::rename(std::string(kPunchData) + name, std::string(kLaserData) + name));
    for (const char* name : kSetFiles)
        ASSERT_TRUE(winpath::rename(std::string(kPunchData) + "L" + name,
                                    std::string(kLaserData) + "L" + name));
    const auto punchBefore = files(kPunchData);
    const auto laserBefore = files(kLaserData);
    ASSERT_EQ(ChangeNestingMode(1, 2), 1);
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    // The punch set is parked where it was current; the laser set comes back in its folder.
    const auto punchAfter = files(kPunchData);
    EXPECT_EQ(punchAfter.at("PUNCH.PR"), punchBefore.at("NST.PR"));
    EXPECT_EQ(punchAfter.at("NST.PR"), punchBefore.at("NST.PR"));
    const auto laserAfter = files(kLaserData);
    EXPECT_EQ(laserAfter.at("NST.PR"), laserBefore.at("LASER.PR"));
    for (const char* name : kSetFiles)
        EXPECT_EQ(laserAfter.at(name), laserBefore.at(std::string("L") + name)) << name;
    EXPECT_EQ(NstRegi_getenv("FMS_DATA").value_or(""), kLaserData);
    EXPECT_EQ(NsCurMachineName(), "L1");
    EXPECT_EQ(std::string(ProgramExtension()), ".LCD");
    EXPECT_EQ(ModeDataFolder(1), kPunchData);
    EXPECT_EQ(ModeDataFolder(2), kLaserData);
}

TEST_F(ModeChangeTest, TheDialogStartsOnTheSettingsMode) {
    EXPECT_EQ(NestingModeForDialog(), 1);
    NstRegistrySetNestingModeToLaser();
    EXPECT_EQ(NestingModeForDialog(), 2);
    inst.setUser("System data", "Nesting mode", "7");
    WorkbenchEntrySettings().nestingMode = 1;
    EXPECT_EQ(NestingModeForDialog(), 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Internal Error:\nNstRegistryGetNestingMode"});
}

// The view's first update follows the machine of NST.PR: a workbench restarted after a change to
// laser stays in laser mode (it used to take every machine for a punch).
TEST_F(ModeChangeTest, ARestartAfterAChangeToLaserStaysInLaserMode) {
    ASSERT_EQ(ChangeNestingMode(1, 2), 1);
    ResetWorkbenchEntryState();
    NsResetLibraryState();
    sink.clear();
    EntryView view;
    const FirstUpdateResult result = EntryFirstUpdate(view, nullptr);
    EXPECT_FALSE(result.exit);
    EXPECT_EQ(GetNestingMode(), 2);
    EXPECT_EQ(settingsMode(), 2);
    EXPECT_EQ(NstRegi_getenv("FMS_INP").value_or(""), "C:\\KTV9R\\LASER\\INP");
    EXPECT_EQ(view.machineLabel(), "L1");
}
