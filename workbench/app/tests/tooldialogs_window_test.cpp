// The tool information dialogs offscreen, driven by control id, on the tool job of
// toolsfixture.h: Tool Information (its controls, the enabling at opening, the used tools handed
// to the tool-change component, the way to the Quadrant dialog), Quadrant (the grid's columns and
// rows, the two list columns, the choosers of highlighted rows on a right click, Reset, Print, OK
// and Cancel) and Nested Parts List (the grid of the three quantity kinds, no edits, the wheel);
// each with a screenshot.
#include "workbench/app/entrydialogs.h"
#include "workbench/app/tests/dialogchecks.h"
#include "workbench/app/tooldialogs.h"

#include "extlibs/stockpick/gridcells.h"

#include "workbench/entry/partsdata.h"
#include "workbench/results/hitorderqud.h"
#include "workbench/results/tests/resultsfixture.h"
#include "workbench/results/tests/toolsfixture.h"

#include "datalib/nsdata.h"
#include "outside/kwbtoolchange/kwbtoolchange.h"
#include "platform/ui/uitest.h"
#include "testsupport/recordingstub.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace workbench;
using dialogtest::expectNoFailures;

// Works the three tool dialogs on one small job and checks their grids, the stored quadrant file
// and the messages raised. Callbacks are queued before the call that opens a window; for a window
// opened from another, the callback is queued inside the first one. The selected patterns and the
// used-tool table are global state, so select() and, for Quadrant, prepareQuadrant() have to run
// before the dialog. This list gets one entry each time Tool Information hands over its tools.
std::vector<std::vector<int>> shownTools;

int recordShownTools(void*, int, const _tools* tools, int, const char*, const char*) {
    std::vector<int> numbers;
    // The table ends at the first tool number 0 or when it is full. The numbers are copied, so the
    // test does not depend on the table after the call.
    for (int i = 0; i < kNsToolTableSize && tools[i].tool_no != 0; ++i)
        numbers.push_back(tools[i].tool_no);
    shownTools.push_back(numbers);
    return 0;
}

class ToolDialogsWindowTest : public resultstest::ResultsTest {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        ResultsTest::SetUp();
        ResetWorkbenchEntryState();
        ClearHitOrderSettings();
        ClearUsedToolList(UsedTools());
        // The base class has set up the installation by now; the machine is read before the job is
        // written.
        ASSERT_EQ(NsReadCurMachine(), 1);
        toolstest::writeToolJob(inst);
        // Stops here if the job was not read, since the grid texts and quantities expected below
        // rest on these four parts.
        ASSERT_EQ(NestedParts().count(), 4);
        shownTools.clear();
        SetKWBUsedToolSource(recordShownTools);
    }
    void TearDown() override {
        // Taken out first, so that no later test reports into this list.
        SetKWBUsedToolSource(nullptr);
        ClearHitOrderSettings();
        ClearUsedToolList(UsedTools());
        ResetWorkbenchEntryState();
        ResultsTest::TearDown();
    }
    // Replaces the whole selection rather than adding to it. Indexes count from zero, so
    // select({0}) marks pattern 1.
    void select(std::initializer_list<int> patterns) {
        for (NsPtrnRecord& r : Patterns().records)
            r.present = 0;
        for (int p : patterns)
            Patterns().records[static_cast<std::size_t>(p)].present = 1;
    }
    // The cells of a grid row, '|' between them.
    static std::string rowText(ui::Grid& g, int row) {
        std::string line;
        // The bar goes before each cell but the first, so an empty row of twelve columns reads as
        // eleven bars.
        for (int c = 0; c < g.cols(); ++c)
            line += (c ? "|" : "") + g.text(row, c);
        return line;
    }
    static void expectColumns(ui::Grid& g, const std::vector<std::string>& heads,
                              const std::vector<int>& widths) {
        // Has to stop on a mismatch, because the loop uses the column number as an index into both
        // lists.
        ASSERT_EQ(g.cols(), static_cast<int>(heads.size()));
        for (int c = 0; c < g.cols(); ++c) {
            EXPECT_EQ(g.text(0, c), heads[static_cast<std::size_t>(c)]);
            // Whole pixels of 15 twips.
            EXPECT_NEAR(g.colWidth(c), widths[static_cast<std::size_t>(c)], ui::kTwipsPerPixel - 1)
                << c;
        }
    }

    uitest::Driver driver;
};

} // namespace

TEST_F(ToolDialogsWindowTest, ToolInformationShowsTheToolsOfOneAllOrTheSelectedPatterns) {
    const std::vector<uitest::ExpectedControl> controls = {
        {kIdcOnePattern, "&One Pattern"},    {kIdcAllPattern, "&All Pattern"},
        {kIdcSelectedPatterns, "&Selected"}, {kIdcToolPriority, "&Priority"},
        {kIdcToolQuadrant, "&Quadrant"},     {ui::kIdCancel, "&Close"}};
    // Nothing selected: the buttons of the selected patterns are off.
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Tool Information");
        expectNoFailures(uitest::checkControls(*w.host(), controls), "dialog 148");
        for (int id : {kIdcSelectedPatterns, kIdcToolPriority, kIdcToolQuadrant})
            EXPECT_FALSE(w.item(id).enabled()) << id;
        EXPECT_TRUE(w.item(kIdcOnePattern).enabled());
        w.screenshot("tool-information");
        w.click(kIdcOnePattern);
        w.click(kIdcAllPattern);
        w.click(ui::kIdCancel);
    });
    // The number counts from zero too: this call shows tool 27 for "One", while select({0}) below
    // leads to tools 14 and 5.
    EXPECT_EQ(ShowToolInformation(1), ui::kIdCancel);
    EXPECT_EQ(shownTools, (std::vector<std::vector<int>>{{27}, {27, 14, 5}}));

    // Pattern 1 selected: "&Selected" shows its tools, "&Quadrant" opens the Quadrant dialog on
    // them.
    select({0});
    // Drops the two lists of the first run, so that just the one from "Selected" remains.
    shownTools.clear();
    driver.then([&](uitest::Opened& w) {
        for (int id : {kIdcSelectedPatterns, kIdcToolPriority, kIdcToolQuadrant})
            EXPECT_TRUE(w.item(id).enabled()) << id;
        w.click(kIdcSelectedPatterns);
        // Queued before the click on "Quadrant", because that click opens the second dialog and
        // returns only when it has closed.
        driver.then([&](uitest::Opened& q) {
            EXPECT_EQ(q.caption(), "Quadrant");
            ui::Grid* g = q.grid(kIdcQuadrantGrid);
            ASSERT_NE(g, nullptr);
            // Tool numbers are right-aligned in three characters, so 14 has one leading blank and
            // 5 has two.
            EXPECT_EQ(g->text(1, 0), " 14");
            EXPECT_EQ(g->text(2, 0), "  5");
            EXPECT_EQ(g->text(3, 0), "");
            q.click(ui::kIdCancel);
        });
        w.click(kIdcToolQuadrant);
        w.click(ui::kIdCancel);
    });
    ShowToolInformation(2);
    // "Selected" follows the marked patterns, not the pattern number 2 passed in.
    EXPECT_EQ(shownTools, (std::vector<std::vector<int>>{{14, 5}}));
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(ToolDialogsWindowTest, QuadrantGridEditsTheSlotsOfTheUsedTools) {
    select({2});
    ToolInformationDocument tools(0);
    // RunQuadrantDialog2 takes no argument; the tools it shows are the ones prepared here from the
    // selected patterns.
    ASSERT_TRUE(tools.prepareQuadrant());
    testsupport::linkStub(inst, "PagePrint");
    std::string qud;
    NsMakeHitOrderQudPath(qud);
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Quadrant");
        expectNoFailures(uitest::checkControls(*w.host(), {{kIdcQuadrantGrid, std::nullopt},
                                                           {ui::kIdOk, "OK"},
                                                           {ui::kIdCancel, "Cancel"},
                                                           {kIdcQuadrantPrint, "&Print"},
                                                           {kIdcQuadrantReset, "&Reset"}}),
                         "dialog 149");
        ui::Grid& g = *w.grid(kIdcQuadrantGrid);
        expectColumns(g,
                      {"No.", "Quad", "HVS", "AI", "Key", "Size", "Type", "X-size", "Y-size",
                       "Angle", "Radius", "SP-file"},
                      {700, 600, 500, 380, 500, 500, 500, 700, 700, 700, 700, 1200});
        // One heading row and ten more, although only three tools are in use; the rest stay empty.
        EXPECT_EQ(g.rows(), 11);
        EXPECT_EQ(rowText(g, 1), " 27|0| ||K|B|RO|10.000|0.000|0.000|0.000|");
        EXPECT_EQ(rowText(g, 3), "  5|0| ||K|B|RO|10.000|0.000|0.000|0.000|");
        EXPECT_EQ(rowText(g, 4), "|||||||||||");
        w.screenshot("quadrant");

        // Only the two list columns of tool rows are edited; the row shows the letter chosen.
        EXPECT_TRUE(uitest::editCell(g, 1, 1, "3  start from Top Left "));
        EXPECT_TRUE(uitest::editCell(g, 2, 2, "V  vertical"));
        EXPECT_EQ(g.text(1, 1), "3");
        EXPECT_EQ(g.text(2, 2), "V");
        EXPECT_FALSE(uitest::editCell(g, 1, 3, "AI"));
        EXPECT_FALSE(uitest::editCell(g, 1, 4, "X"));
        // Row 4 holds no tool, so even a list column refuses the edit.
        EXPECT_FALSE(uitest::editCell(g, 4, 1, "1  start from Bottom Left"));

        // Rows past the tools do not stay selected.
        SelectGridRange(g, 2, 1, 5, 2);
        EXPECT_EQ(g.selectedRows(), (std::vector<int>{2, 3}));

        // A right click on column 1 gives the highlighted tools the quadrant chosen.
        driver.then([](uitest::Opened& c) {
            EXPECT_EQ(c.caption(), "Nesting");
            expectNoFailures(
                uitest::checkLabels(c.window(), {"Change quadrant of highlighted tools"}),
                "dialog 165");
            // The ids of the quadrant buttons run on from kIdcQuadrant0, so adding 4 picks
            // quadrant 4.
            c.click(kIdcQuadrant0 + 4);
            c.click(ui::kIdOk);
        });
        uitest::clickCell(g, 2, 1, ui::kRightButton);
        // Row 1 was not highlighted and keeps the 3 edited before; rows 2 and 3 both take the 4.
        EXPECT_EQ(g.text(1, 1), "3");
        EXPECT_EQ(g.text(2, 1), "4");
        EXPECT_EQ(g.text(3, 1), "4");
        // On column 2 the direction chooser; Cancel there changes nothing.
        SelectGridRange(g, 1, 1, 3, 2);
        driver.then([](uitest::Opened& c) {
            expectNoFailures(uitest::checkLabels(c.window(), {"Change HVS of highlighted tools"}),
                             "dialog 166");
            c.click(kIdcHvsSectioning);
            c.click(ui::kIdCancel);
        });
        uitest::clickCell(g, 1, 2, ui::kRightButton);
        EXPECT_EQ(g.text(2, 2), "V");
        EXPECT_EQ(g.text(1, 2), " ");
        driver.then([](uitest::Opened& c) {
            c.click(kIdcHvsHorizontal);
            c.click(ui::kIdOk);
        });
        // The highlight has survived the cancelled chooser, so this click changes rows 1 to 3 at
        // once, the V of row 2 included.
        uitest::clickCell(g, 1, 2, ui::kRightButton);
        EXPECT_EQ(rowText(g, 3), "  5|4|H||K|B|RO|10.000|0.000|0.000|0.000|");
        w.screenshot("quadrant-edited");

        // Print: the list file handed to PagePrint.
        w.click(kIdcQuadrantPrint);
        EXPECT_EQ(testsupport::stubLines(inst),
                  std::vector<std::string>{"PagePrint " + temp("NstPrint.txt") + " /p"});
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(RunQuadrantDialog2(), ui::kIdOk);
    NsHitOrderQud stored;
    // Read back from the file, which shows that OK stored the edits: tool 27 with quadrant 3,
    // tools 14 and 5 with quadrant 4, and H for all three.
    ASSERT_EQ(NsReadHitOrderQud(qud, stored), 1);
    std::vector<std::string> records;
    for (const NsHitOrderQudRecord& r : stored.records)
        records.push_back(std::to_string(r.tool_no) + ":" + std::to_string(int(r.quadrant)) +
                          std::string(1, r.hvs));
    EXPECT_EQ(records, (std::vector<std::string>{"27:3H", "14:4H", "5:4H"}));

    // Reset, then Cancel: the file stays as it was.
    const std::string before = inst.readFile(qud);
    driver.then([](uitest::Opened& w) {
        ui::Grid& g = *w.grid(kIdcQuadrantGrid);
        w.click(kIdcQuadrantReset);
        // Reset puts the first row back to 0 and blank in the grid alone; the stored file is
        // written by OK.
        EXPECT_EQ(rowText(g, 1), " 27|0| ||K|B|RO|10.000|0.000|0.000|0.000|");
        w.click(ui::kIdCancel);
    });
    EXPECT_EQ(RunQuadrantDialog2(), ui::kIdCancel);
    EXPECT_EQ(inst.readFile(qud), before);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(ToolDialogsWindowTest, QuadrantOkThatCannotWriteSaysSoAndCloses) {
    select({0});
    ToolInformationDocument tools(0);
    ASSERT_TRUE(tools.prepareQuadrant());
    std::string qud;
    NsMakeHitOrderQudPath(qud);
    // A folder where the file should be.
    std::filesystem::create_directories(inst.host(qud));
    driver.then([](uitest::Opened& w) { w.click(ui::kIdOk); });
    EXPECT_EQ(RunQuadrantDialog2(), ui::kIdOk);
    // Has to be an ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().back(), "Can't save QUADRANT data");
}

TEST_F(ToolDialogsWindowTest, NestedPartsListOfOneAllOrTheSelectedPatterns) {
    // Marks patterns 1 and 2 for the "Selected" button; the dialog itself opens on "One".
    select({0, 1});
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nested Parts List");
        expectNoFailures(uitest::checkControls(*w.host(), {{kIdcNestedPartsGrid, std::nullopt},
                                                           {kIdcPartsOne, "One"},
                                                           {kIdcPartsAll, "All"},
                                                           {kIdcPartsSelected, "Selected"},
                                                           {ui::kIdOk, "Close"}}),
                         "dialog 145");
        EXPECT_EQ(w.item(kIdcPartsOne).check(), 1);
        ui::Grid& g = *w.grid(kIdcNestedPartsGrid);
        expectColumns(g, {"No.", "File Name", "Parts No.", "Qnty", "Bin"},
                      {500, 2800, 1800, 600, 600});
        EXPECT_EQ(g.rows(), 11);
        EXPECT_EQ(rowText(g, 1), "  1|PART2 (R)|COVER-B|3|0");
        EXPECT_EQ(rowText(g, 2), "||||");
        EXPECT_FALSE(uitest::editCell(g, 1, 1, "OTHER"));
        w.screenshot("nested-parts-list");

        w.click(kIdcPartsAll);
        EXPECT_EQ(rowText(g, 1), "  1|PART1|BRACKET-A|5|3");
        EXPECT_EQ(rowText(g, 2), "  2|PART2|COVER-B|15|0");
        // Parts marked (R) have a row of their own: 6 here, not added to the 15 of PART2.
        EXPECT_EQ(rowText(g, 3), "  3|PART2 (R)|COVER-B|6|0");
        w.click(kIdcPartsSelected);
        // Only 2 of the 5 pieces of PART1 lie on the two marked patterns, and PART2 without (R)
        // drops out.
        EXPECT_EQ(rowText(g, 1), "  1|PART1|BRACKET-A|2|3");
        EXPECT_EQ(rowText(g, 2), "  2|PART2 (R)|COVER-B|6|0");
        EXPECT_EQ(rowText(g, 3), "||||");
        // The list rebuilt the used tools of its patterns.
        EXPECT_EQ(UsedTools().count, 3);
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(ShowNestedPartsList(1), ui::kIdOk);

    // More than ten quantity records: a row for each; the wheel moves one row a notch.
    std::vector<NsQntyRecord> records;
    // Twenty records spread evenly over four parts, five for each.
    for (int i = 0; i < 20; ++i)
        records.push_back(fixtures::qntyRecord(1, 1 + i % 4, 1));
    fixtures::writeQnty(inst, records);
    driver.then([](uitest::Opened& w) {
        ui::Grid& g = *w.grid(kIdcNestedPartsGrid);
        EXPECT_EQ(g.rows(), 21);
        // The records of one part are added up: 20 / 4 = 5. The grid's size still follows the
        // number of records, so the rows after the fourth part are spare.
        EXPECT_EQ(rowText(g, 4), "  4|PART2 (R)|COVER-B|5|0");
        EXPECT_EQ(g.topRow(), 1);
        // Row 0 is the heading, so the list starts at row 1. Two notches down lead to row 3, and
        // one notch up leads back to row 2.
        uitest::wheelGrid(g, -2);
        EXPECT_EQ(g.topRow(), 3);
        uitest::wheelGrid(g, 1);
        EXPECT_EQ(g.topRow(), 2);
        w.click(ui::kIdOk);
    });
    ShowNestedPartsList(0);
    EXPECT_TRUE(sink.texts().empty());
}
