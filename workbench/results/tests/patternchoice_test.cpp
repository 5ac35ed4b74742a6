// Tests of the pattern-choice document and its headless form: the grid's texts and rows, the
// material usage and the enabling of "KZ Unload", the edits of the two editable columns, Rename
// All and its check, the buttons that start the pattern dialog's programs, Return to Blank Sheet
// Selection and Cancel with their questions, OK's checks (nothing selected, the KZ unloading
// layout against the nested angles) and the pattern file OK writes, the parts angle list.
#include "workbench/results/headlesschoice.h"
#include "workbench/results/partsangle.h"
#include "workbench/results/patternchoice.h"
#include "workbench/results/unloadingdata.h"
#include "workbench/results/unloadinglayout.h"

#include "workbench/chain/tests/fakehost.h"
#include "workbench/entry/partsdata.h"
#include "workbench/results/tests/resultsfixture.h"

#include "platform/nstsettings/nstsettings.h"
#include "outside/pickpartslist/pickpartslist.h"

#include <cstring>
#include <regex>

namespace {

using fixtures::RealOutputEntry;
using resultstest::kOut;
using resultstest::ResultsTest;

// The part-list library's answer in the tests.
std::vector<PickPartsListEntry>& fakeParts() {
    // The list lives in a function-level static because the fake source is a plain function and
    // cannot reach the fixture. It outlives a test, so SetUp has to empty it.
    static std::vector<PickPartsListEntry> entries;
    return entries;
}
std::vector<int>& askedPatterns() {
    static std::vector<int> patterns;
    return patterns;
}
// Stands in for the library: it notes which patterns were asked about and hands out the scripted
// entries, at most as many as the caller has room for. With three entries and a capacity of 2 it
// copies two and returns 2.
int fakePickPartsList(const char*, int count, const int* patterns, PickPartsListEntry* out,
                      int capacity) {
    // Replaces the earlier list, so askedPatterns shows the latest call and not a sum of calls.
    askedPatterns().assign(patterns, patterns + count);
    const int n = std::min(capacity, static_cast<int>(fakeParts().size()));
    std::copy(fakeParts().begin(), fakeParts().begin() + n, out);
    return n;
}
// The first four quantities belong to the angles 0, 90, 180 and 270; the fifth is the one the
// parts angle list labels "unknown". Quantities that are not passed stay 0.
PickPartsListEntry pick(int part, std::int32_t at0, std::int32_t at90, std::int32_t at180 = 0,
                        std::int32_t at270 = 0, std::int32_t fifth = 0) {
    PickPartsListEntry e{};
    e.part_number = part;
    e.quantity[0] = at0;
    e.quantity[1] = at90;
    e.quantity[2] = at180;
    e.quantity[3] = at270;
    e.quantity[4] = fifth;
    return e;
}

// A layout line of the unloading layout editor.
std::string layoutLine(int order, const char* name, int angle) {
    // The fields are order number, name, gem name, filler, quantity, x and y location, bin, x and
    // y size and angle. Order 3 gives the gem name ending in ~N003. A name too long for the buffer
    // would be cut together with the angle behind it.
    char line[200];
    std::snprintf(line, sizeof line,
                  "%d,%s,C:\\KTV9R\\INP\\~SYS\\~N%03d,0,1,%.4f,%.4f,%d,%.4f,%.4f,%d", order, name,
                  order, 10.0, 20.0, 0, 100.0, 50.0, angle);
    return line;
}

// Gives each test an emptied part-list fake, reset workbench state and a cleared layout file. A
// test then writes the files it needs, opens the patterns and works on a PatternChoice; messages
// are collected in the sink and program starts in a FakeHost.
class PatternChoiceTest : public ResultsTest {
  protected:
    void SetUp() override {
        ResultsTest::SetUp();
        fakeParts().clear();
        askedPatterns().clear();
        SetPickPartsListSource(fakePickPartsList);
        ResetWorkbenchEntryState();
        // The workbench's first update leaves an empty layout, which the KZ steps filter.
        ClearLayoutFile();
    }
    void TearDown() override {
        // The fake was installed through a free function, so it would stay in force after this
        // fixture if it were not taken out here.
        SetPickPartsListSource(nullptr);
        ResetWorkbenchEntryState();
        ResultsTest::TearDown();
    }

    // The engine's patterns, then the pattern data as the dialog opens them.
    void open(const std::vector<fixtures::PatternDesc>& patterns) {
        // The pattern files must be there before NsPslInit opens them. The sink is emptied last,
        // so that the tests see only the messages of their own steps.
        fixtures::writePatterns(inst, patterns);
        NsPslInit();
        sink.clear();
    }
    void openThree() { open(named({"NCTDAT01", "NCTDAT02", "NCTDAT03"})); }

    // The long names of the run's two parts in the file-name list.
    void writeParts() {
        // The numbers in ~N001 and ~N002 tie these names to the part numbers given to pick: part 1
        // is BRACKET-L and part 2 is COVER-F.
        fixtures::writeText(inst, data("FileNameList.txt"),
                            fixtures::fileNameList({{"~N001", "C:\\JOBS\\BRACKET-L"},
                                                    {"~N002", "C:\\JOBS\\COVER-F"}}));
    }
    void writeLayout(const std::vector<std::string>& lines) {
        // The first line holds the number of layout lines that follow. The reader relies on it, so
        // it is taken from the list and not typed by hand.
        std::string text = std::to_string(lines.size()) + "\r\n";
        for (const std::string& l : lines)
            text += l + "\r\n";
        inst.writeFile(data("RVANE_LAYOUT.DAT"), text);
    }
    // A regular part still to nest with an unloading position, and the machine's KZ parameters.
    void kzReady() {
        // Quantity 5 against 0 nested leaves something to nest, and bin 1 is the unloading
        // position. Both are needed: a part with a bin but with everything nested does not get
        // past the check of KZ Unload.
        PartsTable& regular = RegularParts();
        regular.count = 1;
        regular[0].record.quantity = 5;
        regular[0].record.nested = 0;
        regular[0].record.bin = 1;
        inst.writeFile("C:\\KTV9R\\PERM\\M1.KZP", "KzType=0\r\n");
    }
    // The quotes belong to the expected text, because the path is passed to the unloading program
    // in quotes.
    std::string kzParameterFile() const { return "\"C:\\KTV9R\\PERM\\M1.KZP\""; }
};

// ---- the grid --------------------------------------------------------------------------------

TEST_F(PatternChoiceTest, GridShowsEveryPatternInItsColumns) {
    // The numbers differ from field to field, so a value shown in the wrong column is noticed.
    fixtures::PatternDesc p;
    p.name = "NCTDAT01";
    p.material = "AL5052";
    p.thickness = 1.2;
    p.sheets = 12;
    p.x = 2438.4;
    p.y = 1219.2;
    p.trim = 0.5;
    p.ratio = 81.234;
    p.shelf = 7;
    open({p, named({"NCTDAT02"})[0]});
    PatternChoice choice;
    // Lengths and the ratio are shown with three decimals, 1.2 becoming "1.200", while shelf and
    // sheet count are plain integers and the row number is padded to three places.
    const std::vector<std::string> row1 = {"  1",      "",       "NCTDAT01", "7",
                                           "12",       "AL5052", "1.200",    "2438.400",
                                           "1219.200", "0.500",  "81.234"};
    for (int col = 0; col < kPatternGridCols; ++col) {
        // Row 0 holds the headings and patterns start at row 1. With two patterns open, row 3 is
        // the first row past them and has to be blank in every column.
        EXPECT_EQ(choice.cellText(1, col), row1[col]) << col;
        EXPECT_EQ(choice.cellText(0, col), kPatternHeads[col]);
        EXPECT_EQ(choice.cellText(3, col), "");
    }
    EXPECT_EQ(choice.cellText(2, kPcolName), "NCTDAT02");
    EXPECT_EQ(choice.cellText(2, kPcolNumber), "  2");
    EXPECT_FALSE(choice.selected(1));
    EXPECT_EQ(std::vector<int>(kPatternWidths, kPatternWidths + kPatternGridCols),
              (std::vector<int>{500, 250, 1900, 600, 600, 1200, 800, 1000, 1000, 800, 800}));
}

TEST_F(PatternChoiceTest, GridHasSeventeenRowsOrOneMoreThanThePatterns) {
    // The heading takes one row, so 16 patterns still fit into the minimum of 17 rows, and the
    // 17th pattern makes it 18.
    const std::pair<int, int> cases[] = {{0, 17}, {3, 17}, {16, 17}, {17, 18}, {40, 41}};
    for (const auto& [patterns, rows] : cases) {
        std::vector<fixtures::PatternDesc> list(static_cast<std::size_t>(patterns));
        for (int i = 0; i < patterns; ++i)
            list[static_cast<std::size_t>(i)].name = "P" + std::to_string(i + 1);
        open(list);
        PatternChoice choice;
        EXPECT_EQ(choice.gridRows(), rows) << patterns;
        // With no patterns this asks about row 0, the heading, which must not count as a pattern
        // row.
        EXPECT_EQ(choice.isPatternRow(patterns), patterns > 0);
        EXPECT_FALSE(choice.isPatternRow(patterns + 1));
    }
}

// ---- usage and enabling ----------------------------------------------------------------------

TEST_F(PatternChoiceTest, MaterialUsageOfTheSelectedPatterns) {
    // The usage is weighted by sheet area times sheet count. A has 3000 x 1500 x 2 = 9,000,000 at
    // 80 percent and B has 2,000,000 at 50 percent, which makes 8,200,000 of 11,000,000, or
    // 74.5454 percent. A plain mean of the two ratios would give 65.
    fixtures::PatternDesc a, b, c;
    a.name = "A";
    a.x = 3000;
    a.y = 1500;
    a.sheets = 2;
    a.ratio = 80;
    b.name = "B";
    b.x = 2000;
    b.y = 1000;
    b.sheets = 1;
    b.ratio = 50;
    c.name = "C";
    // With no sheets, C has no weight whatever its ratio. Selected alone it leaves a total area of
    // zero, which must show as 0.000% and keep KZ Unload disabled; together with B it changes
    // nothing.
    c.sheets = 0;
    c.ratio = 90;
    configure([](NsSetupRecord& s) { s.unloader = 4; });
    open({a, b, c});
    struct Case {
        std::vector<int> selected;
        const char* usage;
        bool kzUnload;
    } cases[] = {
        // Rounded to thousandths as the workbench rounds a length (0.00055 added): 74.5454...
        {{1, 2}, "74.546%", true}, {{}, "0.000%", false},     {{1}, "80.000%", true},
        {{3}, "0.000%", false},    {{2, 3}, "50.000%", true},
    };
    for (const Case& k : cases) {
        PatternChoice choice;
        // The selection is kept in the shared pattern records and not in the PatternChoice, so a
        // new object still sees what the previous case selected.
        choice.selectAll(false);
        for (int row : k.selected)
            choice.setSelection(row, 1);
        SCOPED_TRACE(k.usage);
        EXPECT_EQ(choice.usageText(), k.usage);
        EXPECT_EQ(choice.kzUnloadEnabled(), k.kzUnload);
    }
    configure([](NsSetupRecord& s) { s.unloader = 2; });
    PatternChoice choice;
    // Everything is selected here, so the selection cannot be the reason for the disabled button;
    // the unloader number alone is.
    choice.selectAll(true);
    EXPECT_FALSE(choice.kzUnloadEnabled()) << "only the KZ unloaders";
}

TEST_F(PatternChoiceTest, ButtonsOfLaserModeAndShearLineNesting) {
    openThree();
    // Each check makes a new PatternChoice, so it answers from the settings as they stand at that
    // moment.
    EXPECT_TRUE(PatternChoice().toolEnabled());
    EXPECT_TRUE(PatternChoice().editLayoutEnabled());
    WorkbenchEntrySettings().nestingMode = 2;
    EXPECT_FALSE(PatternChoice().toolEnabled());
    configure([](NsSetupRecord& s) { s.nest_type = 1; });
    EXPECT_FALSE(PatternChoice().editLayoutEnabled());
}

// ---- edits -----------------------------------------------------------------------------------

TEST_F(PatternChoiceTest, OnlyTheCheckBoxAndNameOfAPatternRowAreEdited) {
    openThree();
    PatternChoice choice;
    // With three patterns, rows 0 and 4 are the heading and the first blank row. Both must refuse
    // edits, even in the two editable columns.
    for (int row = 0; row <= 4; ++row)
        for (int col = 0; col < kPatternGridCols; ++col)
            EXPECT_EQ(choice.mayEdit(row, col),
                      row >= 1 && row <= 3 && (col == kPcolSelect || col == kPcolName))
                << row << "," << col;
}

TEST_F(PatternChoiceTest, CheckBoxSetsTheSelectionFlag) {
    openThree();
    PatternChoice choice;
    choice.setSelection(2, 1);
    // Grid rows count from 1 and records from 0, so row 2 is record 1.
    EXPECT_EQ(Patterns().records[1].present, 1);
    EXPECT_TRUE(choice.selected(2));
    // Only 0 and 1 are valid flags. Another value is reported and the stored flag keeps its last
    // valid value, here 1.
    choice.setSelection(2, 2);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Internal Error \nSelect Flag"});
    EXPECT_EQ(Patterns().records[1].present, 1);
    choice.setSelection(2, 0);
    EXPECT_EQ(Patterns().records[1].present, 0);
    choice.selectAll(true);
    for (int row = 1; row <= 3; ++row)
        EXPECT_TRUE(choice.selected(row));
    choice.selectAll(false);
    for (int row = 1; row <= 3; ++row)
        EXPECT_FALSE(choice.selected(row));
}

TEST_F(PatternChoiceTest, EditedNameBecomesTheOutputNameOrTheOldOneComesBack) {
    openThree();
    // Opening gives each pattern an internal name, ~TEMP01 and so on, and pairs it in the output
    // list with the folder and the name the engine used. An edit in the grid changes that last
    // name.
    const std::vector<RealOutputEntry> engine = {{"~TEMP01", kOut, "NCTDAT01"},
                                                 {"~TEMP02", kOut, "NCTDAT02"},
                                                 {"~TEMP03", kOut, "NCTDAT03"}};
    // The refused edits below are compared with this list, so it must be right before the first of
    // them.
    ASSERT_EQ(realOutput(), fixtures::realOutputList(engine));
    // A leading blank and an empty text bring the old name back without a message. A comma, a
    // reserved device name such as CON and a trailing dot are reported as well.
    struct Case {
        const char* typed;
        const char* shown;
        std::vector<std::string> messages;
    } refused[] = {
        {" X", "NCTDAT02", {}},
        {"", "NCTDAT02", {}},
        {"A,B", "NCTDAT02", {"Error:\nContains illegal character !"}},
        {"con", "NCTDAT02", {"Error:\nThe filename you specified is invalid !"}},
        {"NAME.", "NCTDAT02", {"Error:\nThe filename you specified is invalid !"}},
    };
    PatternChoice choice;
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        sink.clear();
        // The return value is the text the cell is to show, which is the old name after a refusal.
        EXPECT_EQ(choice.rename(2, c.typed), c.shown);
        EXPECT_EQ(sink.texts(), c.messages);
        EXPECT_EQ(realOutput(), fixtures::realOutputList(engine));
    }
    // An accepted name is put into upper case and may contain a blank. Only the entry of the
    // edited row changes in the output list.
    EXPECT_EQ(choice.rename(2, "part 7"), "PART 7");
    EXPECT_EQ(choice.cellText(2, kPcolName), "PART 7");
    EXPECT_EQ(realOutput(), fixtures::realOutputList({{"~TEMP01", kOut, "NCTDAT01"},
                                                      {"~TEMP02", kOut, "PART 7"},
                                                      {"~TEMP03", kOut, "NCTDAT03"}}));
}

TEST_F(PatternChoiceTest, EditedNameKeepsEachPatternsOwnFolder) {
    openThree();
    // Two entries get folders of their own, so a rename that rewrote the list with the common
    // output folder would be caught, both in the renamed entry and in its neighbours.
    writeRealOutput(
        {{"~TEMP01", "D:\\NC\\A", "X1"}, {"~TEMP02", kOut, "X2"}, {"~TEMP03", "D:\\NC\\C", "X3"}});
    PatternChoice choice;
    EXPECT_EQ(choice.rename(3, "Z9"), "Z9");
    EXPECT_EQ(realOutput(), fixtures::realOutputList({{"~TEMP01", "D:\\NC\\A", "X1"},
                                                      {"~TEMP02", kOut, "X2"},
                                                      {"~TEMP03", "D:\\NC\\C", "Z9"}}));
}

TEST_F(PatternChoiceTest, RenameAllNumbersThePatterns) {
    openThree();
    PatternChoice choice;
    // The check and the renaming are separate calls, and the check comes first because renameAll
    // returns no verdict to test.
    ASSERT_TRUE(choice.renameAllTextAcceptable("job"));
    choice.renameAll("job");
    // The text is put into upper case and followed by a number of at least two digits, so pattern
    // 1 becomes JOB01.
    EXPECT_EQ(realOutput(), fixtures::realOutputList({{"~TEMP01", kOut, "JOB01"},
                                                      {"~TEMP02", kOut, "JOB02"},
                                                      {"~TEMP03", kOut, "JOB03"}}));
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(choice.cellText(row, kPcolName), "JOB0" + std::to_string(row));
}

// The whole text goes into every output name, so all of it is checked, and it must leave room
// for the number within the 14 characters of a job name.
TEST_F(PatternChoiceTest, RenameAllChecksTheWholeText) {
    openThree();
    PatternChoice choice;
    // With three patterns the number takes two digits, which leaves 14 - 2 = 12 characters for the
    // text.
    const std::string tooLong12 =
        "Error:\nThe filename you specified is too long (at most 12 characters) !";
    // The illegal characters stand in the eighth place, so a check of only the first few
    // characters would miss them. The blank at the end of "JOB " is refused although a number
    // would follow it.
    struct Case {
        const char* text;
        bool accepted;
        std::vector<std::string> messages;
    } cases[] = {
        {"ABCDEFGHIJKL", true, {}},
        {"ABCDEFGHIJKLM", false, {tooLong12}},
        {"ABCDEFG*", false, {"Error:\nContains illegal character !"}},
        {"JOBNAME,X", false, {"Error:\nContains illegal character !"}},
        {"JOB ", false, {"Error:\nThe filename you specified is invalid !"}},
        {"", false, {"Error:\nThe filename you specified is invalid !"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sink.clear();
        EXPECT_EQ(choice.renameAllTextAcceptable(c.text), c.accepted);
        EXPECT_EQ(sink.texts(), c.messages);
    }
    // From the hundredth pattern on the number takes three digits.
    std::vector<fixtures::PatternDesc> many(100);
    for (int i = 0; i < 100; ++i)
        many[static_cast<std::size_t>(i)].name = "P" + std::to_string(i + 1);
    open(many);
    PatternChoice hundred;
    // With 100 patterns the number takes three digits, so 11 characters still fit (11 + 3 = 14)
    // and the 12 that were accepted for three patterns no longer do.
    EXPECT_TRUE(hundred.renameAllTextAcceptable("ABCDEFGHIJK"));
    EXPECT_FALSE(hundred.renameAllTextAcceptable("ABCDEFGHIJKL"));
    hundred.renameAll("ABCDEFGHIJK");
    std::string folder, name;
    // The hundredth pattern has the longest number, and its name fills the 14 characters exactly.
    ASSERT_EQ(NsFindRealOutputByOrder(100, &folder, name), 1);
    EXPECT_EQ(name, "ABCDEFGHIJK100");
}

// ---- buttons that start the pattern dialog's programs ----------------------------------------

TEST_F(PatternChoiceTest, ButtonsStartTheDrawingsAndTheEditors) {
    openThree();
    // Only the KZ Unload case needs the part and the parameter file; without them it would stop at
    // its checks and start nothing.
    kzReady();
    // Each case presses one button on a new PatternChoice and names the one program expected, or
    // none when the press is refused with a message.
    struct Case {
        const char* what;
        std::function<void(PatternChoice&)> press;
        bool layoutEdited;
        std::vector<std::string> messages;
        std::string started; // "" none
    } cases[] = {
        {"Draw Layout of row 2",
         [](PatternChoice& c) { c.drawLayout(2); },
         false,
         {},
         "FnSketch 2"},
        {"Draw Layout after the layout was edited",
         [](PatternChoice& c) { c.drawLayout(3); },
         true,
         {"If parts are rotated and saved using Edit Layout, then Draw Layout may not show "
          "rotated parts correctly in nested pattern(s)."},
         "FnSketch 3"},
        {"Draw Layout off the patterns",
         [](PatternChoice& c) { c.drawLayout(4); },
         false,
         {"Please select a nested pattern. "},
         ""},
        {"Edit Layout",
         [](PatternChoice& c) { c.editLayout(); },
         false,
         {},
         "ArrangeDesk C:\\KTV9R\\FMS\\TEMP"},
        {"KZ Unload",
         [](PatternChoice& c) { c.kzUnload(); },
         false,
         {},
         "TrayRizero 1 0 1 \"C:\\KTV9R\\PERM\\M1.KZP\""},
    };
    configure([](NsSetupRecord& s) { s.unloader = 4; });
    fixtures::writeFnConf(inst, fixtures::fnConfRecord());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A host for each case keeps the programs of earlier presses out of the trace.
        chaintest::FakeHost host(false);
        // Both flags are global and outlive a case, so they are set here and not taken over from
        // the press before.
        LayoutEditedFlag() = c.layoutEdited;
        KzLayoutExists() = false;
        sink.clear();
        PatternChoice choice;
        c.press(choice);
        // The trace is read only after the clock has run, so that work the press left to the
        // host's clock is included.
        host.runClock();
        EXPECT_EQ(sink.texts(), c.messages);
        // The programs started: the trace without the phases sent ("2:10").
        std::vector<std::string> started;
        // The pattern has to match the whole entry, so a program call that merely contains digits
        // and a colon is kept.
        for (const std::string& call : host.trace())
            if (!std::regex_match(call, std::regex(R"(\d:\d+)")))
                started.push_back(call);
        EXPECT_EQ(started, c.started.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.started});
        // Whatever was pressed, the pattern dialog must be usable again at the end, including
        // after the refused drawing.
        EXPECT_TRUE(host.patternDialogEnabled);
        // Of these buttons only KZ Unload may mark the KZ layout as existing; OK marks it too, in
        // its own tests.
        EXPECT_EQ(KzLayoutExists(), std::string(c.what) == "KZ Unload");
    }
}

TEST_F(PatternChoiceTest, EditLayoutHandsTheEditorTheNestedPatterns) {
    openThree();
    chaintest::FakeHost host(false);
    PatternChoice choice;
    choice.editLayout();
    host.runClock();
    EXPECT_TRUE(sink.texts().empty()) << testing::PrintToString(sink.texts());
    const std::string layout = inst.readFile(temp("LeLayout.dat"));
    // Searching backwards from position 0 can match only at the start, so this tests how the file
    // begins. The 3 is the number of open patterns.
    EXPECT_EQ(layout.rfind("*HEADER\r\nNumber of data >3\r\n", 0), 0u) << layout;
    for (const char* f : {"LeConfig.dat", "LeBlankSheet.dat", "LeParts.dat"})
        EXPECT_TRUE(inst.fileExists(temp(f))) << f;
    // Without the nest's sheets there is nothing to edit: the editor is not started.
    std::remove(inst.host(data("STOCKENROLL.DAT")).c_str());
    // A second host starts with an empty trace, so the editor start recorded by the first one
    // cannot be mistaken for a new one.
    chaintest::FakeHost again(false);
    sink.clear();
    choice.editLayout();
    again.runClock();
    // Stops the test here when there is no message, because the next line reads the last element
    // of the list.
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().back(), "Error: ArrangeDesk\nLeExportDataToLE");
    // The empty trace is tested first, as the last element of an empty vector must not be read.
    EXPECT_TRUE(again.trace().empty() ||
                again.trace().back().rfind("ArrangeDesk", 0) == std::string::npos);
}

TEST_F(PatternChoiceTest, KzUnloadStopsAtItsChecks) {
    openThree();
    // The checks are met one after the other: first the parameter file is missing, then it is
    // there but no part qualifies.
    configure([](NsSetupRecord& s) { s.unloader = 5; });
    chaintest::FakeHost host(false);
    PatternChoice choice;
    EXPECT_FALSE(choice.kzUnload());
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"File does not exist. \nC:\\KTV9R\\PERM\\M1.KZP "});

    inst.writeFile("C:\\KTV9R\\PERM\\M1.KZP", "KzType=0\r\n");
    RegularParts().count = 1;
    // Quantity 2 with 2 nested leaves nothing to nest, so the part does not count although it has
    // an unloading position in bin 1.
    RegularParts()[0].record.quantity = 2;
    RegularParts()[0].record.nested = 2;
    RegularParts()[0].record.bin = 1;
    sink.clear();
    EXPECT_FALSE(choice.kzUnload());
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{
                  "Unloading position for KZ is not assigned. KZ will not unload any parts this "
                  "time. \nIf you like to assign unloading position to the parts please use "
                  "\nUnloading Layout under the Nesting Menu. "});
    // The host lives through both attempts, so this covers the two refusals together.
    EXPECT_TRUE(host.trace().empty());
    EXPECT_FALSE(KzLayoutExists());
}

// ---- leaving the dialog ----------------------------------------------------------------------

TEST_F(PatternChoiceTest, ReturnToBlankSheetSelectionAndCancel) {
    // The text is compared letter by letter, so the spelling "partterns" has to match what the
    // dialog shows.
    const std::string question = "Post processor has completed for the nested partterns.\nAre you "
                                 "sure you want to return to blank sheet selection ?";
    openThree();
    // The question is asked only after scheduling. No keeps the dialog open and the scheduling
    // flag set; Yes clears the flag and leaves with result 100, just as the way without a question
    // does.
    struct Case {
        const char* what;
        bool backFromScheduling;
        std::vector<int> answers;
        bool closes;
        std::vector<std::string> messages;
        bool flagAfter;
        int result;
    } cases[] = {
        {"straight back", false, {}, true, {}, false, 100},
        {"after scheduling, No stays", true, {notice::kIdNo}, false, {question}, true, 0},
        {"after scheduling, Yes goes back", true, {notice::kIdYes}, true, {question}, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before may have finished the pattern choice, so the pattern data are opened
        // again for each case.
        NsPslInit();
        sink.clear();
        Chain().backFromScheduling = c.backFromScheduling;
        // Set beforehand so that its clearing can be seen: the flag goes when the dialog closes
        // and stays when the user answers No.
        LayoutEditedFlag() = true;
        for (int a : c.answers)
            sink.script(a);
        PatternChoice choice;
        EXPECT_EQ(choice.returnToBlankSheet(), c.closes);
        EXPECT_EQ(sink.texts(), c.messages);
        EXPECT_EQ(Chain().backFromScheduling, c.flagAfter);
        EXPECT_EQ(LayoutEditedFlag(), !c.closes);
        if (c.closes) {
            // The argument is false here and after Cancel, yet the results are 100 and 3, so the
            // way the dialog was left decides between them.
            EXPECT_EQ(FinishPatternChoice(false), c.result);
        }
    }

    const std::string engineFile = inst.readFile(data("NSTPTRN.DAT"));
    NsPslInit();
    // No comes first and must leave the dialog open. Yes comes last, so that the finish below
    // follows a confirmed Cancel.
    for (int answer : {notice::kIdNo, notice::kIdYes}) {
        sink.clear();
        sink.script(answer);
        PatternChoice choice;
        EXPECT_EQ(choice.cancel(), answer == notice::kIdYes);
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{"Are you sure you want to quit the nesting process ?"});
    }
    EXPECT_EQ(FinishPatternChoice(false), 3);
    // A cancelled choice must not touch the engine's pattern file, not even to store the internal
    // names.
    EXPECT_EQ(inst.readFile(data("NSTPTRN.DAT")), engineFile);
}

// ---- OK --------------------------------------------------------------------------------------

TEST_F(PatternChoiceTest, OkWantsAPatternAndStoresTheSelection) {
    std::vector<fixtures::PatternDesc> engine = named({"NCTDAT01", "NCTDAT02", "NCTDAT03"});
    // A sheet name and a sheet count that differ between the patterns let the comparison below
    // notice records that were mixed up.
    engine[1].sheetName = "SHEET-B";
    engine[2].sheets = 3;
    open(engine);
    PatternChoice choice;
    // Nothing is selected after opening, so the first OK has to be refused and leave the dialog
    // open for the selection that follows.
    EXPECT_EQ(choice.ok(), PatternChoice::OkAnswer::StayOpen);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"At least one pattern has to be selected"});

    sink.clear();
    choice.setSelection(1, 1);
    choice.setSelection(3, 1);
    EXPECT_EQ(choice.ok(), PatternChoice::OkAnswer::Close);
    // The file is written for all three patterns and not only for the selected ones; the selection
    // is stored as a flag in each record.
    EXPECT_EQ(FinishPatternChoice(true), 1);
    EXPECT_TRUE(sink.texts().empty());

    const std::vector<NsPtrnRecord> stored = storedPatterns();
    ASSERT_EQ(stored.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The expected record is the engine's with two changes, the internal name and the
        // selection flag. Comparing all its bytes shows that no other field was altered on the way
        // through the dialog.
        NsPtrnRecord expected = fixtures::ptrnRecord(engine[static_cast<std::size_t>(i)]);
        nsfield::setText(expected.pattern_name, "~TEMP0" + std::to_string(i + 1));
        expected.present = i == 1 ? 0 : 1;
        EXPECT_EQ(std::memcmp(&stored[i], &expected, sizeof expected), 0);
    }
}

TEST_F(PatternChoiceTest, KzOkWantsAnUnloadingSpotForEveryNestedAngle) {
    configure([](NsSetupRecord& s) { s.unloader = 4; });
    writeParts();
    fixtures::writeFnConf(inst, fixtures::fnConfRecord());
    openThree();
    kzReady();
    // Part 1 (BRACKET-L) is nested only at 90 degrees; part 2 (COVER-F) at 0 and 270.
    fakeParts() = {pick(1, 0, 2), pick(2, 1, 0), pick(2, 0, 0, 0, 1)};
    // The same text is expected in both conflict cases, although in the second COVER-F has no
    // layout line either: only BRACKET-L is named. Its line at angle 0 does not help, since it is
    // nested at 90.
    const std::string question = "Found a conflict in KZ unloading location. \nPlease assign at "
                                 "least one unloading location \nfor every part at different "
                                 "nested angles. \nBRACKET-L (angle=90) \n\nDo you want to "
                                 "assign unloading location? \n";
    // The covered case has to stay last. It leaves the backup of the layout file behind, and the
    // two cases before it expect that no such file exists.
    struct Case {
        const char* what;
        std::vector<std::string> layout;
        int answer; // 0: no question
        PatternChoice::OkAnswer ok;
        bool autoRun;
    } cases[] = {
        {"the part only at 0: Cancel keeps the dialog",
         {layoutLine(1, "BRACKET-L", 0), layoutLine(2, "COVER-F", 0),
          layoutLine(2, "COVER-F", 270)},
         notice::kIdCancel,
         PatternChoice::OkAnswer::StayOpen,
         false},
        {"OK assigns the unloading",
         {layoutLine(1, "BRACKET-L", 0)},
         notice::kIdOk,
         PatternChoice::OkAnswer::AssignUnloading,
         false},
        {"every angle covered (names without case)",
         {layoutLine(1, "bracket-l", 90), layoutLine(2, "COVER-F", 0),
          layoutLine(2, "COVER-F", 270)},
         0,
         PatternChoice::OkAnswer::Close,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chaintest::FakeHost host(false);
        writeLayout(c.layout);
        KzLayoutExists() = false;
        sink.clear();
        // An answer is scripted only where a question is expected, so none is left over in the
        // covered case.
        if (c.answer)
            sink.script(c.answer);
        PatternChoice choice;
        choice.setSelection(1, 1);
        choice.setSelection(2, 1);
        EXPECT_EQ(choice.ok(), c.ok);
        EXPECT_EQ(sink.texts(),
                  c.answer ? std::vector<std::string>{question} : std::vector<std::string>{});
        // The library is asked about the selected patterns only; the third one is open but not
        // selected.
        EXPECT_EQ(askedPatterns(), (std::vector<int>{1, 2}));
        // The automatic run differs from the KZ Unload button by the /a switch and by being waited
        // for.
        const std::vector<std::string> waited = {"TrayRizero.exe 1 0 1 " + kzParameterFile() +
                                                 " /a (waited)"};
        EXPECT_EQ(host.trace(), c.autoRun ? waited : std::vector<std::string>{});
        EXPECT_EQ(KzLayoutExists(), c.autoRun);
        // The backup appears only with the automatic run; an OK that ends in the question must not
        // leave one.
        EXPECT_EQ(inst.fileExists(data("RVANE_LAYOUT.DAT.txt")), c.autoRun);
    }
}

// Without the part remover's parameter file OK still closes; the automatic unloading is left out.
TEST_F(PatternChoiceTest, KzOkWithoutParameterFileClosesWithoutTheUnloadingRun) {
    configure([](NsSetupRecord& s) { s.unloader = 5; });
    openThree();
    chaintest::FakeHost host(false);
    PatternChoice choice;
    choice.setSelection(2, 1);
    EXPECT_EQ(choice.ok(), PatternChoice::OkAnswer::Close);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"File does not exist. \nC:\\KTV9R\\PERM\\M1.KZP "});
    EXPECT_TRUE(host.trace().empty());
    // The mark is set although no program was started, so it cannot be read as proof that the
    // unloading ran.
    EXPECT_TRUE(KzLayoutExists());
}

// ---- the parts angle list --------------------------------------------------------------------

TEST_F(PatternChoiceTest, PartsAngleListOfTheSelectedPatterns) {
    writeParts();
    openThree();
    const std::string list = temp("UL_PartsAngleList.dat");
    // Part 2 is named twice and its quantities are added: 1 + 4 = 5 at angle 0, then 2 at 180, 1
    // at 270 and 7 in the fifth place. Part 9 has no entry in the file-name list and is left out,
    // so the count is 2.
    fakeParts() = {pick(2, 1, 0, 2, 0, 7), pick(1, 0, 3), pick(2, 4, 0, 0, 1), pick(9, 1, 1)};
    PatternChoice choice;
    // Changing the selection is enough to write the list; there is no separate call for it.
    choice.setSelection(3, 1);
    EXPECT_EQ(askedPatterns(), std::vector<int>{3});
    // The parts stand in the order in which they were first named, COVER-F before BRACKET-L. Each
    // has ten quantity lines, the last five without an angle name.
    EXPECT_EQ(inst.readFile(list), "002\t// number of parts data\r\n"
                                   "COVER-F\r\n5\t// 0\r\n0\t// 90\r\n2\t// 180\r\n1\t// 270\r\n"
                                   "7\t// unknown\r\n0\t// \r\n0\t// \r\n0\t// \r\n0\t// \r\n"
                                   "0\t// \r\n"
                                   "BRACKET-L\r\n0\t// 0\r\n3\t// 90\r\n0\t// 180\r\n0\t// 270\r\n"
                                   "0\t// unknown\r\n0\t// \r\n0\t// \r\n0\t// \r\n0\t// \r\n"
                                   "0\t// \r\n");

    // No part named: the file stays as it was; shear-line nesting writes none.
    fakeParts().clear();
    // The marker text shows whether the file was written at all, which a comparison with an
    // earlier real list might not.
    inst.writeFile(list, "old");
    choice.setSelection(1, 1);
    EXPECT_EQ(inst.readFile(list), "old");
    fakeParts() = {pick(1, 1, 0)};
    configure([](NsSetupRecord& s) { s.nest_type = 1; });
    // Emptied so that the check below can tell that with nest type 1 the library is not even
    // asked.
    askedPatterns().clear();
    choice.setSelection(2, 1);
    EXPECT_EQ(inst.readFile(list), "old");
    EXPECT_TRUE(askedPatterns().empty());
    std::vector<PartsAngleEntry> built;
    EXPECT_FALSE(BuildPartsAngleList(built));
}

// ---- the unloading layout file ---------------------------------------------------------------

TEST_F(PatternChoiceTest, LayoutFileIsReadWithItsFieldsAndCopiedAround) {
    // The first line has an angle and the second ends after its sizes, so one reading covers both
    // forms.
    writeLayout({layoutLine(3, "part-a", 90), "4,B,C:\\G\\~N004,1,2,1.5,2.5,7,10,20"});
    std::vector<RvaneLayoutEntry> table;
    ASSERT_EQ(ReadRvaneLayoutFile(table), 1);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].orderNumber, 3);
    // Part names are put into upper case on reading, which is what lets the KZ check match names
    // typed in another case.
    EXPECT_EQ(table[0].partsName, "PART-A");
    EXPECT_EQ(table[0].gemName, "C:\\KTV9R\\INP\\~SYS\\~N003");
    EXPECT_EQ(table[0].angle, 90);
    EXPECT_EQ(table[1].filler, 1);
    EXPECT_EQ(table[1].quantity, 2);
    EXPECT_EQ(table[1].bin, 7);
    EXPECT_DOUBLE_EQ(table[1].sizeY, 20.0);
    // A line without an angle is read as angle 0. The message about the old form is only a notice:
    // the reading still returned 1 with both lines.
    EXPECT_EQ(table[1].angle, 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"This file does not include rotation angle. "
                                                     "(OLD version) \nC:\\KTV9R\\FMS\\DATA\\"
                                                     "RVANE_LAYOUT.DAT "});

    const std::string layout = inst.readFile(data("RVANE_LAYOUT.DAT"));
    BackUpLayoutFile();
    EXPECT_EQ(inst.readFile(data("RVANE_LAYOUT.DAT.txt")), layout);
    ClearLayoutFile();
    // A cleared file is not an empty one: it keeps the count line, with a count of 0.
    EXPECT_EQ(inst.readFile(data("RVANE_LAYOUT.DAT")), "0          \r\n");
    RestoreLayoutFile();
    EXPECT_EQ(inst.readFile(data("RVANE_LAYOUT.DAT")), layout);
    // Restoring uses the backup up, so a second restore would find no file to take.
    EXPECT_FALSE(inst.fileExists(data("RVANE_LAYOUT.DAT.txt")));
}

// A layout file may hold anything: an order number or filler flag beyond the int range is held at
// its end, and a zero byte in a name is kept, so that the layout written back reads as it was read.
TEST_F(PatternChoiceTest, FarOffNumbersAndZeroBytesReadAndWriteBack) {
    // Built by length, because a literal with a zero byte in it would end there when turned into a
    // string.
    const std::string zero(1, '\0');
    writeLayout({"1e10,A" + zero + "B,C:\\G" + zero + "\\~N004,-1e300,2,1.5,2.5,7,10,20,90"});
    std::vector<RvaneLayoutEntry> table;
    ASSERT_EQ(ReadRvaneLayoutFile(table), 1);
    ASSERT_EQ(table.size(), 1u);
    // 1e10 lies above the int range and is held at its upper end; the filler of -1e300 is held at
    // the lower end in the same way.
    EXPECT_EQ(table[0].orderNumber, INT32_MAX);
    EXPECT_EQ(table[0].filler, INT32_MIN);
    EXPECT_EQ(table[0].partsName, "A" + zero + "B");
    // The entry is marked by hand before it is written, and the second reading expects to find it
    // in the file.
    table[0].keep = true;
    const RvaneLayoutEntry read = table[0];
    ASSERT_EQ(WriteRvaneLayoutFile(table), 1);
    std::vector<RvaneLayoutEntry> again;
    ASSERT_EQ(ReadRvaneLayoutFile(again), 1);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].orderNumber, read.orderNumber);
    EXPECT_EQ(again[0].partsName, read.partsName);
    EXPECT_EQ(again[0].gemName, read.gemName);
    EXPECT_EQ(again[0].filler, read.filler);
    EXPECT_EQ(again[0].angle, 90);
}

TEST_F(PatternChoiceTest, BrokenLayoutFiles) {
    const std::string path = "C:\\KTV9R\\FMS\\DATA\\RVANE_LAYOUT.DAT";
    struct Case {
        const char* what;
        std::string text;
        // After a count within the range, the message names the first field that is missing. "1,A"
        // lacks the gem name, and a count of 2 with one line fails at the second line's order
        // number.
        std::string message;
    } cases[] = {
        {"count over 2400", "2401\r\n",
         "File Read Error: \nRVANE_LAYOUT.DAT\n" + path + "\nNumber of Line is incorrect = 2401"},
        {"negative count", "-1\r\n",
         "File Read Error: \nRVANE_LAYOUT.DAT\n" + path + "\nNumber of Line is incorrect = -1"},
        {"fewer lines than counted", "2\r\n" + layoutLine(1, "A", 0) + "\r\n", "order number"},
        {"no gem name", "1\r\n1,A\r\n", "gem name"},
        {"no location", "1\r\n1,A,B,0,1,2.5\r\n", "y location"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.writeFile(data("RVANE_LAYOUT.DAT"), c.text);
        sink.clear();
        // The table starts with three entries, so the check for an empty one shows that a failed
        // reading also drops what the caller passed in.
        std::vector<RvaneLayoutEntry> table(3);
        EXPECT_EQ(ReadRvaneLayoutFile(table), 0);
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
    }
}

// ---- headless --------------------------------------------------------------------------------

TEST_F(PatternChoiceTest, HeadlessAnswers) {
    using K = PatternAnswer::Kind;
    const std::string kBack = "Post processor has completed for the nested partterns.\nAre you "
                              "sure you want to return to blank sheet selection ?";
    // The listed patterns may come in any order, 3 and 1 storing the flags 1, 0, 1. Numbers beyond
    // the last pattern select nothing, so that OK is refused and the result is 3, the same as for
    // Cancel.
    struct Case {
        const char* what;
        PatternAnswer answer;
        int result;
        std::vector<std::uint8_t> selection; // NSTPTRN.DAT +48 afterwards; empty: untouched
        std::vector<std::string> messages;
        // The last two members have defaults, so that only the cases that come back from
        // scheduling need to name them.
        bool backFromScheduling = false;
        int reply = 0; // the scripted answer to the question, if any
    } cases[] = {
        {"OK on all", {K::OkAll, {}}, 1, {1, 1, 1}, {}},
        {"OK on 1 and 3", {K::OkListed, {3, 1}}, 1, {1, 0, 1}, {}},
        {"OK on patterns that do not exist",
         {K::OkListed, {4, 9}},
         3,
         {},
         {"At least one pattern has to be selected"}},
        {"Cancel", {K::Cancel, {}}, 3, {}, {}},
        {"back to the blank-sheet selection", {K::BackToStock, {}}, 100, {}, {}},
        {"back after scheduling, Yes",
         {K::BackToStock, {}},
         100,
         {},
         {kBack},
         true,
         notice::kIdYes},
        // Nobody is left to answer the dialog.
        {"back after scheduling, No", {K::BackToStock, {}}, 3, {}, {kBack}, true, notice::kIdNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, because an accepted OK stores its flags and internal names
        // in this very file.
        const std::string engine =
            fixtures::writePatterns(inst, named({"NCTDAT01", "NCTDAT02", "NCTDAT03"}));
        const std::string before = inst.readFile(engine);
        sink.clear();
        Chain().backFromScheduling = c.backFromScheduling;
        if (c.reply)
            sink.script(c.reply);
        EXPECT_EQ(RunChoosePatternHeadless(c.answer), c.result);
        EXPECT_EQ(sink.texts(), c.messages);
        // The flag survives only the answer No; in the other cases it is cleared or was never set.
        EXPECT_EQ(Chain().backFromScheduling, c.backFromScheduling && c.reply == notice::kIdNo);
        if (c.selection.empty()) {
            // An empty selection stands for a run that did not end in OK, after which the file
            // must be the same byte for byte.
            EXPECT_EQ(inst.readFile(engine), before);
            continue;
        }
        const std::vector<NsPtrnRecord> stored = storedPatterns();
        ASSERT_EQ(stored.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(stored[i].present, c.selection[i]) << i;
            EXPECT_EQ(nsfield::str(stored[i].pattern_name), "~TEMP0" + std::to_string(i + 1));
        }
    }
}

// An unloading conflict needs a person in the unloading layout editor: whatever "Answers" says,
// the headless OK is refused as Cancel and the engine's pattern file stays.
TEST_F(PatternChoiceTest, HeadlessOkRefusedByAnUnloadingConflict) {
    configure([](NsSetupRecord& s) { s.unloader = 4; });
    writeParts();
    kzReady();
    writeLayout({layoutLine(1, "BRACKET-L", 0)});
    // Part 1 is nested at 90 while the layout has it only at 0, the same conflict as in the
    // dialog's own test.
    fakeParts() = {pick(1, 0, 2)};
    // In the dialog these replies lead to different answers, assigning the unloading or staying
    // open. Without a user both have to end in 3.
    for (int reply : {notice::kIdOk, notice::kIdCancel}) {
        SCOPED_TRACE(reply);
        const std::string engine =
            fixtures::writePatterns(inst, named({"NCTDAT01", "NCTDAT02", "NCTDAT03"}));
        const std::string before = inst.readFile(engine);
        chaintest::FakeHost host(false);
        sink.clear();
        sink.script(reply);
        EXPECT_EQ(RunChoosePatternHeadless({PatternAnswer::Kind::OkAll, {}}), 3);
        ASSERT_EQ(sink.texts().size(), 1u);
        EXPECT_NE(sink.texts()[0].find("BRACKET-L (angle=90)"), std::string::npos);
        // The automatic unloading must not have been started before the conflict was found.
        EXPECT_TRUE(host.trace().empty());
        EXPECT_EQ(inst.readFile(engine), before);
    }
}

} // namespace
