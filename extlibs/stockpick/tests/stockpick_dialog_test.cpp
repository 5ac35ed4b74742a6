// Tests of the blank-sheet selection through its export, headless: the rows of the current
// material and thickness, the check column and its keys, Select All, Add and Edit through the
// sheet dialog, the OK checks and the stock list written, Cancel with its question, a broken list,
// the configuration sheet opened from the button, and the controls of both dialogs (with
// screenshots).
#include "extlibs/stockpick/nststockpick.h"
#include "extlibs/stockpick/stockpickdlg.h"

#include "datalib/nsdata.h"
#include "platform/ui/uitest.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using fixtures::SheetDesc;
using namespace stockpick;

// Sizes are given here in whole units, while the stock records hold thousandths: a thickness of
// 1.0 is stored as 1000. Quantity and shelf are not set, so the 10 and 0 that tests read back are
// SheetDesc's own defaults.
SheetDesc sheetStockpickDialog(const char* material, double thickness, double y = 1250.0,
                               bool selected = false, const char* id = "") {
    SheetDesc s;
    s.material = material;
    s.thickness = thickness;
    s.x = 2500.0;
    s.y = y;
    s.trim = 5.0;
    s.selected = selected;
    s.id = id;
    return s;
}

// Each test queues its window handlers with driver.then before it calls NstMatSl, which does not
// return until the dialog has closed. Handlers are used up in the order in which windows open, so
// a test that opens a second dialog queues the main window's handler first. googletest builds a
// new fixture object for each test, so the installation, the sink and the handler queue are not
// shared between tests.
class StockPickTest : public testing::Test {
  protected:
    // The default run is SPCC with thickness 1000, so only sheets built with "SPCC" and 1.0 are
    // listed. A test that needs another machine calls writeMachine again or removes NST.PR before
    // the run.
    void SetUp() override {
        uitest::ensureApplication();
        fixtures::writeSetup(inst, fixtures::setupRecord());
        writeMachine("SPCC", 1000, "XJ1000", 1525000);
    }

    // NST.PR with the run's material and thickness and the machine's model and Y size.
    void writeMachine(const char* material, std::int32_t thickness, const char* model,
                      std::int32_t sizeY) {
        // Value-initialised, so head fields that are not set below go into the file as zeros.
        NsNstPrHead head{};
        nsfield::setText(head.material, material);
        head.thickness = thickness;
        fixtures::MachineDesc desc;
        desc.model = model;
        std::string bytes = fixtures::nstPrBytes(head, desc);
        // The descriptor is given only the model, so the Y size is written over the finished
        // bytes, 30 bytes past the head. The offset is a plain number that the compiler cannot
        // check against the record: if the layout changes, it must change too. memcpy is used
        // because the position need not be aligned for an int32.
        std::memcpy(bytes.data() + sizeof(NsNstPrHead) + 30, &sizeY, sizeof sizeY);
        inst.writeFile(inst.folder("FMS_DATA") + "NST.PR", bytes);
    }
    void writeStock(const std::vector<SheetDesc>& sheets) {
        fixtures::writeStockSheets(inst, sheets);
    }
    std::string stockPath() const { return inst.folder("FMS_DATA") + "STOCKENROLL.DAT"; }
    std::vector<NsStockRecord> readStock() const { return fixtures::readStock(inst); }
    static CStockPickDlg& dialogOf(uitest::Opened& w) {
        auto* d = dynamic_cast<CStockPickDlg*>(w.host());
        EXPECT_NE(d, nullptr) << w.caption();
        return *d;
    }

    testsupport::Installation inst;
    // Collects the messages raised during a run and supplies the answers to questions. An answer
    // has to be scripted before the click that raises its question, because that click returns
    // only after the question has been answered.
    testsupport::RecordingSink sink;
    uitest::Driver driver;
};

// The sheets that do not belong to the run start out selected and the matching ones do not. The
// test therefore shows both that rows are filtered by material and thickness together, and that OK
// clears the marks of sheets that were not listed.
TEST_F(StockPickTest, ListsTheRunsSheetsAndStoresTheCheckedOne) {
    writeStock({sheetStockpickDialog("SPCC", 1.0, 1250.0, false, "A"),
                sheetStockpickDialog("SUS304", 1.0, 1250.0, true),
                sheetStockpickDialog("SPCC", 1.6, 1250.0, true),
                sheetStockpickDialog("SPCC", 1.0, 1500.0, false, "B"),
                sheetStockpickDialog("AL5052", 1.0, 1000.0, true),
                sheetStockpickDialog("SPCC", 1.0, 1219.2, false, "C")});
    const std::vector<NsStockRecord> before = readStock();
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Blank Sheet Selection");
        CStockPickDlg& d = dialogOf(w);
        ui::Grid& g = d.grid();
        // ASSERT returns from this lambda only, not from the test body, so the checks after
        // NstMatSl still run when it fails.
        ASSERT_EQ(d.shownRows(), 3);
        // One header row plus at least 25 sheet rows, even though only three are filled.
        EXPECT_EQ(d.gridRows(), 26);
        const char* ids[] = {"A", "B", "C"};
        const char* ys[] = {"1250.", "1500.", "1219.2"};
        // The record column holds the zero-based position in the stock file, counted over all its
        // sheets. Sheet "B" is the second row shown but the fourth in the file, hence "3".
        const char* records[] = {"0", "3", "5"};
        for (int row = 1; row <= 3; ++row) {
            SCOPED_TRACE(row);
            // Row numbers are padded to three digits; the fixed "00" prefix is right here only
            // because the rows stay below 10.
            EXPECT_EQ(g.text(row, kColNumber), "00" + std::to_string(row));
            EXPECT_EQ(g.text(row, kColMaterial), "SPCC");
            // The grid drops trailing zeros but keeps the decimal point, so 1.0 reads "1." and
            // 1219.2 stays "1219.2".
            EXPECT_EQ(g.text(row, kColThickness), "1.");
            EXPECT_EQ(g.text(row, kColSizeX), "2500.");
            EXPECT_EQ(g.text(row, kColSizeY), ys[row - 1]);
            EXPECT_EQ(g.text(row, kColTrim), "5.");
            EXPECT_EQ(g.text(row, kColQuantity), "10");
            EXPECT_EQ(g.text(row, kColShelf), "0");
            EXPECT_EQ(g.text(row, kColMaterialId), ids[row - 1]);
            EXPECT_EQ(g.text(row, kColRecord), records[row - 1]);
            EXPECT_EQ(g.checked(row, kColCheck), ui::CheckState::Unchecked);
        }
        EXPECT_EQ(g.text(4, kColMaterial), "");
        // Filler rows have no check box at all, which is a different state from an unchecked one.
        EXPECT_EQ(g.checked(4, kColCheck), ui::CheckState::None);
        EXPECT_TRUE(g.colHidden(kColRecord));
        EXPECT_EQ(g.text(0, kColThickness), "Thickness");
        EXPECT_EQ(g.row(), 1);
        EXPECT_EQ(g.col(), kColCheck);
        EXPECT_TRUE(d.item(kIdcGrid).hasFocus());
        uitest::clickCell(g, 1, kColCheck);
        EXPECT_EQ(g.checked(1, kColCheck), ui::CheckState::Checked);
        w.screenshot("blank-sheet-selection");
        w.click(ui::kIdOk);
    });
    // The queued handler runs inside this call. The result is 1 when the selection ends with OK
    // and 0 when it is cancelled.
    EXPECT_EQ(NstMatSl(nullptr), 1);
    // googletest evaluates the streamed text only when the expectation fails, so texts()[0] is not
    // read from an empty list.
    EXPECT_TRUE(sink.records().empty()) << sink.texts()[0];

    std::vector<NsStockRecord> after = readStock();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        // Records 1, 2 and 4 were selected before the run and were never shown, yet they must be 0
        // now: OK leaves marked only what was checked in this run.
        EXPECT_EQ(after[i].selected, i == 0 ? 1 : 0);
        NsStockRecord a = after[i], b = before[i];
        // With the flag levelled in both copies, the byte comparison proves that OK changed
        // nothing else in any record.
        a.selected = b.selected = 0;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    }
}

TEST_F(StockPickTest, EveryControlIsThereWithItsLabel) {
    writeStock({sheetStockpickDialog("SPCC", 1.0)});
    driver.then([&](uitest::Opened& w) {
        CStockPickDlg& d = dialogOf(w);
        // Each pair is a control and its expected text; the grid has no label, so it gets nullopt
        // in place of a text.
        std::vector<std::string> failures = uitest::checkControls(
            d, {{kIdcGrid, std::nullopt},
                {ui::kIdOk, "OK"},
                {ui::kIdCancel, "Cancel"},
                {kIdcSelectAll, "Select &All"},
                {kIdcDeselectAll, "De&select All"},
                {kIdcAdd, "A&dd"},
                {kIdcEdit, "&Edit"},
                {kIdcConfiguration, "&Configuration"},
                {kIdcHelpLine, "Press space bar or Click left mouse button on check box to "
                               "select the sheet\n"}});
        // ADD_FAILURE does not stop the handler, so every mismatch is reported and the clicks that
        // close the windows still happen.
        for (const std::string& f : failures)
            ADD_FAILURE() << "dialog 129: " << f;
        // This opens the Add dialog, and the second handler runs and closes it before the click
        // returns. Only then does the next line cancel the main dialog.
        w.click(kIdcAdd);
        w.click(ui::kIdCancel);
    });
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Add Blank Sheet");
        ui::ControlHost* h = w.host();
        ASSERT_NE(h, nullptr);
        // Material and thickness are filled in from the run, here with three decimals, unlike the
        // grid's "1.". The sizes start at 0, which OK refuses for Y, so the user has to enter
        // them.
        std::vector<std::string> failures = uitest::checkControls(*h, {{kIdcMaterial, "SPCC"},
                                                                       {kIdcThickness, "1.000"},
                                                                       {kIdcSizeX, "0"},
                                                                       {kIdcSizeY, "0"},
                                                                       {kIdcTrim, "0"},
                                                                       {kIdcQuantity, "1"},
                                                                       {kIdcShelf, "0"},
                                                                       {kIdcMaterialId, ""},
                                                                       {ui::kIdOk, "OK"},
                                                                       {ui::kIdCancel, "Cancel"}});
        for (const std::string& f : failures)
            ADD_FAILURE() << "dialog 131: " << f;
        w.screenshot("blank-sheet-add");
        w.click(ui::kIdCancel);
    });
    // The answer to the main dialog's cancel question, scripted before the run because the handler
    // does not do it.
    sink.script(notice::kIdYes);
    EXPECT_EQ(NstMatSl(nullptr), 0);
}

TEST_F(StockPickTest, NinetyNineCheckedPassAHundredAreRefused) {
    // All hundred sheets match the run and start out selected, so the limit is exceeded without a
    // single click.
    std::vector<SheetDesc> sheets(100, sheetStockpickDialog("SPCC", 1.0, 1250.0, true));
    writeStock(sheets);
    driver.then([&](uitest::Opened& w) {
        CStockPickDlg& d = dialogOf(w);
        EXPECT_EQ(d.shownRows(), 100);
        EXPECT_EQ(d.gridRows(), 101);
        w.click(ui::kIdOk);
        // The refusal leaves the dialog open, so the selection can be corrected and OK pressed
        // again in the same run.
        EXPECT_TRUE(w.visible());
        ASSERT_EQ(sink.records().size(), 1u);
        const notice::Message& m = sink.records()[0].message;
        EXPECT_EQ(m.text, "Number of selected sheet is over the limit.");
        EXPECT_EQ(m.caption, "Blank Sheet Selection");
        EXPECT_EQ(m.icon, notice::Icon::Information);
        // The hundredth row unchecked: 99 pass.
        uitest::clickCell(d.grid(), 100, kColCheck);
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(NstMatSl(nullptr), 1);
    std::vector<NsStockRecord> after = readStock();
    ASSERT_EQ(after.size(), 100u);
    // Grid row 99 is record 98 and row 100 is record 99, since every sheet is listed and records
    // count from zero.
    EXPECT_EQ(after[98].selected, 1);
    EXPECT_EQ(after[99].selected, 0);
}

TEST_F(StockPickTest, EmptyListRefusesOkAndCancelAsks) {
    // The only sheet is of another material, so nothing is listed. It is selected so that a cancel
    // that wrote the file the way OK does would show up as a cleared mark.
    writeStock({sheetStockpickDialog("SUS304", 1.0, 1250.0, true)});
    const std::string before = inst.readFile(stockPath());
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(dialogOf(w).shownRows(), 0);
        w.click(ui::kIdOk);
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{"Please select a sheet or press cancel to quit"});
        // No keeps the dialog; Yes ends it.
        sink.script(notice::kIdNo);
        w.click(ui::kIdCancel);
        EXPECT_TRUE(w.visible());
        sink.script(notice::kIdYes);
        // Escape takes the same path as the Cancel button, including the question.
        w.pressKey(ui::kKeyEscape);
    });
    EXPECT_EQ(NstMatSl(nullptr), 0);
    // One refusal of OK and two cancel questions, so records()[1] is the question that was
    // answered with No.
    ASSERT_EQ(sink.records().size(), 3u);
    const notice::Message& ask = sink.records()[1].message;
    EXPECT_EQ(ask.text, "Are you sure you want to cancel blank sheet selection?");
    EXPECT_EQ(ask.caption, "Confirm Cancel");
    EXPECT_EQ(ask.buttons, notice::Buttons::YesNo);
    EXPECT_EQ(ask.icon, notice::Icon::Question);
    // Cancelling writes nothing: the file is the same byte for byte and the unlisted sheet keeps
    // its mark.
    EXPECT_EQ(inst.readFile(stockPath()), before);
}

TEST_F(StockPickTest, TwentySixthRowGrowsTheGridByOne) {
    // The two sides of the boundary: 25 sheets just fill the initial 26 rows including the header,
    // and 26 need a 27th.
    for (int n : {25, 26}) {
        SCOPED_TRACE(n);
        writeStock(
            std::vector<SheetDesc>(static_cast<std::size_t>(n), sheetStockpickDialog("SPCC", 1.0)));
        // The handler captures n by reference, which holds because NstMatSl runs it within the
        // same pass of the loop.
        driver.then([&](uitest::Opened& w) {
            EXPECT_EQ(dialogOf(w).gridRows(), n == 25 ? 26 : 27);
            w.click(kIdcSelectAll);
            w.click(ui::kIdOk);
        });
        EXPECT_EQ(NstMatSl(nullptr), 1);
    }
}

TEST_F(StockPickTest, CheckColumnHoldsTheCursorAndTakesTheSpaceBar) {
    writeStock({sheetStockpickDialog("SPCC", 1.0), sheetStockpickDialog("SPCC", 1.0),
                sheetStockpickDialog("SPCC", 1.0)});
    driver.then([&](uitest::Opened& w) {
        ui::Grid& g = dialogOf(w).grid();
        // A click on another column brings the cursor back to the check column of that row.
        uitest::clickCell(g, 2, kColSizeX);
        EXPECT_EQ(g.row(), 2);
        EXPECT_EQ(g.col(), kColCheck);
        EXPECT_EQ(g.checked(2, kColCheck), ui::CheckState::Unchecked);
        // Below the shown rows: back to the last one.
        uitest::clickCell(g, 10, kColMaterial);
        EXPECT_EQ(g.row(), 3);
        EXPECT_EQ(g.col(), kColCheck);
        // The highlight moves with the corrected cursor, so row 10 does not stay selected.
        EXPECT_EQ(g.selectedRows(), std::vector<int>{3});
        uitest::pressKey(g, ui::kKeySpace);
        EXPECT_EQ(g.checked(3, kColCheck), ui::CheckState::Checked);
        // Texts cannot be edited.
        EXPECT_FALSE(uitest::editCell(g, 1, kColMaterial, "SUS304"));
        EXPECT_EQ(g.text(1, kColMaterial), "SPCC");
        // Select All and Deselect All.
        w.click(kIdcSelectAll);
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(g.checked(row, kColCheck), ui::CheckState::Checked);
        // Select All must stop at the last shown sheet; a check box on a filler row would have no
        // record behind it.
        EXPECT_EQ(g.checked(4, kColCheck), ui::CheckState::None);
        w.click(kIdcDeselectAll);
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(g.checked(row, kColCheck), ui::CheckState::Unchecked);
        // Exactly one box has to be checked again before OK, because Deselect All has just cleared
        // them.
        uitest::pressKey(g, ui::kKeySpace);
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(NstMatSl(nullptr), 1);
    std::vector<NsStockRecord> after = readStock();
    // The sum shows that one sheet is stored as selected without tying the test to which one.
    EXPECT_EQ(after[0].selected + after[1].selected + after[2].selected, 1);
}

TEST_F(StockPickTest, AddAppendsACheckedSheet) {
    writeStock(
        {sheetStockpickDialog("SUS304", 1.0, 1250.0, true), sheetStockpickDialog("SPCC", 1.0)});
    driver.then([&](uitest::Opened& w) {
        CStockPickDlg& d = dialogOf(w);
        // The click returns after the second handler has filled in and accepted the Add dialog, so
        // the new row can be checked straight away.
        w.click(kIdcAdd);
        EXPECT_EQ(d.shownRows(), 2);
        ui::Grid& g = d.grid();
        EXPECT_EQ(g.row(), 2);
        EXPECT_EQ(g.col(), kColCheck);
        // The new sheet arrives already checked, with the cursor on it; no click in the grid is
        // needed to select it.
        EXPECT_EQ(g.checked(2, kColCheck), ui::CheckState::Checked);
        EXPECT_EQ(g.text(2, kColSizeX), "3048.");
        EXPECT_EQ(g.text(2, kColSizeY), "1524.");
        EXPECT_EQ(g.text(2, kColTrim), "2.5");
        EXPECT_EQ(g.text(2, kColMaterialId), "NEW-SHEET");
        // The file held records 0 and 1, so the appended sheet gets index 2, although it is also
        // the second row shown.
        EXPECT_EQ(g.text(2, kColRecord), "2");
        w.click(ui::kIdOk);
    });
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Add Blank Sheet");
        w.setText(kIdcSizeX, "3048");
        w.setText(kIdcSizeY, "0");
        w.setText(kIdcTrim, "2.5");
        w.setText(kIdcQuantity, "3");
        w.setText(kIdcShelf, "4");
        w.setText(kIdcMaterialId, "NEW-SHEET");
        w.click(ui::kIdOk); // Y of 0 is refused
        EXPECT_TRUE(w.visible());
        // After the refusal the focus is on the field at fault and the other entries are kept, so
        // correcting Y alone is enough.
        EXPECT_TRUE(w.item(kIdcSizeY).hasFocus());
        w.setText(kIdcSizeY, "1524");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(NstMatSl(nullptr), 1);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Please enter a number between 0.001 and 10000."});
    std::vector<NsStockRecord> after = readStock();
    ASSERT_EQ(after.size(), 3u);
    NsStockRecord r = after[2];
    EXPECT_EQ(nsfield::str(r.material), "SPCC");
    EXPECT_EQ(r.thickness, 1000);
    // Entries are stored in thousandths: "3048" becomes 3048000 and a trim of "2.5" becomes 2500.
    EXPECT_EQ(r.sheet_x, 3048000);
    EXPECT_EQ(r.sheet_y, 1524000);
    EXPECT_EQ(r.trim, 2500);
    EXPECT_EQ(r.quantity, 3);
    EXPECT_EQ(r.shelf, 4);
    EXPECT_EQ(r.selected, 1);
    // The SUS304 sheet was selected at the start and was not listed, so OK cleared it.
    EXPECT_EQ(after[0].selected, 0);
}

// The run's sheets lie at records 1 and 3 with others around them. Row 2 must therefore lead to
// record 3 through the record column; using the row number as an index would change a neighbour.
TEST_F(StockPickTest, EditChangesTheRightRecordBetweenOthers) {
    writeStock({sheetStockpickDialog("SUS304", 1.0, 1250.0, true, "S1"),
                sheetStockpickDialog("SPCC", 1.0, 1250.0, true, "P1"),
                sheetStockpickDialog("AL5052", 2.0, 1000.0, false, "A1"),
                sheetStockpickDialog("SPCC", 1.0, 1500.0, false, "P2"),
                sheetStockpickDialog("SUS304", 3.0, 1250.0, false, "S2")});
    driver.then([&](uitest::Opened& w) {
        CStockPickDlg& d = dialogOf(w);
        ui::Grid& g = d.grid();
        // Two rows highlighted: Edit refuses.
        g.select(1, kColCheck, 2, kColCheck);
        w.click(kIdcEdit);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{"Please select single line to edit"});
        EXPECT_EQ(sink.records()[0].message.icon, notice::Icon::Information);
        // A double click on the second shown row edits it.
        uitest::doubleClickCell(g, 2, kColSizeX);
        EXPECT_EQ(g.text(2, kColSizeX), "2000.");
        EXPECT_EQ(g.text(2, kColSizeY), "1000.5");
        EXPECT_EQ(g.text(2, kColMaterialId), "P2-EDITED");
        w.click(ui::kIdOk);
    });
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Edit Blank Sheet");
        // The dialog shows a whole number without the trailing point that the grid would give it
        // ("1500.").
        EXPECT_EQ(w.item(kIdcSizeY).text(), "1500");
        EXPECT_EQ(w.item(kIdcMaterialId).text(), "P2");
        EXPECT_EQ(w.item(kIdcQuantity).text(), "10");
        w.setText(kIdcSizeX, "2000");
        w.setText(kIdcSizeY, "1000.5");
        w.setText(kIdcQuantity, "7");
        w.setText(kIdcShelf, "3");
        w.setText(kIdcMaterialId, "P2-EDITED");
        w.screenshot("blank-sheet-edit");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(NstMatSl(nullptr), 1);
    std::vector<NsStockRecord> after = readStock();
    ASSERT_EQ(after.size(), 5u);
    NsStockRecord r = after[3];
    EXPECT_EQ(r.sheet_x, 2000000);
    EXPECT_EQ(r.sheet_y, 1000500);
    EXPECT_EQ(r.quantity, 7);
    EXPECT_EQ(r.shelf, 3);
    EXPECT_EQ(nsfield::str(r.material_id), "P2-EDITED");
    // The records on both sides of the edited one keep their identity, and the one before it also
    // keeps its Y size.
    EXPECT_EQ(nsfield::str(after[2].material_id), "A1");
    EXPECT_EQ(after[2].sheet_y, 1000000);
    EXPECT_EQ(nsfield::str(after[4].material_id), "S2");
}

TEST_F(StockPickTest, SheetLongerThanAnLMachineAsksFirst) {
    // Replaces the NST.PR from SetUp. The sheet's Y of 1525.0 is 1525000 in thousandths, 25000
    // over this machine's 1500000.
    writeMachine("SPCC", 1000, "LC3015L", 1500000);
    writeStock({sheetStockpickDialog("SPCC", 1.0, 1525.0, true)});
    driver.then([&](uitest::Opened& w) {
        sink.script(notice::kIdNo);
        w.click(ui::kIdOk);
        // No returns to the dialog with the selection intact, so the next OK asks the same
        // question again; that makes two messages in all.
        EXPECT_TRUE(w.visible());
        sink.script(notice::kIdYes);
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(NstMatSl(nullptr), 1);
    std::vector<std::string> texts = sink.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "You have selected blank sheet that is larger than the machine size in "
                        "Y.\nDo you want to continue?");
    EXPECT_EQ(sink.records()[0].message.buttons, notice::Buttons::YesNo);
    EXPECT_EQ(readStock()[0].selected, 1);
}

// The original ended the whole host program here.
TEST_F(StockPickTest, BrokenListEndsTheDialogAndKeepsTheFile) {
    // Only two records go into the file, while the count given with them is 1000000, so the list
    // cannot be read as announced.
    std::vector<NsStockRecord> two = {fixtures::stockRecord(sheetStockpickDialog("SPCC", 1.0)),
                                      fixtures::stockRecord(sheetStockpickDialog("SPCC", 1.0))};
    inst.writeFile(stockPath(), fixtures::countedFile(two, 1000000));
    const std::string before = inst.readFile(stockPath());
    // No handler is queued, since the run has to end before there is a dialog to drive.
    EXPECT_EQ(NstMatSl(nullptr), 0); // no window opens
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_NE(sink.texts()[0].find("broken file"), std::string::npos) << sink.texts()[0];
    EXPECT_EQ(inst.readFile(stockPath()), before);
}

TEST_F(StockPickTest, MissingMachineIsReportedAndTheListStaysEmpty) {
    writeStock({sheetStockpickDialog("SPCC", 1.0)});
    // SetUp has already written the file, so it is removed here. inst.host turns the
    // installation's path into one that std::filesystem can use.
    std::filesystem::remove(inst.host(inst.folder("FMS_DATA") + "NST.PR"));
    std::vector<std::string> texts;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(dialogOf(w).shownRows(), 0);
        // Copied before the cancel click, because the cancel question would otherwise be the last
        // text in the list.
        texts = sink.texts();
        sink.script(notice::kIdYes);
        w.click(ui::kIdCancel);
    });
    EXPECT_EQ(NstMatSl(nullptr), 0);
    // The library's pending error, then the selection's own text. (A run before this one in the
    // same process may have left its second failed reading pending; it is reported first.)
    ASSERT_GE(texts.size(), 2u);
    // Counted from the end, since an extra message may come first; the size check above keeps the
    // index in range.
    EXPECT_EQ(texts[texts.size() - 2], "Data library error 9302 (-2, 0)");
    EXPECT_EQ(texts.back(), "NstStockPick - fail to read NST.PR");
}

TEST_F(StockPickTest, ConfigurationButtonOpensTheSheetLockedForTheBlankSheetSelection) {
    writeStock({sheetStockpickDialog("SPCC", 1.0, 1250.0, true)});
    fixtures::writeFnConf(inst, fixtures::fnConfRecord());
    const std::string setupBefore = inst.readFile(inst.folder("FMS_DATA") + "NSTSETUP.DAT");
    driver.then([&](uitest::Opened& w) {
        w.click(kIdcConfiguration);
        // Reached after the configuration sheet has closed: the list is still there with its one
        // row and OK works as usual.
        EXPECT_EQ(dialogOf(w).shownRows(), 1);
        w.click(ui::kIdOk);
    });
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting Configuration");
        ui::PropertySheet* s = w.sheet();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->activePage()->title(), "System");
        EXPECT_FALSE(w.item(1192).enabled()); // nest type: mode 1
        EXPECT_FALSE(w.item(1278).enabled()); // "&Reset"
        EXPECT_TRUE(w.item(1105).enabled());  // "Time Study" stays
        // Leaving by Cancel is what allows the test to demand an unchanged NSTSETUP.DAT at the
        // end.
        s->pressCancel();
    });
    EXPECT_EQ(NstMatSl(nullptr), 1);
    EXPECT_TRUE(sink.records().empty()) << sink.texts()[0];
    // Expectations in a handler that never ran would go unnoticed; an empty queue proves that both
    // windows really opened.
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(inst.readFile(inst.folder("FMS_DATA") + "NSTSETUP.DAT"), setupBefore);
}

} // namespace
