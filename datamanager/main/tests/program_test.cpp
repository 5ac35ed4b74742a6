// NstPlan as a process without a display: each start's exit code and questions (the scheduling
// step's question answered Yes, No, not at all, and not at all under strict answers), the listed
// rows in the run log, and the program as the scheduling step of a whole nestrun.
#include "datamanager/main/tests/planfixture.h"

#include "datamanager/main/headless.h"
#include "platform/nstsettings/nstsettings.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingstub.h"

#include <regex>
#include <sstream>

namespace {

using namespace plantest;

// The lines the program wrote to the run log, without their time stamp and program name.
std::vector<std::string> runLog(const testsupport::Installation& inst) {
    const std::string path = inst.folder("FMS_TEMP") + "run.log";
    std::vector<std::string> lines;
    if (!inst.fileExists(path))
        return lines;
    std::istringstream in(inst.readFile(path));
    std::string line;
    const std::string program = " NstPlan ";
    while (std::getline(in, line)) {
        const std::size_t at = line.find(program);
        if (at != std::string::npos)
            lines.push_back(line.substr(at + program.size()));
    }
    return lines;
}

testsupport::RunResult runNstPlan(const std::vector<std::string>& args, bool strict) {
    testsupport::RunOptions run;
    run.args = args;
    run.env["QT_QPA_PLATFORM"] = "offscreen";
    run.strictAnswers = strict;
    run.timeoutSeconds = 120;
    testsupport::RunResult result =
        testsupport::runProgram(testsupport::builtProgram("NstPlan"), run);
    EXPECT_TRUE(result.clean()) << result.err << result.sanitizerLog;
    return result;
}

class ProgramTest : public PlanTest {};

TEST_F(ProgramTest, EachStartEndsWithItsCode) {
    fixtures::SchDesc first;
    first.punchSeconds = 59;
    pattern(out, "NEST01", first, utc(2013, 5, 2, 9, 30, 0));
    fixtures::SchDesc second;
    second.thickness = 2.0;
    second.ratio = 81.25;
    second.punchSeconds = 600;
    second.shearSeconds = 45;
    pattern(out, "nest02", second, utc(2013, 5, 1, 8, 0, 5));
    const std::vector<std::string> rows = {
        "001\tNEST02\t0\t1\tSPCC\t2.000\t2500.000\t1250.000\t 10' 0\" +  0'45\"\t81.250\t80.000\t"
        "05/01/13\t08:00:05",
        "002\tNEST01\t0\t1\tSPCC\t1.600\t2500.000\t1250.000\t  0'59\"\t75.500\t80.000\t05/02/13\t"
        "09:30:00",
    };
    const std::string question = nstplan::kReturnQuestion;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* answer; // scripted answer of the question, nullptr: none
        bool strict;
        int exitCode;
        std::vector<std::string> after; // run log lines after the rows
    };
    const Case cases[] = {
        {"scheduling step, Yes",
         {"EnableReverse"},
         "Yes",
         true,
         2,
         {question, "answer: Yes (scripted)"}},
        {"scheduling step, No",
         {"EnableReverse"},
         "No",
         true,
         1,
         {question, "answer: No (scripted)"}},
        {"scheduling step, nobody answers",
         {"EnableReverse"},
         nullptr,
         false,
         1,
         {question, "answer: No (closing)"}},
        {"scheduling step, strict answers",
         {"EnableReverse"},
         nullptr,
         true,
         87,
         {question, "unscripted question, the program ends with 87"}},
        {"both words: the scheduling step",
         {"PrintOnly", "EnableReverse"},
         "Yes",
         true,
         2,
         {question, "answer: Yes (scripted)"}},
        {"plain start", {}, nullptr, true, 1, {}},
        {"PrintOnly",
         {"PrintOnly"},
         nullptr,
         true,
         1,
         // The pattern has no tool file, and there is no PagePrint in the test's folder: the
         // schedule is written, its printing fails.
         {"GMT or LMT file not found for the nested pattern.", "Error Printing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.writeFile(inst.folder("FMS_TEMP") + "run.log", "");
        if (c.answer)
            inst.answer(question, c.answer);
        else
            nstsettings::remove(nstsettings::Layer::Machine, "Answers", question);
        const testsupport::RunResult run = runNstPlan(c.args, c.strict);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        std::vector<std::string> expected = rows;
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(runLog(inst), expected);
    }
}

// nestrun on the sample installation, its step programs the recording stub but for the real
// NstPlan: the scheduling step lists the output folder's two patterns, is answered No, and the
// run ends.
TEST(NestRunWithNstPlan, TheSchedulingStepListsAndTheRunEnds) {
    testsupport::TempFolder folder;
    testsupport::Installation inst(sampletest::copyOfSample(folder));
    testsupport::linkStub(inst, "FnStage", {0});
    testsupport::linkStub(inst, "FnPlace", {1});
    testsupport::linkStub(inst, "FnFinish", {1});
    inst.linkProgram(testsupport::builtProgram("NstPlan"));

    // What the engine leaves for the pattern choice.
    const std::string data = inst.folder("FMS_DATA");
    std::vector<NsPtrnRecord> records;
    for (int i = 1; i <= 2; ++i) {
        fixtures::PatternDesc p;
        p.name = "NCTDAT0" + std::to_string(i);
        records.push_back(fixtures::ptrnRecord(p));
    }
    fixtures::TmpDesc part;
    part.programName = "C:~SYS\\~N001";
    testsupport::setStubFiles(
        inst, "FnPlace",
        {{data + "NSTPTRN.DAT", fixtures::countedFile(records)},
         {data + "NSTTMP.DAT", fixtures::tmpBytes(fixtures::tmpRecords({part}))}});

    // The output folder the data manager lists.
    std::string output;
    ASSERT_TRUE(NstRegistryGetOutputDir(output));
    fixtures::writeSch(inst, output, "NCTDAT01", fixtures::schBytes(fixtures::SchDesc()),
                       utc(2020, 6, 1));
    fixtures::writeSch(inst, output, "NCTDAT02", fixtures::schBytes(fixtures::SchDesc()),
                       utc(2020, 6, 2));
    // The post-processor writes the patterns' NC programs there.
    std::vector<testsupport::StubFile> programs;
    for (const char* name : {"NCTDAT01", "NCTDAT02"})
        programs.push_back({output + "\\" + name + ".GCD", "%\nG50\n%\n"});
    testsupport::setStubFiles(inst, "FnFinish", programs);
    inst.answer(nstplan::kReturnQuestion, "No");

    testsupport::RunOptions run;
    run.args = {"JOB1.mrp"};
    run.timeoutSeconds = 180;
    const testsupport::RunResult result =
        testsupport::runProgram(testsupport::builtProgram("nestrun"), run);
    ASSERT_TRUE(result.clean()) << result.err << result.sanitizerLog;
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(\n\s*60\s+NstPlan\s+1\s)")))
        << result.out;
    int rows = 0;
    for (const std::string& line : runLog(inst))
        if (line.find("\tNCTDAT0") != std::string::npos)
            ++rows;
    EXPECT_EQ(rows, 2);
}

} // namespace
