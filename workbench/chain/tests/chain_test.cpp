// Tests of the execution chain on a fake host: for each mode, the step programs' exit codes and the
// in-process steps' answers give the exact trace of phases, programs (with arguments and start
// kind), in-process steps and messages; the host calls around them (frame, wait cursor, timers,
// the parts-entry operations of phase 99); the channels 2 and 3; the errors of the machinery.
#include "workbench/chain/tests/fakehost.h"

#include "workbench/chain/chainsteps.h"
#include "workbench/chain/runservices.h"
#include "workbench/entry/entryview.h"
#include "platform/nstsettings/nstsettings.h"

#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>

namespace {

using chaintest::FakeHost;
using chaintest::kNotStarted;
using chaintest::kPollError;

// Puts " | " between the entries but not around them, so a whole trace compares as one string and
// a mismatch shows on one line. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : " | ") + p;
    return out;
}

// The exit codes of a run where every program does its job.
std::map<std::string, std::deque<int>> normalExits() {
    // The Stage programs report success with 0, the other programs listed here with 1. Each queue
    // holds one code, yet some cases start the same program twice: after the pattern answers {100,
    // 1} FnPlace runs again and is expected to succeed again. The expected traces therefore count
    // on the last code of a queue serving the later starts too.
    return {{"FnStage", {0}}, {"NsStage", {0}},     {"BlankRun", {1}},
            {"FnPlace", {1}}, {"NsPlace", {1}},     {"FnFinish", {1}},
            {"NstPlan", {1}}, {"BlankFinish", {1}}, {"ListMake", {1}}};
}

// One scripted run: the answers given to the chain, then the trace and the end it must produce.
// The defaults let an interactive run go through to its end, so a case names only the answers that
// differ. Designated initializers need the fields in their declared order.
struct RunCase {
    // Shown with a failure through SCOPED_TRACE, since all the cases share one loop.
    const char* what = "";
    int mode = 0;
    std::map<std::string, std::deque<int>> exits = {}; // over the normal ones
    // Answers of NSTMATSL, the blank-sheet selection: 1 goes on, 0 ends the run without a message.
    std::deque<int> stock{1};
    // Answers of NSTPTRN, the pattern choice: 1 goes on, 3 stops, and 100 returns to the
    // blank-sheet selection. After 100 the result phase is skipped: in mode 1 the trace goes from
    // 1:40 straight to 1:20, without 1:41.
    std::deque<int> patterns{1};
    // Answers of PrepareNextBatchFile: 1 means a file is ready, -1 that none is left, which
    // completes the batch, and -2 that the file could not be set up, which ends it as Stopped.
    // Thus {1, 1, -1} is a batch of two files.
    std::deque<int> batchFiles{-1};
    // Answers of PrepareBlankNesting in modes 5 and 6: 1 goes on to phase 30, 0 goes straight to
    // phase 99.
    std::deque<int> blankPreparations{1};
    // Compared with the host's trace, which leaves out the calls recorded with a leading dot, such
    // as ".SetTimer 1". Those are checked through the full call list in the other tests.
    std::string trace = "";
    // Tells apart runs whose traces both close with phase 99: Completed for one that went through,
    // Stopped for one that was cancelled or failed. Each case sets it; None is no expected result.
    ChainEnd end = ChainEnd::None;
};

// "1:20" reads as channel 1, phase 20. A phase that is a multiple of ten starts a step, and the
// phase one above it handles the result: 1:10 starts FnStage, 1:11 judges its exit code. Phase 0
// opens the run and phase 99 closes it.
const char* const kMode1 =
    "1:0 | 1:10 | FnStage | 1:11 | 1:20 | NSTMATSL | 1:21 | 1:30 | FnPlace | 1:31 | 1:40 | "
    "NSTPTRN | 1:41 | 1:50 | FnFinish | 1:51 | 1:60 | NstPlan EnableReverse | 1:61 | 1:99";
// The start of the mode 1 trace up to the phase that judges FnPlace's exit code. A case appends
// whatever its code leads to from there.
const char* const kMode1ToPlace =
    "1:0 | 1:10 | FnStage | 1:11 | 1:20 | NSTMATSL | 1:21 | 1:30 | FnPlace | 1:31";
// Runs up to the judging of FnFinish in phase 51. Modes 1 and 2 share it because they part only at
// phase 60, where mode 1 starts NstPlan and mode 2 first starts ListMake.
const char* const kMode1ToFinish =
    "1:0 | 1:10 | FnStage | 1:11 | 1:20 | NSTMATSL | 1:21 | 1:30 | "
    "FnPlace | 1:31 | 1:40 | NSTPTRN | 1:41 | 1:50 | FnFinish | 1:51";
// Shared by modes 5 and 6, which part at phase 70. Phase 20 has no phase 21 after it:
// PrepareBlankNesting answers at once and the chain goes on to 30. "(detached)" is the start kind
// of BlankFinish and belongs to the text compared.
const char* const kMode5 = "1:0 | 1:10 | BlankRun | 1:11 | 1:20 | PrepareBlankNesting | 1:30 | "
                           "NSTMATSL | 1:31 | 1:40 | NsPlace | 1:41 | 1:50 | NSTPTRN | 1:51 | "
                           "1:60 | BlankFinish (detached) | 1:61";

// Builds an expected trace from a shared beginning and a case's own tail. The parts must not begin
// or end with a separator, because one is put between them here and a second would make the
// comparison fail.
std::string cat(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : " | ") + p;
    return out;
}

// Built once, at the first call, and handed out by reference. Where a code sends the run back, the
// queue holds a second one that lets it end: with FnFinish {2, 1} the first run returns to phase
// 40 and the second goes on to 60. The same code can mean different things by mode: FnPlace 5 goes
// on to phase 40 in mode 7 but stops mode 1 with a message.
const std::vector<RunCase>& runCases() {
    using E = ChainEnd;
    static const std::vector<RunCase> cases = {
        // ---- mode 1: free-shape nesting ----
        {.what = "mode 1 runs every step", .mode = 1, .trace = kMode1, .end = E::Completed},
        {.what = "FnStage's failure code stops quietly",
         .mode = 1,
         .exits = {{"FnStage", {1}}},
         .trace = "1:0 | 1:10 | FnStage | 1:11 | 1:99",
         .end = E::Stopped},
        {.what = "FnStage's nothing-to-nest goes on outside batch",
         .mode = 1,
         .exits = {{"FnStage", {4}}},
         .trace = kMode1,
         .end = E::Completed},
        {.what = "an undocumented FnStage code stops with the message",
         .mode = 1,
         .exits = {{"FnStage", {2}}},
         .trace = "1:0 | 1:10 | FnStage | 1:11 | msg FnStage Error Result:2 | 1:99",
         .end = E::Stopped},
        {.what = "a killed FnStage stops with the message",
         .mode = 1,
         .exits = {{"FnStage", {-1}}},
         .trace = "1:0 | 1:10 | FnStage | 1:11 | msg FnStage Error Result:-1 | 1:99",
         .end = E::Stopped},
        {.what = "a FnStage that cannot start stops with the message",
         .mode = 1,
         .exits = {{"FnStage", {kNotStarted}}},
         .trace = "1:0 | 1:10 | FnStage | msg FnStage Error Result:-1 | 1:99",
         .end = E::Stopped},
        {.what = "a cancelled blank-sheet selection stops quietly",
         .mode = 1,
         .stock = {0},
         .trace = "1:0 | 1:10 | FnStage | 1:11 | 1:20 | NSTMATSL | 1:21 | 1:99",
         .end = E::Stopped},
        {.what = "FnPlace's fatal error stops quietly",
         .mode = 1,
         .exits = {{"FnPlace", {3}}},
         .trace = cat({kMode1ToPlace, "1:99"}),
         .end = E::Stopped},
        {.what = "FnPlace's batch code in an interactive run stops with the message",
         .mode = 1,
         .exits = {{"FnPlace", {5}}},
         .trace = cat({kMode1ToPlace, "msg FnPlace Error Result:5", "1:99"}),
         .end = E::Stopped},
        {.what = "back to the blank-sheet selection from the pattern choice",
         .mode = 1,
         .patterns = {100, 1},
         .trace = cat({kMode1ToPlace,
                       "1:40 | NSTPTRN | 1:20 | NSTMATSL | 1:21 | 1:30 | FnPlace | 1:31 | "
                       "1:40 | NSTPTRN | 1:41 | 1:50 | FnFinish | 1:51 | 1:60 | NstPlan "
                       "EnableReverse | 1:61 | 1:99"}),
         .end = E::Completed},
        {.what = "a cancelled pattern choice stops",
         .mode = 1,
         .patterns = {3},
         .trace = cat({kMode1ToPlace, "1:40 | NSTPTRN | 1:41 | 1:99"}),
         .end = E::Stopped},
        {.what = "FnFinish 2 goes back to the pattern choice",
         .mode = 1,
         .exits = {{"FnFinish", {2, 1}}},
         .trace =
             cat({kMode1ToFinish, "1:40 | NSTPTRN | 1:41 | 1:50 | FnFinish | 1:51 | 1:60 | NstPlan "
                                  "EnableReverse | 1:61 | 1:99"}),
         .end = E::Completed},
        {.what = "FnFinish 3 stops",
         .mode = 1,
         .exits = {{"FnFinish", {3}}},
         .trace = cat({kMode1ToFinish, "1:99"}),
         .end = E::Stopped},
        // FnFinish's own codes are 1, 2 and 3: any other is no success (86, a sanitizer report).
        {.what = "FnFinish ending with 86 stops with the message",
         .mode = 1,
         .exits = {{"FnFinish", {86}}},
         .trace = cat({kMode1ToFinish, "msg FnFinish Error Result:86 | 1:99"}),
         .end = E::Stopped},
        {.what = "FnFinish 0 stops with the message",
         .mode = 1,
         .exits = {{"FnFinish", {0}}},
         .trace = cat({kMode1ToFinish, "msg FnFinish Error Result:0 | 1:99"}),
         .end = E::Stopped},
        {.what = "a killed FnFinish stops with the message",
         .mode = 1,
         .exits = {{"FnFinish", {-1}}},
         .trace = cat({kMode1ToFinish, "msg FnFinish Error Result:-1 | 1:99"}),
         .end = E::Stopped},
        {.what = "NstPlan 2 goes back to the pattern choice",
         .mode = 1,
         .exits = {{"NstPlan", {2, 1}}},
         .trace =
             cat({kMode1ToFinish, "1:60 | NstPlan EnableReverse | 1:61 | 1:40 | NSTPTRN | 1:41 | "
                                  "1:50 | FnFinish | 1:51 | 1:60 | NstPlan EnableReverse | 1:61 | "
                                  "1:99"}),
         .end = E::Completed},
        {.what = "a killed NstPlan stops with the message",
         .mode = 1,
         .exits = {{"NstPlan", {-1}}},
         .trace = cat({kMode1ToFinish, "1:60 | NstPlan EnableReverse | 1:61 | msg NstPlan Error "
                                       "Result:-1 | 1:99"}),
         .end = E::Stopped},
        {.what = "NstPlan ending with 86 stops with the message",
         .mode = 1,
         .exits = {{"NstPlan", {86}}},
         .trace = cat({kMode1ToFinish, "1:60 | NstPlan EnableReverse | 1:61 | msg NstPlan Error "
                                       "Result:86 | 1:99"}),
         .end = E::Stopped},
        // ---- mode 2: schedule mode ----
        {.what = "mode 2 writes the nest list before scheduling",
         .mode = 2,
         .trace = cat({kMode1ToFinish, "1:60 | ListMake 1 (detached) | 1:61 | 1:70 | NstPlan "
                                       "EnableReverse | 1:71 | 1:99"}),
         .end = E::Completed},
        {.what = "mode 2: NstPlan 2 at phase 71 goes back to the pattern choice",
         .mode = 2,
         .exits = {{"NstPlan", {2, 1}}},
         .trace =
             cat({kMode1ToFinish,
                  "1:60 | ListMake 1 (detached) | 1:61 | 1:70 | NstPlan EnableReverse | 1:71 | "
                  "1:40 | NSTPTRN | 1:41 | 1:50 | FnFinish | 1:51 | 1:60 | ListMake 1 (detached) | "
                  "1:61 | 1:70 | NstPlan EnableReverse | 1:71 | 1:99"}),
         .end = E::Completed},
        {.what = "mode 2: ListMake 3 stops",
         .mode = 2,
         .exits = {{"ListMake", {3}}},
         .trace = cat({kMode1ToFinish, "1:60 | ListMake 1 (detached) | 1:61 | 1:99"}),
         .end = E::Stopped},
        {.what = "mode 2: ListMake ending with 86 stops with the message",
         .mode = 2,
         .exits = {{"ListMake", {86}}},
         .trace = cat({kMode1ToFinish, "1:60 | ListMake 1 (detached) | 1:61 | msg ListMake Error "
                                       "Result:86 | 1:99"}),
         .end = E::Stopped},
        // ---- modes 3 and 4: rectangular nesting ----
        {.what = "mode 3 runs the rectangular programs",
         .mode = 3,
         .exits = {{"NsPlace", {5}}},
         .trace =
             "1:0 | 1:10 | NsStage | 1:11 | 1:20 | NSTMATSL | 1:21 | 1:30 | NsPlace | 1:31 | 1:40 "
             "| "
             "NSTPTRN | 1:41 | 1:50 | FnFinish | 1:51 | 1:60 | NstPlan EnableReverse | 1:61 | 1:99",
         .end = E::Completed},
        {.what = "mode 3: NsStage's failure code stops",
         .mode = 3,
         .exits = {{"NsStage", {1}}},
         .trace = "1:0 | 1:10 | NsStage | 1:11 | 1:99",
         .end = E::Stopped},
        {.what = "mode 4 writes the nest list before scheduling",
         .mode = 4,
         .trace = "1:0 | 1:10 | NsStage | 1:11 | 1:20 | NSTMATSL | 1:21 | 1:30 | NsPlace | 1:31 | "
                  "1:40 | "
                  "NSTPTRN | 1:41 | 1:50 | FnFinish | 1:51 | 1:60 | ListMake 1 (detached) | 1:61 | "
                  "1:70 | "
                  "NstPlan EnableReverse | 1:71 | 1:99",
         .end = E::Completed},
        // ---- modes 5 and 6: blank nesting ----
        {.what = "mode 5 runs every step",
         .mode = 5,
         .trace = cat({kMode5, "1:70 | NstPlan EnableReverse | 1:71 | 1:99"}),
         .end = E::Completed},
        {.what = "mode 5: BlankFinish 2 goes on to scheduling",
         .mode = 5,
         .exits = {{"BlankFinish", {2}}},
         .trace = cat({kMode5, "1:70 | NstPlan EnableReverse | 1:71 | 1:99"}),
         .end = E::Completed},
        {.what = "mode 5: BlankRun 3 stops quietly",
         .mode = 5,
         .exits = {{"BlankRun", {3}}},
         .trace = "1:0 | 1:10 | BlankRun | 1:11 | 1:99",
         .end = E::Stopped},
        {.what = "mode 5: any other BlankRun code stops with the message",
         .mode = 5,
         .exits = {{"BlankRun", {0}}},
         .trace = "1:0 | 1:10 | BlankRun | 1:11 | msg BlankRun Error Result:0 | 1:99",
         .end = E::Stopped},
        {.what = "mode 5: a refused preparation finishes",
         .mode = 5,
         .blankPreparations = {0},
         .trace = "1:0 | 1:10 | BlankRun | 1:11 | 1:20 | PrepareBlankNesting | 1:99",
         .end = E::Stopped},
        {.what = "mode 5: back to the blank-sheet selection is phase 30",
         .mode = 5,
         .patterns = {100, 1},
         .trace =
             "1:0 | 1:10 | BlankRun | 1:11 | 1:20 | PrepareBlankNesting | 1:30 | NSTMATSL | 1:31 | "
             "1:40 | NsPlace | 1:41 | 1:50 | NSTPTRN | 1:30 | NSTMATSL | 1:31 | 1:40 | NsPlace | "
             "1:41 | 1:50 | NSTPTRN | 1:51 | 1:60 | BlankFinish (detached) | 1:61 | 1:70 | NstPlan "
             "EnableReverse | 1:71 | 1:99",
         .end = E::Completed},
        {.what = "mode 5: NstPlan 2 goes back to phase 50",
         .mode = 5,
         .exits = {{"NstPlan", {2, 1}}},
         .trace =
             cat({kMode5, "1:70 | NstPlan EnableReverse | 1:71 | 1:50 | NSTPTRN | 1:51 | 1:60 | "
                          "BlankFinish (detached) | 1:61 | 1:70 | NstPlan EnableReverse | 1:71 | "
                          "1:99"}),
         .end = E::Completed},
        {.what = "mode 6 writes the nest list before scheduling",
         .mode = 6,
         .exits = {{"NstPlan", {2, 1}}},
         .trace =
             cat({kMode5, "1:70 | ListMake 1 (detached) | 1:71 | 1:80 | NstPlan EnableReverse | "
                          "1:81 | 1:50 | NSTPTRN | 1:51 | 1:60 | BlankFinish (detached) | 1:61 | "
                          "1:70 | ListMake 1 (detached) | 1:71 | 1:80 | NstPlan EnableReverse | "
                          "1:81 | 1:99"}),
         .end = E::Completed},
        // ---- modes 7 and 8: batch nesting ----
        {.what = "mode 7: FnStage 4 sends the file to ListMake 0, then the next file",
         .mode = 7,
         .exits = {{"FnStage", {0, 4}}, {"FnPlace", {5}}},
         .batchFiles = {1, 1, -1},
         .trace =
             "1:0 | 1:10 | PrepareNextBatchFile | 1:20 | FnStage | 1:21 | 1:30 | FnPlace | 1:31 | "
             "1:40 | WriteBatchOutputNames | FnFinish | 1:41 | 1:50 | ListMake 1 (detached) | 1:51 "
             "| "
             "1:10 | PrepareNextBatchFile | 1:20 | FnStage | 1:21 | 1:55 | ListMake 0 (detached) | "
             "1:56 | 1:10 | PrepareNextBatchFile | 1:99",
         .end = E::Completed},
        {.what = "mode 7: nothing nested goes to ListMake 0",
         .mode = 7,
         .exits = {{"FnPlace", {11}}},
         .batchFiles = {1, -1},
         .trace =
             "1:0 | 1:10 | PrepareNextBatchFile | 1:20 | FnStage | 1:21 | 1:30 | FnPlace | 1:31 | "
             "1:55 | ListMake 0 (detached) | 1:56 | 1:10 | PrepareNextBatchFile | 1:99",
         .end = E::Completed},
        {.what = "mode 7: FnPlace 3 ends the batch with the message",
         .mode = 7,
         .exits = {{"FnPlace", {3}}},
         .batchFiles = {1, -1},
         .trace =
             "1:0 | 1:10 | PrepareNextBatchFile | 1:20 | FnStage | 1:21 | 1:30 | FnPlace | 1:31 | "
             "msg FnPlace Error Result:3 | 1:99",
         .end = E::Stopped},
        {.what = "mode 7: FnFinish ending with 86 ends the batch with the message",
         .mode = 7,
         .exits = {{"FnPlace", {5}}, {"FnFinish", {86}}},
         .batchFiles = {1, -1},
         .trace =
             "1:0 | 1:10 | PrepareNextBatchFile | 1:20 | FnStage | 1:21 | 1:30 | FnPlace | 1:31 | "
             "1:40 | WriteBatchOutputNames | FnFinish | 1:41 | msg FnFinish Error Result:86 | 1:99",
         .end = E::Stopped},
        {.what = "mode 7: FnStage 1 ends the batch with the message",
         .mode = 7,
         .exits = {{"FnStage", {1}}},
         .batchFiles = {1, -1},
         .trace = "1:0 | 1:10 | PrepareNextBatchFile | 1:20 | FnStage | 1:21 | msg FnStage Error "
                  "Result:1 "
                  "| 1:99",
         .end = E::Stopped},
        {.what = "mode 7: a file that cannot be set up ends the batch",
         .mode = 7,
         .batchFiles = {-2},
         .trace = "1:0 | 1:10 | PrepareNextBatchFile | 1:99",
         .end = E::Stopped},
        {.what = "mode 8 runs the rectangular programs",
         .mode = 8,
         .exits = {{"NsStage", {5}}, {"NsPlace", {5}}},
         .batchFiles = {1, -1},
         .trace =
             "1:0 | 1:10 | PrepareNextBatchFile | 1:20 | NsStage | 1:21 | 1:30 | NsPlace | 1:31 | "
             "1:40 | WriteBatchOutputNames | FnFinish | 1:41 | 1:50 | ListMake 1 (detached) | 1:51 "
             "| "
             "1:10 | PrepareNextBatchFile | 1:99",
         .end = E::Completed},
        {.what = "mode 8: NsStage 0 ends the batch with the message",
         .mode = 8,
         .exits = {{"NsStage", {0}}},
         .batchFiles = {1, -1},
         .trace = "1:0 | 1:10 | PrepareNextBatchFile | 1:20 | NsStage | 1:21 | msg NsStage Error "
                  "Result:0 "
                  "| 1:99",
         .end = E::Stopped},
        // ---- the machinery's own errors ----
        {.what = "an unknown mode finishes, then says so",
         .mode = 9,
         .trace = "1:0 | 1:10 | 1:99 | msg Internal Error !\nProcessMessage()\nExecute Mode # = 9",
         .end = E::Stopped},
        {.what = "a poll error finishes all three channels",
         .mode = 1,
         .exits = {{"FnPlace", {kPollError}}},
         .trace =
             "1:0 | 1:10 | FnStage | 1:11 | 1:20 | NSTMATSL | 1:21 | 1:30 | FnPlace | msg Internal "
             "Error\nexit_code_process() | 1:99 | 2:99 | 3:99",
         .end = E::Stopped},
    };
    return cases;
}

// Plays each case on a fresh host and compares the whole trace, so an extra phase, a missing one
// or a changed argument fails as well as a wrong order.
TEST(ExecutionChain, EachModesStepsForTheStepResults) {
    for (const RunCase& c : runCases()) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        host.exits = normalExits();
        // Replaces a program's whole queue rather than adding to it: with {"FnPlace", {3}} the
        // normal 1 is gone and the first run already ends with 3. Programs the case does not name
        // keep their normal code.
        for (const auto& [name, codes] : c.exits)
            host.exits[name] = codes;
        host.stock = c.stock;
        host.patterns = c.patterns;
        host.batchFiles = c.batchFiles;
        host.blankPreparations = c.blankPreparations;
        host.runningPolls = 2; // every program runs for two ticks of the clock
        host.run(c.mode);
        EXPECT_EQ(joined(host.trace()), c.trace);
        EXPECT_EQ(Chain().lastEnd, c.end);
        // However the run ended, by success, cancel, failed start or poll error, the channel must
        // be free, the process handle dropped and the timer stopped. Otherwise the next run would
        // begin on the remains of this one.
        EXPECT_EQ(Chain().channel[0].mode, 0);
        EXPECT_EQ(Chain().run.process, nullptr);
        EXPECT_EQ(host.timer, 0);
    }
}

// Checks the mode that StartRunChain works out from the four flags, without running any step.
TEST(ExecutionChain, ModeChoiceFromTheFlags) {
    struct Case {
        int batch, blank, schedule, rect;
        int mode;
    };
    // Batch is looked at first and gives 7, or 8 with the rectangular kind, whatever the schedule
    // flag says. Blank nesting comes next and gives 5, or 6 with scheduling, whatever the
    // rectangular kind. Otherwise the mode is 1, plus 1 for scheduling, plus 2 for rectangular:
    // {0, 0, 1, 1} gives 1 + 1 + 2 = 4.
    const Case cases[] = {
        {0, 0, 0, 0, 1}, {0, 0, 1, 0, 2}, {0, 0, 0, 1, 3}, {0, 0, 1, 1, 4},
        {0, 1, 0, 1, 5}, {0, 1, 1, 1, 6}, {0, 1, 1, 0, 6}, {1, 0, 0, 0, 7},
        {1, 0, 1, 0, 7}, {1, 0, 0, 1, 8}, {1, 0, 1, 1, 8},
    };
    for (const Case& c : cases) {
        FakeHost host;
        // Phase 0 is then recorded but not carried out, so the chosen mode is still in the channel
        // when it is compared, and "1:0" is the only call.
        host.dispatch = false;
        NsCurMachineHead().batch = static_cast<char>(c.batch);
        NsCurMachineHead().blank_nesting = static_cast<char>(c.blank);
        NsConfiguration().fms_schedule = static_cast<std::uint8_t>(c.schedule);
        // Unlike the other three flags, the rectangular kind is part of the chain's own state and
        // comes neither from the machine head nor from the configuration.
        Chain().rectKind = static_cast<std::uint8_t>(c.rect);
        StartRunChain(nullptr);
        EXPECT_EQ(Chain().channel[0].mode, c.mode)
            << "batch " << c.batch << " blank " << c.blank << " schedule " << c.schedule << " rect "
            << c.rect;
        EXPECT_EQ(host.calls, std::vector<std::string>{"1:0"});
    }
    // The flags were written into records shared by the whole process and would otherwise choose
    // the mode in later tests.
    NsResetLibraryState();
}

// The frame is disabled from phase 0 to phase 99 but while an in-process step shows its dialog,
// and the wait cursor covers the free-shape engine's run.
TEST(ExecutionChain, FrameAndWaitCursorAroundTheSteps) {
    // One free-shape run and one blank run, as the two go through different phases and programs.
    for (int mode : {1, 5}) {
        SCOPED_TRACE(mode);
        FakeHost host;
        host.exits = normalExits();
        host.run(mode);
        // The loop below would pass on an empty list, so at least one recorded start is required
        // first.
        EXPECT_FALSE(host.frameAtStart.empty());
        for (bool enabled : host.frameAtStart)
            EXPECT_FALSE(enabled);
        // Compares with a list of the same length filled with true: the frame must be enabled in
        // every recorded dialog. Two empty lists would be equal too, hence the minimum of two
        // below, for NSTMATSL and NSTPTRN, which both modes show.
        EXPECT_EQ(host.frameInDialog, std::vector<bool>(host.frameInDialog.size(), true));
        EXPECT_GE(host.frameInDialog.size(), 2u);
        EXPECT_TRUE(host.frameEnabled);
        // The begin and end calls must balance by the end of the run.
        EXPECT_EQ(host.waitCursor, 0);
    }
    FakeHost host;
    host.exits = normalExits();
    host.run(1);
    // Gives the position of the first matching call. A call that was not recorded gives the length
    // of the list and so ranks behind all recorded ones.
    const auto at = [&](const std::string& call) {
        return std::find(host.calls.begin(), host.calls.end(), call) - host.calls.begin();
    };
    // The cursor must be on before the engine starts, and must stay until phase 31 takes up its
    // exit code.
    EXPECT_LT(at(".BeginWaitCursor"), at("FnPlace"));
    EXPECT_LT(at("1:31"), at(".EndWaitCursor"));
}

// What phase 99 does after a nesting run, in its order; a batch run leaves everything as it is.
TEST(ExecutionChain, PhaseNinetyNineRereadsThePartsInOrder) {
    struct Case {
        int mode;
        bool wkt;
        std::vector<std::string> after99;
    };
    // The order is part of the check: the machine is reloaded before the parts, the grid is filled
    // once regular and filler parts are loaded, and the frame is enabled only after that.
    const std::vector<std::string> reread = {
        ".ReloadCurrentMachine", ".RecoverNSTPARTS_DAT",  ".LoadRegularParts",
        ".ResolveLongFileNames", ".RestoreJrwQuantities", ".LoadFillerParts",
        ".FillEntryGrid",        ".EnableMainFrame",      ".RereadConfiguration"};
    std::vector<std::string> withWkt = reread;
    // Position 1 is right behind .ReloadCurrentMachine, so NST.PR is restored before
    // .RecoverNSTPARTS_DAT and the loading of the parts.
    withWkt.insert(withWkt.begin() + 1, ".RestoreNstPr");
    std::vector<std::string> blank = reread;
    // After blank nesting the regular parts are saved first, ahead of the whole rereading.
    blank.insert(blank.begin(), ".SaveRegularParts");
    // The empty list for mode 7 is a strict expectation: not one host call may follow phase 99
    // there.
    const Case cases[] = {
        {1, false, reread}, {1, true, withWkt}, {5, false, blank}, {7, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Must come before the flag is set, as it would wipe it; it also removes what the case
        // before left in the records.
        NsResetLibraryState();
        NsConfiguration().wkt_tool_change = c.wkt ? 1 : 0;
        FakeHost host;
        host.exits = normalExits();
        host.run(c.mode);
        const auto it = std::find(host.calls.begin(), host.calls.end(), "1:99");
        // An ASSERT and not an EXPECT, because the next line steps one past the iterator, which
        // must not be done at the end of the list.
        ASSERT_NE(it, host.calls.end());
        EXPECT_EQ(std::vector<std::string>(it + 1, host.calls.end()), c.after99);
        EXPECT_FALSE(Chain().backFromScheduling);
        if (c.mode == 7) {
            EXPECT_FALSE(host.frameEnabled); // the batch dialog's loop owns the rest
        }
    }
    NsResetLibraryState();
}

// NstPlan is judged in phase 61 in mode 1 and in phase 71 in mode 2, so the return to the pattern
// choice is checked from both places.
TEST(ExecutionChain, TheBackFromSchedulingFlagReachesThePatternChoice) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        FakeHost host;
        host.exits = normalExits();
        host.exits["NstPlan"] = {2, 1};
        host.run(mode);
        // One entry for each pattern choice: the first is reached from the nesting, the second
        // because NstPlan ended with 2. The flag must be set only for the second.
        EXPECT_EQ(host.backFlagInPatternChoice, (std::vector<bool>{false, true}));
        EXPECT_FALSE(Chain().backFromScheduling); // cleared at the end
    }
}

TEST(ExecutionChain, AfterANestingRunTheProgramFolderIsCurrent) {
    testsupport::Installation inst;
    for (int mode : {1, 5}) {
        SCOPED_TRACE(mode);
        // Set again for each mode, since the run before left the program folder current and the
        // check would then pass without the chain doing anything.
        winpath::setCurrentFolder("C:\\KTV9R");
        FakeHost host;
        host.exits = normalExits();
        host.run(mode);
        EXPECT_EQ(winpath::currentFolder(), "C:\\KTV9R\\FMS\\BIN");
    }
}

// A program folder that cannot be entered fails the first start: no program of the current
// folder runs, and the chain stops with the folder's message.
TEST(ExecutionChain, AProgramFolderThatCannotBeEnteredStartsNothing) {
    testsupport::Installation inst;
    // The current folder has to be one that still exists after the next line, and not the program
    // folder itself.
    winpath::setCurrentFolder(inst.folder("FMS_INP"));
    // The installation uses Windows-style paths; inst.host gives the real folder behind one, which
    // std::filesystem needs.
    std::filesystem::remove_all(inst.host(inst.folder("FMS_BIN")));
    FakeHost host;
    host.exits = normalExits();
    host.run(1);
    // Looks in the full call list: the start must not even be attempted, as opposed to being
    // attempted and failing.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "FnStage"), 0);
    EXPECT_NE(joined(host.trace()).find("msg C:\\KTV9R\\FMS\\BIN\\: No such file or directory"),
              std::string::npos)
        << joined(host.trace());
    // The same result as for a program that could not be started, so the chain needs no separate
    // case for the folder.
    EXPECT_EQ(Chain().stepResult, -1);
    EXPECT_EQ(Chain().lastEnd, ChainEnd::Stopped);
}

TEST(ExecutionChain, AStartThatFailsLeavesNoTimerAndAPollWithoutTimerClosesTheProgram) {
    {
        // The failing program is a late one on purpose: the programs before it set timers rightly,
        // so only the calls from FnFinish on are searched for .SetTimer.
        FakeHost host;
        host.exits = normalExits();
        host.exits["FnFinish"] = {kNotStarted};
        host.run(1);
        const std::vector<std::string>& calls = host.calls;
        const auto start = std::find(calls.begin(), calls.end(), "FnFinish");
        ASSERT_NE(start, calls.end());
        EXPECT_EQ(std::count(start, calls.end(), ".SetTimer 1"), 0);
        EXPECT_EQ(Chain().stepResult, -1);
        EXPECT_EQ(host.timer, 0);
    }
    {
        FakeHost host;
        host.exits = normalExits();
        // Without a timer no tick would ever report the end of FnStage. The chain must not wait
        // for it: it closes the program and goes to phase 99, with no phase 11 and no message.
        host.timersWork = false;
        host.run(1);
        EXPECT_EQ(joined(host.trace()), "1:0 | 1:10 | FnStage | 1:99");
        EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), ".CloseProgram"),
                  host.calls.end());
        EXPECT_EQ(Chain().lastEnd, ChainEnd::Stopped);
    }
}

TEST(ExecutionChain, AnUnknownPhaseKeepsModeAndPhase) {
    FakeHost host;
    host.exits = normalExits();
    // Keeps FnStage running, and its timer set, while the wrong phase arrives below.
    host.runningPolls = 5;
    // The mode is written straight into the channel, so the test does not depend on the flags from
    // which StartRunChain would choose it.
    Chain().channel[0].mode = 1;
    SendChainPhase(nullptr, 1, 0); // FnStage runs, its timer set
    ASSERT_EQ(host.timer, 1);
    // Leaves only the calls caused by the wrong phase for the exact comparison.
    host.calls.clear();
    SendChainPhase(nullptr, 1, 15);
    // The timer goes first, then the frame is enabled, and the message comes last. There is no
    // 1:99 here, which is why mode and phase stay as they were; an unknown mode, by contrast, does
    // pass through phase 99.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"1:15", ".KillTimer 1", ".EnableMainFrame",
                                                    "msg Internal Error\nNo Good Phase No."}));
    EXPECT_EQ(Chain().channel[0].mode, 1);
    EXPECT_EQ(Chain().channel[0].phase, 15);
    EXPECT_EQ(host.timer, 0);
}

TEST(ExecutionChain, ATimerOtherThanTheChannelsSendsNoPhase) {
    FakeHost host;
    host.exits = normalExits();
    Chain().channel[0].mode = 1;
    SendChainPhase(nullptr, 1, 0);
    host.calls.clear();
    // The first channel's timer has the number 1, as the test above shows; 7 stands for a stray
    // one.
    OnTimerPoll(nullptr, 7);
    EXPECT_EQ(host.trace(), std::vector<std::string>{"msg Internal Error\nTimer does not stop"});
    // The chain still waits in phase 10 for FnStage: the stray tick neither moved it on nor set a
    // step result.
    EXPECT_EQ(Chain().channel[0].phase, 10);
    EXPECT_EQ(Chain().stepResult, 0);
}

// The configuration, FNCONF.DAT and NST.PR of a job, read by the data library.
void writeJob(const testsupport::Installation& inst, const NsSetupRecord& setup,
              const NsFnConfRecord& fnconf, const fixtures::MachineDesc& machine) {
    // Drops what an earlier job left in the library before the new files are written and read.
    NsResetLibraryState();
    fixtures::writeSetup(inst, setup);
    fixtures::writeFnConf(inst, fnconf);
    fixtures::writeNstPr(inst, NsNstPrHead{}, machine);
    inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat", ""); // no combination machines
    // ASSERT needs a function that returns void. A failure here is recorded and leaves this
    // helper, not the test that called it.
    ASSERT_EQ(NsReadConfiguration(), 1);
    ASSERT_EQ(NsReadCurMachine(), 1);
}

// Channel 2, started from inside the pattern choice as the dialog's buttons start it.
TEST(ExecutionChain, PatternDialogProgramsOnChannelTwo) {
    testsupport::Installation inst;
    NsSetupRecord setup = fixtures::setupRecord();
    NsFnConfRecord fnconf = fixtures::fnConfRecord();
    fnconf.kz_type = 2;
    fixtures::MachineDesc machine;
    // The name comes back in the expected command lines, as the file M1.KZP in the PERM folder.
    machine.name = "M1";
    machine.model = "PX2000"; // not an XJ: free-shape nesting
    writeJob(inst, setup, fnconf, machine);

    // A dialog button with the exit code of the program it starts and the answer of the layout
    // import, then the expected calls of channel 2 and whether the layout counts as edited.
    struct Case {
        const char* what;
        std::function<void()> button;
        int exit;
        int import;
        std::string trace;
        bool layoutEdited;
    };
    // For the drawings, the second argument picks the program: 0 starts FnSketch, 1 starts
    // ArrangeDesk. The layout is imported only after exit code 1, and counts as edited only if
    // that import succeeds. The KZ unloading imports nothing: 3 restores the layout file, 1 keeps
    // what was saved.
    const Case cases[] = {
        {"a drawing that ends with 1 reads the layout back", [] { StartPatternDrawing("2", 0); }, 1,
         1, "2:1 | 2:10 | FnSketch 2 | 2:11 | LeImportDataFromLE | ReloadPatternData | 2:99", true},
        {"the layout editor's import fails", [] { StartPatternDrawing("C:\\T", 1); }, 1, 0,
         "2:1 | 2:10 | ArrangeDesk C:\\T | 2:11 | LeImportDataFromLE | msg Error: "
         "ArrangeDesk\nLeImportDataFromLE | 2:99",
         false},
        {"a drawing that ends otherwise imports nothing", [] { StartPatternDrawing("1", 0); }, 0, 1,
         "2:1 | 2:10 | FnSketch 1 | 2:11 | 2:99", false},
        {"the KZ unloading cancelled puts the layout back", [] { StartKzUnloading(); }, 3, 1,
         "2:1 | 2:10 | TrayRizero 1 3 1 \"C:\\KTV9R\\PERM\\M1.KZP\" | 2:11 | RestoreLayoutFile "
         "| 2:99",
         false},
        {"the KZ unloading saved", [] { StartKzUnloading(); }, 1, 1,
         "2:1 | 2:10 | TrayRizero 1 3 1 \"C:\\KTV9R\\PERM\\M1.KZP\" | 2:11 | 2:99", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        host.exits = normalExits();
        // All three programs get the case's code, as a case starts just one of them.
        host.exits["FnSketch"] = {c.exit};
        host.exits["ArrangeDesk"] = {c.exit};
        host.exits["TrayRizero"] = {c.exit};
        host.layoutImport = c.import;
        // The flag is global and the first case sets it, so without this the later cases would see
        // it already true.
        LayoutEditedFlag() = false;
        std::vector<std::string> inDialog;
        std::vector<bool> dialogDisabledWhileRunning;
        // Called by the fake host while channel 1 is inside its pattern choice, so channel 2 runs
        // nested in a step of channel 1, as with the real dialog.
        host.insidePatternChoice = [&] {
            // An index and not an iterator, because the list grows while the program runs and may
            // move in memory.
            const std::size_t from = host.calls.size();
            c.button();
            // Taken after the button and before the clock moves, while the program is still
            // running.
            dialogDisabledWhileRunning.push_back(!host.patternDialogEnabled);
            host.runClock(); // the dialog's own message loop
            inDialog.assign(host.calls.begin() + static_cast<long>(from), host.calls.end());
        };
        host.run(1);
        std::vector<std::string> traced;
        // The host's own trace would cover the whole run of channel 1 as well, so the dotted calls
        // are filtered by hand from the part recorded inside the dialog.
        for (const std::string& call : inDialog)
            if (call[0] != '.')
                traced.push_back(call);
        EXPECT_EQ(joined(traced), c.trace);
        // A single true entry shows two things: the pattern choice came up once, and the dialog
        // was disabled during the program.
        EXPECT_EQ(dialogDisabledWhileRunning, std::vector<bool>{true});
        EXPECT_TRUE(host.patternDialogEnabled);
        EXPECT_EQ(LayoutEditedFlag(), c.layoutEdited);
        EXPECT_EQ(Chain().channel[1].mode, 0);
        EXPECT_EQ(Chain().lastEnd, ChainEnd::Completed); // channel 1 went on after the dialog
    }
    // On the shear line (nest type 1, rectangular nesting) the drawing is NsSketch's and nothing
    // is imported.
    setup.nest_type = 1;
    // Only the file is changed and the test does not read it back, so NsSketch can be expected
    // only if the code run below takes the nest type from the file again.
    fixtures::writeSetup(inst, setup);
    FakeHost host;
    host.exits["NsSketch"] = {1};
    // Started without a surrounding pattern choice: channel 2 works on its own. The exit code is
    // 1, which after FnSketch would bring the import, yet none may follow here.
    StartPatternDrawing("1", 0);
    host.runClock();
    EXPECT_EQ(joined(host.trace()), "2:1 | 2:10 | NsSketch 1 | 2:11 | 2:99");
    LayoutEditedFlag() = false;
    NsResetLibraryState();
}

TEST(ExecutionChain, KzUnloadingWithoutFnconfFinishesChannelTwo) {
    testsupport::Installation inst;
    FakeHost host;
    // Set by hand with phase 1, the phase in which the dialog's programs also begin. This
    // installation has had no FNCONF.DAT written.
    Chain().channel[1].mode = 111;
    SendChainPhase(nullptr, 2, 1);
    const std::vector<std::string> trace = host.trace();
    // Guards the index size() - 2 below. Only the first and the last two entries are compared, as
    // the reading may add messages of its own in between.
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace.front(), "2:1");
    EXPECT_EQ(trace[trace.size() - 2], "msg Failed to read FNCONF.DAT");
    EXPECT_EQ(trace.back(), "2:99");
    EXPECT_EQ(host.timer, 0);
}

TEST(ExecutionChain, TheSynchronousKzRunOnOk) {
    testsupport::Installation inst;
    NsFnConfRecord fnconf = fixtures::fnConfRecord();
    fnconf.kz_type = 1;
    fixtures::MachineDesc machine;
    machine.name = "M2";
    machine.unit = 'E';
    writeJob(inst, fixtures::setupRecord(), fnconf, machine);
    FakeHost host;
    // This start names the program with its extension, unlike the starts made by the chain, so the
    // exit code must be stored under that name. The 4 has to come back unchanged.
    host.exits["TrayRizero.exe"] = {4};
    EXPECT_EQ(RunTrayRizeroAuto(), 4);
    // The full list, dotted calls included: no phase and no timer, because the caller waits for
    // the program itself.
    EXPECT_EQ(host.calls, (std::vector<std::string>{
                              ".BeginWaitCursor",
                              "TrayRizero.exe 0 0 1 \"C:\\KTV9R\\PERM\\M2.KZP\" /a (waited)",
                              ".EndWaitCursor"}));
    EXPECT_EQ(winpath::currentFolder(), "C:\\KTV9R\\FMS\\BIN");

    // Without the program folder nothing starts: the run fails as a start that failed, after the
    // folder's message.
    host.calls.clear();
    // Leaves the folder that the next line removes; the run above had made it current.
    winpath::setCurrentFolder(inst.folder("FMS_INP"));
    std::filesystem::remove_all(inst.host(inst.folder("FMS_BIN")));
    EXPECT_EQ(RunTrayRizeroAuto(), -1);
    // The message is the only call: the folder is tried before the wait cursor is shown, so no
    // cursor is left to take back.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"msg C:\\KTV9R\\FMS\\BIN\\: No such file or directory"}));
    NsResetLibraryState();
}

TEST(ExecutionChain, ChannelThreeViewerAndItsErrors) {
    FakeHost host;
    // The quotes belong to the path and reach NcReplay's command line as they are.
    ViewerRequest().path = "\"C:\\P\\A\"";
    ViewerRequest().fileType = 1;
    Chain().channel[2].mode = 105;
    SendChainPhase(nullptr, 3, 0);
    host.runClock();
    // Channel 3 goes through phase 1 between 0 and 10, which channel 1 does not.
    EXPECT_EQ(joined(host.trace()), "3:0 | 3:1 | 3:10 | NcReplay \"C:\\P\\A\" 0 0 | 3:11 | 3:99");
    EXPECT_FALSE(DrawingWindowOpen());
    EXPECT_EQ(Chain().channel[2].mode, 0);
    // The request is global, so it is emptied again for whatever runs next.
    ViewerRequest() = ViewerRequestRecord();

    host.calls.clear();
    Chain().channel[2].mode = 105;
    // A known mode with an unknown phase. Here the channel is freed at once without a phase 99,
    // while channel 1 keeps its mode in the same situation.
    SendChainPhase(nullptr, 3, 7);
    EXPECT_EQ(
        host.trace(),
        (std::vector<std::string>{
            "3:7", "msg Internal Error !\nProcessMessage2()\nExecute Mode # = 105 Phase # = 7"}));
    EXPECT_EQ(Chain().channel[2].mode, 0);

    host.calls.clear();
    // Mode 5 exists on channel 1 but not on channel 2, so the mode must be judged for each
    // channel. The channel finishes with 2:99 first and reports afterwards, like the unknown mode
    // 9 on channel 1.
    Chain().channel[1].mode = 5;
    SendChainPhase(nullptr, 2, 10);
    EXPECT_EQ(host.trace(),
              (std::vector<std::string>{
                  "2:10", "2:99", "msg Internal Error !\nProcessMessage()\nExecute Mode # = 5"}));
}

} // namespace

namespace {

// The unloading layout editor's modes: 107 for the bin-sorting unloader (the layout applied to
// the parts and the bin files after a 1), 106 for the others (after FNCONF.DAT was read).
TEST(ExecutionChain, TheUnloadingLayoutEditorsModes) {
    // The loop value is the exit code and also the expected number of grid refills further down: 1
    // refills the grid once, 0 leaves it alone.
    for (int exit : {1, 0}) {
        SCOPED_TRACE(exit);
        FakeHost host;
        host.exits["TrayRizero"] = {exit};
        EntryView view;
        // Hands the chain a pointer to a local object. It has to be taken back before the end of
        // this turn, when the view is destroyed.
        SetEntryGrid(&view);
        StartUnloadingLayoutChain(nullptr, true);
        // Read before the clock runs, because the mode is back to 0 once the chain has finished.
        EXPECT_EQ(Chain().channel[0].mode, 107);
        host.runClock();
        EXPECT_EQ(joined(host.trace()),
                  exit == 1 ? "1:0 | 1:10 | TrayRizero 1 1 0 | 1:11 | ApplyQvtBinLayout | 1:99"
                            : "1:0 | 1:10 | TrayRizero 1 1 0 | 1:11 | 1:99");
        // Only exit code 1 applies the layout and marks it as defined; after 0 the view must stay
        // unchanged.
        EXPECT_EQ(view.modes().qvtLayoutDefined, exit == 1);
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), ".FillEntryGrid"), exit);
        EXPECT_EQ(host.waitCursor, 0);
        EXPECT_TRUE(host.frameEnabled);
        EXPECT_EQ(Chain().channel[0].mode, 0);
        SetEntryGrid(nullptr);
    }

    testsupport::Installation inst;
    // The reset comes before the loading, which has to fill in the paths of the installation just
    // made.
    NsResetLibraryState();
    NsLoadFilePaths();
    {
        FakeHost host;
        StartUnloadingLayoutChain(nullptr, false);
        host.runClock();
        // Reading fails inside phase 10, so no program starts and there is no phase 11. The
        // library's message about the file comes before the chain's own.
        EXPECT_EQ(joined(host.trace()), "1:0 | 1:10 | msg C:\\KTV9R\\FMS\\DATA\\FNCONF.DAT: No "
                                        "such file or directory | msg Failed to read FNCONF.DAT | "
                                        "1:99");
    }
    NsFnConfRecord fnconf = fixtures::fnConfRecord();
    fnconf.kz_type = 2;
    fixtures::writeFnConf(inst, fnconf);
    FakeHost host;
    host.exits["TrayRizero"] = {1};
    // Cleared beforehand, so that the true expected below can only come from this run.
    KzLayoutExists() = false;
    StartUnloadingLayoutChain(nullptr, false);
    host.runClock();
    const std::vector<std::string> trace = host.trace();
    // Makes sure that index 2 exists. It is the entry after 1:0 and 1:10, the place of the program
    // start.
    ASSERT_GE(trace.size(), 3u);
    // rfind from position 0 tests the beginning only; the arguments after "1 3 0" are left open.
    EXPECT_EQ(trace[2].rfind("TrayRizero 1 3 0 ", 0), 0u) << trace[2];
    EXPECT_EQ(trace.back(), "1:99");
    EXPECT_NE(std::find(trace.begin(), trace.end(), "ApplyUnloadingLayout"), trace.end());
    EXPECT_TRUE(KzLayoutExists());
    // value_or turns a variable that was not set into an empty text, so the comparison fails
    // plainly instead of reading an empty optional.
    EXPECT_EQ(NstRegi_getenv("KTV9R_MRP").value_or(""), "A");
    // Both the flag and the library's records outlive the test, so they are put back here.
    KzLayoutExists() = false;
    NsResetLibraryState();
}

} // namespace
