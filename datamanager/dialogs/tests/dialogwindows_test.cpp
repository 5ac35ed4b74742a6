// The data manager's small dialogs offscreen: every control there, visible, inside its dialog and
// carrying its label, driven by control id, with a screenshot each under build/screenshots/.
#include "datamanager/dialogs/choicedialogs.h"
#include "datamanager/dialogs/gcodelist.h"
#include "datamanager/dialogs/partsdialogs.h"
#include "datamanager/dialogs/setupsheet.h"
#include "datamanager/main/tests/planfixture.h"

#include "platform/ui/uitest.h"

#include <QTest>
#include <QWidget>

namespace {

using namespace plantest;
using namespace nstplan;

// Opens the real dialogs and works them as a user would, by control id. A test first queues a step
// with the driver and then calls doModal; the step runs on the opened window, checks its controls
// and ends it by a click or by closing, after which the test checks the result code and the values
// or files left behind. The step must be queued before doModal, since that call returns only when
// the dialog has ended. A pending count of zero at the end proves that the queued steps really
// ran.
class DialogWindowTest : public PlanTest {
  protected:
    void SetUp() override {
        PlanTest::SetUp();
        // Qt needs its application object before a widget is created, so this comes before a test
        // builds its dialog.
        uitest::ensureApplication();
    }
    // A .SCH with `count` part records, opened after its head.
    FILE* openSch(const fixtures::SchDesc& desc, int count, NsSchHead& head) {
        NsSchHead h = fixtures::schHead(desc);
        // The count must agree with the records written after the head, as the dialogs are given
        // it together with the open file.
        h.record_count = static_cast<std::int16_t>(count);
        std::string bytes = fixtures::bytesOf(h);
        // Values follow the record's number so that a row can be recognised: record 30 has
        // quantity 30 and a width of 100000 + 30000 thousandths, shown as 130.000.
        for (int i = 1; i <= count; ++i) {
            NsSchRecord r{};
            nsfield::setText(r.part_path, "C:\\KTV9R\\INP\\PART" + std::to_string(i));
            nsfield::setText(r.part_number, "PN-" + std::to_string(i));
            r.order_number = static_cast<std::int16_t>(i);
            r.quantity = i;
            // Only the last record is a filler, which gives one "F" number at a known row.
            r.filler = i == count ? 1 : 0;
            r.size_x = 100000 + 1000 * i;
            r.size_y = 50000;
            r.part_area = 5000000;
            bytes += fixtures::bytesOf(r);
        }
        inst.writeFile(out + "\\S.SCH", bytes);
        FILE* f = nullptr;
        // Leaves the handle after the head and fills the caller's head. The caller closes the
        // handle before the next call writes the same file again.
        EXPECT_EQ(NsOpen_r_NSTSCH(f, head, out + "\\S.SCH"), 1);
        return f;
    }
    // The list dialogs: the list and the OK button keep their places as the dialog is sized.
    static void expectListLayout(uitest::Opened& w, ui::ControlHost& host) {
        w.window()->resize(700, 420);
        // The new size reaches the child controls through events, so the event loop runs for a
        // moment before the places are measured.
        QTest::qWait(20);
        const ui::Rect client = host.clientRect();
        const ui::Rect list = host.item(kIdcListGrid).rect();
        // The list keeps 10 pixels to the left, top and right, and 60 below, where the OK button
        // stands with its own 10 pixel margin.
        EXPECT_EQ(list.left, 10);
        EXPECT_EQ(list.top, 10);
        EXPECT_EQ(list.right, client.width() - 10);
        EXPECT_EQ(list.bottom, client.height() - 60);
        const ui::Rect ok = host.item(ui::kIdOk).rect();
        EXPECT_EQ(ok.bottom, client.height() - 10);
        // Halving whole pixels can round the two centres differently, so a difference of one is
        // accepted.
        EXPECT_LE(std::abs((ok.left + ok.right) / 2 - client.width() / 2), 1);
    }
    // Holds the queued steps and runs them as dialogs open; a test with several dialogs relies on
    // their order.
    uitest::Driver driver;
};

TEST_F(DialogWindowTest, PartsListsOfBothKinds) {
    fixtures::SchDesc desc;
    // This kind of pattern has its own dialog class, though the caption and the number 141 are the
    // same for both.
    desc.shearPattern = true;
    NsSchHead head{};
    FILE* f = openSch(desc, 30, head);
    CPartsListDlg shear(f, head.record_count);
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting Data Manager - Parts List");
        expectNoFailures(
            uitest::checkControls(shear, {{kIdcListGrid, std::nullopt}, {ui::kIdOk, "OK"}}),
            "dialog 141, shear-line pattern");
        ui::Grid& g = shear.listGrid();
        // Thirty records and the title row make 31.
        EXPECT_EQ(g.rows(), 31);
        EXPECT_EQ(g.text(0, 1), "Part No.");
        EXPECT_EQ(g.shownText(30, 2), "130.000");
        w.screenshot("nstplan-parts-list");
        // Comes after the screenshot because it resizes the window.
        expectListLayout(w, shear);
        w.close(); // closing is OK
    });
    EXPECT_EQ(shear.doModal(), ui::kIdOk);
    // The test owns the file and closes it once the dialog has ended.
    NsClose_NSTSCH(f);

    // The same description is reused with the kind switched and a sheet size set, since the share
    // column needs the sheet's area.
    desc.shearPattern = false;
    desc.x = 1000;
    desc.y = 500;
    f = openSch(desc, 4, head);
    CSheetPartsDlg sheet(f, head);
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting Data Manager - Parts List");
        expectNoFailures(
            uitest::checkControls(sheet, {{kIdcListGrid, std::nullopt}, {ui::kIdOk, "OK"}}),
            "dialog 141, sheet pattern");
        ui::Grid& g = sheet.listGrid();
        EXPECT_EQ(g.text(0, 8), "Area");
        // The fourth of four records is the filler, so its order number carries the "F".
        EXPECT_EQ(g.text(4, 0), "4F");
        // One part of 5000 mm2 on a sheet of 1000 x 500 mm covers 1.0 %.
        EXPECT_EQ(g.shownText(1, 7), "1.0");
        w.screenshot("nstplan-sheet-parts");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(sheet.doModal(), ui::kIdOk);
    NsClose_NSTSCH(f);
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(DialogWindowTest, PartsStatusAndMaterialUsageOfASchedule) {
    // One results file serves both dialogs: the three part lines feed the status list and the two
    // material lines after them the usage list.
    inst.writeFile("C:\\KTV9R\\BATCH\\WEEK1.RES",
                   "6.10\r\nWEEK1,20240101,75.0,2,1,2,0\r\n"
                   "1,C:\\KTV9R\\INP\\BRACKET,BR,4,9\r\n"
                   "2,C:\\KTV9R\\INP\\PLATE,PL,9,4\r\n"
                   "3,C:\\KTV9R\\INP\\FILL,F1,0,3\r\n"
                   "SPCC,1.600,2500.000,1250.000,5.000,4,SPCC16,3\r\n"
                   "SUS,2.000,2000.000,1000.000,0.000,1,SUS20,1\r\n");
    CPartsStatusDlg status("WEEK1");
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting Data Manager - Parts Status");
        expectNoFailures(
            uitest::checkControls(status, {{kIdcListGrid, std::nullopt}, {ui::kIdOk, "OK"}}),
            "dialog 146");
        ui::Grid& g = status.listGrid();
        // Quantity 4 with 9 nested is 5 too many, while the next row has 9 wanted and 4 nested, so
        // 5 remain.
        EXPECT_EQ(g.text(1, 5), "+ 5");
        EXPECT_EQ(g.text(2, 5), "5");
        // The filler is on the third line of the file but is the first filler, hence "1F".
        EXPECT_EQ(g.text(3, 0), "1F");
        w.screenshot("nstplan-parts-status");
        expectListLayout(w, status);
        // The file column takes a third of the list's width.
        EXPECT_EQ(g.colWidth(1) / ui::kTwipsPerPixel, status.item(kIdcListGrid).rect().width() / 3);
        w.close();
    });
    // Closing the window counts as OK in this dialog too.
    EXPECT_EQ(status.doModal(), ui::kIdOk);

    CMaterialUsageDlg usage("WEEK1");
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting Data Manager - Material Usage");
        // The percentage is the 75.0 of the file's second line with a percent sign added.
        expectNoFailures(uitest::checkControls(usage, {{kIdcListGrid, std::nullopt},
                                                       {kIdcUsageLabel, "75.0%"},
                                                       {ui::kIdOk, "OK"}}),
                         "dialog 143");
        expectNoFailures(uitest::checkLabels(w.window(), {"Total Material Usage:"}), "dialog 143");
        ui::Grid& g = usage.listGrid();
        // Row 2 is the second material line, as row 0 holds the titles.
        EXPECT_EQ(g.text(2, 1), "SUS");
        EXPECT_EQ(g.text(1, 7), "SPCC16");
        w.screenshot("nstplan-material-usage");
        w.close();
    });
    EXPECT_EQ(usage.doModal(), ui::kIdOk);

    // An old version closes both at once.
    inst.writeFile("C:\\KTV9R\\BATCH\\OLD.RES", "1.00\r\nOLD 20240101 MM 0 0 0 0\r\n");
    CPartsStatusDlg oldStatus("OLD");
    // No step is queued here: the dialog ends by itself with Cancel, and the caller can tell that
    // nothing was shown.
    EXPECT_EQ(oldStatus.doModal(), ui::kIdCancel);
    CMaterialUsageDlg oldUsage("OLD");
    EXPECT_EQ(oldUsage.doModal(), ui::kIdCancel);
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(DialogWindowTest, GcodeList) {
    // The last line has no line end and must still be listed, which makes four lines.
    inst.writeFile(out + "\\p1.gcd", "%\r\nO0001\r\nN1 G92 X1270.0Y1270.0\r\nM30");
    CGcodeListDlg dialog(out + "\\p1.gcd");
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting Data Manager - G-code ");
        // The path was given in small letters and appears in capitals.
        expectNoFailures(
            uitest::checkControls(dialog, {{CGcodeListDlg::kIdcPath, "C:\\KTV9R\\OUT\\P1.GCD"},
                                           {CGcodeListDlg::kIdcLines, std::nullopt},
                                           {ui::kIdOk, "OK"}}),
            "dialog 135");
        ui::Control lines = w.item(CGcodeListDlg::kIdcLines);
        ASSERT_EQ(lines.count(), 4);
        EXPECT_EQ(lines.itemText(3), "M30");
        w.screenshot("nstplan-gcode-list");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(dialog.doModal(), ui::kIdOk);
}

TEST_F(DialogWindowTest, SetupSheetWritesOnOkOnly) {
    fixtures::SchDesc desc;
    desc.materialId = "SPCC16";
    pattern(out, "P1", desc, utc(2021, 1, 1));
    fixtures::MachineDesc m;
    NsGmtHead h = fixtures::gmtHead(m);
    h.sheet_x = 2500000;
    nsfield::setText(h.programmer, "SMITH");
    nsfield::setText(h.machine_name, "M1");
    const std::string bytes = fixtures::gmtBytes(h, m);
    // The original bytes are kept to compare with the file after Cancel and again after OK.
    inst.writeFile(out + "\\P1.GMT", bytes);

    CSetupSheetDlg cancelled(out + "\\P1.GMT", out + "\\P1.SCH");
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting Data Manager - Setup ");
        // A control with no expected text is still checked for being there and visible; only its
        // text is left open. Sizes never set in the head must read "0.000".
        expectNoFailures(uitest::checkControls(cancelled, {{SetupSheet::kIdcFile, std::nullopt},
                                                           {SetupSheet::kIdcSheetX, "2500.000"},
                                                           {SetupSheet::kIdcSheetY, "0.000"},
                                                           {SetupSheet::kIdcThickness, "0.000"},
                                                           {1024, "0.000"},
                                                           {1027, "0.000"},
                                                           {SetupSheet::kIdcMaterial, "SPCC"},
                                                           {SetupSheet::kIdcMaterialId, "SPCC16"},
                                                           {SetupSheet::kIdcMachineParameter, "M1"},
                                                           {SetupSheet::kIdcUnit, "METRIC"},
                                                           {SetupSheet::kIdcProgrammer, "SMITH"},
                                                           {SetupSheet::kIdcComment, ""},
                                                           {ui::kIdOk, "OK"},
                                                           {ui::kIdCancel, "Cancel"}}),
                         "dialog 132");
        expectNoFailures(
            uitest::checkLabels(w.window(),
                                {"File Name:", "X: ", "Y:", "Thickness:", "(1)", "(4)",
                                 "Material Type:", "ID:", "Machine Parameter:", "Eng/Meter:",
                                 "Programmer:", "Comment:", "(Max. 10 char.)", "(Max. 40 char.)"}),
            "dialog 132");
        // The block skip box exists but is hidden, which is why it is missing from the list of
        // visible controls above.
        EXPECT_FALSE(w.item(SetupSheet::kIdcBlockSkip).visible());
        w.screenshot("nstplan-setup");
        // The edit is made before Cancel so that the unchanged file below proves the text was
        // dropped.
        w.setText(SetupSheet::kIdcProgrammer, "OPER7");
        w.click(ui::kIdCancel);
    });
    EXPECT_EQ(cancelled.doModal(), ui::kIdCancel);
    EXPECT_EQ(inst.readFile(out + "\\P1.GMT"), bytes);

    // A new dialog on the same files, which the cancelled one left as they were.
    CSetupSheetDlg dialog(out + "\\P1.GMT", out + "\\P1.SCH");
    driver.then([&](uitest::Opened& w) {
        w.setText(SetupSheet::kIdcProgrammer, "OPER7");
        w.setText(SetupSheet::kIdcComment, "CHECKED");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(dialog.doModal(), ui::kIdOk);
    const std::string written = inst.readFile(out + "\\P1.GMT");
    // The programmer field is 10 bytes at offset 128, so five letters are followed by five zero
    // bytes; the comment starts at offset 78.
    EXPECT_EQ(written.substr(128, 10), "OPER7" + std::string(5, '\0'));
    EXPECT_EQ(written.substr(78, 7), "CHECKED");
    // From offset 138, just after the programmer field, the file must equal the original.
    EXPECT_EQ(written.substr(138), bytes.substr(138));
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(DialogWindowTest, OneQuestionDialogs) {
    // Starts at a value the dialog would not set, so the zero found after construction shows that
    // the constructor itself clears the caller's flag.
    int yesToAll = 7;
    CConfirmDlg confirm(&yesToAll, "P1\nThe file already exists in the database, do you want to "
                                   "replace existing one?");
    EXPECT_EQ(yesToAll, 0);
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Confirmation");
        expectNoFailures(uitest::checkControls(confirm, {{CConfirmDlg::kIdcText, std::nullopt},
                                                         {CConfirmDlg::kIdcYes, "&Yes"},
                                                         {CConfirmDlg::kIdcYesToAll, "Yes to &All"},
                                                         {CConfirmDlg::kIdcNo, "&No"}}),
                         "dialog 170");
        EXPECT_EQ(w.item(CConfirmDlg::kIdcText).text().substr(0, 3), "P1\n");
        w.screenshot("nstplan-confirm");
        w.click(CConfirmDlg::kIdcYesToAll);
    });
    // "Yes to All" returns the same code as "Yes"; only the flag tells the caller to stop asking.
    EXPECT_EQ(confirm.doModal(), ui::kIdOk);
    EXPECT_EQ(yesToAll, 1);
    // The flag is still 1 from the dialog before, so finding 0 after "Yes" and after "No" shows
    // that each new dialog resets it.
    for (const auto& [button, result] : {std::pair{CConfirmDlg::kIdcYes, ui::kIdOk},
                                         std::pair{CConfirmDlg::kIdcNo, ui::kIdCancel}}) {
        CConfirmDlg again(&yesToAll, "P2");
        // The button is copied under its own name because C++17 does not let a lambda capture a
        // structured binding directly.
        driver.then([button = button](uitest::Opened& w) { w.click(button); });
        EXPECT_EQ(again.doModal(), result);
        EXPECT_EQ(yesToAll, 0);
    }

    CDeleteModeDlg mode;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Delete file(s) in Schedule mode");
        expectNoFailures(uitest::checkControls(
                             mode, {{CDeleteModeDlg::kIdcFilesOnly, "Delete Schedule Files Only"},
                                    {CDeleteModeDlg::kIdcWithSheets,
                                     "Delete Schedule Files and Sheet Data Files"},
                                    {ui::kIdOk, "OK"},
                                    {ui::kIdCancel, "Cancel"}}),
                         "dialog 150");
        expectNoFailures(
            uitest::checkLabels(w.window(), {"Please Select a method for deleting file(s) "}),
            "dialog 150");
        // Deleting the sheet data files as well is the choice preset on opening.
        EXPECT_EQ(w.item(CDeleteModeDlg::kIdcWithSheets).check(), 1);
        w.screenshot("nstplan-delete-mode");
        w.click(CDeleteModeDlg::kIdcFilesOnly);
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(mode.doModal(), ui::kIdOk);
    EXPECT_EQ(mode.scheduleFilesOnly(), 1);
    // OK without touching the choice keeps that preset, so the result is 0.
    CDeleteModeDlg withSheets;
    driver.then([](uitest::Opened& w) { w.click(ui::kIdOk); });
    EXPECT_EQ(withSheets.doModal(), ui::kIdOk);
    EXPECT_EQ(withSheets.scheduleFilesOnly(), 0);

    CRenameDlg rename("P1");
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Rename ");
        expectNoFailures(uitest::checkControls(rename, {{CRenameDlg::kIdcName, "P1"},
                                                        {ui::kIdOk, "Rename"},
                                                        {ui::kIdCancel, "Cancel"}}),
                         "dialog 151");
        expectNoFailures(
            uitest::checkLabels(w.window(), {"Please enter new file name : ", "File Name:"}),
            "dialog 151");
        w.screenshot("nstplan-rename");
        // Blanks around the name are cut when it is taken over, while its mix of capitals and
        // small letters stays: "  Plx9 " gives "Plx9".
        w.setText(CRenameDlg::kIdcName, "  Plx9 ");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(rename.doModal(), ui::kIdOk);
    EXPECT_EQ(rename.newName(), "Plx9");

    CFileSelectDlg select("P1.GMT", "P1.LMT");
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting Data Manager-File Selection");
        expectNoFailures(uitest::checkControls(select, {{CFileSelectDlg::kIdcFirst, "P1.GMT"},
                                                        {CFileSelectDlg::kIdcSecond, "P1.LMT"},
                                                        {ui::kIdOk, "OK"},
                                                        {ui::kIdCancel, "Cancel"}}),
                         "dialog 133");
        expectNoFailures(uitest::checkLabels(w.window(), {"Please select a file "}), "dialog 133");
        // The first file is preset, so the step has to pick the second one to show that
        // firstChosen follows the click and becomes 0.
        EXPECT_EQ(w.item(CFileSelectDlg::kIdcFirst).check(), 1);
        w.screenshot("nstplan-file-selection");
        w.click(CFileSelectDlg::kIdcSecond);
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(select.doModal(), ui::kIdOk);
    EXPECT_EQ(select.firstChosen(), 0);
    // A step still waiting here would mean that one of the dialogs never opened.
    EXPECT_EQ(driver.pending(), 0u);
}

} // namespace
