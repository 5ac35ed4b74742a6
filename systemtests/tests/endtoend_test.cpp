// The run from the job to the NC programs on disk: nestrun JOB1.mrp on a copy of the sample
// installation with every built program (FnStage, CoreStage, FnPlace, the pattern choice,
// FnFinish with ZonePost, HitOrder and TurretGen, NstPlan answered No), then ncvalidate on what
// it wrote; and ncvalidate on programs changed after the run.
#include "datalib/nsdata.h"
#include "samples/src/installscope.h"
#include "samples/tests/samplefixture.h"
#include "systemtests/tests/sampleruns.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <set>

namespace {

using sampleruns::RunPattern;
using sampleruns::SampleRun;

// A fresh copy of the sample, run with the given nestrun options.
SampleRun runSample(const std::vector<std::string>& options) {
    return sampleruns::runSampleJob("JOB1.mrp", options);
}

testsupport::RunResult ncvalidate(const testsupport::Installation& inst) {
    testsupport::RunOptions o;
    o.env = inst.environment();
    o.cwd = inst.host(inst.folder("FMS_BIN"));
    o.timeoutSeconds = 120;
    return testsupport::runProgram(testsupport::builtProgram("ncvalidate"), o);
}

// The NC programs, machine/tool files and schedule files in the output folder. The sample ships
// an SY2 unloading file there for the unloading data editor; the run writes none.
std::set<std::string> outputFiles(const testsupport::Installation& inst) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(inst.host("C:\\KTV9R\\OUT"), ec))
        if (e.is_regular_file() && e.path().extension() != ".SY2")
            names.insert(e.path().filename().string());
    return names;
}

class EndToEnd : public ::testing::Test {
  protected:
    // The run with every pattern chosen, made once for the tests that only read it.
    static SampleRun& allPatterns() {
        static SampleRun run = runSample({});
        return run;
    }
};

// Every pattern chosen: the run ends; each gets its NC program, its machine/tool file and its
// schedule file under its output name, and every program passes ncvalidate. Every copy is
// recorded nested, and a second run of the job nests nothing.
// It runs the job once more at its end, which clears the work copies of the part programs that
// ncvalidate judges the programs by: a run of its own, so that the shared run stays judgeable for
// the tests that read it in whatever order the tests run.
TEST_F(EndToEnd, EveryChosenPatternGetsItsProgramsWhichPassNcvalidate) {
    SampleRun run = runSample({});
    ASSERT_TRUE(run.result.clean()) << run.result.err << run.result.sanitizerLog;
    ASSERT_EQ(run.result.exitCode, 0) << run.result.out << run.result.err;
    // FnFinish read ZonePost's hand-back (ZonePost starts "FnFinish /ARMAIN=1", which ends with
    // 1) for every pattern and ended with 1 itself.
    EXPECT_TRUE(std::regex_search(run.result.out, std::regex(R"(\n\s*50\s+FnFinish\s+1\s)")))
        << run.result.out;
    // Every part is found in the file-name lists (the schedule files name the part programs).
    EXPECT_EQ((run.result.out + run.result.err).find("fail to find"), std::string::npos)
        << run.result.out << run.result.err;
    const std::vector<RunPattern> patterns = sampleruns::patternsOf(*run.inst);
    ASSERT_FALSE(patterns.empty());
    std::set<std::string> expected;
    for (const RunPattern& p : patterns) {
        ASSERT_TRUE(p.marked) << p.name;
        ASSERT_FALSE(p.base.empty()) << p.name;
        for (const char* ext : {".GCD", ".GMT", ".SCH"}) {
            EXPECT_TRUE(run.inst->fileExists(p.base + ext)) << p.base << ext;
            expected.insert(p.base.substr(p.base.find_last_of('\\') + 1) + ext);
        }
    }
    EXPECT_EQ(outputFiles(*run.inst), expected);

    const testsupport::RunResult check = ncvalidate(*run.inst);
    ASSERT_TRUE(check.clean()) << check.err << check.sanitizerLog;
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find(std::to_string(patterns.size()) + " programs, "), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("no fault"), std::string::npos) << check.out;
    sampleruns::expectEveryCopyNestedOnce(run, "JOB1.mrp");

    // The second run cleared the work copies of the part programs before it found nothing to
    // nest: the finished run's programs cannot be judged, which one line says.
    const testsupport::RunResult after = ncvalidate(*run.inst);
    ASSERT_TRUE(after.clean()) << after.err << after.sanitizerLog;
    EXPECT_EQ(after.exitCode, 1) << after.out << after.err;
    EXPECT_EQ(after.out, "");
    EXPECT_EQ(std::count(after.err.begin(), after.err.end(), '\n'), 1) << after.err;
    EXPECT_EQ(
        after.err.rfind("ncvalidate: the work copies of the run's 6 part programs are gone (", 0),
        0u)
        << after.err;
    EXPECT_NE(after.err.find("cannot be judged"), std::string::npos) << after.err;
}

// Only pattern 2 chosen: only its program is written, and it passes.
TEST_F(EndToEnd, ChoosingOnlyPatternTwoWritesOnlyItsProgram) {
    SampleRun run = runSample({"--patterns=2"});
    ASSERT_TRUE(run.result.clean()) << run.result.err << run.result.sanitizerLog;
    ASSERT_EQ(run.result.exitCode, 0) << run.result.out << run.result.err;
    const std::vector<RunPattern> patterns = sampleruns::patternsOf(*run.inst);
    ASSERT_GE(patterns.size(), 2u);
    std::set<std::string> expected;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        EXPECT_EQ(patterns[i].marked, i == 1) << patterns[i].name;
        if (patterns[i].marked)
            for (const char* ext : {".GCD", ".GMT", ".SCH"})
                expected.insert(patterns[i].base.substr(patterns[i].base.find_last_of('\\') + 1) +
                                ext);
    }
    EXPECT_EQ(outputFiles(*run.inst), expected);
    const testsupport::RunResult check = ncvalidate(*run.inst);
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("1 program, "), std::string::npos) << check.out;
}

// A program changed after the run: ncvalidate reads it back and fails with the fault. The last
// hit line before the program's end is dropped, doubled, or joined by a hit beyond the sheet.
TEST_F(EndToEnd, NcvalidateFindsAChangedProgram) {
    SampleRun& run = allPatterns();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.out << run.result.err;
    const std::vector<RunPattern> patterns = sampleruns::patternsOf(*run.inst);
    ASSERT_FALSE(patterns.empty());
    const std::string program = patterns.back().base + ".GCD";
    const std::string original = run.inst->readFile(program);
    const std::size_t end = original.rfind("\nG50");
    ASSERT_NE(end, std::string::npos) << original;
    const std::size_t last = original.rfind('\n', end - 1) + 1;
    const std::string hitLine = original.substr(last, end + 1 - last);
    ASSERT_TRUE(hitLine[0] == 'X' || hitLine[0] == 'Y') << hitLine;

    const struct {
        const char* what;
        std::string text;
        const char* fault;
    } cases[] = {
        {"dropped", original.substr(0, last) + original.substr(end + 1), "missing hit at"},
        {"doubled", original.substr(0, end + 1) + hitLine + original.substr(end + 1),
         "doubled hit at"},
        {"beyond the sheet",
         original.substr(0, end + 1) + "X5000.Y50.\r\n" + original.substr(end + 1),
         "is outside the sheet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run.inst->writeFile(program, c.text);
        const testsupport::RunResult check = ncvalidate(*run.inst);
        EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
        EXPECT_NE(check.err.find(c.fault), std::string::npos) << check.err;
        EXPECT_NE(check.out.find("fault"), std::string::npos) << check.out;
    }
    run.inst->writeFile(program, original);
}

} // namespace
