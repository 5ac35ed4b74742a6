// The golden cases of the simulator core: one folder per behaviour under golden/sim/, each run as
// ncreplay-sim in a copy of the sample installation. setup.txt, one line each:
//   file <Windows path> <file of the case>    writes the case's file there
//   gmt <Windows path> <file of the case>     a machine/tool file from its description
//                                             (testsupport/fixtures/gmtdescription.h)
//   args <words>                              ncreplay-sim's arguments
// expected.txt holds what the tool printed, then "exit <code>" and its standard error lines as
// "stderr <text>" (line breaks of a message as \n).
#include "replay/tests/replayfixture.h"

#include "testsupport/golden.h"
#include "testsupport/processrunner.h"

#include <sstream>

namespace {

namespace golden = testsupport::golden;

std::string escaped(std::string text) {
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos;)
        text.replace(at, 1, "\\n");
    return text;
}

class SimGolden : public ::testing::TestWithParam<golden::Case> {};

TEST_P(SimGolden, DumpMatches) {
    const golden::Case& c = GetParam();
    ASSERT_TRUE(golden::complete(c));
    testsupport::TempFolder folder;
    const std::string root = sampletest::copyOfSample(folder);
    testsupport::Installation inst(root);
    std::vector<golden::Setting> settings;
    std::string error;
    ASSERT_TRUE(golden::readSettings(c.file("setup.txt"), settings, error)) << error;
    std::vector<std::string> args;
    for (const golden::Setting& s : settings) {
        std::istringstream words(s.value);
        std::string target, source;
        if (s.key == "args") {
            for (std::string w; words >> w;)
                args.push_back(w);
        } else if ((s.key == "file" || s.key == "gmt") && words >> target >> source) {
            const std::string bytes = golden::readFile(c.file(source));
            inst.writeFile(target, s.key == "gmt" ? fixtures::gmtDescriptionBytes(bytes) : bytes);
        } else {
            FAIL() << "setup.txt line " << s.line << ": " << s.key;
        }
    }
    testsupport::RunOptions options;
    options.env = inst.environment();
    options.cwd = inst.host(inst.folder("FMS_BIN"));
    options.args = args;
    const testsupport::RunResult run =
        testsupport::runProgram(testsupport::builtProgram("ncreplay-sim"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    std::string produced = run.out + "exit " + std::to_string(run.exitCode) + "\n";
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);)
        produced += "stderr " + line + "\n";
    EXPECT_TRUE(golden::matches(c, "expected.txt", produced));
}

INSTANTIATE_TEST_SUITE_P(Simulator, SimGolden,
                         ::testing::ValuesIn(golden::cases(NST_SOURCE_DIR
                                                           "/replay/tests/golden/sim",
                                                           {"setup.txt", "expected.txt"})),
                         golden::caseName);

// The tool's command line: help, a wrong line, and a refusal (exit 1, the text on standard
// error).
TEST(NcReplaySim, CommandLine) {
    testsupport::TempFolder folder;
    const std::string root = sampletest::copyOfSample(folder);
    testsupport::Installation inst(root);
    testsupport::RunOptions options;
    options.env = inst.environment();
    options.cwd = inst.host(inst.folder("FMS_BIN"));
    const std::string program = testsupport::builtProgram("ncreplay-sim");
    options.args = {"--help"};
    testsupport::RunResult r = testsupport::runProgram(program, options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: ncreplay-sim", 0), 0u);
    options.args = {};
    EXPECT_EQ(testsupport::runProgram(program, options).exitCode, 2);
    options.args = {"--bad", "C:\\X"};
    EXPECT_EQ(testsupport::runProgram(program, options).exitCode, 2);

    inst.writeFile("C:\\KTV9R\\INP\\ONLY.KRQ", "krq");
    options.args = {"C:\\KTV9R\\INP\\ONLY"};
    r = testsupport::runProgram(program, options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("Cannot simulate KRQ file!! \nC:\\KTV9R\\INP\\ONLY \n"), std::string::npos)
        << escaped(r.err);
}

} // namespace
