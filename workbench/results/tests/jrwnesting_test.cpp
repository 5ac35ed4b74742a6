// The Nesting command in the loader cell's (JRW) nesting mode, on the view's JRW table and the
// run control's save and restore of the quantities: the run nests exactly the JRW quantities (they
// stay with their lines when the command puts the lines in priority order), a command that stops
// after they were applied gives the lines back, and a job without JRW quantities is refused.
#include "workbench/results/unloadingcontrol.h"
#include "workbench/results/unloadingdata.h"

#include "workbench/entry/entryview.h"
#include "workbench/entry/tests/nestingfixture.h"

namespace {

using entrytest::addLines;

CKWBView* const kView = reinterpret_cast<CKWBView*>(0x1234);

// The run control of the workbench, with the hand-over recorded.
class JrwRun : public UnloadingRunControl {
  public:
    int StartNestingChain(CKWBView*) override {
        ChdirFmsBin();
        ++starts;
        return startResult;
    }
    int starts = 0;
    int startResult = 1;
};

// The view as the workbench's answers the command: from its JRW table.
class JrwView : public EntryView, public NestingView {
  public:
    bool HasJrwQuantity() override { return EntryView::HasJrwQuantity(); }
    void RegularLinesReordered(const std::vector<int>& order) override { ReorderJrwTable(order); }
    int RunScheduleNameDialog(std::string& name) override {
        name = "JRW1";
        return 1;
    }
};

class JrwNestingCommand : public entrytest::NestingTest {
  protected:
    void SetUp() override {
        NestingTest::SetUp();
        previousRun_ = SetRunControl(&jrwRun);
        SetEntryGrid(&view);
        SetNestingView(&view);
        configure([](NsSetupRecord& s) {
            s.nest_type = 2;
            s.unloader = 3;
            s.fms_schedule = 1;
        });
        // P1 (priority 0, 5 to make) before P2 (priority 1, 4 to make, 1 nested).
        writePart("C:\\PARTS\\P1");
        writePart("C:\\PARTS\\P2");
        PartsData p2 = part("P2", 4);
        p2.record.nested = 1;
        p2.record.priority = 1;
        addLines({part("P1", 5), p2});
    }
    void TearDown() override {
        SetNestingView(nullptr);
        SetEntryGrid(nullptr);
        SetRunControl(previousRun_);
        NestingTest::TearDown();
    }
    // The JRW quantity typed on line `line` (from 0), as the grid's JRW column takes it.
    void typeJrw(int line, int quantity) {
        view.modes().jrwMode = true;
        view.jrw(line).flag = 1;
        view.jrw(line).quantity = quantity;
    }
    const NsPartsRecord& line(int i) { return RegularParts()[i].record; }

    JrwRun jrwRun;
    JrwView view;

  private:
    RunControl* previousRun_ = nullptr;
};

TEST_F(JrwNestingCommand, AJobWithoutJrwQuantitiesIsRefused) {
    EXPECT_EQ(OnNesting(kView), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"No quantity in the JRW Nesting mode. "});
    EXPECT_EQ(jrwRun.starts, 0);
}

// The command puts P2 (priority 1) first: P1's JRW quantity goes with it, so the run nests 2 of
// P1 and nothing of P2. After the run, which nested them, P1 keeps its quantity and has the 2
// nested; the mode ends.
TEST_F(JrwNestingCommand, TheRunNestsTheJrwQuantitiesOfTheirLines) {
    typeJrw(0, 2);
    ASSERT_EQ(OnNesting(kView), 1) << ::testing::PrintToString(shown());
    EXPECT_EQ(jrwRun.starts, 1);
    const std::vector<NsPartsRecord> parts = partsFile("NSTPARTS.DAT");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(nsfield::text(parts[0].part_name).substr(0, 2), "P2");
    EXPECT_EQ(parts[0].quantity, 4);
    EXPECT_EQ(parts[0].nested, 4); // nothing to nest
    EXPECT_EQ(nsfield::text(parts[1].part_name).substr(0, 2), "P1");
    EXPECT_EQ(parts[1].quantity, 2); // nested 0 + the JRW quantity
    EXPECT_EQ(parts[1].nested, 0);
    EXPECT_EQ(view.jrw(1).quantity, 2);
    EXPECT_EQ(view.jrw(0).quantity, 0);

    // The run's end: the parts files read back with what the run nested.
    RegularParts()[1].record.nested = 2;
    RestoreJrwQuantities(view);
    EXPECT_EQ(line(0).quantity, 4);
    EXPECT_EQ(line(0).nested, 1);
    EXPECT_EQ(line(1).quantity, 5);
    EXPECT_EQ(line(1).nested, 2);
    EXPECT_FALSE(view.modes().jrwMode);
    EXPECT_FALSE(view.HasJrwQuantity());
}

// The run does not start: the lines get back what they asked before the command.
TEST_F(JrwNestingCommand, ACommandThatStopsAfterTheQuantitiesWereAppliedGivesTheLinesBack) {
    typeJrw(0, 2);
    jrwRun.startResult = 0;
    EXPECT_EQ(OnNesting(kView), 0);
    EXPECT_EQ(jrwRun.starts, 1);
    ASSERT_EQ(RegularParts().count, 2);
    EXPECT_EQ(line(0).quantity, 4);
    EXPECT_EQ(line(0).nested, 1);
    EXPECT_EQ(line(1).quantity, 5);
    EXPECT_EQ(line(1).nested, 0);
    EXPECT_TRUE(view.modes().jrwMode);
    EXPECT_EQ(view.jrw(1).quantity, 2);
}

} // namespace
