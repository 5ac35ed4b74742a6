// Dialog 171 offscreen on the folder-backed setup-data server: its controls and screenshot, the
// schedule section disabled, "&Save G-code" storing a pattern, and a second save whose
// confirmation (dialog 170) is answered "&No" by control id; opened for a schedule, the section
// enabled and "Save S&chedule" storing the program and the schedule, which reads back.
#include "datamanager/dialogs/choicedialogs.h"
#include "datamanager/dialogs/serversavedlg.h"
#include "datamanager/main/tests/planfixture.h"

#include "platform/ui/uitest.h"

namespace {

using namespace plantest;
using namespace nstplan;

// Drives the server save dialog against a server that is a plain folder tree, so that each result
// can be checked by reading files back. SetUp lays down the server folder, the machine list, the
// remembered settings and one pattern, P1, with its G-code and setup file. Each test builds a
// request, queues its window handlers on the driver and only then calls doModal, which returns
// once a handler has clicked a closing button. The checks on the stored files and on the message
// sink follow after that.
class ServerSaveWindowTest : public PlanTest {
  protected:
    void SetUp() override {
        // The base set-up comes first, since the lines below use its inst and out.
        PlanTest::SetUp();
        uitest::ensureApplication();
        writeFamilyLists();
        inst.setMachine(stordex::kClientSection, "Root", "C:\\SERVER");
        inst.writeFile("C:\\SERVER\\SRV1\\JOBS\\keep.txt", "");
        // The SIF writer looks the machine up here in the "*PUNCH" section. Without a matching
        // line WriteSheetSif returns 0 and the save stops before anything is stored.
        inst.writeFile(inst.folder("FMS_BIN") + "StordexMachType.txt", "*PUNCH\r\nXJ1000;20\r\n");
        // The lines stand in the order ReadServerSettings takes them: server, folder, 0 column
        // widths, unit, restore flag, 0 history entries, then a blank schedule server and schedule
        // folder.
        inst.writeFile(inst.folder("FMS_DATA") + "StordexSave.ini",
                       "SRV1\r\nJOBS\r\n0\r\nmm\r\nRelocate_Yes\r\n0\r\n\r\n\r\n");
        inst.writeFile(out + "\\P1.GCD", "%\r\nG28\r\n");
        fixtures::MachineDesc m;
        m.tools = {fixtures::tool(1, 'A', "RO", 10)};
        // The program record has to follow the head, machine and tool, because SaveGcodeToServer
        // asks ReadSetupFile for it and a file that ends earlier fails the save.
        inst.writeFile(out + "\\P1.GMT", fixtures::gmtBytes(fixtures::gmtHead(m), m) +
                                             fixtures::bytesOf(NsGmtBlock1{}));
    }
    // Handlers run in the order they were queued, one for each window that opens.
    uitest::Driver driver;
};

TEST_F(ServerSaveWindowTest, SaveGcodeStoresThePatternAndAsksBeforeReplacing) {
    ServerSaveRequest request;
    request.command = kCmdServerSave;
    request.paths = {out + "\\P1.GCD"};
    {
        // The inner scope destroys this dialog before the stored files are checked and a second
        // dialog is made.
        CServerSaveDlg dialog(request);
        driver.then([&](uitest::Opened& w) {
            EXPECT_EQ(w.caption(), "STORDEX Save");
            expectNoFailures(
                uitest::checkControls(dialog,
                                      {{CServerSaveDlg::kIdcKeyManager, std::nullopt},
                                       {CServerSaveDlg::kIdcRestore, "&Restore Server Next Time"},
                                       {CServerSaveDlg::kIdcUnit, std::nullopt},
                                       {CServerSaveDlg::kIdcScheduleName, std::nullopt},
                                       {CServerSaveDlg::kIdcScheduleComment, std::nullopt},
                                       {CServerSaveDlg::kIdcSaveSchedule, "Save S&chedule"},
                                       {ui::kIdOk, "&Save G-code"},
                                       {ui::kIdCancel, "Cancel"}}),
                "dialog 171");
            for (int id : {CServerSaveDlg::kIdcSaveSchedule, CServerSaveDlg::kIdcScheduleName,
                           CServerSaveDlg::kIdcScheduleComment})
                EXPECT_FALSE(w.item(id).enabled()) << id;
            EXPECT_EQ(w.item(CServerSaveDlg::kIdcUnit).curSel(), 0); // "mm" in the settings
            EXPECT_EQ(w.item(CServerSaveDlg::kIdcRestore).check(), 1);
            w.screenshot("nstplan-server-save");
            w.click(ui::kIdOk);
        });
        EXPECT_EQ(dialog.doModal(), ui::kIdOk);
    }
    // The two stores run under different type codes, so the program and its information files land
    // in different numbered folders.
    EXPECT_TRUE(inst.fileExists("C:\\SERVER\\SRV1\\JOBS\\20\\P1.NCD"));
    EXPECT_TRUE(inst.fileExists("C:\\SERVER\\SRV1\\JOBS\\24\\P1.SIF"));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(sink.records().empty()) << sink.texts().front();

    // Again: the name is stored, the confirmation comes and "&No" skips it; the save ends OK.
    inst.writeFile("C:\\SERVER\\SRV1\\JOBS\\20\\P1.NCD", "old\r\n");
    CServerSaveDlg again(request);
    driver.then([](uitest::Opened& w) { w.click(ui::kIdOk); });
    // This second handler meets the confirmation, which opens while the first window is still
    // modal.
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Confirmation");
        w.click(CConfirmDlg::kIdcNo);
    });
    EXPECT_EQ(again.doModal(), ui::kIdOk);
    // The first save put the G28 program here, so finding "old" proves that the second one left
    // the file alone.
    EXPECT_EQ(inst.readFile("C:\\SERVER\\SRV1\\JOBS\\20\\P1.NCD"), "old\r\n");
}

TEST_F(ServerSaveWindowTest, ScheduleSectionStoresTheScheduleAfterItsProgram) {
    fixtures::SchDesc sch;
    sch.quantity = 4;
    sch.shelf = 3;
    // WriteScheduleFile looks for the .SCH beside the G-code. Its quantity 4 and shelf 3 come back
    // in the checks below.
    inst.writeFile(out + "\\P1.SCH", fixtures::schBytes(sch));
    ServerSaveRequest request;
    request.command = kCmdServerScheduleSave;
    request.schedule = true;
    request.scheduleName = "WEEK1";
    request.paths = {out + "\\P1.GCD"};
    CServerSaveDlg dialog(request);
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "STORDEX Schedule Save - G-code");
        for (int id : {CServerSaveDlg::kIdcSaveSchedule, CServerSaveDlg::kIdcScheduleName,
                       CServerSaveDlg::kIdcScheduleComment})
            EXPECT_TRUE(w.item(id).enabled()) << id;
        EXPECT_EQ(w.item(CServerSaveDlg::kIdcScheduleName).text(), "WEEK1");
        w.setText(CServerSaveDlg::kIdcScheduleComment, "Second shift");
        w.screenshot("nstplan-server-schedule-save");
        w.click(CServerSaveDlg::kIdcSaveSchedule);
    });
    EXPECT_EQ(dialog.doModal(), ui::kIdOk);
    EXPECT_TRUE(sink.records().empty()) << sink.texts().front();
    EXPECT_TRUE(inst.fileExists("C:\\SERVER\\SRV1\\JOBS\\20\\P1.NCD"));
    const std::string schedule = inst.readFile("C:\\SERVER\\SRV1\\JOBS\\23\\WEEK1.SCH");
    // rfind with position 0 tests for a prefix. The 4 after P1.NCD is the quantity from the .SCH
    // head.
    EXPECT_EQ(schedule.rfind("1,0\r\n,,C:\\VoxaPC\\CNC\\GprogSch,,,,\r\n"
                             "C:\\VoxaPC\\CNC\\GprogSch\\P1.NCD,4,",
                             0),
              0u)
        << schedule;
    // The tail of the pattern's line: shelf 3, a 0, the schedule's name and comment, and an empty
    // last field.
    EXPECT_NE(schedule.find(",3,0,WEEK1,Second shift,\r\n"), std::string::npos) << schedule;
    // The schedule's server and folder are kept with the settings as the window goes.
    const std::string settings = inst.readFile(inst.folder("FMS_DATA") + "StordexSave.ini");
    // The two lines take 4 + 2 + 4 + 2 = 12 characters, and they are the last ones
    // WriteServerSettings writes.
    EXPECT_EQ(settings.substr(settings.size() - 12), "SRV1\r\nJOBS\r\n") << settings;
}

} // namespace
