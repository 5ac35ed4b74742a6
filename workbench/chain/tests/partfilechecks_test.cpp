// Tests of the run control's part-file checks: the staged tool file of every part to nest and
// the tool change inside it, for the regular and the filler parts.
#include "workbench/entry/tests/nestingfixture.h"

using entrytest::addLines;
using entrytest::Line;
using entrytest::NestingTest;

namespace {

class PartFileChecksTest : public NestingTest {
  protected:
    void writeToolChangePart(const std::string& path) {
        writePart(path);
        NsGmtHead head = fixtures::gmtHead(machine, "VER1");
        head.tool_change = 1;
        inst.writeFile(path + ".GMT", fixtures::gmtBytes(head, machine));
    }
};

} // namespace

TEST_F(PartFileChecksTest, ToolChangesOfRegularAndFillerParts) {
    writePart("C:\\PARTS\\P1");
    writeToolChangePart("C:\\PARTS\\F1");
    addLines({part("P1")});
    {
        FillerTableScope filler;
        addLines({Line{.path = "C:\\PARTS\\F0", .quantity = 2, .nested = 2}.build(), part("F1")});
    }
    EXPECT_EQ(CheckRegularPartFiles(), 1);
    // Filler nesting off: the filler parts are not looked at.
    EXPECT_EQ(CheckFillerPartFiles(), 1);
    EXPECT_TRUE(sink.texts().empty());

    configure([](NsSetupRecord& s) { s.nest_filler = 1; });
    EXPECT_EQ(CheckFillerPartFiles(), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Tool Change Deteced in Filler parts \n002  C:\\PARTS\\F1"});

    // The tool-storage mode takes the parts' tools from the machine: nothing is checked.
    sink.clear();
    configure([](NsSetupRecord& s) {
        s.nest_filler = 1;
        s.wkt_tool_change = 1;
    });
    EXPECT_EQ(CheckFillerPartFiles(), 1);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(PartFileChecksTest, APartThatCannotBeFoundStopsWithItsMessage) {
    inst.writeFile("C:\\PARTS\\P1.GCD", "M30\n");
    addLines({part("P1")});
    EXPECT_EQ(CheckRegularPartFiles(), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{".GMT File Not Found !\nC:\\PARTS\\P1"});
}
