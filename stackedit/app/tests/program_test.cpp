// The StackEditor program offscreen: its command line, the start that ends the program, --help,
// and exit code 0 in every case.
#include "stackedit/app/tests/editorfixture.h"

#include "testsupport/processrunner.h"

namespace stackedittest {
namespace {

// Runs the built StackEditor as a separate process in the fixture's installation and judges it
// from outside, by its exit code and its two output streams. The environment from inst leads the
// process to the test's own folders, and the offscreen platform of Qt spares it a display. As the
// exit code is 0 for good and refused starts alike, only the text on standard error tells them
// apart.
class StackEditorProgram : public EditorFixture {
  protected:
    testsupport::RunResult run(const std::vector<std::string>& args) {
        testsupport::RunOptions o;
        o.args = args;
        o.env = inst.environment();
        o.env["QT_QPA_PLATFORM"] = "offscreen";
        o.cwd = inst.host(inst.folder("FMS_BIN"));
        return testsupport::runProgram(testsupport::builtProgram("StackEditor"), o);
    }
};

TEST_F(StackEditorProgram, TheCommandLineAndTheStart) {
    const std::string sy2 = writeSy2("P1.SY2");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message; // on standard error; empty: none
    };
    // Two arguments are neither the start by hand, which has none, nor the full set of SY2 file,
    // program folder, cell and inch, so they are refused.
    const Case cases[] = {
        {"two arguments", {"A.SY2", "C:\\KTV9R\\OUT"}, "StackEditor.exe - wrong program arguments"},
        {"a cell that is not there",
         {sy2, "C:\\KTV9R\\OUT", "Z9", "0"},
         "KZ parameter (KZP file) for this nesting machine is missing. Make sure to have KZP file "
         "for Z9"},
        {"four arguments", {sy2, "C:\\KTV9R\\OUT", "M1", "0"}, ""},
        {"by hand", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::RunResult r = run(c.args);
        ASSERT_TRUE(r.clean()) << r.err;
        EXPECT_EQ(r.exitCode, 0);
        if (c.message.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    const testsupport::RunResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: StackEditor"), std::string::npos);
}

} // namespace
} // namespace stackedittest
