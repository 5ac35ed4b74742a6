// Tests of the System page: the fixes of the records on opening, the LIN file version and its
// questions, the folders (chooser answers, Reset), the checks before the page is left, the call
// mode's lock, and its controls (with a screenshot).
#include "extlibs/setup/tests/sheetfixture.h"

#include "platform/winpath/winpath.h"

namespace {

using namespace sheettest;
using namespace nstsetup;

// Drives the System page in two ways: its logic alone, on the edit that openLogic loads, and
// inside the whole sheet, which DlgMacConf runs while a step queued on the driver works its
// controls. Both start from the records that write() puts on disk, so a test sets setup, fnConf or
// machine first. The logic and the test share the one edit behind TheConfEdit(): folders are set
// there, the page's own choices in the logic. Answers to questions must be scripted in the sink
// before the call that asks them.
class SystemPageTest : public SheetTest {
  protected:
    // The page's logic on the loaded edit, as its window loads it.
    SystemPageLogic openLogic(int mode = 0) {
        // The edit is loaded from the written files, so a record field changed after this call no
        // longer reaches it.
        write();
        EXPECT_EQ(LoadConfEdit(mode, nullptr), 1);
        SystemPageLogic logic;
        logic.init(TheConfEdit());
        return logic;
    }
    // Messages that are not questions are skipped, so a test can state the order of the questions
    // alone, such as 1263 before 1264.
    std::vector<int> questionNumbers() const {
        std::vector<int> numbers;
        for (const auto& r : sink.records())
            if (r.message.kind == notice::Kind::Question)
                numbers.push_back(r.message.number);
        return numbers;
    }
};

TEST_F(SystemPageTest, OldBypassFlagIsReportedAndClearedByOk) {
    // Both low bits are set so that the file shows which one goes: 0x03 without the bypass bit
    // 0x02 is 0x01, and the other flag must survive.
    setup.legacy_flags = 0x03;
    write();
    // The step is queued before DlgMacConf because that call returns only once the sheet is
    // closed: with 1 here after OK, with 0 after Cancel in the tests below.
    driver.then([&](uitest::Opened& w) { pressOk(w); });
    noMachineCopies();
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);
    EXPECT_EQ(texts().front(), kStrOldBypassFound);
    // The unary plus promotes the field to int, so a failure prints a number even when the field
    // is a single byte.
    EXPECT_EQ(+readSetup().legacy_flags, 0x01);
}

TEST_F(SystemPageTest, LaserMachineLosesTheBypassCodeAndNestsShapes) {
    // Bypass code 1 and nest type 0 (Rect) are both improper for this model, so opening must
    // correct two records, FNCONF.DAT and NSTSETUP.DAT.
    machine.model = "VJ2510";
    fnConf.bypass_zrn = 1;
    setup.nest_type = 0;
    write();
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(pageTitles(sheetOf(w)),
                  (std::vector<std::string>{"System", "Nesting", "Laser G-code", "Batch"}));
        EXPECT_EQ(w.item(kIdcBypassNo).check(), 1);
        EXPECT_EQ(w.item(kIdcShape).check(), 1);
        for (int id : {kIdcRect, kIdcZrn, kIdcBypassYes, kIdcBypassNo})
            EXPECT_FALSE(w.item(id).enabled()) << id;
        pressOk(w);
    });
    noMachineCopies();
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);
    // Only the first two texts are compared, since the question about machine copies that OK
    // raises is recorded in the sink as well. The bypass report comes before the one on the nest
    // type.
    EXPECT_EQ(texts()[0], kStrImproperBypass);
    EXPECT_EQ(texts()[1], kStrImproperNestType);
    EXPECT_EQ(+readFnConf().bypass_zrn, 0);
    EXPECT_EQ(+readSetup().nest_type, 2);
}

TEST_F(SystemPageTest, LinVersionFromTheOptionSettingAndVersion2IsAskedOnLeaving) {
    // Version 0 in the record makes the page fall back on the machine's "LIN version" option,
    // which the fixture sets to 5.
    fnConf.lin_version = 0;
    write();
    driver.then([&](uitest::Opened& w) {
        ui::Control lin = w.item(kIdcLinVersion);
        EXPECT_EQ(lin.itemText(lin.curSel()), "5");
        // List index 1 is version 2, the one that is asked about when the page is left.
        lin.setCurSel(1);
        sink.script(notice::kIdCancel); // 1263
        EXPECT_FALSE(showPage(w, PageSlot::Nesting));
        EXPECT_EQ(sheetOf(w).activeIndex(), 0);
        EXPECT_EQ(sheetOf(w).activePage()->failedControl(), kIdcLinVersion);
        sink.script(notice::kIdOk); // 1263
        sink.script(notice::kIdOk); // 1264: C:\KTV9R\OUT is no customer folder
        EXPECT_TRUE(showPage(w, PageSlot::Nesting));
        EXPECT_TRUE(showPage(w, PageSlot::System));
        // An accepted version is remembered while the sheet stays open, but the folder is checked
        // again at each leaving. That makes 1263 twice (Cancel, then OK) and 1264 twice.
        sink.script(notice::kIdOk); // version 2 was accepted: 1264 only
        EXPECT_TRUE(showPage(w, PageSlot::Batch));
        pressCancel(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(questionNumbers(), (std::vector<int>{1263, 1263, 1264, 1264}));
    // No answer may be left over: one would mean that an expected question was never asked.
    EXPECT_EQ(sink.unusedAnswers(), 0u);
}

TEST_F(SystemPageTest, LinVersion2WantsTheCustomerFolder) {
    SystemPageLogic logic = openLogic();
    logic.linIndex = 1;
    // Marks version 2 as already accepted, which silences question 1263 and leaves the folder
    // question 1264 as the only one.
    logic.linVersionAccepted = 2;
    // The customer folder itself or one level below it passes, whatever the letter case. CUSTOMERS
    // only shares the beginning of the name, and A\B lies one level too deep. The long name has
    // the right depth but is refused for its length: 18 characters up to the last backslash plus
    // 13.
    const struct {
        const char* folder;
        bool asks;
    } cases[] = {
        {"c:\\ktv9r\\customer", false},
        {"C:\\KTV9R\\CUSTOMER\\JOB1", false},
        {"C:\\KTV9R\\CUSTOMERS", true},
        {"C:\\KTV9R\\CUSTOMER\\ABCDEFGHIJKLM", true}, // 31 characters
        {"C:\\KTV9R\\CUSTOMER\\A\\B", true},
        {"C:\\OTHER", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = c.folder;
        // Creates the parents one by one; the search starts at 3 to step over the backslash of the
        // drive. For C:\KTV9R\CUSTOMER\A\B these are C:\KTV9R, then CUSTOMER, then A. The folder
        // has to exist, or killActive would refuse the page for a missing output folder instead.
        for (std::size_t at = folder.find('\\', 3); at != std::string::npos;
             at = folder.find('\\', at + 1))
            winpath::makeFolder(folder.substr(0, at));
        ASSERT_TRUE(winpath::makeFolder(folder));
        TheConfEdit().outputFolder = c.folder;
        sink.clear();
        if (c.asks)
            sink.script(notice::kIdCancel);
        const PageCheck check = logic.killActive(TheConfEdit());
        EXPECT_EQ(check.ok, !c.asks);
        EXPECT_EQ(questionNumbers(), c.asks ? std::vector<int>{1264} : std::vector<int>{});
        if (c.asks) {
            EXPECT_EQ(check.focus, kIdcOutputPick);
        }
    }
}

TEST_F(SystemPageTest, ChosenFoldersWithACommaOrOfTheSystemAreRefused) {
    SystemPageLogic logic = openLogic();
    ConfEdit& e = TheConfEdit();
    // A refused choice must leave the edit as it was, so the folder is kept for comparison after
    // both attempts.
    const std::string before = e.outputFolder;
    logic.chooseFolder(e, kIdcOutputPick, "C:\\OUT,2");
    logic.chooseFolder(e, kIdcOutputPick, "C:\\KTV9R\\FMS\\DATA");
    EXPECT_EQ(e.outputFolder, before);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{kStrCommaInFolder,
                                        std::string("C:\\KTV9R\\FMS\\DATA") + kStrReservedFolder}));
    // An accepted choice changes two places: the folder in the edit and the text the page shows.
    logic.chooseFolder(e, kIdcSchedulePick, "C:\\JOBS\\LIN");
    EXPECT_EQ(e.scheduleFolder, "C:\\JOBS\\LIN");
    EXPECT_EQ(logic.scheduleShown, "C:\\JOBS\\LIN");
}

TEST_F(SystemPageTest, ResetPutsTheScheduleFolderOnTheInstallationsDrive) {
    SystemPageLogic logic = openLogic();
    // The schedule is switched on first because without it the page shows a blank instead of the
    // folder, and scheduleShown could not be compared.
    logic.setFmsSchedule(TheConfEdit(), true);
    inst.setUser("File Path", "KTV9R", "C:\\KTV9R\\");
    inst.setUser("File Path", "KTV9R_SCHEDULE", "\\KTV9R\\SCHED\\");
    inst.setUser("File Path", "FMS_BATCH", "\\KTV9R\\RES\\");
    inst.setUser("File Path", "FMS_OUT", "D:\\NC");
    logic.resetFolders(TheConfEdit());
    EXPECT_EQ(TheConfEdit().outputFolder, "D:\\NC");
    EXPECT_EQ(TheConfEdit().scheduleFolder, "C:\\KTV9R\\SCHED");
    EXPECT_EQ(TheConfEdit().batchFolder, "C:\\KTV9R\\RES");
    EXPECT_EQ(logic.scheduleShown, "C:\\KTV9R\\SCHED");
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(SystemPageTest, ChecksBeforeThePageIsLeft) {
    // Each row breaks a single rule, so exactly one message is expected. Nest types are 0 Rect, 1
    // ZRN, 2 Shape and 3 Combi; the refusal of Combi names no control, hence focus 0.
    const struct {
        const char* name;
        int nestType, unloader, bypass;
        const char* output;
        std::string message;
        int focus;
    } cases[] = {
        {"rect with a KZ unloader", 0, 5, 0, "C:\\KTV9R\\OUT", kStrNestTypeUnloader, kIdcShape},
        {"rect with a QVT unloader", 0, 2, 0, "C:\\KTV9R\\OUT", kStrNestTypeUnloader, kIdcShape},
        {"zrn with bypass code", 1, 0, 1, "C:\\KTV9R\\OUT", kStrBypassWithZrn, kIdcBypassYes},
        {"missing output folder", 2, 0, 0, "C:\\NOWHERE",
         std::string(kStrNoOutputFolder) + "C:\\NOWHERE", kIdcOutputPick},
        {"combi", 3, 0, 0, "C:\\KTV9R\\OUT", kStrUnsupportedCombi, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setup.unloader = static_cast<std::uint8_t>(c.unloader);
        // Loading anew for each row drops the output folder of the row before. The unloader is
        // read from the record and must be set ahead of this; nest type and bypass are set in the
        // logic afterwards.
        SystemPageLogic logic = openLogic();
        logic.nestType = c.nestType;
        logic.bypassZrn = c.bypass;
        TheConfEdit().outputFolder = c.output;
        sink.clear();
        const PageCheck check = logic.killActive(TheConfEdit());
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(check.focus, c.focus);
        EXPECT_EQ(texts(), std::vector<std::string>{c.message});
    }
    setup.unloader = 5;
    SystemPageLogic shape = openLogic();
    EXPECT_TRUE(shape.killActive(TheConfEdit()).ok); // Shape takes every unloader
}

TEST_F(SystemPageTest, HiddenFolderTextThatDoesNotFitKeepsThePage) {
    SystemPageLogic logic = openLogic();
    // Pins the limit from both sides: 42 characters are refused, 41 pass and come back whole from
    // the record after store.
    logic.outputDir = std::string(42, 'A');
    PageCheck check = logic.killActive(TheConfEdit());
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(texts(), std::vector<std::string>{kStrBadDirectoryName});
    logic.outputDir = std::string(41, 'A');
    EXPECT_TRUE(logic.killActive(TheConfEdit()).ok);
    logic.store(TheConfEdit());
    EXPECT_EQ(nsfield::str(TheConfEdit().nstSetup.output_dir), std::string(41, 'A'));
}

TEST_F(SystemPageTest, OpenedFromTheBlankSheetSelectionLocksNestTypeFoldersAndLin) {
    // Mode 1 stands for the opening from the blank sheet selection; the same page in mode 0 is a
    // working edit.
    SystemPageLogic logic = openLogic(1);
    for (int id : {kIdcShape, kIdcRect, kIdcZrn, kIdcScheduleYes, kIdcScheduleNo, kIdcOutputPick,
                   kIdcSchedulePick, kIdcBatchPick, kIdcResetFolders, kIdcLinVersion})
        EXPECT_FALSE(logic.enables.enabled(id)) << id;
    for (int id : {kIdcTimeStudyYes, kIdcONumberNo, kIdcBypassYes})
        EXPECT_TRUE(logic.enables.enabled(id)) << id;
}

TEST_F(SystemPageTest, EveryControlIsThereWithItsLabel) {
    // With the schedule and an export type set, the folder and export controls have contents to
    // compare; the click on No further down then blanks the one and disables the other.
    setup.fms_schedule = 1;
    fnConf.export_type = 1;
    write();
    driver.then([&](uitest::Opened& w) {
        ui::PropertyPage& page = *sheetOf(w).activePage();
        expectNoFailures(uitest::checkControls(page, {{kIdcShape, "Shape"},
                                                      {kIdcRect, "Rect"},
                                                      {kIdcZrn, "ZRN"},
                                                      {kIdcTimeStudyYes, "Yes"},
                                                      {kIdcTimeStudyNo, "No"},
                                                      {kIdcONumberYes, "Yes"},
                                                      {kIdcONumberNo, "No"},
                                                      {kIdcScheduleYes, "Yes"},
                                                      {kIdcScheduleNo, "No"},
                                                      {kIdcBypassYes, "Yes"},
                                                      {kIdcBypassNo, "No"},
                                                      {kIdcLinVersion, "5"},
                                                      {kIdcExportType, "VOXA-IT (.LI1)"},
                                                      {kIdcExportMaterial, "Material Type"},
                                                      {kIdcOutputFolder, "C:\\KTV9R\\OUT"},
                                                      {kIdcOutputPick, "..."},
                                                      {kIdcScheduleFolder, "C:\\KTV9R\\SCHEDULE"},
                                                      {kIdcSchedulePick, "..."},
                                                      {kIdcBatchFolder, "C:\\KTV9R\\BATCH"},
                                                      {kIdcBatchPick, "..."},
                                                      {kIdcResetFolders, "&Reset"}}),
                         "dialog 129");
        expectNoFailures(
            checkPageLabels(
                w, {"Time Study :", "Generate O Number :", "Generate FMS Schedule :",
                    "Generate Bypass ZRN Code :", "File Version :", "Export File Type : ",
                    "Material Name :", "NC Program :", "Line Control :", "Parts Status :"}),
            "dialog 129");
        // These controls exist on the page but must stay hidden, so they are looked up by id and
        // not in the list above.
        for (int id : {kIdcCombi, kIdcCombiPar, kIdcInputDir, kIdcChoiceOutput})
            EXPECT_FALSE(w.item(id).visible()) << id;
        w.screenshot("setup-system-page");
        w.click(kIdcScheduleNo);
        EXPECT_EQ(w.item(kIdcScheduleFolder).text(), " ");
        EXPECT_FALSE(w.item(kIdcExportType).enabled());
        pressCancel(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 0);
}

} // namespace
