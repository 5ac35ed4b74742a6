// Tests of the Laser G-code page: the clamps (with the QY machines' exception), the loader and
// unloader lists, the edge-detection block handed to the outside dialog and taken back, the
// switches written to both copies, the laser path layout code, the enabling rules, the call
// mode's lock, the tooling file controls, and every control (with a screenshot).
#include "extlibs/setup/tests/machinepagefixture.h"

#include <cstring>

namespace {

using namespace sheettest;
using namespace nstsetup;

// Checks the Laser G-code page through the running sheet, on a laser machine set up in the
// constructor. A test changes the fixture's setup and fnConf records, and runOnPage opens the
// sheet on this page and hands the window to the test's step. The step types, clicks and closes
// the sheet, after which the test reads the saved records, the profile or the recorded messages.
// Calls to outside dialogs go to recorders where a test installs them with recordOutsideCalls, and
// otherwise end in a message. Clamp and layout cases come from helpers of the base fixture that
// take the page as an argument.
class LaserGcodePageTest : public MachinePageTest {
  protected:
    LaserGcodePageTest() { laser(); }
    // The step must close the sheet itself, by OK or Cancel, because the call is modal. The result
    // is the sheet's: 1 after OK. Modes 1 and 2 open it with some controls locked, see the blank
    // sheet test below.
    int runOnPage(std::function<void(uitest::Opened&)> step, int mode = 0) {
        return runOn(PageSlot::LaserGcode, std::move(step), mode);
    }
    // Copies the bytes out with memcpy, so a double can be read at any byte offset without
    // alignment or aliasing trouble. The caller must keep offset plus sizeof(T) within the block's
    // 176 bytes.
    template <class T> static T at(const EdgeProbeRequest& block, std::size_t offset) {
        T value{};
        std::memcpy(&value, reinterpret_cast<const char*>(&block) + offset, sizeof value);
        return value;
    }
    // T comes from the value passed, so the argument's type sets how many bytes are written:
    // std::int32_t{5} changes 4, the literal 2.75 changes 8.
    template <class T> static void put(EdgeProbeRequest& block, std::size_t offset, T value) {
        std::memcpy(reinterpret_cast<char*>(&block) + offset, &value, sizeof value);
    }
};

TEST_F(LaserGcodePageTest, ClampsAreCheckedAndStoredAsOnTheNctPage) {
    clampCases(PageSlot::LaserGcode);
}

// With all clamps empty, a QY machine is spared the all-zero message. The sheet closes with 1 and
// the empty fields are saved as 0.
TEST_F(LaserGcodePageTest, AllClampsEmptyOnAQyMachineAreTakenWithoutAsking) {
    qyLaser();
    EXPECT_EQ(runOnPage([&](uitest::Opened& w) {
                  for (int id : kClampIds)
                      w.setText(id, "");
                  okWithoutCopies(w);
              }),
              1);
    EXPECT_FALSE(shown(kStrClampsAllZero));
    EXPECT_EQ(+readSetup().clamp1, 0);
    EXPECT_EQ(+readSetup().clamp2, 0);
}

TEST_F(LaserGcodePageTest, LoaderOrUnloaderOfTheNctListsShowsNoItemUntilOneIsChosen) {
    const struct {
        int loader, unloader;
        int focus;
    } cases[] = {{2, 0, kIdcLoader}, {0, 4, kIdcUnloader}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        // Messages of the round before are dropped, so texts().back() below belongs to this round.
        sink.clear();
        setup.loader = static_cast<std::uint8_t>(c.loader);
        setup.unloader = static_cast<std::uint8_t>(c.unloader);
        EXPECT_EQ(
            runOnPage([&](uitest::Opened& w) {
                EXPECT_EQ(listItems(w.item(c.focus)), (std::vector<std::string>{"NO", "YES"}));
                EXPECT_EQ(w.item(c.focus).curSel(), -1);
                // Leaving the page runs its checks. With no item chosen the sheet stays here and
                // names the list at fault as the failed control.
                EXPECT_FALSE(showPage(w, PageSlot::System));
                EXPECT_EQ(texts().back(), kStrDeviceNotChosen);
                EXPECT_EQ(sheetOf(w).activePage()->failedControl(), c.focus);
                choose(activeHost(w), c.focus, 1);
                okWithoutCopies(w);
            }),
            1);
        // Item 1 was chosen for the device under test, so it is saved as 1; the other device keeps
        // its 0.
        EXPECT_EQ(+readSetup().loader, c.focus == kIdcLoader ? 1 : 0);
        EXPECT_EQ(+readSetup().unloader, c.focus == kIdcUnloader ? 1 : 0);
    }
}

// The manipulator is refused together with either device, and the failed control is the
// manipulator's button, not the device list. Setting the device back to NO is enough to leave the
// page, with the manipulator still on Yes.
TEST_F(LaserGcodePageTest, ManipulatorGoesWithoutLoaderAndUnloader) {
    for (int device : {kIdcLoader, kIdcUnloader}) {
        SCOPED_TRACE(device);
        sink.clear();
        runOnPage([&](uitest::Opened& w) {
            choose(activeHost(w), device, 1);
            w.click(kIdcManipulatorYes);
            EXPECT_FALSE(showPage(w, PageSlot::System));
            EXPECT_EQ(texts().back(), kStrManipulatorWithDevice);
            EXPECT_EQ(sheetOf(w).activePage()->failedControl(), kIdcManipulatorYes);
            choose(activeHost(w), device, 0);
            EXPECT_TRUE(showPage(w, PageSlot::System));
            pressCancel(w);
        });
    }
}

TEST_F(LaserGcodePageTest, EdgeDetectionBlockGoesToTheDialogAndComesBackOnlyWhenAccepted) {
    fnConf.edge_detect = 1;
    // The mode is a signed byte in the record: 0xFE is 254, or 254 - 256 = -2, and -2 is what the
    // block must carry as a 32-bit integer.
    fnConf.edge_mode = 0xFE;
    fnConf.edge_value1 = 1500;
    fnConf.edge_value4 = 2000;
    fnConf.edge_value7 = 7000;
    // The answer function captures this by reference, so setting it to 1 further down changes the
    // reply without installing a new function. 0 means accepted.
    int answer = 0;
    recordOutsideCalls();
    // A reference to the recorder's own list, so it grows with each call and has to be cleared
    // between the parts. The entries hold the block as it was handed over: offset 0 reads -2
    // below, not the 5 put in by the answer.
    std::vector<EdgeProbeRequest>& handed = outsideCalls().edgeBlocks;
    outsideCalls().edgeAnswer = [&](EdgeProbeRequest* block) {
        put(*block, 0, std::int32_t{5});
        put(*block, 80, 2.75);
        // Chosen to show the rounding on the way back: 0.0125 is 12.5 thousandths and is saved as
        // 13, where cutting off would give 12.
        put(*block, 152, 0.0125);
        return answer;
    };

    // Accepted, then OK: the page's values go into the record.
    EXPECT_EQ(runOnPage([&](uitest::Opened& w) {
                  w.setText(kIdcClamp1, "250");
                  w.click(kIdcEdgeConfig);
                  okWithoutCopies(w);
              }),
              1);
    ASSERT_EQ(handed.size(), 1u);
    const EdgeProbeRequest& block = handed[0];
    EXPECT_EQ(sizeof block, 176u);
    EXPECT_EQ(at<std::int32_t>(block, 0), -2);
    // Offset 40 says whether clamp 1 is set: 1.0 for the typed 250, not the position itself.
    EXPECT_EQ(at<double>(block, 40), 1.0);
    // Record values in thousandths reach the block as doubles in whole units: 1500 becomes 1.5,
    // 2000 becomes 2.0 and 7000 becomes 7.0.
    EXPECT_EQ(at<double>(block, 104), 1.5);
    EXPECT_EQ(at<double>(block, 80), 2.0);
    EXPECT_EQ(at<double>(block, 152), 7.0);
    for (std::size_t offset : {4u, 8u, 48u, 56u, 64u, 72u, 128u, 160u, 168u})
        EXPECT_EQ(at<std::int32_t>(block, offset), 0) << offset;
    NsFnConfRecord f = readFnConf();
    EXPECT_EQ(+f.edge_mode, 5);
    // The way back multiplies by 1000: 2.75 becomes 2750. The answer left offset 104 alone, so
    // edge_value1 makes the round trip unchanged at 1500.
    EXPECT_EQ(+f.edge_value4, 2750);
    EXPECT_EQ(+f.edge_value7, 13);
    EXPECT_EQ(+f.edge_value1, 1500);

    // Accepted, then Cancel of the sheet: the record keeps its values.
    const std::string before = inst.readFile(dataPath("FNCONF.DAT"));
    // The saved record becomes the fixture's input, so the next run starts from the same contents
    // as the snapshot in before.
    fnConf = f;
    runOnPage([&](uitest::Opened& w) {
        w.click(kIdcEdgeConfig);
        pressCancel(w);
    });
    EXPECT_EQ(inst.readFile(dataPath("FNCONF.DAT")), before);

    // Not accepted: nothing of the block is taken, whatever the dialog did to it.
    answer = 1;
    // Set back to values other than the 5 and 2.75 the dialog writes, so that taking over a
    // refused block would show.
    fnConf.edge_value4 = 2000;
    fnConf.edge_mode = 0xFE;
    // The record says no clamp 1 while the page gets 100 typed in. The 1.0 checked at offset 40
    // shows that the block is built from the page's text, not from the record.
    setup.clamp1 = 0;
    handed.clear();
    runOnPage([&](uitest::Opened& w) {
        w.setText(kIdcClamp1, "100");
        w.setText(kIdcClamp2, "900");
        w.click(kIdcEdgeConfig);
        okWithoutCopies(w);
    });
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(at<double>(handed[0], 40), 1.0);
    f = readFnConf();
    EXPECT_EQ(+f.edge_mode, 0xFE);
    EXPECT_EQ(+f.edge_value4, 2000);

    // Clamp 1 empty or 0: the block says no clamp.
    handed.clear();
    // The second text has blanks around it and is not quite zero: 0.0004 is 0.4 thousandths, which
    // rounds to 0 and so counts as no clamp.
    for (const char* clamp1 : {"", " 0.0004 "}) {
        runOnPage([&](uitest::Opened& w) {
            w.setText(kIdcClamp1, clamp1);
            w.click(kIdcEdgeConfig);
            pressCancel(w);
        });
    }
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(at<double>(handed[0], 40), 0.0);
    EXPECT_EQ(at<double>(handed[1], 40), 0.0);
}

// No recorder is installed here, so Config answers with a message and the record keeps its edge
// value of 2000.
TEST_F(LaserGcodePageTest, EdgeDetectionDialogIsNotAvailableHere) {
    fnConf.edge_detect = 1;
    fnConf.edge_value4 = 2000;
    runOnPage([&](uitest::Opened& w) {
        // Config has to be pressed before No is chosen, because No disables the button.
        w.click(kIdcEdgeConfig);
        w.click(kIdcEdgeDetectNo);
        EXPECT_FALSE(w.item(kIdcEdgeConfig).enabled());
        okWithoutCopies(w);
    });
    EXPECT_EQ(texts().front(), kEdgeProbeNotAvailable);
    EXPECT_EQ(+readFnConf().edge_detect, 0);
    EXPECT_EQ(+readFnConf().edge_value4, 2000);
}

TEST_F(LaserGcodePageTest, SwitchesGoToBothCopiesAndKeepTheOtherBits) {
    // The high bits stand for switches this page does not own. Both flag bytes must end as 0xF2:
    // the clicks add 0x02 and leave 0xF0 alone.
    fnConf.laser_seq_flags = 0xF0;
    setup.laser_code_flags = 0xF0;
    setup.optimize = 0x0E; // the NCT page's bits: a laser machine saves 0 or 1
    fnConf.arc_ij_2 = 1;   // copies that differ are made equal
    EXPECT_EQ(runOnPage([&](uitest::Opened& w) {
                  EXPECT_FALSE(w.item(kIdcOptimizeYes).enabled());
                  // Any non-zero value shows as Yes, here 0x0E. The buttons are disabled, yet OK
                  // still reduces the value to 1.
                  EXPECT_EQ(w.item(kIdcOptimizeYes).check(), 1);
                  w.click(kIdcCutConditionYes);
                  choose(activeHost(w), kIdcSubProgram, 2);
                  w.click(kIdcSubProgramSeqYes);
                  w.click(kIdcENumberYes);
                  w.click(kIdcG93OffsetYes);
                  // The stored field has the opposite sense of the question, so No is saved as
                  // window_nest_later = 1.
                  w.click(kIdcWindowFirstNo);
                  w.click(kIdcAfterRepo);
                  w.click(kIdcLaserSetupSheetYes);
                  okWithoutCopies(w);
              }),
              1);
    const NsFnConfRecord f = readFnConf();
    const NsSetupRecord s = readSetup();
    // No click touched this switch. The copies began as 0 and 1 and both end as 0, so the first
    // copy is the one shown and saved.
    EXPECT_EQ(+f.arc_ij, 0);
    EXPECT_EQ(+f.arc_ij_2, 0);
    EXPECT_EQ(+f.use_cut_condition, 1);
    EXPECT_EQ(+f.use_cut_condition_2, 1);
    EXPECT_EQ(+f.sub_program_mode, 2);
    EXPECT_EQ(+f.sub_program_mode_2, 2);
    EXPECT_EQ(+f.sub_program_seq, 1);
    EXPECT_EQ(+f.sub_program_seq_2, 1);
    EXPECT_EQ(+f.laser_seq_flags, 0xF2);
    EXPECT_EQ(+s.laser_code_flags, 0xF2);
    EXPECT_EQ(+s.optimize, 1);
    EXPECT_EQ(+f.window_nest_later, 1);
    EXPECT_EQ(+f.reposition_after, 1);
    EXPECT_EQ(+s.setup_sheet_in_nc, 1);

    // The second run starts from the saved records, to show both copies also following a change in
    // the other direction: I/J from 0 to 1, the sub program from 2 to 0.
    fnConf = f;
    setup = s;
    runOnPage([&](uitest::Opened& w) {
        w.click(kIdcArcIjYes);
        choose(activeHost(w), kIdcSubProgram, 0);
        okWithoutCopies(w);
    });
    EXPECT_EQ(+readFnConf().arc_ij, 1);
    EXPECT_EQ(+readFnConf().arc_ij_2, 1);
    EXPECT_EQ(+readFnConf().sub_program_mode, 0);
    EXPECT_EQ(+readFnConf().sub_program_mode_2, 0);
}

TEST_F(LaserGcodePageTest, LaserPathLayoutCode) {
    layoutCases(PageSlot::LaserGcode);
}

TEST_F(LaserGcodePageTest, EnablingFollowsTheMachineAndTheChoices) {
    // Not a QY machine: no shuttle exchange; hold-down, reposition zone and G25/G27 are open.
    runOnPage([&](uitest::Opened& w) {
        EXPECT_FALSE(w.item(kIdcShuttleM707).enabled());
        for (int id :
             std::vector<int>{kIdcHoldDownY, kIdcBeforeRepo, kIdcAfterRepo, kIdcG25, kIdcG27})
            EXPECT_TRUE(w.item(id).enabled()) << id;
        // Choosing NO again makes the page work out its enabling once more. The shuttle list must
        // stay closed, since the machine is not a QY one.
        choose(activeHost(w), kIdcLoader, 0);
        EXPECT_FALSE(w.item(kIdcShuttleM707).enabled());
        pressCancel(w);
    });
    // A QY machine: the shuttle exchange while no loader, unloader or manipulator is chosen.
    qyLaser();
    runOnPage([&](uitest::Opened& w) {
        ui::ControlHost& page = activeHost(w);
        for (int id :
             std::vector<int>{kIdcHoldDownY, kIdcBeforeRepo, kIdcAfterRepo, kIdcG25, kIdcG27})
            EXPECT_FALSE(w.item(id).enabled()) << id;
        EXPECT_TRUE(w.item(kIdcShuttleM707).enabled());
        choose(page, kIdcLoader, 1);
        EXPECT_FALSE(w.item(kIdcShuttleM707).enabled());
        choose(page, kIdcLoader, 0);
        EXPECT_TRUE(w.item(kIdcShuttleM707).enabled());
        // Loader, unloader and manipulator each close the shuttle list on their own. Each is put
        // back before the next is tried, so that one cause is tested at a time.
        w.click(kIdcManipulatorYes);
        EXPECT_FALSE(w.item(kIdcShuttleM707).enabled());
        w.click(kIdcManipulatorNo);
        EXPECT_TRUE(w.item(kIdcShuttleM707).enabled());
        // The unloader opens manual unloading, whose "Yes" opens the return position.
        EXPECT_FALSE(w.item(kIdcManualUnloadYes).enabled());
        choose(page, kIdcUnloader, 1);
        EXPECT_FALSE(w.item(kIdcShuttleM707).enabled());
        EXPECT_TRUE(w.item(kIdcManualUnloadYes).enabled());
        EXPECT_FALSE(w.item(kIdcSheetReturnX).enabled());
        w.click(kIdcManualUnloadYes);
        EXPECT_TRUE(w.item(kIdcSheetReturnX).enabled());
        // Choosing the same unloader item again must not lose the Yes of manual unloading, so the
        // return position stays open.
        choose(page, kIdcUnloader, 1);
        EXPECT_TRUE(w.item(kIdcSheetReturnY).enabled());
        // Without an unloader both the manual unloading buttons and the return position close,
        // although Yes is still the choice.
        choose(page, kIdcUnloader, 0);
        EXPECT_FALSE(w.item(kIdcSheetReturnY).enabled());
        EXPECT_FALSE(w.item(kIdcManualUnloadNo).enabled());
        EXPECT_TRUE(w.item(kIdcShuttleM707).enabled());
        // The sub program's sequence or the laser path's sequence numbers.
        EXPECT_FALSE(w.item(kIdcSubProgramSeqYes).enabled());
        EXPECT_TRUE(w.item(kIdcLaserSeqYes).enabled());
        // The two sequence options exclude each other: choosing a sub program opens its sequence
        // switch and closes the laser path's sequence numbers.
        choose(page, kIdcSubProgram, 1);
        EXPECT_TRUE(w.item(kIdcSubProgramSeqNo).enabled());
        EXPECT_FALSE(w.item(kIdcLaserSeqNo).enabled());
        // Small parts first opens their size.
        EXPECT_FALSE(w.item(kIdcSmallPartX).enabled());
        w.click(kIdcSmallPartsFirst);
        EXPECT_TRUE(w.item(kIdcSmallPartY).enabled());
        w.setText(kIdcSmallPartX, "12.5");
        choose(page, kIdcShuttleM707, 2);
        okWithoutCopies(w);
    });
    const NsFnConfRecord f = readFnConf();
    EXPECT_EQ(+f.small_parts_first, 1);
    // 12.5 typed is 12500 in thousandths. The shuttle list saves its item index, so 2 is "At
    // Bottom".
    EXPECT_EQ(+f.small_part_x, 12500);
    EXPECT_EQ(+f.shuttle_m707, 2);
    // Manual unloading is saved as 1 although its buttons were disabled at OK: disabling a control
    // does not reset its value.
    EXPECT_EQ(+f.manual_unload, 1);
}

TEST_F(LaserGcodePageTest, OpenedFromTheBlankSheetSelectionLocksTheExtensionAndToolingFiles) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        // 1304 and 1305 are disabled in the template anyway.
        EXPECT_EQ(lockedControls(PageSlot::LaserGcode, mode),
                  (std::set<int>{kIdcNcExtension, kIdcTcfList}));
        // The logic is now run without a window. LoadConfEdit reads the files, so they are written
        // first, and init needs the edit that it loads.
        write();
        ASSERT_EQ(LoadConfEdit(mode, nullptr), 1);
        LaserGcodePageLogic logic;
        logic.init(TheConfEdit());
        // The logic reports all four ids as locked, including the two tooling controls that the
        // comparison above cannot show.
        for (int id : {kIdcNcExtension, kIdcTcfPick, kIdcTcfEdit, kIdcTcfList})
            EXPECT_FALSE(logic.enables.enabled(id)) << id;
    }
}

// The field shows the extension without its dot. "gcd" is refused when the page is left, while
// "nc1" passes and is stored in the profile, not in a record, in upper case with the dot added:
// ".NC1".
TEST_F(LaserGcodePageTest, ExtensionIsCheckedAndStoredAsOnTheNctPage) {
    runOnPage([&](uitest::Opened& w) {
        EXPECT_EQ(w.item(kIdcNcExtension).text(), "NC");
        w.setText(kIdcNcExtension, "gcd");
        EXPECT_FALSE(showPage(w, PageSlot::System));
        EXPECT_EQ(texts().back(), kStrBadExtension);
        w.setText(kIdcNcExtension, "nc1");
        okWithoutCopies(w);
    });
    EXPECT_EQ(nstsettings::getProfileString("Nesting", "Configuration", "NC file extension", ""),
              ".NC1");
}

TEST_F(LaserGcodePageTest, ToolingFileEditorAndTheMachinesTcfList) {
    // Set before the sheet opens, since the editor is expected to be handed this path.
    ASSERT_TRUE(NstRegistrySetTcfFilePath("C:\\TCF\\A.tcf"));
    recordOutsideCalls();
    const auto& edits = outsideCalls().toolingEdits;
    const auto& lists = outsideCalls().tcfLists;
    runOnPage([&](uitest::Opened& w) {
        EXPECT_TRUE(w.item(kIdcTcfList).visible());
        EXPECT_FALSE(w.item(kIdcTcfEdit).visible());
        // The edit button is hidden on this page, so the click is sent straight to the page's
        // handler instead of through the window.
        activeHost(w).dispatchClicked(kIdcTcfEdit);
        w.click(kIdcTcfList);
        pressCancel(w);
    });
    // A machine's own configuration: its parameter file.
    fixtures::MachineDesc m7 = machine;
    m7.name = "M7";
    fixtures::writePar(inst, m7);
    // This run calls DlgMacConf itself, to pass a machine name. The profile entry is what makes
    // the sheet open on the laser page, where the list button is.
    nstsettings::writeProfileString("Nesting", "Configuration", "Active page", "Laser G-code");
    driver.then([&](uitest::Opened& w) {
        w.click(kIdcTcfList);
        pressCancel(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, "M7"), 0);
    EXPECT_EQ(edits, (std::vector<std::pair<std::string, int>>{{"C:\\TCF\\A.tcf", 1}}));
    // One entry for each run, in order: without a machine name the list gets the current machine's
    // parameter file, with "M7" it gets that of M7.
    EXPECT_EQ(lists,
              (std::vector<std::string>{"C:\\KTV9R\\PERM\\M1.PAR", "C:\\KTV9R\\PERM\\M7.PAR"}));

    // Without a source: the stand-ins say they are not available here.
    SetAutoToolingConfigSource(nullptr);
    SetTcfRosterSource(nullptr);
    // The comparison below covers the whole list of messages, so earlier ones must go first. The
    // two expected texts follow the order of the clicks.
    sink.clear();
    runOnPage([&](uitest::Opened& w) {
        activeHost(w).dispatchClicked(kIdcTcfEdit);
        w.click(kIdcTcfList);
        pressCancel(w);
    });
    EXPECT_EQ(texts(),
              (std::vector<std::string>{kAutoToolingNotAvailable, kTcfRosterNotAvailable}));
}

TEST_F(LaserGcodePageTest, EveryControlIsThereWithItsLabel) {
    // Edge detection opens the Config button and small parts first opens the two size fields, so
    // these controls are seen enabled.
    fnConf.edge_detect = 1;
    fnConf.small_parts_first = 1;
    setup.laser_path_layout = 1;
    runOnPage([&](uitest::Opened& w) {
        ui::PropertyPage& page = *sheetOf(w).activePage();
        EXPECT_EQ(page.title(), "Laser G-code");
        // The page name is already in the profile while the sheet is still open, not just after it
        // closes.
        EXPECT_EQ(profile(), "Laser G-code");
        // The second text of each pair is what the control shows in its opening state. A set clamp
        // has three decimals and an unset one is empty, while unset sizes and return positions
        // show "0". Lists show their selected item.
        expectNoFailures(
            uitest::checkControls(page, {{kIdcClamp1, "400.000"},
                                         {kIdcClamp2, "1400.000"},
                                         {kIdcClamp3, ""},
                                         {kIdcClamp4, ""},
                                         {kIdcLoader, "NO"},
                                         {kIdcUnloader, "NO"},
                                         {kIdcManipulatorYes, "Yes"},
                                         {kIdcManipulatorNo, "No"},
                                         {kIdcManualUnloadYes, "Yes"},
                                         {kIdcManualUnloadNo, "No"},
                                         {kIdcSheetReturnX, "0"},
                                         {kIdcSheetReturnY, "0"},
                                         {kIdcNcExtension, "NC"},
                                         {kIdcTcfList, "Edit &TCF File List..."},
                                         {kIdcLaserSetupSheetYes, "Yes"},
                                         {kIdcLaserSetupSheetNo, "No"},
                                         {kIdcBeforeRepo, "Process Before Repo."},
                                         {kIdcAfterRepo, "Process After Repo."},
                                         {kIdcG25, "G25"},
                                         {kIdcG27, "G27"},
                                         {kIdcEliminateM00Yes, "Yes"},
                                         {kIdcEliminateM00No, "No"},
                                         {kIdcOptimizeYes, "Yes"},
                                         {kIdcOptimizeNo, "No"},
                                         {kIdcHoldDownY, "0"},
                                         {kIdcArcIjYes, "Yes"},
                                         {kIdcArcIjNo, "No"},
                                         {kIdcCutConditionYes, "Yes"},
                                         {kIdcCutConditionNo, "No"},
                                         {kIdcSubProgram, "NO"},
                                         {kIdcSubProgramSeqYes, "Yes"},
                                         {kIdcSubProgramSeqNo, "No"},
                                         {kIdcLaserSeqYes, "Yes"},
                                         {kIdcLaserSeqNo, "No"},
                                         {kIdcENumberYes, "Yes"},
                                         {kIdcENumberNo, "No"},
                                         {kIdcSameXyYes, "Yes"},
                                         {kIdcSameXyNo, "No"},
                                         {kIdcEdgeDetectYes, "Yes"},
                                         {kIdcEdgeDetectNo, "No"},
                                         {kIdcEdgeConfig, "&Config..."},
                                         {kIdcG93OffsetYes, "Yes"},
                                         {kIdcG93OffsetNo, "No"},
                                         {kIdcWindowFirstYes, "Yes"},
                                         {kIdcWindowFirstNo, "No"},
                                         {kIdcShuttleM707, "NO"},
                                         {kIdcCornerUpLeft, ""},
                                         {kIdcCornerUpRight, ""},
                                         {kIdcCornerLowLeft, ""},
                                         {kIdcCornerLowRight, ""},
                                         {kIdcKeepGridYes, "Yes"},
                                         {kIdcKeepGridNo, "No"},
                                         {kIdcGridHorizontal, "Horizontal"},
                                         {kIdcGridVertical, "Vertical"},
                                         {kIdcSmallPartsFirst, "Process Small Parts First"},
                                         {kIdcSmallPartX, "0"},
                                         {kIdcSmallPartY, "0"}}),
            "dialog 146");
        expectNoFailures(checkPageLabels(w, {"Clamp Locations",
                                             "Clamp 1 :",
                                             "Clamp 2 :",
                                             "Clamp 3 :",
                                             "Clamp 4 :",
                                             "Machine Characteristics",
                                             "Loader :",
                                             "Unloader :",
                                             "Manipulator (XQ-L/UL) :",
                                             "Manual Unloading Option",
                                             "Enable :",
                                             "Preferred Sheet Return X :",
                                             "Y :",
                                             "Input Part File",
                                             "QM540 NC File Extension :",
                                             "DXF Auto Tool Fit",
                                             "Setup for VOXA-F Controller",
                                             "Setup Sheet in NC File :",
                                             "Overlapping Reposition Zone",
                                             "G-code Generation",
                                             "First Repositioning :",
                                             "Eliminate M00 :",
                                             "Optimization :",
                                             "Hold Down Location Y :",
                                             "I/J for Arc Cutting :",
                                             "Use Cutting Condition from Input Parts :",
                                             "Generate Sub Program/Macro :",
                                             "Put Sub Program/Macro Sequence :",
                                             "Put Laser Path Sequence Number :",
                                             "E Number before Every Laser Path :",
                                             "Eliminate Same X or Y :",
                                             "Generate Edge Detection Code :",
                                             "G93 Y Offset for Ternvik w/ Rotary Head :",
                                             "Process Window Nest Parts First :",
                                             "Output M707 Shuttle Exchange :",
                                             "Path",
                                             "Start Corner :",
                                             "Keep Grid (tight grid) :",
                                             "Grid Direction :",
                                             "If Part Size is Smaller than :",
                                             "X",
                                             "Y"}),
                         "dialog 146");
        // The order of the items is part of the data format, because the selected index is what
        // gets saved: 2 is MACRO here.
        EXPECT_EQ(listItems(w.item(kIdcSubProgram)),
                  (std::vector<std::string>{"NO", "SUB PROGRAM", "MACRO"}));
        EXPECT_EQ(listItems(w.item(kIdcShuttleM707)),
                  (std::vector<std::string>{"NO", "At Top", "At Bottom"}));
        // The path, pick and edit controls for tooling exist on the page but must stay hidden.
        for (int id : {kIdcTcfPath, kIdcTcfPick, kIdcTcfEdit})
            EXPECT_FALSE(w.item(id).visible()) << id;
        // A negative check: asking for a label that must not be on this page has to give a
        // failure, so the result may not be empty.
        EXPECT_FALSE(checkPageLabels(w, {"ATF Setup :"}).empty());
        // Taken before Cancel, while the window still exists.
        w.screenshot("setup-laser-gcode-page");
        pressCancel(w);
    });
}

} // namespace
