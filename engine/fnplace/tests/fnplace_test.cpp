// FnPlace as the chain runs it: the exit codes, the messages and batch statuses of a run that
// cannot nest, and the bytes of the pattern, quantity and location files of one that does.
#include "datalib/nsdata.h"
#include "engine/core/nestrun.h"
#include "engine/testjob/jobbuilder.h"
#include "engine/validate/nestvalidate.h"
#include "testsupport/recordingstub.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

using enginejob::Job;
using enginejob::JobPart;
using enginejob::readCounted;
using enginejob::runFnPlace;

fixtures::SheetDesc sheet(double x, double y, int quantity = 10, double trim = 0.0) {
    fixtures::SheetDesc s;
    s.x = x;
    s.y = y;
    s.quantity = quantity;
    s.trim = trim;
    return s;
}

// 10 x 10 mm squares on one 100 x 50 mm sheet: a plain sheet holds 50 of them exactly.
Job squaresJob(int quantity = 50) {
    Job job = enginejob::plainJob();
    job.parts.push_back(JobPart{"SQ10", 10, 10, quantity});
    job.sheets.push_back(sheet(100, 50, 1));
    return job;
}

std::string runLog(const testsupport::Installation& inst) {
    return inst.readFile(inst.folder("FMS_TEMP") + "run.log");
}

nestvalidate::Report validate(const testsupport::Installation&) {
    NsResetLibraryState();
    NsReadConfiguration();
    NsReadCurMachine();
    return nestvalidate::Validate_nest_result();
}

void expectEmptyResult(const testsupport::Installation& inst) {
    EXPECT_EQ(inst.readFile(inst.folder("FMS_DATA") + "FNLOC.DAT"), std::string(4, '\0'));
    EXPECT_EQ(readCounted<NsPtrnRecord>(inst, "NSTPTRN.DAT").count, 0);
    EXPECT_EQ(readCounted<NsQntyRecord>(inst, "NSTQNTY.DAT").count, 0);
    EXPECT_EQ(readCounted<NsLocRecord>(inst, "NSTLOC.DAT").count, 0);
}

TEST(FnPlace, SquaresFillOneSheetExactly) {
    testsupport::Installation inst;
    enginejob::writeJob(inst, squaresJob());
    const testsupport::RunResult run = runFnPlace(inst);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 1) << run.err;

    const auto ptrn = readCounted<NsPtrnRecord>(inst, "NSTPTRN.DAT");
    ASSERT_EQ(ptrn.count, 1);
    ASSERT_EQ(ptrn.records.size(), 1u);
    const NsPtrnRecord& p = ptrn.records[0];
    EXPECT_EQ(std::string(p.pattern_name, 9), std::string("NCTDAT01\0", 9));
    EXPECT_EQ(p.sheet_count, 1);
    EXPECT_EQ(p.gross_yield, 100000);
    EXPECT_EQ(p.net_yield, 100000);
    EXPECT_EQ(p.sheet_x, 100000);
    EXPECT_EQ(p.sheet_y, 50000);
    EXPECT_EQ(p.present, 0); // interactive runs accept nothing themselves
    EXPECT_EQ(std::string(p.material, 4), "SPCC");

    const auto qnty = readCounted<NsQntyRecord>(inst, "NSTQNTY.DAT");
    ASSERT_EQ(qnty.count, 1);
    EXPECT_EQ(qnty.records[0].pattern, 1);
    EXPECT_EQ(qnty.records[0].part, 1);
    EXPECT_EQ(qnty.records[0].per_sheet, 50);
    EXPECT_EQ(p.kind_count, 1);

    // The locations cover exactly the 50 copies (a block of several squares is one record).
    const auto loc = readCounted<NsLocRecord>(inst, "NSTLOC.DAT");
    EXPECT_EQ(loc.count, p.location_count);
    EXPECT_EQ(loc.records.size(), static_cast<size_t>(loc.count));
    const std::string fnloc = inst.readFile(inst.folder("FMS_DATA") + "FNLOC.DAT");
    int32_t fnlocCount = 0;
    std::memcpy(&fnlocCount, fnloc.data(), 4);
    EXPECT_EQ(static_cast<size_t>(fnlocCount) * 124 + 4, fnloc.size());
    int32_t copies = 0;
    for (int32_t i = 0; i < fnlocCount; ++i) {
        const char* r = fnloc.data() + 4 + 124 * i;
        int32_t type = 0, count = 0;
        std::memcpy(&type, r + 16, 4);
        std::memcpy(&count, r + 24, 4);
        copies += type >= 2 ? count : 1;
        int16_t pattern = 0, w = 0;
        std::memcpy(&pattern, r, 2);
        std::memcpy(&w, r + 12, 2);
        EXPECT_EQ(pattern, 1);
        int32_t wMilli = 0;
        std::memcpy(&wMilli, r + 84, 4);
        EXPECT_EQ(wMilli, w * 1000);
    }
    EXPECT_EQ(copies, 50);
    // NSTLOC holds the same blocks as FNLOC, record for record: the same 50 copies.
    ASSERT_EQ(fnlocCount, loc.count);
    for (int32_t i = 0; i < fnlocCount; ++i) {
        const char* r = fnloc.data() + 4 + 124 * i;
        int32_t x = 0, y = 0;
        std::memcpy(&x, r + 76, 4);
        std::memcpy(&y, r + 80, 4);
        const NsLocRecord& l = loc.records[static_cast<size_t>(i)];
        EXPECT_EQ(l.pattern, 1);
        EXPECT_EQ(l.part, 1);
        EXPECT_EQ(l.x, x) << i;
        EXPECT_EQ(l.y, y) << i;
    }

    const nestvalidate::Report report = validate(inst);
    EXPECT_TRUE(report.ok()) << report.text();
}

TEST(FnPlace, NoQuantityLeft) {
    {
        testsupport::Installation inst;
        enginejob::writeJob(inst, squaresJob(0));
        const testsupport::RunResult run = runFnPlace(inst);
        ASSERT_TRUE(run.clean()) << run.err;
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_NE(runLog(inst).find("FnPlace message 6\n"), std::string::npos) << runLog(inst);
        expectEmptyResult(inst);
    }
    {
        // In a batch run every part that still has a quantity (only fillers can) gets status 47.
        testsupport::Installation inst;
        Job job = squaresJob(0);
        job.batch = true;
        job.parts.push_back(JobPart{"FILL", 5, 5, 4, false, true});
        job.parts.push_back(JobPart{"FILL0", 4, 4, 0, false, true});
        job.parts.push_back(JobPart{"FILL2", 3, 3, 2, false, true});
        enginejob::writeJob(inst, job);
        const testsupport::RunResult run = runFnPlace(inst);
        ASSERT_TRUE(run.clean()) << run.err;
        EXPECT_EQ(run.exitCode, 11);
        EXPECT_EQ(enginejob::batchStatus(inst, 1), 0);
        EXPECT_EQ(enginejob::batchStatus(inst, 2, true), 47);
        EXPECT_EQ(enginejob::batchStatus(inst, 3, true), 0);
        EXPECT_EQ(enginejob::batchStatus(inst, 4, true), 47);
        expectEmptyResult(inst);
    }
}

TEST(FnPlace, BrokenPartRecordCounts) {
    struct Case {
        const char* what;
        int records;
    };
    for (const Case c : {Case{"1201 records", 1201}, Case{"an odd count", 3}, Case{"none", 0}}) {
        SCOPED_TRACE(c.what);
        testsupport::Installation inst;
        Job job = squaresJob();
        std::vector<NsTmpRecord> records = enginejob::jobTmpRecords(job);
        records.resize(static_cast<size_t>(c.records), records[0]);
        job.tmpRecords = records;
        enginejob::writeJob(inst, job);
        const testsupport::RunResult run = runFnPlace(inst);
        ASSERT_TRUE(run.clean()) << run.err;
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_NE(runLog(inst).find("error 150 (904, 0)"), std::string::npos) << runLog(inst);
    }
}

TEST(FnPlace, HundredthSelectedSheet) {
    struct Case {
        bool batch;
        int sheets;
        int exit;
    };
    // 99 selected stock records are taken; a 100th is fatal interactively and ignored in a
    // batch run (minimum ratio 0: its pattern is accepted).
    for (const Case c : {Case{false, 99, 1}, Case{false, 100, 3}, Case{true, 100, 5}}) {
        SCOPED_TRACE((c.batch ? "batch, " : "interactive, ") + std::to_string(c.sheets));
        testsupport::Installation inst;
        Job job = squaresJob();
        job.batch = c.batch;
        job.sheets.assign(static_cast<size_t>(c.sheets), sheet(100, 50, 1));
        enginejob::writeJob(inst, job);
        const testsupport::RunResult run = runFnPlace(inst);
        ASSERT_TRUE(run.clean()) << run.err;
        EXPECT_EQ(run.exitCode, c.exit) << runLog(inst);
        const bool refused = runLog(inst).find("error 150 (905, 0)") != std::string::npos;
        EXPECT_EQ(refused, c.exit == 3) << runLog(inst);
    }
}

TEST(FnPlace, TelmSwitchTakesTheSheetsMinimum) {
    struct Case {
        std::vector<std::string> args;
        int exit;
    };
    for (const Case& c : {Case{{"/telm"}, 5}, Case{{"/TELM"}, 5}, Case{{" /TELM"}, 11},
                          Case{{"/TELM", "x"}, 11}, Case{{}, 11}}) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        testsupport::Installation inst;
        Job job = squaresJob();
        job.batch = true;
        job.setup.batch_min_ratio = 101000; // 101 %: no pattern reaches it
        enginejob::writeJob(inst, job);
        const testsupport::RunResult run = runFnPlace(inst, c.args);
        ASSERT_TRUE(run.clean()) << run.err;
        EXPECT_EQ(run.exitCode, c.exit);
        const auto ptrn = readCounted<NsPtrnRecord>(inst, "NSTPTRN.DAT");
        ASSERT_EQ(ptrn.records.size(), 1u);
        EXPECT_EQ(ptrn.records[0].present, c.exit == 5 ? 1 : 0);
        EXPECT_EQ(enginejob::batchStatus(inst, 1), c.exit == 5 ? 0 : 43);
    }
}

TEST(FnPlace, NoSheetHoldsAnyPart) {
    {
        testsupport::Installation inst;
        Job job = squaresJob();
        job.batch = true;
        job.setup.one_sheet_size = 1;
        job.sheets = {sheet(8, 8, 5), sheet(9, 5, 5)};
        enginejob::writeJob(inst, job);
        const testsupport::RunResult run = runFnPlace(inst);
        ASSERT_TRUE(run.clean()) << run.err;
        EXPECT_EQ(run.exitCode, 11);
        EXPECT_EQ(enginejob::batchStatus(inst, 1), 50);
        expectEmptyResult(inst);
    }
    for (const char* answer : {"OK", "Cancel"}) {
        // Interactively the part-too-big question is asked; both answers end the run here.
        testsupport::Installation inst;
        Job job = squaresJob();
        job.sheets = {sheet(8, 8, 5)};
        enginejob::writeJob(inst, job);
        inst.answer("This part is too big for any of selected blank sheets.\nPart : SQ10", answer);
        const testsupport::RunResult run = runFnPlace(inst);
        ASSERT_TRUE(run.clean()) << run.err;
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_NE(runLog(inst).find("Part : SQ10"), std::string::npos) << runLog(inst);
        expectEmptyResult(inst);
    }
}

TEST(FnPlace, PartTooBigInBatchIsSkipped) {
    testsupport::Installation inst;
    Job job = squaresJob();
    job.batch = true;
    job.parts.push_back(JobPart{"HUGE", 200, 200, 1});
    enginejob::writeJob(inst, job);
    const testsupport::RunResult run = runFnPlace(inst);
    ASSERT_TRUE(run.clean()) << run.err;
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(enginejob::batchStatus(inst, 2), 50);
    const auto qnty = readCounted<NsQntyRecord>(inst, "NSTQNTY.DAT");
    ASSERT_EQ(qnty.records.size(), 1u);
    EXPECT_EQ(qnty.records[0].part, 1);
}

TEST(FnPlace, SheetBeyondSixteenBitCellsIsRefused) {
    testsupport::Installation inst;
    Job job = squaresJob();
    job.sheets = {sheet(40000, 50, 1)}; // 40000 cells of 1 mm
    enginejob::writeJob(inst, job);
    const testsupport::RunResult run = runFnPlace(inst);
    ASSERT_TRUE(run.clean()) << run.err;
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(runLog(inst).find("32767"), std::string::npos) << runLog(inst);
}

// Configuration values out of any sensible range: a negative part spacing is refused with a
// message (it would nest overlapping parts); huge trims and clamp heights saturate instead of
// converting out of range. No run ends in a sanitizer report, and a refused run leaves no result
// of an earlier run behind.
TEST(FnPlace, OutOfRangeConfigurationIsRefusedOrSaturates) {
    struct Row {
        const char* what;
        void (*change)(Job&);
        const char* setting;   // a "File Path" setting, name=value
        const char* lowestQvt; // the text of _lowesty.qvt
        int exitCode;
        const char* message; // in the run log
    };
    const Row rows[] = {
        {"negative spacing a", [](Job& j) { j.fnconf.gap_a = -1; }, nullptr, nullptr, 3,
         "The part spacing of FNCONF.DAT is negative."},
        {"negative spacing b", [](Job& j) { j.fnconf.gap_b = -32768; }, nullptr, nullptr, 3,
         "The part spacing of FNCONF.DAT is negative."},
        {"huge left trim", [](Job&) {}, "LEFT_TRIMMING=1e10", nullptr, 11, nullptr},
        {"huge right trim", [](Job&) {}, "RIGHT_TRIMMING=-1e300", nullptr, 5, nullptr},
        {"huge clamp height", [](Job& j) { j.setup.unloader = 2; }, nullptr, "1e300,0\n", 11,
         nullptr},
    };
    for (const Row& row : rows) {
        testsupport::Installation inst;
        Job job = squaresJob();
        job.batch = true;
        row.change(job);
        enginejob::writeJob(inst, job);
        if (row.setting) {
            const std::string text = row.setting;
            const std::size_t eq = text.find('=');
            inst.setMachine("File Path", text.substr(0, eq), text.substr(eq + 1));
        }
        if (row.lowestQvt)
            inst.writeFile(inst.folder("FMS_TEMP") + "_lowesty.qvt", row.lowestQvt);
        // The result of an earlier run.
        inst.writeFile(inst.folder("FMS_DATA") + "NSTPTRN.DAT",
                       std::string("\1\0\0\0", 4) + std::string(sizeof(NsPtrnRecord), 'x'));
        const testsupport::RunResult run = runFnPlace(inst);
        ASSERT_TRUE(run.clean()) << row.what << "\n" << run.err << run.sanitizerLog;
        EXPECT_EQ(run.exitCode, row.exitCode) << row.what << "\n" << runLog(inst);
        if (row.message) {
            EXPECT_NE(runLog(inst).find(row.message), std::string::npos) << runLog(inst);
        }
        if (row.exitCode == 3)
            expectEmptyResult(inst);
        const nestvalidate::Report report = validate(inst);
        EXPECT_TRUE(report.ok()) << row.what << "\n" << report.text();
    }
}

TEST(FnPlace, MixedJobPassesTheValidator) {
    testsupport::Installation inst;
    Job job; // the shop's configuration: 3 mm between parts, 30 mm clamp height
    job.parts = {JobPart{"PLATE", 120, 80, 12, true},
                 JobPart{"FRAME", 150, 100, 4, false, false, 90, 50},
                 JobPart{"STRIP", 300, 20, 10, true}, JobPart{"TAB", 25, 15, 40, true},
                 JobPart{"WASHER", 12, 12, 30, false, true}};
    job.sheets = {sheet(1000, 500, 5, 5.0), sheet(600, 400, 5, 5.0)};
    enginejob::writeJob(inst, job);
    const testsupport::RunResult run = runFnPlace(inst);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 1) << runLog(inst);
    const nestvalidate::Report report = validate(inst);
    EXPECT_TRUE(report.ok()) << report.text() << nestvalidate::Describe(report);
    // Every regular part is nested.
    std::vector<int64_t> nested(5, 0);
    const auto ptrn = readCounted<NsPtrnRecord>(inst, "NSTPTRN.DAT");
    for (const NsQntyRecord& q : readCounted<NsQntyRecord>(inst, "NSTQNTY.DAT").records)
        nested[static_cast<size_t>(q.part - 1)] +=
            static_cast<int64_t>(q.per_sheet) *
            ptrn.records[static_cast<size_t>(q.pattern - 1)].sheet_count;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nested[static_cast<size_t>(i)], job.parts[static_cast<size_t>(i)].quantity)
            << job.parts[static_cast<size_t>(i)].name;
}

// A batch run on the variable sheet with sheet pre-selection: the whole job is simulated at the
// first length (100 mm) and, when that is not good enough (a pattern below the variable-sheet
// ratio of 95 %), at every stepped length (120, 150, 180 mm; 210 passes the longest, 200 mm, so
// 100 mm closes), and the length of the best round is nested. Two 60 x 100 parts on a 100 mm wide
// sheet: at 100 mm one part a sheet (60 %), at 120 mm both (100 %). Two 50 x 100 parts fill
// 100 mm exactly, which is good enough at once.
TEST(FnPlace, VariableSheetPreselectionStepsTheLength) {
    struct Case {
        int width;
        int32_t length; // thousandths
        int patterns;
    };
    for (const Case c : {Case{60, 120000, 1}, Case{50, 100000, 1}}) {
        SCOPED_TRACE(c.width);
        testsupport::Installation inst;
        Job job = enginejob::plainJob();
        job.batch = true;
        job.parts = {JobPart{"P", c.width, 100, 2}};
        job.sheets = {sheet(1000, 1000, 1)}; // the stock is not read for the variable sheet
        job.setup.one_sheet_size = 1;
        job.setup.batch_conditional = 1;
        job.setup.batch_min_ratio = 0;
        job.setup.primary_x = 100000;
        job.setup.primary_y = 100000;
        job.setup.batch_trimming = 0;
        job.setup.batch_min_x = 120000;
        job.setup.batch_max_x = 200000;
        job.setup.batch_increment = 30000;
        job.setup.primary_min_ratio = 95000;
        enginejob::writeJob(inst, job);
        const testsupport::RunResult run = runFnPlace(inst);
        ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
        EXPECT_EQ(run.exitCode, 5) << runLog(inst);
        const auto ptrn = readCounted<NsPtrnRecord>(inst, "NSTPTRN.DAT");
        ASSERT_EQ(ptrn.records.size(), static_cast<size_t>(c.patterns));
        EXPECT_EQ(ptrn.records[0].sheet_x, c.length);
        EXPECT_EQ(ptrn.records[0].sheet_count, 1);
        EXPECT_EQ(ptrn.records[0].gross_yield, 100000); // the two parts fill the chosen length
    }
}

// A pattern is cut on at most as many sheets as its sheet record has left; the rest of the job
// goes to the next record. 100 squares, 50 to a sheet: one sheet of the first record, one of the
// second.
TEST(FnPlace, RepeatsHeldToTheSheetsAvailable) {
    testsupport::Installation inst;
    Job job = squaresJob(100);
    job.sheets = {sheet(100, 50, 1), sheet(100, 50, 5)};
    job.sheets[1].shelf = 2;
    enginejob::writeJob(inst, job);
    const testsupport::RunResult run = runFnPlace(inst);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 1) << runLog(inst);
    const auto ptrn = readCounted<NsPtrnRecord>(inst, "NSTPTRN.DAT");
    ASSERT_EQ(ptrn.records.size(), 2u);
    EXPECT_EQ(ptrn.records[0].sheet_count, 1);
    EXPECT_EQ(ptrn.records[0].shelf, 0);
    EXPECT_EQ(ptrn.records[1].sheet_count, 1);
    EXPECT_EQ(ptrn.records[1].shelf, 2);
}

TEST(FnPlace, PatternNamesFitEightCharactersAndStayDistinct) {
    struct Case {
        const char* prefix;
        int number;
        const char* name;
    };
    const Case cases[] = {
        {"NCTDAT", 7, "NCTDAT07"},
        {"NCTDAT", 99, "NCTDAT99"},
        {"NCTDAT", 100, "NCTDA100"},
        {"NCTDAT", 999, "NCTDA999"},
        {"NCTZRN", 123, "NCTZR123"},
        {"AB", 5, "AB05"},
        {"AB", 999, "AB999"},
        {"ABCDE", 100, "ABCDE100"},
        {"", 100, "100"},
        // The sixth character a digit: cut one more, or pattern 101 would be named as pattern 1.
        {"SCHED1", 1, "SCHED101"},
        {"SCHED1", 101, "SCHE101"},
    };
    for (const Case& c : cases) {
        std::strcpy(pattern_prefix, c.prefix);
        char name[9];
        std::memset(name, 'x', sizeof name);
        Pattern_name(c.number, name);
        EXPECT_EQ(std::string(name, 9),
                  std::string(c.name) + std::string(9 - std::strlen(c.name), '\0'))
            << c.prefix << " " << c.number;
    }
    // Every pattern of a run has its own name.
    for (const char* prefix : {"NCTDAT", "SCHED1", "JOB12", "A1B2C3"}) {
        std::strcpy(pattern_prefix, prefix);
        std::set<std::string> names;
        for (int n = 1; n <= kNsMaxPatterns; ++n) {
            char name[9];
            Pattern_name(n, name);
            EXPECT_LE(::strnlen(name, 9), 8u);
            names.insert(name);
        }
        EXPECT_EQ(names.size(), static_cast<size_t>(kNsMaxPatterns)) << prefix;
    }
    pattern_prefix[0] = 0;
}

std::string commandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    std::string out;
    if (pipe == nullptr)
        return out;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    pclose(pipe);
    return out;
}

// The libraries FnPlace loads report through the program's export NsReportError: looked up by
// name and called, it reports the error through the data library (its message, its value back)
// and returns; a program whose export reached itself never returned.
TEST(FnPlace, ExportsTheErrorReport) {
    for (const char* program : {"FnPlace", "FnPlaceWindow"}) {
        SCOPED_TRACE(program);
        testsupport::Installation inst;
        testsupport::RunOptions options;
        options.env = inst.environment();
        options.env["QT_QPA_PLATFORM"] = "offscreen";
        options.env["LD_PRELOAD"] = NST_FNPLACE_REPORTPROBE;
        options.env["NST_PROBE_REPORT"] = "350,908";
        // The sanitizer runtime must otherwise come first among the loaded libraries.
        options.env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
        options.cwd = inst.host(inst.folder("FMS_BIN"));
        options.timeoutSeconds = 60;
        const testsupport::RunResult run =
            testsupport::runProgram(testsupport::builtProgram(program), options);
        ASSERT_TRUE(run.clean()) << run.out << run.err << run.sanitizerLog;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(run.out, "NsReportError returned 908\n") << run.err;
        EXPECT_NE(run.err.find("Data library error 350 (908,"), std::string::npos) << run.err;
        EXPECT_NE(runLog(inst).find("Data library error 350 (908,"), std::string::npos);
    }
}

// Without a display FnPlace runs the engine itself: the window library, whose loading alone costs
// more than a small job, is no library of the program.
TEST(FnPlace, LinksNoWindowLibrary) {
    const std::string libraries = commandOutput("ldd " + testsupport::builtProgram("FnPlace"));
    EXPECT_NE(libraries.find("libNstNotice"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libQt6"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libNstUi"), std::string::npos) << libraries;
}

// On a display FnPlace becomes its window host, in the same process and with its command line;
// the window host's exit code is the program's.
TEST(FnPlace, OnADisplayItBecomesItsWindowHost) {
    testsupport::Installation inst;
    enginejob::writeJob(inst, squaresJob());
    testsupport::linkStub(inst, "FnPlaceWindow", {testsupport::StubAnswer(5)});
    // A platform named, or none named and a display set (an empty value is none).
    for (const auto& [platform, display] :
         std::vector<std::pair<std::string, std::string>>{{"xcb", ""}, {"", ":7"}}) {
        SCOPED_TRACE(platform + display);
        testsupport::RunOptions options;
        options.args = {"/TELM"};
        options.env = inst.environment();
        options.env["QT_QPA_PLATFORM"] = platform;
        options.env["DISPLAY"] = display;
        options.env["WAYLAND_DISPLAY"] = "";
        options.cwd = inst.host(inst.folder("FMS_BIN"));
        options.timeoutSeconds = 120;
        const testsupport::RunResult run =
            testsupport::runProgram(testsupport::builtProgram("FnPlace"), options);
        EXPECT_EQ(run.exitCode, 5) << run.err;
    }
    const std::vector<std::string> lines = testsupport::stubLines(inst);
    EXPECT_EQ(lines, (std::vector<std::string>{"FnPlaceWindow /TELM", "FnPlaceWindow /TELM"}));
}

} // namespace
