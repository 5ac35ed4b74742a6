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

// Every tool a staged program calls must be on the machine's turret (NST.PR): a tool it does not
// carry would be punched with another. The check names the tool and the part; a damaged program
// is refused by the converter's reading with its line; the tool-storage mode makes its own
// turret, so nothing is checked there.
TEST_F(PartFileChecksTest, ToolsTheMachineDoesNotCarryAreRefused) {
    machine.tools = {fixtures::tool(106, 'A', "RO", 8.0),
                     fixtures::tool(211, 'B', "RE", 30.0, 5.0)};
    fixtures::writeNstPr(inst, NsNstPrHead{}, machine);
    ASSERT_EQ(NsReadCurMachine(), 1);
    const std::string staged = "C:\\KTV9R\\INP\\~SYS\\~N002";
    const struct {
        const char* what;
        const char* program;
        std::vector<std::string> messages; // none: the check passes
    } cases[] = {
        {"tools the machine carries",
         "G92X160.Y120.\nG90X25.Y75.T106\n(T999 IN A COMMENT)\nG66I120.J90.P30.Q5.T211\nG50\n",
         {}},
        {"T999 in place of T106",
         "G92X160.Y120.\nG90X25.Y75.T999\nX25.Y100.\nG50\n",
         {"The machine does not carry tool T999 of the part program of BRACKET.\n002  "
          "C:\\PARTS\\P1"}},
        {"a word whose number cannot be read",
         "G92X160.Y120.\nG90X25.Y75.T106\nX--5\nG50\n",
         {"BRACKET (C:\\PARTS\\P1)\nLine 3: the word X--5 has no number that can be read.",
          "The part program cannot be read.\n002  C:\\PARTS\\P1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        writePart(staged, c.program, machine.tools);
        EXPECT_EQ(CheckStagedProgramTools(staged + ".GCD", "C:\\PARTS\\P1", "BRACKET", 1),
                  c.messages.empty() ? 1 : 0);
        EXPECT_EQ(sink.texts(), c.messages);
    }
    configure([](NsSetupRecord& s) { s.wkt_tool_change = 1; });
    writePart(staged, "G90X25.Y75.T999\nG50\n", machine.tools);
    EXPECT_EQ(CheckStagedProgramTools(staged + ".GCD", "C:\\PARTS\\P1", "BRACKET", 1), 1);
}
