// Tests of the configuration sheet: its pages by machine type and nest type, the page the profile
// names, the ZRN page added and removed while the sheet runs, Cancel and OK of one edit (the
// working configuration and a machine's copies), and the machine list dialog 152.
#include "extlibs/setup/tests/sheetfixture.h"

#include "extlibs/setup/confcopy.h"
#include "platform/winpath/winpath.h"

#include <filesystem>

namespace {

using namespace sheettest;
using nstsetup::PageSlot;

// Drives the configuration sheet from end to end. Each test puts its setup, configuration and
// machine records on disk with write(), queues a step with driver.then, and calls DlgMacConf,
// which runs the queued step against the open window. The step has to be queued before the call,
// because the call returns when the step has closed the sheet: 1 for OK, 0 for Cancel. Results are
// then read back from the record files, the profile and the messages gathered in sink.
class ConfigSheetTest : public SheetTest {};

TEST_F(ConfigSheetTest, PunchZrnSheetHasItsPagesAndOpensOnTheProfilesPageExactly) {
    zrnLine();
    write();
    // The order must match the sheet's tabs, because the active index is looked up here to get the
    // page name expected in the profile.
    const std::vector<PageSlot> slots{PageSlot::System, PageSlot::Nesting, PageSlot::NCT,
                                      PageSlot::ZRN, PageSlot::Batch};
    const struct {
        const char* profileValue;
        // The name is matched with its case: "batch" gives index 0 although Batch is there. "Laser
        // G-code" is a real page name, but a punch sheet has no such page, so it also gives 0.
        int active;
    } cases[] = {{"Batch", 4}, {"batch", 0}, {"NCT", 2}, {"ZRN", 3}, {"Laser G-code", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profileValue);
        // Written again for each case because the sheet that closed in the round before has
        // overwritten the value with its own page name.
        nstsettings::writeProfileString("Nesting", "Configuration", "Active page", c.profileValue);
        driver.then([&](uitest::Opened& w) {
            EXPECT_EQ(w.caption(), "Nesting Configuration");
            CConfSheet& s = sheetOf(w);
            EXPECT_EQ(pageTitles(s),
                      (std::vector<std::string>{"System", "Nesting", "NCT", "ZRN", "Batch"}));
            EXPECT_EQ(s.activeIndex(), c.active);
            EXPECT_TRUE(s.zrnPageAdded());
            pressCancel(w);
        });
        EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 0);
        // The page shown writes its name.
        EXPECT_EQ(profile(), std::string(nstsetup::PageSlotName(slots[c.active])));
    }
}

TEST_F(ConfigSheetTest, PagesFollowTheMachineTypeAndTheNestType) {
    inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat",
                   "*CORVEL MACHINE LIST\nCV2510\n*END CORVEL MACHINE LIST\n");
    const struct {
        const char* name;
        const char* model;
        const char* controller;
        // The nest type decides the ZRN page: 2 leaves it out, while 1 in the last case puts it
        // between NCT and Laser.
        int nestType;
        std::vector<std::string> pages;
    } cases[] = {
        {"punch (type 0)", "XJ1000", "", 2, {"System", "Nesting", "NCT", "Batch"}},
        {"laser (type 2)", "VJ2510", "", 2, {"System", "Nesting", "Laser G-code", "Batch"}},
        {"FS laser (type 4)", "LX3015", "FS", 2, {"System", "Nesting", "Laser G-code", "Batch"}},
        {"combination (type 1)", "CV2510", "", 2, {"System", "Nesting", "NCT", "Laser", "Batch"}},
        {"FS combination with ZRN (type 6)",
         "CV2510",
         "FS",
         1,
         {"System", "Nesting", "NCT", "ZRN", "Laser", "Batch"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine.model = c.model;
        machine.controller = c.controller;
        setup.nest_type = static_cast<std::uint8_t>(c.nestType);
        write();
        driver.then([&](uitest::Opened& w) {
            EXPECT_EQ(pageTitles(sheetOf(w)), c.pages);
            pressCancel(w);
        });
        sink.clear();
        EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 0);
    }
}

// NCT is a page of punch machines, so a laser sheet falls back to index 0. The stored name then
// becomes "System", even though the sheet is cancelled.
TEST_F(ConfigSheetTest, ProfileNamingAPageTheSheetLacksOpensTheFirstPage) {
    machine.model = "VJ2510";
    write();
    nstsettings::writeProfileString("Nesting", "Configuration", "Active page", "NCT");
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(sheetOf(w).activeIndex(), 0);
        pressCancel(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(profile(), "System");
}

TEST_F(ConfigSheetTest, ZrnPageGoesAndComesBackOnceWithWhatWasTyped) {
    zrnLine();
    write();
    driver.then([&](uitest::Opened& w) {
        CConfSheet& s = sheetOf(w);
        // The ZRN page has to be the active one before its field can be typed into; the shape
        // button is pressed after going back to System.
        ASSERT_TRUE(showPage(w, PageSlot::ZRN));
        w.setText(nstsetup::kIdcSlitting, "812.5");
        ASSERT_TRUE(showPage(w, PageSlot::System));
        // Choosing the shape nest type takes the ZRN page out at once, while the sheet is running.
        w.click(nstsetup::kIdcShape);
        EXPECT_EQ(pageTitles(s), (std::vector<std::string>{"System", "Nesting", "NCT", "Batch"}));
        w.click(nstsetup::kIdcZrn);
        // The second click must not add a second ZRN page. The page comes back after Batch, not in
        // its old place before it.
        w.click(nstsetup::kIdcZrn);
        EXPECT_EQ(pageTitles(s),
                  (std::vector<std::string>{"System", "Nesting", "NCT", "Batch", "ZRN"}));
        ASSERT_TRUE(showPage(w, PageSlot::ZRN));
        EXPECT_EQ(w.item(nstsetup::kIdcSlitting).text(), "812.5");
        pressOk(w);
    });
    // OK asks about machine copies, so the answer has to be arranged before the modal call starts.
    noMachineCopies();
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);
    // Lengths are stored in thousandths: 812.5 becomes 812500. The unary plus turns the field into
    // a temporary int, so the macro binds no reference to a record member and prints bytes as
    // numbers.
    EXPECT_EQ(+readSetup().slitting_length, 812500);
    EXPECT_EQ(+readSetup().nest_type, 1);
}

TEST_F(ConfigSheetTest, ZrnPageRemovedByTheNestTypeWritesNothing) {
    zrnLine();
    write();
    driver.then([&](uitest::Opened& w) {
        ASSERT_TRUE(showPage(w, PageSlot::ZRN));
        w.setText(nstsetup::kIdcSlitting, "812.5");
        ASSERT_TRUE(showPage(w, PageSlot::System));
        w.click(nstsetup::kIdcShape);
        pressOk(w);
    });
    noMachineCopies();
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);
    // The typed 812.5 is dropped with its page and the file keeps 500000, yet the nest type chosen
    // in the same edit is saved as 2.
    EXPECT_EQ(+readSetup().slitting_length, 500000);
    EXPECT_EQ(+readSetup().nest_type, 2);
}

TEST_F(ConfigSheetTest, CancelAfterEditsOnEveryPageChangesNoFileAndNoSetting) {
    zrnLine();
    write();
    // Whole files are compared, so a change to any byte shows, not just one in the edited fields.
    const std::string setupBefore = inst.readFile(dataPath("NSTSETUP.DAT"));
    const std::string fnConfBefore = inst.readFile(dataPath("FNCONF.DAT"));
    const std::string settingsBefore = inst.readFile("Z:" + inst.root() + "/settings.ini");
    driver.then([&](uitest::Opened& w) {
        w.click(nstsetup::kIdcTimeStudyYes);
        ASSERT_TRUE(showPage(w, PageSlot::Nesting));
        w.setText(nstsetup::kIdcPartGapX, "7");
        ASSERT_TRUE(showPage(w, PageSlot::ZRN));
        w.setText(nstsetup::kIdcSlitting, "600");
        ASSERT_TRUE(showPage(w, PageSlot::Batch));
        w.setText(nstsetup::kIdcMinRatio, "55");
        // The folder reset is pressed on the System page. Ending there also leaves "System" as the
        // page name in the profile.
        ASSERT_TRUE(showPage(w, PageSlot::System));
        w.click(nstsetup::kIdcResetFolders);
        pressCancel(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(inst.readFile(dataPath("NSTSETUP.DAT")), setupBefore);
    EXPECT_EQ(inst.readFile(dataPath("FNCONF.DAT")), fnConfBefore);
    EXPECT_EQ(inst.readFile("Z:" + inst.root() + "/settings.ini"), settingsBefore);
    EXPECT_FALSE(inst.fileExists(perm("M1.Ncnf")));
}

TEST_F(ConfigSheetTest, OkClearsTheReservedBytesKeepsNoToolingAndAsksBeforeMachineCopies) {
    // A non-zero fill makes the zeros found later proof that OK cleared the bytes. The 77 beside
    // it shows that the rest of the record is carried over, not reset.
    std::memset(fnConf.reserved_46, 0x5A, sizeof fnConf.reserved_46);
    fnConf.engine_value_5 = 77;
    write();
    driver.then([&](uitest::Opened& w) { pressOk(w); });
    sink.script(notice::kIdNo); // string 23: no copies for M1
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);

    const NsFnConfRecord after = readFnConf();
    for (std::uint8_t b : after.reserved_46)
        EXPECT_EQ(b, 0);
    EXPECT_EQ(+after.engine_value_5, 77);
    std::string tcf;
    ASSERT_TRUE(NstRegistryGetTcfFilePath(tcf));
    // A tooling path of "." is what OK stores when no tooling file is chosen.
    EXPECT_EQ(tcf, ".");
    ASSERT_FALSE(sink.records().empty());
    EXPECT_EQ(sink.records().back().message.text, kSetupStrAskCopyToMachine);
    EXPECT_FALSE(inst.fileExists(perm("M1.Ncnf")));
    EXPECT_FALSE(inst.fileExists(perm("M1.Fcnf")));
    EXPECT_FALSE(inst.fileExists(perm("M1.Pcnf")));
}

TEST_F(ConfigSheetTest, MachineEditMakesTheMachinesCopiesAndTheWorkingFilesOnlyWhenCurrent) {
    for (const char* current : {"M1", "M7"}) {
        SCOPED_TRACE(current);
        machine.name = current;
        write();
        fixtures::MachineDesc m7 = machine;
        m7.name = "M7";
        // The parameter file must exist, or DlgMacConf("M7") would return 0 without opening a
        // sheet.
        fixtures::writePar(inst, m7);
        // Copies left by the first round would let the second pass without writing anything.
        for (const char* ext : {".Ncnf", ".Fcnf", ".Pcnf"})
            winpath::removeFile(perm(std::string("M7") + ext));
        const std::string setupBefore = inst.readFile(dataPath("NSTSETUP.DAT"));
        driver.then([&](uitest::Opened& w) {
            ASSERT_TRUE(showPage(w, PageSlot::Nesting));
            w.setText(nstsetup::kIdcPartGapX, "4.25");
            pressOk(w);
        });
        EXPECT_EQ(DlgMacConf(nullptr, 0, 0, "M7"), 1);
        const std::string ncnf = inst.readFile(perm("M7.Ncnf"));
        // The size is asserted first because the next read takes bytes 172 to 175 of the string.
        // They hold the X part gap in thousandths, so 4.25 reads as 4250.
        ASSERT_EQ(ncnf.size(), 256u);
        std::int32_t gap = 0;
        std::memcpy(&gap, ncnf.data() + 172, 4);
        EXPECT_EQ(gap, 4250);
        EXPECT_EQ(inst.readFile(perm("M7.Fcnf")).size(), 320u);
        const std::string pcnf = inst.readFile(perm("M7.Pcnf"));
        EXPECT_EQ(std::count(pcnf.begin(), pcnf.end(), '\n'), 4) << pcnf;
        // Compared as std::string, since comparing the two char pointers would compare addresses.
        if (std::string(current) == "M7")
            EXPECT_EQ(+readSetup().part_gap_x, 4250);
        else
            EXPECT_EQ(inst.readFile(dataPath("NSTSETUP.DAT")), setupBefore);
        // Naming the machine in the call means no copy question is asked. texts()[0] is evaluated
        // just when the check fails, and then there is a message to print.
        EXPECT_TRUE(sink.records().empty()) << texts()[0];
    }
}

TEST_F(ConfigSheetTest, MachineWithoutParameterFileOpensNoSheet) {
    write();
    // No step is queued, since the call must return before any window opens. The 0 is the same as
    // for Cancel; the message tells the two apart.
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, "M8"), 0);
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts().back(), "Fail to read PAR in DlgMacConf()");
}

TEST_F(ConfigSheetTest, MachineListShowsTheParameterFilesAndEditsTheChosenOne) {
    write();
    fixtures::MachineDesc m7 = machine;
    m7.name = "M7";
    // The lower-case file name must still be found, and be listed in upper case as "M7".
    inst.writeFile(perm("m7.par"), fixtures::parBytes(m7));
    fixtures::writePar(inst, machine);
    inst.writeFile(perm("M1.Ncnf"), fixtures::setupBytes(setup));
    // Two steps are queued in the order the windows open: this one for the list, the next for the
    // sheet that Edit opens on top of it.
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Edit Nesting Configuration");
        EXPECT_EQ(listItems(w.item(nstsetup::kIdcMachineList)),
                  (std::vector<std::string>{"M1", "M7"}));
        EXPECT_EQ(w.item(nstsetup::kIdcMachineList).curSel(), 0);
        expectNoFailures(uitest::checkControls(*w.host(), {{nstsetup::kIdcMachineList, {}},
                                                           {nstsetup::kIdcMachineEdit, "&Edit"},
                                                           {ui::kIdCancel, "&Close"}}),
                         "dialog 152");
        expectNoFailures(uitest::checkLabels(w.window(), {nstsetup::kStrMacConfLabel}),
                         "dialog 152");
        w.screenshot("setup-machine-list");
        // The first row is selected, so Edit opens M1. The second step runs and cancels that sheet
        // inside this click.
        w.click(nstsetup::kIdcMachineEdit);
        EXPECT_TRUE(w.visible()); // the list stays open after the edit
        w.click(ui::kIdCancel);
    });
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting Configuration");
        EXPECT_EQ(TheConfEdit().editedMachine, "M1");
        pressCancel(w);
    });
    CMacConfDlg dialog;
    dialog.doModal();
    // Nothing pending proves that the second step ran, and so that Edit did open the sheet.
    EXPECT_EQ(driver.pending(), 0u);
}

} // namespace
