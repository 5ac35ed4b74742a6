// The developer tool: one call of the library on an installation, its result printed.
#include "stackedit/conv/tests/stackconvfixture.h"

#include "testsupport/processrunner.h"

namespace stackconvtest {
namespace {

class StackConvTool : public StackConvFixture {
  protected:
    // Each call starts a new process, so calls share only what is on disk in the fixture's
    // installation.
    testsupport::RunResult run(const std::vector<std::string>& args) {
        testsupport::RunOptions o;
        o.args = args;
        o.env = inst.environment();
        return testsupport::runProgram(testsupport::builtProgram("stackconv"), o);
    }
};

TEST_F(StackConvTool, PrintsEachCallsResult) {
    const std::string sy2 = writeSy2(sy2Of({fixtures::sy2Part(1, Sy2PartValues())}));
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The order matters: rvanetosy2 runs on the installation as sy2torvane left it.
    const Case cases[] = {{{"sy2torvane", sy2, "0", "0"}, "1\n"},
                          {{"rvanetosy2", sy2}, "1\n"},
                          {{"otherrect", "", "0", "0"}, "1\n"},
                          {{"sy2torvane", "C:\\NONE.SY2", "0", "0"}, "0\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const testsupport::RunResult r = run(c.args);
        ASSERT_TRUE(r.clean()) << r.err;
        // Holds for the missing SY2 file too: main prints the call's 0 and still returns 0.
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, c.out);
    }
    // Checked after the loop, so the file must also outlast the failed last conversion.
    EXPECT_TRUE(inst.fileExists(data("RVANE_LAYOUT_SY2.DAT")));
    const testsupport::RunResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Help goes to standard output; a wrong command line prints the same text to standard error
    // and exits with 2.
    EXPECT_NE(help.out.find("usage: stackconv"), std::string::npos);
}

} // namespace
} // namespace stackconvtest
