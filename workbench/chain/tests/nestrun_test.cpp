// Tests of nestrun on copies of the sample installation whose step programs are the recording
// stub: the programs started and their order, the steps printed, the exit code, the stock list
// rewritten by the headless blank-sheet step, the parts re-read at the end, the loop guard of the
// pattern choice and the options.
#include "workbench/chain/nestrun.h"
#include "workbench/chain/runservices.h"

#include "workbench/entry/partsdata.h"
#include "workbench/results/batchresults.h"
#include "workbench/results/batchstatus.h"
#include "workbench/results/batchviewers.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "datalib/nsmachine.h"
#include "datalib/nsrecords.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"
#include "testsupport/recordingstub.h"
#include "testsupport/runstop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include <sys/stat.h>

namespace {

using testsupport::StubAnswer;

class NestRunTest : public ::testing::Test {
  protected:
    void SetUp() override { freshInstallation(); }
    void TearDown() override {
        inst.reset();
        folder_.reset();
    }

    // A new copy of the sample installation whose steps of the main road each do their job.
    void freshInstallation() {
        inst.reset();
        folder_ = std::make_unique<testsupport::TempFolder>();
        inst = std::make_unique<testsupport::Installation>(sampletest::copyOfSample(*folder_));
        testsupport::linkStub(*inst, "FnStage", {0});
        testsupport::linkStub(*inst, "FnPlace", {1});
        testsupport::linkStub(*inst, "FnFinish", {1});
        testsupport::linkStub(*inst, "NstPlan", {1});
        testsupport::setStubFiles(*inst, "FnPlace", engineResult());
        testsupport::setStubFiles(*inst, "FnFinish", programs());
    }

    // What the post-processor leaves: the NC program of each of the three patterns under its
    // output name, in the output folder of either nesting mode.
    static std::vector<testsupport::StubFile> programs() {
        std::vector<testsupport::StubFile> files;
        for (int i = 1; i <= 3; ++i) {
            const std::string name = "NCTDAT0" + std::to_string(i);
            files.push_back({"C:\\KTV9R\\OUT\\" + name + ".GCD", "%\nG50\n%\n"});
            files.push_back({"C:\\KTV9R\\LASER\\OUT\\" + name + ".LCD", "%\nG50\n%\n"});
        }
        return files;
    }

    // What the post-processor of a batch leaves: the NC program of each of the three patterns of
    // each file under its output name, which the batch makes of the file's name.
    static std::vector<testsupport::StubFile> batchPrograms(const std::vector<std::string>& names) {
        std::vector<testsupport::StubFile> files;
        for (const std::string& name : names)
            for (int i = 1; i <= 3; ++i)
                files.push_back(
                    {"C:\\KTV9R\\OUT\\" + name + "0" + std::to_string(i) + ".GCD", "%\nG50\n%\n"});
        return files;
    }

    // What the engine leaves for the pattern choice: three patterns named after the nest, and
    // the run's parts. In a batch the engine marks the patterns it accepts for output.
    std::vector<testsupport::StubFile> engineResult(bool batch = false) const {
        const std::string data = inst->folder("FMS_DATA");
        std::vector<fixtures::PatternDesc> patterns(3);
        for (int i = 0; i < 3; ++i) {
            patterns[static_cast<std::size_t>(i)].name = "NCTDAT0" + std::to_string(i + 1);
            patterns[static_cast<std::size_t>(i)].accepted = batch;
        }
        std::vector<NsPtrnRecord> records;
        for (const fixtures::PatternDesc& p : patterns)
            records.push_back(fixtures::ptrnRecord(p));
        fixtures::TmpDesc part;
        part.programName = "C:~SYS\\~N001";
        return {{data + "NSTPTRN.DAT", fixtures::countedFile(records)},
                {data + "NSTTMP.DAT", fixtures::tmpBytes(fixtures::tmpRecords({part}))}};
    }

    // The engine's result with every part of the sample job nested.
    std::vector<testsupport::StubFile> nestedEngineResult(bool batch = false) const {
        const std::string data = inst->folder("FMS_DATA");
        std::string parts = inst->readFile(data + "NSTPARTS.DAT");
        std::int32_t count = 0;
        std::memcpy(&count, parts.data(), 4);
        EXPECT_GT(count, 0);
        for (std::int32_t i = 0; i < count; ++i) {
            NsPartsRecord r;
            char* at = parts.data() + 4 + sizeof r * static_cast<std::size_t>(i);
            std::memcpy(&r, at, sizeof r);
            r.nested = r.quantity;
            std::memcpy(at, &r, sizeof r);
        }
        std::vector<testsupport::StubFile> result = engineResult(batch);
        result.push_back({data + "NSTPARTS.DAT", parts});
        return result;
    }

    // nestrun on a job (as its command line names it), with these environment entries added.
    static testsupport::RunResult runJob(const std::string& job,
                                         const std::map<std::string, std::string>& env = {}) {
        testsupport::RunOptions run;
        run.args = {job};
        run.env = env;
        run.timeoutSeconds = 240;
        testsupport::RunResult result =
            testsupport::runProgram(testsupport::builtProgram("nestrun"), run);
        EXPECT_TRUE(result.clean()) << result.err << result.sanitizerLog;
        return result;
    }

    // nestrun --batch on the jobs (as its command line names them), with these environment
    // entries added.
    static testsupport::RunResult runBatch(const std::vector<std::string>& jobs,
                                           const std::map<std::string, std::string>& env = {},
                                           int timeoutSeconds = 240) {
        testsupport::RunOptions run;
        run.args = {"--batch"};
        run.args.insert(run.args.end(), jobs.begin(), jobs.end());
        run.env = env;
        run.timeoutSeconds = timeoutSeconds;
        testsupport::RunResult result =
            testsupport::runProgram(testsupport::builtProgram("nestrun"), run);
        EXPECT_TRUE(result.clean()) << result.err << result.sanitizerLog;
        return result;
    }

    // A batch's steps as its stubs answer: FnStage ends well, the engine accepts the patterns
    // of each file with every part nested, FnFinish writes the programs of the files named.
    void batchStubs(const std::vector<std::string>& files) {
        inst->linkAllPrograms();
        testsupport::linkStub(*inst, "FnStage", {0});
        testsupport::linkStub(*inst, "FnPlace", {5});
        testsupport::linkStub(*inst, "FnFinish", {1});
        testsupport::linkStub(*inst, "NstPlan", {1});
        testsupport::setStubFiles(*inst, "FnPlace", nestedEngineResult(true));
        testsupport::setStubFiles(*inst, "FnFinish", batchPrograms(files));
    }

    // nestrun on a job, its run held at the slow step until the test lets it go.
    static std::future<testsupport::RunResult> startHeld(const testsupport::SlowStep& slow,
                                                         const std::string& job = "JOB1.mrp") {
        return std::async(std::launch::async,
                          [&slow, job] { return runJob(job, {slow.variable()}); });
    }

    // `install` names the installation another way (a symlinked path) when given.
    testsupport::RunResult nestrun(std::vector<std::string> options,
                                   const std::string& install = "") {
        testsupport::RunOptions run;
        if (!install.empty())
            run.env["NST_INSTALL"] = install;
        run.args = std::move(options);
        run.args.push_back("JOB1.mrp");
        run.timeoutSeconds = 120;
        testsupport::RunResult result =
            testsupport::runProgram(testsupport::builtProgram("nestrun"), run);
        EXPECT_TRUE(result.clean()) << result.err << result.sanitizerLog;
        return result;
    }

    // The step lines of nestrun's output: "phase name result".
    static std::vector<std::string> steps(const std::string& out) {
        static const std::regex line(R"(^\s*(\d+)\s+(\S+)\s+(-?\d+)\s+[0-9.]+$)");
        std::vector<std::string> found;
        std::istringstream lines(out);
        std::string text;
        std::smatch m;
        while (std::getline(lines, text))
            if (std::regex_match(text, m, line))
                found.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
        return found;
    }

    std::unique_ptr<testsupport::Installation> inst;

  private:
    std::unique_ptr<testsupport::TempFolder> folder_;
};

// The sample installation's own preprocessor launcher and nesting engine: nestrun gets past
// FnStage and FnPlace for real and stops at the first step not built yet.
TEST_F(NestRunTest, TheLauncherAndTheEngineRunForReal) {
    inst->linkAllPrograms();
    testsupport::linkStub(*inst, "FnFinish", {1});
    testsupport::linkStub(*inst, "NstPlan", {1});
    const testsupport::RunResult run = nestrun({});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> found = steps(run.out);
    ASSERT_GE(found.size(), 4u) << run.out << run.err;
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 4),
              (std::vector<std::string>{"10 FnStage 0", "20 NSTMATSL 1", "30 FnPlace 1",
                                        "40 NSTPTRN 1"}));
    EXPECT_TRUE(inst->fileExists(inst->folder("FMS_TEMP") + "~N001.P00"));
    EXPECT_TRUE(inst->fileExists(inst->folder("FMS_DATA") + "NSTLOC.DAT"));
}

// The main road: every step runs once, in order; the stock list keeps the selection the shop
// stored; the parts are read back from NSTPARTS.DAT as the engine left it.
TEST_F(NestRunTest, TheMainRoadRunsEveryStepOnce) {
    const std::string data = inst->folder("FMS_DATA");
    auto sheet = [](const char* material, double x, bool selected) {
        fixtures::SheetDesc s;
        s.material = material;
        s.x = x;
        s.selected = selected;
        return fixtures::stockRecord(s);
    };
    fixtures::writeStock(*inst, {sheet("SPCC", 3000, true), sheet("SPCC", 2500, false),
                                 sheet("SUS", 2000, true), sheet("SPCC", 2000, true)});
    winpath::setModificationTime(data + "STOCKENROLL.DAT", {946684800, 0});

    // The engine's result: every part nested.
    testsupport::setStubFiles(*inst, "FnPlace", nestedEngineResult());

    const testsupport::RunResult run = nestrun({});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(
        testsupport::stubLines(*inst),
        (std::vector<std::string>{"FnStage", "FnPlace", "FnFinish", "NstPlan EnableReverse"}));
    EXPECT_EQ(steps(run.out),
              (std::vector<std::string>{"10 FnStage 0", "20 NSTMATSL 1", "30 FnPlace 1",
                                        "40 NSTPTRN 1", "50 FnFinish 1", "60 NstPlan 1"}));
    for (const testsupport::StubCall& call : testsupport::stubCalls(*inst))
        EXPECT_EQ(call.cwd, "C:\\KTV9R\\FMS\\BIN") << call.name;

    // Rewritten: the stored choice of the job's material, no other material's sheet.
    const std::string stock = inst->readFile(data + "STOCKENROLL.DAT");
    ASSERT_EQ(stock.size(), 4 + 4 * sizeof(NsStockRecord));
    std::vector<int> selected;
    for (int i = 0; i < 4; ++i) {
        NsStockRecord r;
        std::memcpy(&r, stock.data() + 4 + sizeof r * static_cast<std::size_t>(i), sizeof r);
        selected.push_back(r.selected);
    }
    EXPECT_EQ(selected, (std::vector<int>{1, 0, 0, 1}));
    EXPECT_GT(winpath::modificationTime(data + "STOCKENROLL.DAT")->seconds, 946684800);

    // The parts as phase 99 read them back: nested as the engine wrote.
    EXPECT_NE(run.out.find("parts  6\n"), std::string::npos) << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(plate-a\s+40\s+40\n)"))) << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(cover-f\s+10\s+10\n)"))) << run.out;
}

// The listed patterns go on: OK stores their selection in the engine's pattern file, and the
// output list names every pattern's program after the name the engine gave it.
TEST_F(NestRunTest, ThePatternChoiceStoresTheChosenPatterns) {
    const testsupport::RunResult run = nestrun({"--patterns=1,3"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(steps(run.out),
              (std::vector<std::string>{"10 FnStage 0", "20 NSTMATSL 1", "30 FnPlace 1",
                                        "40 NSTPTRN 1", "50 FnFinish 1", "60 NstPlan 1"}));
    const std::string bytes = inst->readFile(inst->folder("FMS_DATA") + "NSTPTRN.DAT");
    ASSERT_EQ(bytes.size(), 4 + 3 * sizeof(NsPtrnRecord));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        NsPtrnRecord r;
        std::memcpy(&r, bytes.data() + 4 + sizeof r * static_cast<std::size_t>(i), sizeof r);
        EXPECT_EQ(nsfield::str(r.pattern_name), "~TEMP0" + std::to_string(i + 1));
        EXPECT_EQ(r.present, i == 1 ? 0 : 1);
    }
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_NE(run.out.find("    " + n + "  C:\\KTV9R\\OUT\\NCTDAT0" + n + ".GCD "),
                  std::string::npos)
            << run.out;
    }

    // Patterns the engine did not make: OK is refused, as Cancel.
    freshInstallation();
    const testsupport::RunResult none = nestrun({"--patterns=4"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(steps(none.out), (std::vector<std::string>{"10 FnStage 0", "20 NSTMATSL 1",
                                                         "30 FnPlace 1", "40 NSTPTRN 3"}));
    EXPECT_NE(none.err.find("At least one pattern has to be selected"), std::string::npos)
        << none.err;
}

// Where a run would go round again, the second pattern choice answers Cancel; the options and
// the step programs' codes give the programs started and the steps printed.
TEST_F(NestRunTest, StopsAndTheLoopGuard) {
    const char* const kGuard = "The pattern choice is asked again: nestrun answers Cancel.";
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::function<void(testsupport::Installation&)> arrange;
        std::vector<std::string> programs;
        std::vector<std::string> steps;
        std::string message; // on standard error
    };
    const std::vector<Case> cases = {
        {"FnFinish goes back to the pattern choice",
         {},
         [](testsupport::Installation& i) { testsupport::setStubAnswers(i, "FnFinish", {2}); },
         {"FnStage", "FnPlace", "FnFinish"},
         {"10 FnStage 0", "20 NSTMATSL 1", "30 FnPlace 1", "40 NSTPTRN 1", "50 FnFinish 2",
          "40 NSTPTRN 3"},
         kGuard},
        {"NstPlan goes back to the pattern choice",
         {},
         [](testsupport::Installation& i) { testsupport::setStubAnswers(i, "NstPlan", {2}); },
         {"FnStage", "FnPlace", "FnFinish", "NstPlan EnableReverse"},
         {"10 FnStage 0", "20 NSTMATSL 1", "30 FnPlace 1", "40 NSTPTRN 1", "50 FnFinish 1",
          "60 NstPlan 2", "40 NSTPTRN 3"},
         kGuard},
        {"back to the blank-sheet selection",
         {"--back-to-stock"},
         [](testsupport::Installation&) {},
         {"FnStage", "FnPlace", "FnPlace"},
         {"10 FnStage 0", "20 NSTMATSL 1", "30 FnPlace 1", "40 NSTPTRN 100", "20 NSTMATSL 1",
          "30 FnPlace 1", "40 NSTPTRN 3"},
         kGuard},
        {"the pattern choice cancelled",
         {"--cancel-patterns"},
         [](testsupport::Installation&) {},
         {"FnStage", "FnPlace"},
         {"10 FnStage 0", "20 NSTMATSL 1", "30 FnPlace 1", "40 NSTPTRN 3"},
         ""},
        {"the blank-sheet selection cancelled",
         {"--cancel-stock"},
         [](testsupport::Installation&) {},
         {"FnStage"},
         {"10 FnStage 0", "20 NSTMATSL 3"},
         ""},
        {"FnFinish ending with a sanitizer report's 86 stops the run",
         {},
         [](testsupport::Installation& i) { testsupport::setStubAnswers(i, "FnFinish", {86}); },
         {"FnStage", "FnPlace", "FnFinish"},
         {"10 FnStage 0", "20 NSTMATSL 1", "30 FnPlace 1", "40 NSTPTRN 1", "50 FnFinish 86"},
         "FnFinish Error Result:86"},
        {"no FnFinish in the program folder",
         {},
         [](testsupport::Installation& i) {
             std::filesystem::remove(i.host(i.folder("FMS_BIN")) + "/FnFinish");
         },
         {"FnStage", "FnPlace"},
         {"10 FnStage 0", "20 NSTMATSL 1", "30 FnPlace 1", "40 NSTPTRN 1", "50 FnFinish -1"},
         "FnFinish Error Result:-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshInstallation();
        c.arrange(*inst);
        const testsupport::RunResult run = nestrun(c.options);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_EQ(testsupport::stubLines(*inst), c.programs);
        EXPECT_EQ(steps(run.out), c.steps) << run.out;
        if (!c.message.empty()) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        }
        // A stopped run leaves no poll behind: no tick ever finds the program gone.
        EXPECT_EQ(run.err.find("exit_code_process"), std::string::npos) << run.err;
        EXPECT_NE(run.out.find("the run stopped"), std::string::npos) << run.out;
    }
}

// The output list names a program "written" only when this run wrote it: one an earlier run left
// under a pattern's output name is no output of this run.
TEST_F(NestRunTest, TheOutputListNamesOnlyThisRunsPrograms) {
    const std::string out = "C:\\KTV9R\\OUT\\";
    testsupport::setStubFiles(*inst, "FnFinish", {{out + "NCTDAT01.GCD", "%\nG50\n%\n"}});
    inst->writeFile(out + "NCTDAT02.GCD", "%\nG50\n%\n");
    winpath::setModificationTime(out + "NCTDAT02.GCD", {946684800, 0});
    const testsupport::RunResult run = nestrun({});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(std::regex_search(
        run.out, std::regex(R"(\n\s+1\s+C:\\KTV9R\\OUT\\NCTDAT01\.GCD\s+written\n)")))
        << run.out;
    EXPECT_TRUE(std::regex_search(
        run.out,
        std::regex(
            R"(\n\s+2\s+C:\\KTV9R\\OUT\\NCTDAT02\.GCD\s+not written \(an earlier run's\)\n)")))
        << run.out;
    EXPECT_TRUE(std::regex_search(
        run.out, std::regex(R"(\n\s+3\s+C:\\KTV9R\\OUT\\NCTDAT03\.GCD\s+missing\n)")))
        << run.out;
}

// A WKT installation: the storage update and the nesting turret run before the engine (with the
// stand-ins: every part served, the machine's own turret), and however the machine was changed
// during the run, phase 99 puts back the machine record, the tool records and the offset block
// kept before the turret step, byte for byte.
TEST_F(NestRunTest, AWktRunPutsTheMachineBackAtPhase99) {
    const std::string data = inst->folder("FMS_DATA");
    // The WKT tool change, in the working configuration and in the machine's stored copy that
    // the Nesting command makes the working one.
    for (const std::string& path :
         {data + "NSTSETUP.DAT", std::string("C:\\KTV9R\\PERM\\M1.Ncnf")}) {
        std::string setup = inst->readFile(path);
        ASSERT_EQ(setup.size(), sizeof(NsSetupRecord)) << path;
        setup[239] = 1;
        inst->writeFile(path, setup);
    }
    const std::string before = inst->readFile(data + "NST.PR");
    constexpr std::size_t kHead = sizeof(NsNstPrHead);
    ASSERT_GT(before.size(), kHead + sizeof(_machine) + sizeof(_tools));
    // The engine's step leaves another machine behind: its model and first tool changed.
    std::string changed = before;
    changed[kHead + 8] ^= 0x20;
    changed[kHead + sizeof(_machine)] ^= 0x01;
    changed[changed.size() - 1] ^= 0x01;
    std::vector<testsupport::StubFile> result = engineResult();
    result.push_back({data + "NST.PR", changed});
    testsupport::setStubFiles(*inst, "FnPlace", result);

    const testsupport::RunResult run = nestrun({});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(steps(run.out),
              (std::vector<std::string>{"10 FnStage 0", "20 NSTMATSL 1", "30 FnPlace 1",
                                        "40 NSTPTRN 1", "50 FnFinish 1", "60 NstPlan 1"}));
    // The turret step ran: its parameter files are there.
    EXPECT_TRUE(inst->fileExists(inst->folder("FMS_TEMP") + "WKT_OUT.PAR")) << run.err;
    const std::string after = inst->readFile(data + "NST.PR");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after.compare(kHead, std::string::npos, before, kHead, std::string::npos) == 0)
        << "NST.PR past its head differs from the machine kept before the turret step";
}

// The installation's run lock: held by another process (the Nesting program, another nestrun),
// a run and a batch run are refused before anything starts, with the message, also when the run
// reaches the installation through a symlinked path or run.lock was removed; released, the run
// goes on.
TEST_F(NestRunTest, ARunOnAHeldInstallationIsRefused) {
    const std::string root = inst->environment().at("NST_INSTALL");
    const std::string link = root + "-link";
    std::filesystem::create_directory_symlink(root, link);
    {
        instance::Lock held;
        ASSERT_EQ(TakeRunLock(held), 1);
        inst->writeFile("C:\\KTV9R\\INP\\JOB2.mrp", inst->readFile("C:\\KTV9R\\INP\\JOB1.mrp"));
        for (const std::string& install : {root, link})
            for (const std::vector<std::string>& options :
                 {std::vector<std::string>{}, std::vector<std::string>{"--batch", "JOB2.mrp"}}) {
                SCOPED_TRACE((options.empty() ? "single " : "batch ") + install);
                const testsupport::RunResult run = nestrun(options, install);
                EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
                EXPECT_NE(run.err.find(kNestRunLockBusy), std::string::npos) << run.err;
                EXPECT_NE(run.out.find("the run was refused"), std::string::npos) << run.out;
                EXPECT_TRUE(testsupport::stubLines(*inst).empty());
            }
        // The Nesting program holds it so for its life: a run.lock removed meanwhile lifts
        // nothing.
        std::filesystem::remove(root + "/run.lock");
        const testsupport::RunResult run = nestrun({}, root);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(kNestRunLockBusy), std::string::npos) << run.err;
        EXPECT_TRUE(testsupport::stubLines(*inst).empty());
    }
    std::filesystem::remove(link);
    const testsupport::RunResult run = nestrun({});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
}

// A damaged line of the job file stops the run before anything starts, naming the line: the
// window keeps the lines read before a format error, a run without a person must not nest them
// alone. The same file in a batch stops the batch at its pre-check.
TEST_F(NestRunTest, ADamagedJobLineStopsTheRunNamingTheLine) {
    const std::string job = inst->readFile("C:\\KTV9R\\INP\\JOB1.mrp");
    const std::size_t at = job.find("panel-b,");
    ASSERT_NE(at, std::string::npos) << job;
    const std::size_t start = job.rfind('\n', at) + 1;
    const std::size_t end = job.find('\n', at);
    const std::string line = job.substr(start, end - start);
    const int lineNumber = static_cast<int>(std::count(job.begin(), job.begin() + start, '\n')) + 1;
    // Fields: path, part name, quantity, bin, rotation, material, thickness, machine, ...
    auto field = [&](int n) {
        std::size_t from = 0;
        for (int i = 0; i < n; ++i)
            from = line.find(',', from) + 1;
        return from;
    };
    const std::size_t quantity = field(2);
    const std::size_t quantityEnd = line.find(',', quantity);
    // The system's own message names a field and no line; a value its checks let through and
    // this reader refuses gets no such message, only the line that names it.
    struct Case {
        const char* name;
        std::string damaged;
        std::string cause;
        bool systemMessage;
    } cases[] = {
        {"negative quantity", line.substr(0, quantity) + "-12" + line.substr(quantityEnd),
         "its quantity \"-12\" is no count from 0 to 999999.", false},
        {"quantity 2^31-1", line.substr(0, quantity) + "2147483647" + line.substr(quantityEnd),
         "its quantity \"2147483647\" is no count from 0 to 999999.", false},
        {"cut after the machine", line.substr(0, field(8) - 1),
         "it ends in its field 8 (machine), where field 9 (priority) must follow.", true},
        // Read as 0, a nested count that is no number made the job's finished parts again.
        {"nested abc", line.substr(0, field(9)) + "abc" + line.substr(line.find(',', field(9))),
         "its nested count \"abc\" is no whole number from 0 to 2147483647.", false},
    };
    const std::string expected = "Line " + std::to_string(lineNumber) +
                                 " of the job file C:\\KTV9R\\INP\\JOB1.mrp cannot be read: ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inst->writeFile("C:\\KTV9R\\INP\\JOB1.mrp",
                        job.substr(0, start) + c.damaged + job.substr(end));
        const testsupport::RunResult run = nestrun({});
        EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
        EXPECT_EQ(run.err.find(",MRP version 5 file read error") != std::string::npos,
                  c.systemMessage)
            << run.err;
        EXPECT_NE(run.err.find(expected + c.cause), std::string::npos) << run.err;
        EXPECT_TRUE(testsupport::stubLines(*inst).empty());
        EXPECT_EQ(steps(run.out), std::vector<std::string>{}) << run.out;

        const testsupport::RunResult batch = nestrun({"--batch"});
        EXPECT_EQ(batch.exitCode, 1) << batch.out << batch.err;
        EXPECT_NE(batch.err.find(expected + c.cause), std::string::npos) << batch.err;
        EXPECT_TRUE(testsupport::stubLines(*inst).empty());
    }

    // Without its version line: named as such, at the line that stands in its place.
    inst->writeFile("C:\\KTV9R\\INP\\JOB1.mrp", job.substr(job.find('\n') + 1));
    const testsupport::RunResult run = nestrun({});
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("The job file C:\\KTV9R\\INP\\JOB1.mrp has no version line"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("The job file C:\\KTV9R\\INP\\JOB1.mrp is not run: its line 1 cannot "
                           "be read."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Parts Does Not Exist"), std::string::npos) << run.err;
    EXPECT_TRUE(testsupport::stubLines(*inst).empty());
}

// A job whose nested quantities could not be kept afterwards is not run: a line the writer would
// not write as it stands (a CR inside a field; a line the run's counts would make too long for the
// reader), a file that cannot be replaced (its name leaves no room for the writer's temporary
// name). The refusal names the line and why, before anything is made.
TEST_F(NestRunTest, AJobWhoseCountsCouldNotBeKeptIsNotRun) {
    const std::string jobFile = "C:\\KTV9R\\INP\\JOB1.mrp";
    const std::string job = inst->readFile(jobFile);
    ASSERT_NE(job.find("\r\nC:\\ktv9r\\inp\\panel-b,PANEL-B,12,0,YES,SPCC,"), std::string::npos)
        << job;
    const std::string plate = "C:\\ktv9r\\inp\\plate-a,PLATE-A,40,0,YES,SPCC,1.600,M1,0,0,N,P, "
                              "0,1,0,GCD";
    ASSERT_NE(job.find(plate), std::string::npos) << job;
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = job;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // 255 characters with the nested count 0, 256 with 40.
    const std::string longPath =
        "C:\\ktv9r\\inp\\" + std::string(255 - plate.size(), 'x') + "plate-a";
    const std::string longName = std::string(250, 'J') + ".mrp";
    struct Case {
        const char* what;
        std::string file; // the job's file name in the input folder
        std::string bytes;
        std::string message;
    } cases[] = {
        {"a CR inside the material of line 3", "JOB1.mrp",
         replaced("PANEL-B,12,0,YES,SPCC,", "PANEL-B,12,0,YES,SP\rCC,"),
         "Line 3 of the job file C:\\KTV9R\\INP\\JOB1.mrp (PANEL-B) cannot be kept with the "
         "nested quantities: its material holds a line break. The job is not run."},
        {"a CR inside the part path of line 2", "JOB1.mrp",
         replaced("inp\\plate-a,", "inp\\plate\r-a,"),
         "Line 2 of the job file C:\\KTV9R\\INP\\JOB1.mrp (PLATE-A) cannot be kept with the "
         "nested quantities: its part path holds a line break."},
        {"a line the nested count would make longer than the reader's", "JOB1.mrp",
         replaced("C:\\ktv9r\\inp\\plate-a,", longPath + ","),
         "Line 2 of the job file C:\\KTV9R\\INP\\JOB1.mrp (PLATE-A) cannot be kept with the "
         "nested quantities: it would be longer than 255 characters."},
        {"a file name that leaves no room for the writer's temporary file", longName, job,
         "The job file C:\\KTV9R\\INP\\" + longName +
             " cannot be written, so the nested quantities cannot be kept in it: File name too "
             "long. The job is not run."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshInstallation();
        testsupport::setStubFiles(*inst, "FnPlace", nestedEngineResult());
        const std::string path = "C:\\KTV9R\\INP\\" + c.file;
        inst->writeFile(path, c.bytes);
        const testsupport::RunResult run = runJob(c.file);
        EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(steps(run.out), std::vector<std::string>{}) << run.out;
        EXPECT_TRUE(testsupport::stubLines(*inst).empty());
        EXPECT_EQ(inst->readFile(path), c.bytes);
    }
}

// A nested count above the quantity (a file edited by hand, or an older program's) is taken as
// done: a note says so, naming the line and the part.
TEST_F(NestRunTest, ANestedCountAboveTheQuantityIsNoted) {
    const std::string jobFile = "C:\\KTV9R\\INP\\JOB1.mrp";
    std::string job = inst->readFile(jobFile);
    const std::string plate = "PLATE-A,40,0,YES,SPCC,1.600,M1,0,0,";
    const std::string cover = "COVER-F,10,0,YES,SPCC,1.600,M1,0,0,";
    ASSERT_NE(job.find(plate), std::string::npos) << job;
    ASSERT_NE(job.find(cover), std::string::npos) << job;
    job.replace(job.find(plate), plate.size(), "PLATE-A,40,0,YES,SPCC,1.600,M1,0,50,");
    job.replace(job.find(cover), cover.size(), "COVER-F,10,0,YES,SPCC,1.600,M1,0,10,");
    inst->writeFile(jobFile, job);
    const testsupport::RunResult run = nestrun({});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("Line 2 of the job file C:\\KTV9R\\INP\\JOB1.mrp: PLATE-A nested 50 of "
                           "40; the part is taken as done."),
              std::string::npos)
        << run.err;
    // A part nested exactly is no news.
    EXPECT_EQ(run.err.find("COVER-F nested"), std::string::npos) << run.err;
}

// A run that wrote none of the programs of its output list has not ended well, whatever its steps
// answered; nor has a batch one of whose jobs wrote none (it goes on to its next job).
TEST_F(NestRunTest, ARunThatWroteNoProgramDoesNotEndWell) {
    struct Case {
        const char* what;
        bool batch; // the second job of a batch writes none
        bool earlierProgram;
    } cases[] = {{"every program missing", false, false},
                 {"only an earlier run's program", false, true},
                 {"every program of a batch job missing", true, false},
                 {"only an earlier run's program of a batch job", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshInstallation();
        std::string earlier = "C:\\KTV9R\\OUT\\NCTDAT02.GCD";
        if (c.batch) {
            batchStubs({"JOB1"});
            inst->writeFile("C:\\KTV9R\\INP\\JOB2.mrp", inst->readFile("C:\\KTV9R\\INP\\JOB1.mrp"));
            earlier = "C:\\KTV9R\\OUT\\JOB202.GCD";
        } else {
            testsupport::setStubFiles(*inst, "FnFinish", {});
        }
        if (c.earlierProgram) {
            inst->writeFile(earlier, "%\nG50\n%\n");
            winpath::setModificationTime(earlier, {946684800, 0});
        }
        const testsupport::RunResult run =
            c.batch ? runBatch({"JOB1.mrp", "JOB2.mrp"}) : nestrun({});
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_EQ(steps(run.out).size(), c.batch ? 11u : 6u) << run.out;
        const std::string said = c.batch ? "no program of the output list of "
                                           "C:\\KTV9R\\INP\\JOB2.mrp was written by this batch"
                                         : "no program of the output list was written by this run";
        EXPECT_NE(run.out.find(said), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("output list of C:\\KTV9R\\INP\\JOB1.mrp was"), std::string::npos)
            << run.out;
    }
}

namespace {

// The files under a folder written since `before`, but the run log a message goes to.
std::vector<std::string> writtenBesidesTheLog(const testsupport::FileStates& before,
                                              const std::string& root) {
    std::vector<std::string> written;
    for (const std::string& path : testsupport::filesWrittenSince(before, root))
        if (std::filesystem::path(path).filename() != "run.log")
            written.push_back(path);
    return written;
}

} // namespace

// The installation moved away while a step of the run works, and a copy of it restored at its
// path, where a second run works: the first run, let go, starts no further step, neither writes
// into the copy nor reads its parts back as its own (it is no longer the folder it locked), says
// so and does not end well.
TEST_F(NestRunTest, AnInstallationReplacedUnderTheRunStopsIt) {
    testsupport::setStubFiles(*inst, "FnPlace", nestedEngineResult());
    const std::string root = inst->root();
    const std::string jobFile = "C:\\KTV9R\\INP\\JOB1.mrp";
    testsupport::SlowStep slow(*inst, "FnStage", "");
    std::future<testsupport::RunResult> first = startHeld(slow);
    int step = 0, group = 0;
    const bool working = slow.started(step, group);
    // Only EXPECTs until the held run is let go: it must end before this test does.
    testsupport::FileStates before;
    std::vector<std::string> calls;
    std::string job;
    if (working) {
        std::filesystem::rename(root, root + "-moved");
        std::filesystem::copy(root + "-moved", root,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::copy_symlinks);
        // The copy is an installation of its own, whose run lock nobody holds.
        testsupport::linkStub(*inst, "FnStage", {0});
        const testsupport::RunResult second = nestrun({});
        EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
        before = testsupport::fileStates(root);
        calls = testsupport::stubLines(*inst);
        job = inst->readFile(jobFile);
    }
    slow.release();
    const testsupport::RunResult run = first.get();
    ASSERT_TRUE(working) << "the slow step never started\n" << run.out << run.err;
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("The installation " + root +
                           " is no longer the folder this run locked: it was moved away or "
                           "replaced while the run worked."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(steps(run.out), std::vector<std::string>{"10 FnStage 0"}) << run.out;
    // Nor does it take the other run's parts files for its own: it recorded nothing.
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(plate-a\s+40\s+0\n)"))) << run.out;
    EXPECT_EQ(run.err.find("nested quantities of this run"), std::string::npos) << run.err;
    EXPECT_EQ(testsupport::stubLines(*inst), calls);
    EXPECT_EQ(inst->readFile(jobFile), job);
    EXPECT_EQ(writtenBesidesTheLog(before, root), std::vector<std::string>{});
}

// The job file changed while the run works (a quantity raised, a line added by an editor that
// renames its new file over the old one, the file removed): the run's nested quantities are not
// written over the change, the run names them and does not end well. Unchanged, they are kept.
TEST_F(NestRunTest, AJobChangedWhileTheRunWorksKeepsTheChange) {
    const std::string jobFile = "C:\\KTV9R\\INP\\JOB1.mrp";
    struct Case {
        const char* what;
        std::function<void(const std::string& host, const std::string& job)> change;
        const char* why; // empty: the counts are kept
    } cases[] = {
        {"nothing", [](const std::string&, const std::string&) {}, ""},
        {"a quantity raised in place",
         [](const std::string& host, const std::string& job) {
             std::string text = job;
             text.replace(text.find("PLATE-A,40,"), 11, "PLATE-A,48,");
             std::ofstream(host, std::ios::binary) << text;
         },
         "the file was changed while the run worked"},
        {"a line added, the new file renamed over the old",
         [](const std::string& host, const std::string& job) {
             std::ofstream(host + ".new", std::ios::binary)
                 << job
                 << "C:\\ktv9r\\inp\\plate-a,PLATE-A,8,0,YES,SPCC,1.600,M1,0,0,N,P, 0,1,0,"
                    "GCD\r\n";
             std::filesystem::rename(host + ".new", host);
         },
         "the file was replaced or removed while the run worked"},
        {"the file removed",
         [](const std::string& host, const std::string&) { std::filesystem::remove(host); },
         "the file was replaced or removed while the run worked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshInstallation();
        testsupport::setStubFiles(*inst, "FnPlace", nestedEngineResult());
        const std::string host = inst->host(jobFile);
        const std::string job = inst->readFile(jobFile);
        testsupport::SlowStep slow(*inst, "FnStage", "");
        std::future<testsupport::RunResult> held = startHeld(slow);
        int step = 0, group = 0;
        const bool working = slow.started(step, group);
        if (working)
            c.change(host, job);
        const std::string changed =
            std::filesystem::exists(host) ? sampletest::readBytes(host) : "(removed)";
        slow.release();
        const testsupport::RunResult run = held.get();
        ASSERT_TRUE(working) << "the slow step never started\n" << run.out << run.err;
        EXPECT_EQ(steps(run.out).size(), 6u) << run.out;
        if (std::string(c.why).empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            EXPECT_NE(sampletest::readBytes(host).find(
                          "PLATE-A,40,0,YES,SPCC,1.600,M1,0,40,N,P, 0,1,0,GCD\r\n"),
                      std::string::npos);
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find("The nested quantities of this run are not kept in the job file "
                               "C:\\KTV9R\\INP\\JOB1.mrp: " +
                               std::string(c.why) +
                               ". A later run of the job would make these parts again:\n"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("PLATE-A nested 40 of 40\n"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("COVER-F nested 10 of 10"), std::string::npos) << run.err;
        EXPECT_EQ(std::filesystem::exists(host) ? sampletest::readBytes(host) : "(removed)",
                  changed);
    }
}

// One job file given by its host path to two installations, a single run or a batch in each: the
// second is refused while the first holds the file, and the job runs once; afterwards a run of the
// second finds it nested.
TEST_F(NestRunTest, OneJobFileIsRunByOneRunAtATime) {
    struct Case {
        const char* what;
        bool firstBatch;
        bool secondBatch;
    } cases[] = {
        {"a run while a run works", false, false},
        {"a batch while a run works", false, true},
        {"a run while a batch works", true, false},
        {"a batch while a batch works", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshInstallation();
        batchStubs({"JOB1"});
        // The engine's and the post-processor's answers to whichever runs first.
        testsupport::linkStub(*inst, "FnPlace", {c.firstBatch ? 5 : 1});
        testsupport::setStubFiles(*inst, "FnPlace", nestedEngineResult(c.firstBatch));
        std::vector<testsupport::StubFile> written = programs();
        for (const testsupport::StubFile& f : batchPrograms({"JOB1"}))
            written.push_back(f);
        testsupport::setStubFiles(*inst, "FnFinish", written);
        testsupport::TempFolder shared;
        const std::string job = shared.path() + "/JOB1.mrp";
        std::ofstream(job, std::ios::binary) << inst->readFile("C:\\KTV9R\\INP\\JOB1.mrp");
        // The other installation: a copy of this one.
        const std::string other = shared.path() + "/other";
        std::filesystem::copy(inst->root(), other,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::copy_symlinks);
        testsupport::SlowStep slow(*inst, "FnStage", "");
        auto start = [&](bool batch, const std::map<std::string, std::string>& env) {
            return batch ? runBatch({job}, env) : runJob(job, env);
        };
        std::future<testsupport::RunResult> first =
            std::async(std::launch::async, [&] { return start(c.firstBatch, {slow.variable()}); });
        int step = 0, group = 0;
        const bool working = slow.started(step, group);
        testsupport::RunResult second;
        if (working)
            second = start(c.secondBatch, {{"NST_INSTALL", other}});
        slow.release();
        const testsupport::RunResult run = first.get();
        ASSERT_TRUE(working) << "the slow step never started\n" << run.out << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(sampletest::readBytes(job).find("PLATE-A,40,0,YES,SPCC,1.600,M1,0,40,"),
                  std::string::npos);

        EXPECT_EQ(second.exitCode, 1) << second.out << second.err;
        EXPECT_NE(second.err.find("JOB1.mrp is in use by another nesting run (of this "
                                  "installation or another): the run is refused."),
                  std::string::npos)
            << second.err;
        EXPECT_NE(second.out.find(c.secondBatch ? "the batch was refused" : "the run was refused"),
                  std::string::npos)
            << second.out;
        EXPECT_EQ(steps(second.out), std::vector<std::string>{}) << second.out;

        const testsupport::RunResult again = runJob(job, {{"NST_INSTALL", other}});
        EXPECT_EQ(again.exitCode, 1) << again.out << again.err;
        EXPECT_NE(again.err.find("No parts to nest !"), std::string::npos) << again.err;
    }
}

// Jobs that stop before any step, each with the message that names what to look at beside the
// system's own: a line naming a machine the installation lacks or another machine than the job's,
// an empty job, a version no workbench writes, a first thickness below zero and a part entered
// twice (where nobody answers the question).
TEST_F(NestRunTest, JobsThatCannotRunNameWhatToLookAt) {
    const std::string job = inst->readFile("C:\\KTV9R\\INP\\JOB1.mrp");
    const std::string file = "the job file C:\\KTV9R\\INP\\JOB1.mrp";
    const std::size_t second = job.find('\n') + 1;
    const std::string firstPart = job.substr(second, job.find('\n', second) + 1 - second);
    auto replaced = [&](const std::string& from, const std::string& to, std::size_t at = 0) {
        std::string text = job;
        return text.replace(text.find(from, at), from.size(), to);
    };
    const std::string twice = "C:\\ktv9r\\inp\\plate-a \n\n2 duplicate parts entered.  \n"
                              "Accept anyway ?\n";
    inst->answer(twice, "No");
    struct Case {
        const char* name;
        std::string text;
        int exitCode;
        std::vector<std::string> messages; // the system's text (when one is shown), then ours
    } cases[] = {
        {"a part line twice",
         job + firstPart,
         1,
         {twice, "Entries 001, 007 name the same part C:\\ktv9r\\inp\\plate-a; with the question "
                 "answered No the Nesting command stops."}},
        {"an empty job file",
         "",
         2,
         {"The job file C:\\KTV9R\\INP\\JOB1.mrp holds no part line: there is nothing to nest."}},
        {"only its version line",
         "5.20\n",
         2,
         {"The job file C:\\KTV9R\\INP\\JOB1.mrp holds no part line: there is nothing to nest."}},
        // Read in fixed columns, the part's path comes out garbled, with a comma that no job
        // file could keep: the run refuses before the Nesting command looks for the part.
        {"version 9.99",
         "9.99\n" + firstPart,
         2,
         {"Line 1 of " + file +
              ": 9.99 is no version of a job file (1.00, 3.00, 4.00, 5.0, 5.1 and 5.2 are); its "
              "lines are read in the fixed columns of the old versions.",
          "Line 2 of " + file +
              " (TE-A,40,0,YES,SPCC,1) cannot be kept with the nested quantities: its part path "
              "holds a comma. The job is not run."}},
        {"a thickness of -1.6",
         replaced("1.600", "-1.6"),
         1,
         {"Error \n Thickness is zero", "Entry 001 (C:\\ktv9r\\inp\\plate-a) has the thickness "
                                        "-1.600: the first entry's thickness is the sheet's, and "
                                        "it must be above 0."}},
        {"a machine without its parameter file",
         replaced(",M1,", ",M9,", job.find("bracket-l")),
         2,
         {"Line 4 of " + file +
          " names the machine M9, which has no parameter file here (C:\\KTV9R\\PERM\\M9.PAR): the "
          "job is not run."}},
        {"the first line's machine without its parameter file",
         replaced(",M1,", ",M9,"),
         2,
         {"Line 2 of " + file +
          " names the machine M9, which has no parameter file here (C:\\KTV9R\\PERM\\M9.PAR): the "
          "job is not run."}},
        // The installation has M3, but the job runs on M1: the part would be made on M1.
        {"a line naming another machine than the first line's",
         replaced(",M1,", ",M3,", job.find("bracket-l")),
         2,
         {"Line 4 of " + file +
          " names the machine M3, and line 2 the machine M1: the parts of one job are made on one "
          "machine. The job is not run."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inst->writeFile("C:\\KTV9R\\INP\\JOB1.mrp", c.text);
        const testsupport::RunResult run = nestrun({});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        std::size_t at = 0;
        for (const std::string& message : c.messages) {
            const std::size_t found = run.err.find(message, at);
            EXPECT_NE(found, std::string::npos) << message << "\nnot shown in its place:\n"
                                                << run.err;
            at = found == std::string::npos ? at : found + message.size();
        }
        EXPECT_TRUE(testsupport::stubLines(*inst).empty());
    }
}

// A batch of three copies of the sample job: the preprocessor finds nothing to nest in the
// second; every file gets its reports from the real ListMake, and nestrun prints them.
TEST_F(NestRunTest, ABatchOfThreeFiles) {
    inst->linkAllPrograms();
    testsupport::linkStub(*inst, "FnStage", {0, 4, 0});
    testsupport::linkStub(*inst, "FnPlace", {5});
    testsupport::linkStub(*inst, "FnFinish", {1});
    testsupport::setStubFiles(*inst, "FnPlace", engineResult(true));
    testsupport::setStubFiles(*inst, "FnFinish", batchPrograms({"JOB1", "JOB2", "JOB3"}));
    const std::string job = inst->readFile("C:\\KTV9R\\INP\\JOB1.mrp");
    inst->writeFile("C:\\KTV9R\\INP\\JOB2.mrp", job);
    inst->writeFile("C:\\KTV9R\\INP\\JOB3.mrp", job);

    testsupport::RunOptions options;
    options.args = {"--batch", "JOB1.mrp", "JOB2.mrp", "JOB3.mrp"};
    options.timeoutSeconds = 120;
    const testsupport::RunResult run =
        testsupport::runProgram(testsupport::builtProgram("nestrun"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(testsupport::stubLines(*inst),
              (std::vector<std::string>{"FnStage", "FnPlace", "FnFinish", "FnStage", "FnStage",
                                        "FnPlace", "FnFinish"}));
    EXPECT_EQ(steps(run.out),
              (std::vector<std::string>{
                  "10 PrepareNextBatchFile 1", "20 FnStage 0", "30 FnPlace 5", "40 FnFinish 1",
                  "50 ListMake 1", "10 PrepareNextBatchFile 1", "20 FnStage 4", "55 ListMake 1",
                  "10 PrepareNextBatchFile 1", "20 FnStage 0", "30 FnPlace 5", "40 FnFinish 1",
                  "50 ListMake 1", "10 PrepareNextBatchFile -1"}))
        << run.out;
    for (const char* name : {"JOB1", "JOB2", "JOB3"}) {
        EXPECT_TRUE(inst->fileExists("C:\\KTV9R\\BATCH\\" + std::string(name) + ".BER")) << name;
        EXPECT_TRUE(inst->fileExists("C:\\KTV9R\\BATCH\\" + std::string(name) + ".RES")) << name;
    }
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(JOB1\s+parts 6  patterns 3\n)")))
        << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(JOB2\s+parts 6  patterns 0\n)")))
        << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(plate-a\s+required\s+40\s+nested)")))
        << run.out;
}

// Each job of a batch is checked before anything starts as a single run checks its job: a job
// without part lines, a line naming a machine the installation lacks or another machine than the
// job's, a line whose nested quantities could not be kept. The batch is refused naming the job
// and the line; nothing of it runs, the first job's neither.
TEST_F(NestRunTest, EachJobOfABatchIsCheckedAsASingleRunChecksItsJob) {
    const std::string job = inst->readFile("C:\\KTV9R\\INP\\JOB1.mrp");
    const std::string file = "the job file C:\\KTV9R\\INP\\JOB2.mrp";
    auto replaced = [&](const std::string& from, const std::string& to, std::size_t at = 0) {
        std::string text = job;
        return text.replace(text.find(from, at), from.size(), to);
    };
    const std::string plate = "C:\\ktv9r\\inp\\plate-a,PLATE-A,40,0,YES,SPCC,1.600,M1,0,0,N,P, "
                              "0,1,0,GCD";
    ASSERT_NE(job.find(plate), std::string::npos) << job;
    // 255 characters with the nested count 0, 256 with 40.
    const std::string longPath =
        "C:\\ktv9r\\inp\\" + std::string(255 - plate.size(), 'x') + "plate-a";
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"an empty job file", "",
         "The job file C:\\KTV9R\\INP\\JOB2.mrp holds no part line: there is nothing to nest."},
        {"only its version line", "5.20\r\n",
         "The job file C:\\KTV9R\\INP\\JOB2.mrp holds no part line: there is nothing to nest."},
        {"a line naming a machine without its parameter file",
         replaced(",M1,", ",M9,", job.find("bracket-l")),
         "Line 4 of " + file +
             " names the machine M9, which has no parameter file here (C:\\KTV9R\\PERM\\M9.PAR): "
             "the job is not run."},
        {"a line naming another machine than the first line's",
         replaced(",M1,", ",M3,", job.find("bracket-l")),
         "Line 4 of " + file +
             " names the machine M3, and line 2 the machine M1: the parts of one job are made on "
             "one machine. The job is not run."},
        {"a CR inside the material of line 3",
         replaced("PANEL-B,12,0,YES,SPCC,", "PANEL-B,12,0,YES,SP\rCC,"),
         "Line 3 of " + file +
             " (PANEL-B) cannot be kept with the nested quantities: its material holds a line "
             "break. The job is not run."},
        {"a line the nested count would make longer than the reader's",
         replaced("C:\\ktv9r\\inp\\plate-a,", longPath + ","),
         "Line 2 of " + file +
             " (PLATE-A) cannot be kept with the nested quantities: it would be longer than 255 "
             "characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshInstallation();
        batchStubs({"JOB1", "JOB2"});
        inst->writeFile("C:\\KTV9R\\INP\\JOB2.mrp", c.text);
        const testsupport::RunResult run = runBatch({"JOB1.mrp", "JOB2.mrp"});
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.out.find("the batch was refused\n"), std::string::npos) << run.out;
        EXPECT_EQ(steps(run.out), std::vector<std::string>{}) << run.out;
        EXPECT_TRUE(testsupport::stubLines(*inst).empty());
        EXPECT_EQ(inst->readFile("C:\\KTV9R\\INP\\JOB1.mrp"), job);
        EXPECT_EQ(inst->readFile("C:\\KTV9R\\INP\\JOB2.mrp"), c.text);
    }
}

// What is no regular file in the place of a batch's job refuses the batch at once, naming the
// file: a FIFO would hang the reader until a writer came.
TEST_F(NestRunTest, ABatchJobThatIsNoRegularFileRefusesTheBatch) {
    struct Case {
        const char* what;
        std::function<void(const std::string& host)> make;
    } cases[] = {
        {"a FIFO", [](const std::string& host) { ASSERT_EQ(::mkfifo(host.c_str(), 0644), 0); }},
        {"a folder", [](const std::string& host) { std::filesystem::create_directory(host); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshInstallation();
        batchStubs({"JOB1", "JOB9"});
        c.make(inst->host("C:\\KTV9R\\INP\\JOB9.mrp"));
        const testsupport::RunResult run = runBatch({"JOB1.mrp", "JOB9.mrp"}, {}, 60);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find("The job file C:\\KTV9R\\INP\\JOB9.mrp cannot be held for the run: "
                               "it is no regular file."),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(testsupport::stubLines(*inst).empty());
    }
}

// A batch keeps each job's nested quantities in its file, only in the file it checked and as it
// checked it: a job changed while its own cycle works keeps the change, and the batch names the
// quantities it could not keep; a job changed before its cycle is not run, and the batch stops
// there. Either way the batch does not end well. The first job's cycle is held at its
// preprocessor while the change is made.
TEST_F(NestRunTest, ABatchKeepsEachJobsCountsOnlyInTheFileItChecked) {
    const std::string job1 = "C:\\KTV9R\\INP\\JOB1.mrp";
    const std::string job2 = "C:\\KTV9R\\INP\\JOB2.mrp";
    const std::string kept = "PLATE-A,40,0,YES,SPCC,1.600,M1,0,40,N,P, 0,1,0,GCD\r\n";
    auto raised = [](const std::string& host) {
        std::string text = sampletest::readBytes(host);
        text.replace(text.find("PLATE-A,40,"), 11, "PLATE-A,48,");
        std::ofstream(host, std::ios::binary) << text;
    };
    auto lineAdded = [](const std::string& host) {
        std::ofstream(host + ".new", std::ios::binary)
            << sampletest::readBytes(host)
            << "C:\\ktv9r\\inp\\plate-a,PLATE-A,8,0,YES,SPCC,1.600,M1,0,0,N,P, 0,1,0,GCD\r\n";
        std::filesystem::rename(host + ".new", host);
    };
    auto removed = [](const std::string& host) { std::filesystem::remove(host); };
    struct Case {
        const char* what;
        std::string changed; // the job changed while the first job's cycle works, if any
        std::function<void(const std::string& host)> change;
        std::vector<std::string> steps;
        std::string message; // empty: both jobs are kept
    } cases[] = {
        {"nothing changed", "", nullptr, {}, ""},
        {"the working job's quantity raised in place",
         job1,
         raised,
         {},
         "The nested quantities of this run are not kept in the job file C:\\KTV9R\\INP\\JOB1.mrp: "
         "the file was changed while the run worked. A later run of the job would make these "
         "parts again:\nPLATE-A nested 40 of 40\n"},
        {"the waiting job's quantity raised in place",
         job2,
         raised,
         {"10 PrepareNextBatchFile -2"},
         "The job file C:\\KTV9R\\INP\\JOB2.mrp was changed after the batch checked it: it is not "
         "run, and the batch stops."},
        {"a line added to the waiting job, the new file renamed over the old",
         job2,
         lineAdded,
         {"10 PrepareNextBatchFile -2"},
         "The job file C:\\KTV9R\\INP\\JOB2.mrp was replaced or removed after the batch checked "
         "it: it is not run, and the batch stops."},
        {"the waiting job removed",
         job2,
         removed,
         {"10 PrepareNextBatchFile -2"},
         "The job file C:\\KTV9R\\INP\\JOB2.mrp was replaced or removed after the batch checked "
         "it: it is not run, and the batch stops."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshInstallation();
        batchStubs({"JOB1", "JOB2"});
        inst->writeFile(job2, inst->readFile(job1));
        testsupport::SlowStep slow(*inst, "FnStage", "");
        std::future<testsupport::RunResult> held = std::async(std::launch::async, [&] {
            return runBatch({"JOB1.mrp", "JOB2.mrp"}, {slow.variable()});
        });
        int step = 0, group = 0;
        const bool working = slow.started(step, group);
        const std::string host = c.changed.empty() ? "" : inst->host(c.changed);
        if (working && c.change)
            c.change(host);
        const std::string changed = host.empty() || !std::filesystem::exists(host)
                                        ? "(removed)"
                                        : sampletest::readBytes(host);
        slow.release();
        const testsupport::RunResult run = held.get();
        ASSERT_TRUE(working) << "the slow step never started\n" << run.out << run.err;
        // The slow step in FnStage's place is no stub: its lines are not recorded.
        std::vector<std::string> expected = {"10 PrepareNextBatchFile 1", "20 FnStage 0",
                                             "30 FnPlace 5", "40 FnFinish 1", "50 ListMake 1"};
        if (c.steps.empty()) {
            expected.insert(expected.end(),
                            {"10 PrepareNextBatchFile 1", "20 FnStage 0", "30 FnPlace 5",
                             "40 FnFinish 1", "50 ListMake 1", "10 PrepareNextBatchFile -1"});
        } else {
            expected.insert(expected.end(), c.steps.begin(), c.steps.end());
        }
        EXPECT_EQ(steps(run.out), expected) << run.out;
        for (const std::string& file : {job1, job2}) {
            SCOPED_TRACE(file);
            if (file == c.changed) {
                EXPECT_EQ(std::filesystem::exists(host) ? sampletest::readBytes(host) : "(removed)",
                          changed);
            } else if (file == job1 || c.steps.empty()) {
                EXPECT_NE(inst->readFile(file).find(kept), std::string::npos);
            }
        }
        if (c.message.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// The forms a job is named by: a bare name, a host path from the program folder, an absolute
// host path, the installation's Windows path, and a host path of a copy outside the input folders.
// Each runs its job to the end in the job's nesting mode (JOB2 is a laser job in the laser input
// folder: the installation changes into the laser mode wherever the file lies) on the job's
// machine, and nestrun names the file by its Windows path.
struct JobForm {
    const char* name;
    std::string (*argument)(const testsupport::Installation& inst, const std::string& winPath);
};

std::string hostOf(const testsupport::Installation& inst, const std::string& winPath) {
    return inst.host(winPath);
}

const JobForm kJobForms[] = {
    {"bare name",
     [](const testsupport::Installation&, const std::string& winPath) {
         return winPath.substr(winPath.rfind('\\') + 1);
     }},
    {"relative host path",
     [](const testsupport::Installation& inst, const std::string& winPath) {
         return std::filesystem::relative(inst.host(winPath), inst.host(inst.folder("FMS_BIN")))
             .string();
     }},
    {"absolute host path", hostOf},
    {"Windows path",
     [](const testsupport::Installation&, const std::string& winPath) { return winPath; }},
    {"copy outside the input folders",
     [](const testsupport::Installation& inst, const std::string& winPath) {
         const std::filesystem::path copy = std::filesystem::path(inst.root()) / "elsewhere" /
                                            winPath.substr(winPath.rfind('\\') + 1);
         std::filesystem::create_directories(copy.parent_path());
         std::filesystem::copy_file(inst.host(winPath), copy);
         return copy.string();
     }},
};

struct SampleJob {
    const char* file;    // Windows path in the sample
    int mode;            // the nesting mode it runs in
    const char* machine; // the machine it runs on
};

class NestRunJobFormsTest : public NestRunTest, public ::testing::WithParamInterface<SampleJob> {};

TEST_P(NestRunJobFormsTest, EveryFormRunsTheJobInItsModeOnItsMachine) {
    const SampleJob job = GetParam();
    for (const JobForm& form : kJobForms) {
        SCOPED_TRACE(form.name);
        freshInstallation();
        // The engine's result where either mode's run looks for it.
        std::vector<testsupport::StubFile> result = engineResult();
        for (const testsupport::StubFile& file : engineResult()) {
            std::string laser = file.winPath;
            laser.replace(0, inst->folder("FMS_DATA").size(), "C:\\KTV9R\\LASER\\DATA\\");
            result.push_back({laser, file.bytes});
        }
        testsupport::setStubFiles(*inst, "FnPlace", result);
        const std::string argument = form.argument(*inst, job.file);
        const std::string path = std::string(form.name) == "copy outside the input folders"
                                     ? *winpath::fromHost(argument)
                                     : std::string(job.file);

        testsupport::RunOptions options;
        options.args = {argument};
        options.cwd = inst->host(inst->folder("FMS_BIN"));
        options.timeoutSeconds = 120;
        const testsupport::RunResult run =
            testsupport::runProgram(testsupport::builtProgram("nestrun"), options);
        ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
        EXPECT_EQ(run.exitCode, 0) << argument << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find("nestrun " + path + "\n"), std::string::npos) << argument << "\n"
                                                                             << run.out;
        EXPECT_EQ(steps(run.out).size(), 6u) << run.out;
        int mode = 0;
        ASSERT_TRUE(NstRegistryGetNestingMode(mode));
        EXPECT_EQ(mode, job.mode);
        EXPECT_EQ(run.out.find("changes into") != std::string::npos, job.mode == 2) << run.out;
        NsResetLibraryState();
        NsReadConfiguration();
        ASSERT_EQ(NsReadCurMachine(), 1);
        EXPECT_EQ(NsCurMachineName(), job.machine);
    }
}

INSTANTIATE_TEST_SUITE_P(SampleJobs, NestRunJobFormsTest,
                         ::testing::Values(SampleJob{"C:\\KTV9R\\INP\\JOB1.mrp", 1, "M1"},
                                           SampleJob{"C:\\KTV9R\\LASER\\INP\\JOB2.mrp", 2, "M2"},
                                           SampleJob{"C:\\KTV9R\\INP\\JOB3.mrp", 1, "M3"}),
                         [](const ::testing::TestParamInfo<SampleJob>& info) {
                             const std::string file = info.param.file;
                             return file.substr(file.rfind('\\') + 1, 4);
                         });

// A job that cannot run says what it needs: a laser job in an installation whose laser files
// are missing names the laser mode and the file it lacks, and changes nothing; a job whose machine
// has no parameter file is not run, naming the line and the file it lacks. A job on a drive the
// installation does not map is named as given.
TEST_F(NestRunTest, AJobThatCannotRunSaysWhatItNeeds) {
    testsupport::RunOptions options;
    options.args = {"Q:\\x\\JOB1.mrp"};
    options.timeoutSeconds = 120;
    testsupport::RunResult run =
        testsupport::runProgram(testsupport::builtProgram("nestrun"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.out.find("nestrun Q:\\x\\JOB1.mrp\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Q:\\x\\JOB1.mrp: No such file or directory"), std::string::npos)
        << run.err;

    ASSERT_TRUE(winpath::removeFile("C:\\KTV9R\\LASER\\DATA\\LASER.PR"));
    options.args = {"JOB2.mrp"};
    run = testsupport::runProgram(testsupport::builtProgram("nestrun"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.out.find("the job needs the laser mode, and the installation cannot change"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("Part File Does Not Exist\nC:\\KTV9R\\LASER\\DATA\\LASER.PR\n"
                           "C:\\KTV9R\\LASER\\DATA\\LASER.PR is the laser mode's file, kept "
                           "parked while the punch mode is in use: the nesting mode cannot change "
                           "to laser without it, and no file was changed."),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(testsupport::stubLines(*inst).empty());
    int mode = 0;
    ASSERT_TRUE(NstRegistryGetNestingMode(mode));
    EXPECT_EQ(mode, 1);

    ASSERT_TRUE(winpath::removeFile("C:\\KTV9R\\PERM\\M3.PAR"));
    options.args = {"--cancel-stock", "JOB3.mrp"};
    run = testsupport::runProgram(testsupport::builtProgram("nestrun"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("Line 2 of the job file C:\\KTV9R\\INP\\JOB3.mrp names the machine M3, "
                           "which has no parameter file here (C:\\KTV9R\\PERM\\M3.PAR): the job is "
                           "not run."),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(testsupport::stubLines(*inst).empty());

    // What is no regular file in the job's place refuses the run at once: a FIFO would hang the
    // reader until a writer came.
    ASSERT_EQ(::mkfifo(inst->host("C:\\KTV9R\\INP\\JOB9.mrp").c_str(), 0644), 0);
    options.args = {"JOB9.mrp"};
    options.timeoutSeconds = 60;
    run = testsupport::runProgram(testsupport::builtProgram("nestrun"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("The job file C:\\KTV9R\\INP\\JOB9.mrp cannot be held for the run: it "
                           "is no regular file."),
              std::string::npos)
        << run.err;
}

// Text without the blanks that pad it.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The sample job in batch with the installation's own programs from FnStage to ListMake, in and
// outside schedule mode: two files, the second three of the parts in other quantities. Either way
// each file's patterns are named after the file, so neither file overwrites the other's NC
// programs or schedule files, nor the outputs of an earlier single run whose output list is still
// there. What the viewers read of each file agrees with what was cut: a part's nested quantity is
// the sum of its copies on the schedule files of the file's patterns, each of which has its NC
// program; a part left over carries the engine's status with its message. The status files are
// made anew for each file.
class SampleBatchTest : public NestRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SampleBatchTest, TheSampleJobInBatch) {
    const bool schedule = GetParam();
    inst->linkAllPrograms();
    for (const std::string& path :
         {inst->folder("FMS_DATA") + "NSTSETUP.DAT", std::string("C:\\KTV9R\\PERM\\M1.Ncnf")}) {
        std::string bytes = inst->readFile(path);
        NsSetupRecord setup;
        ASSERT_EQ(bytes.size(), sizeof setup) << path;
        std::memcpy(&setup, bytes.data(), sizeof setup);
        setup.fms_schedule = schedule ? 1 : 0;
        std::memcpy(bytes.data(), &setup, sizeof setup);
        inst->writeFile(path, bytes);
    }
    // An earlier single run: its output list and one of its NC programs.
    const std::string earlier = "C:\\KTV9R\\OUT\\NCTDAT01.GCD";
    inst->writeFile(earlier, "an earlier run's program\n");
    inst->writeFile(inst->folder("FMS_TEMP") + "RealOutput.dat",
                    fixtures::realOutputList({{"~TEMP01", "C:\\KTV9R\\OUT", "NCTDAT01"}}));
    // JOB2: PLATE-A 30, BRACKET-L 60, COVER-F 8 of the sample's lines.
    std::istringstream job(inst->readFile("C:\\KTV9R\\INP\\JOB1.mrp"));
    std::string line, job2;
    const std::map<std::string, std::string> quantities = {
        {"PLATE-A", "30"}, {"BRACKET-L", "60"}, {"COVER-F", "8"}};
    for (bool head = true; std::getline(job, line); head = false) {
        std::vector<std::string> fields;
        std::istringstream cut(line);
        for (std::string field; std::getline(cut, field, ',');)
            fields.push_back(field);
        if (!head && (fields.size() < 3 || !quantities.count(fields[1])))
            continue;
        if (!head) {
            fields[2] = quantities.at(fields[1]);
            line.clear();
            for (const std::string& f : fields)
                line += (line.empty() ? "" : ",") + f;
        }
        job2 += line + "\n";
    }
    inst->writeFile("C:\\KTV9R\\INP\\JOB2.mrp", job2);

    testsupport::RunOptions options;
    options.args = {"--batch", "JOB1.mrp", "JOB2.mrp"};
    options.timeoutSeconds = 240;
    const testsupport::RunResult run =
        testsupport::runProgram(testsupport::builtProgram("nestrun"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> cycle = {"10 PrepareNextBatchFile 1", "20 FnStage 0",
                                            "30 FnPlace 5", "40 FnFinish 1", "50 ListMake 1"};
    std::vector<std::string> expected = cycle;
    expected.insert(expected.end(), cycle.begin(), cycle.end());
    expected.push_back("10 PrepareNextBatchFile -1");
    EXPECT_EQ(steps(run.out), expected) << run.out << run.err;

    // The status files as the last file, of three parts, left them: only its own codes.
    const std::string partStatus = inst->readFile(inst->folder("FMS_TEMP") + "BATPART.ERR");
    ASSERT_EQ(partStatus.size(), 2400u);
    EXPECT_EQ(partStatus.find_first_not_of('\0', 2 * 3), std::string::npos);
    EXPECT_EQ(inst->readFile(inst->folder("FMS_TEMP") + "BATPTRN.ERR").size(), 5994u);

    // Each file as its viewers read it, in the program folder (where BATERROR.MSG is).
    testsupport::RecordingSink sink;
    struct BackHome {
        std::filesystem::path folder = std::filesystem::current_path();
        ~BackHome() { std::filesystem::current_path(folder); }
    } home;
    ASSERT_TRUE(winpath::setCurrentFolder(inst->folder("FMS_BIN")));
    NsResetLibraryState();
    ResetWorkbenchEntryState();
    WorkbenchEntrySettings().inputFolder = "C:\\KTV9R\\INP";
    const std::string lowYield =
        "The patterns do not reach the minimum yield of the batch nesting.";
    for (const std::string name : {"JOB1", "JOB2"}) {
        SCOPED_TRACE(name);
        ClearResTables();
        ClearSchTables();
        ASSERT_TRUE(LoadPatternList(name)) << sink.texts().size();
        const std::vector<ViewerRow> patterns = PatternListRows();
        ASSERT_FALSE(patterns.empty());
        std::map<std::string, long> cut;
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            const std::string pattern = patterns[i][1];
            EXPECT_EQ(pattern, NsFormat("%s%02d", name.c_str(), static_cast<int>(i) + 1));
            EXPECT_TRUE(inst->fileExists("C:\\KTV9R\\OUT\\" + pattern + ".GCD")) << pattern;
            ASSERT_TRUE(LoadPatternParts(static_cast<int>(i))) << pattern;
            for (const ViewerRow& part : PatternPartsRows()) {
                // The long name of the part, not its work copy's.
                EXPECT_EQ(part[0].find('~'), std::string::npos) << pattern << " " << part[0];
                cut[trimmed(part[1])] += std::stol(part[2]);
            }
        }

        ASSERT_TRUE(LoadPartsStatus(name, "C:\\KTV9R\\INP\\" + name + ".mrp"));
        const std::vector<ViewerRow> parts = PartsStatusRows();
        ASSERT_EQ(parts.size(), name == "JOB1" ? 6u : 3u);
        int leftOver = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const ViewerRow& part = parts[i];
            const std::string number = trimmed(part[1]);
            SCOPED_TRACE(number);
            EXPECT_EQ(std::stol(part[3]), cut[number]);
            EXPECT_EQ(std::stol(part[4]), std::stol(part[2]) - std::stol(part[3]));
            const int row = static_cast<int>(i) + 1;
            const bool left = std::stol(part[4]) > 0;
            EXPECT_EQ(FindPartStatus(row), left ? 43 : 0);
            sink.clear();
            ShowPartErrorInfo(row);
            EXPECT_EQ(sink.texts(),
                      std::vector<std::string>{left ? lowYield : "No error was recorded."});
            leftOver += left ? 1 : 0;
            if (name == "JOB2") {
                EXPECT_EQ(partStatus[2 * i] != 0, left);
            }
        }
        EXPECT_GT(leftOver, 0);
        EXPECT_LT(leftOver, static_cast<int>(parts.size()));
    }
    EXPECT_EQ(inst->readFile(earlier), "an earlier run's program\n");
    // No output under the engine's work names.
    for (const auto& entry : std::filesystem::directory_iterator(inst->host("C:\\KTV9R\\OUT")))
        EXPECT_FALSE(entry.is_regular_file() && entry.path().filename().string().front() == '~')
            << entry.path();
}

INSTANTIATE_TEST_SUITE_P(ScheduleMode, SampleBatchTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Schedule" : "NoSchedule";
                         });

TEST(NestRunOptions, CommandLines) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        PatternAnswer::Kind kind;
        std::vector<int> patterns;
        bool cancelStock;
    };
    using K = PatternAnswer::Kind;
    const Case cases[] = {
        {{"JOB1.mrp"}, true, K::OkAll, {}, false},
        {{"--patterns=1,3", "JOB1.mrp"}, true, K::OkListed, {1, 3}, false},
        {{"--cancel-stock", "JOB1.mrp"}, true, K::OkAll, {}, true},
        {{"JOB1.mrp", "--cancel-patterns"}, true, K::Cancel, {}, false},
        {{"--back-to-stock", "JOB1.mrp"}, true, K::BackToStock, {}, false},
        {{}, false, K::OkAll, {}, false},
        {{"A.mrp", "B.mrp"}, false, K::OkAll, {}, false},
        {{"--patterns=", "JOB1.mrp"}, false, K::OkAll, {}, false},
        {{"--patterns=0", "JOB1.mrp"}, false, K::OkAll, {}, false},
        {{"--patterns=1,,2", "JOB1.mrp"}, false, K::OkAll, {}, false},
        {{"--patterns=2x", "JOB1.mrp"}, false, K::OkAll, {}, false},
        {{"--cancel-patterns", "--back-to-stock", "JOB1.mrp"}, false, K::OkAll, {}, false},
        {{"--batch", "--cancel-stock", "JOB1.mrp"}, false, K::OkAll, {}, false},
        {{"--batch", "--patterns=1", "JOB1.mrp"}, false, K::OkAll, {}, false},
        {{"--batch"}, false, K::OkAll, {}, false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"nestrun"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        NestRunOptions options;
        std::string error;
        const bool ok =
            ParseNestRunOptions(static_cast<int>(argv.size()), argv.data(), options, error);
        const std::string line = ::testing::PrintToString(c.args);
        EXPECT_EQ(ok, c.ok) << line << " " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << line;
            continue;
        }
        EXPECT_EQ(options.job, "JOB1.mrp") << line;
        EXPECT_EQ(options.patterns.kind, c.kind) << line;
        EXPECT_EQ(options.patterns.patterns, c.patterns) << line;
        EXPECT_EQ(options.cancelStock, c.cancelStock) << line;
    }
}

TEST(NestRunOptions, BatchCommandLines) {
    const std::vector<std::vector<const char*>> lines = {{"--batch", "A.mrp", "B.mrp", "C.mrp"},
                                                         {"A.mrp", "--batch", "B.mrp", "C.mrp"}};
    for (const std::vector<const char*>& args : lines) {
        std::vector<const char*> argv{"nestrun"};
        argv.insert(argv.end(), args.begin(), args.end());
        NestRunOptions options;
        std::string error;
        ASSERT_TRUE(ParseNestRunOptions(static_cast<int>(argv.size()), argv.data(), options, error))
            << error;
        EXPECT_TRUE(options.batch);
        EXPECT_EQ(options.batchFiles, (std::vector<std::string>{"A.mrp", "B.mrp", "C.mrp"}));
    }
}

TEST(NestRunProgram, HelpAndUsage) {
    testsupport::RunOptions options;
    options.args = {"--help"};
    testsupport::RunResult run =
        testsupport::runProgram(testsupport::builtProgram("nestrun"), options);
    ASSERT_TRUE(run.clean()) << run.err;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("usage: nestrun"), std::string::npos);
    options.args = {"--patterns=x", "JOB1.mrp"};
    run = testsupport::runProgram(testsupport::builtProgram("nestrun"), options);
    ASSERT_TRUE(run.clean()) << run.err;
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("usage: nestrun"), std::string::npos);
}

// nestrun has no window: it loads the configuration copies without the configuration sheet, and
// so neither the window layer nor Qt (whose loading costs more than a short run).
TEST(NestRunProgram, LinksNoWindowLibrary) {
    testsupport::RunOptions options;
    options.args = {testsupport::builtProgram("nestrun")};
    const testsupport::RunResult run = testsupport::runProgram("/usr/bin/ldd", options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("libNstConfCopy"), std::string::npos) << run.out;
    for (const char* library : {"libNstSetup", "libNstUi", "libQt6"})
        EXPECT_EQ(run.out.find(library), std::string::npos) << library << "\n" << run.out;
}

} // namespace
