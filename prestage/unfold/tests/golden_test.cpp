// The golden suite of the converter: every folder of tests/golden/ is one behaviour (in.gcd, its
// set-up in setup.txt, the expected source in its readable form in expected.txt, and a README.md
// saying what was checked against the description); every program of tests/bad/ must stop with
// the message its .txt names, without a crash, leaving a source whose counted lines read back.
#include "prestage/unfold/tests/unfoldrun.h"

#include "datalib/tools/sourceform.h"
#include "testsupport/golden.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace golden = testsupport::golden;

namespace {

const std::string kSuite = NST_SOURCE_DIR "/prestage/unfold/tests/golden";
const std::string kBad = NST_SOURCE_DIR "/prestage/unfold/tests/bad";
const std::string kSamples = NST_SOURCE_DIR "/prestage/unfold/tests/samples";

// Every message line of the expected ones is shown (the console sink writes them to standard
// error).
void expectMessages(const std::vector<std::string>& messages, const std::string& err) {
    for (const std::string& m : messages)
        EXPECT_NE(err.find(m), std::string::npos) << "message \"" << m << "\" not shown:\n" << err;
}

// One test runs every case of the suite (one installation each); a failure names its case.
TEST(UnfoldGolden, EveryCaseMatches) {
    for (const golden::Case& c : golden::cases(kSuite, {"in.gcd", "setup.txt", "expected.txt"})) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(golden::complete(c));
        unfoldtest::Setup setup;
        int exitCode = 0;
        std::vector<std::string> messages;
        std::string error;
        ASSERT_TRUE(unfoldtest::readSetup(c.file("setup.txt"), setup, exitCode, messages, error))
            << error;
        unfoldtest::UnfoldRun run;
        const unfoldtest::Result r = run.convert("PART", golden::readFile(c.file("in.gcd")), setup);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, exitCode) << r.run.err;
        expectMessages(messages, r.run.err);
        if (messages.empty()) {
            EXPECT_EQ(r.run.err, "");
        }
        ASSERT_TRUE(r.source.has_value()) << "no source written";
        EXPECT_EQ(unfoldtest::sourceInvariantProblem(*r.source), "");
        std::string text;
        sourceform::format(*r.source, text);
        EXPECT_TRUE(golden::matches(c, "expected.txt", text));
    }
}

// The sample part programs convert in the sample installation, with the tool files it made for
// them, to the sources their folders hold.
TEST(UnfoldSamples, EveryPartConverts) {
    const std::string& root = unfoldtest::sampleInstallation();
    ASSERT_FALSE(root.empty());
    testsupport::Installation inst(root);
    for (const golden::Case& c : golden::cases(kSamples, {"expected.txt"})) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(golden::complete(c));
        const std::string inp = "C:\\KTV9R\\INP\\" + c.name;
        testsupport::RunOptions options;
        options.args = {inp + ".GCD", inp + ".GMT", inp + ".SRC"};
        options.env = inst.environment();
        options.cwd = inst.host("C:\\KTV9R\\FMS\\BIN\\");
        const testsupport::RunResult r =
            testsupport::runProgram(testsupport::builtProgram("NcUnfold"), options);
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string bytes = inst.readFile(inp + ".SRC");
        EXPECT_EQ(unfoldtest::sourceInvariantProblem(bytes), "");
        std::string text;
        sourceform::format(bytes, text);
        EXPECT_TRUE(golden::matches(c, "expected.txt", text));
    }
}

// The bad programs: <name>.gcd with <name>.txt holding the messages it must give (and a set-up).
TEST(UnfoldBadPrograms, StopWithTheirMessage) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(kBad))
        if (e.path().extension() == ".gcd")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        unfoldtest::Setup setup;
        int exitCode = 3;
        std::vector<std::string> messages;
        std::string error;
        ASSERT_TRUE(
            unfoldtest::readSetup(kBad + "/" + name + ".txt", setup, exitCode, messages, error))
            << error;
        EXPECT_FALSE(messages.empty()) << "a bad program names the message it must give";
        unfoldtest::UnfoldRun run;
        const unfoldtest::Result r =
            run.convert("BAD", golden::readFile(kBad + "/" + name + ".gcd"), setup);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, exitCode) << r.run.err;
        expectMessages(messages, r.run.err);
        if (r.source) {
            EXPECT_EQ(unfoldtest::sourceInvariantProblem(*r.source), "");
        }
    }
}

} // namespace
