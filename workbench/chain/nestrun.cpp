// nestrun's host of the execution chain: the chain's messages handed straight to its handlers, a
// real 100 ms poll clock, the blank-sheet selection on the stored rows of the stock list, the
// pattern choice as the options say (a second visit answers Cancel), and a line per step.
#include "workbench/chain/nestrun.h"

#include "workbench/chain/batch.h"
#include "workbench/chain/chain.h"
#include "workbench/chain/gcodeview.h"
#include "workbench/chain/partfilechecks.h"
#include "workbench/chain/runservices.h"
#include "workbench/chain/toolmodes.h"
#include "workbench/entry/modechange.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/staging.h"
#include "workbench/results/batchresults.h"
#include "workbench/results/batchstatus.h"
#include "workbench/results/resultdata.h"
#include "workbench/results/resultsinternal.h"
#include "workbench/results/unloadingcontrol.h"
#include "workbench/results/unloadinglayout.h"

#include "datalib/nsdata.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "extlibs/stockpick/stocklist.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <time.h>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollPeriod = std::chrono::milliseconds(100);

// The blank-sheet selection without a person: the rows the stock list has selected for the
// current material and thickness are confirmed as the dialog's OK would confirm them; 0 when the
// dialog would refuse (after its message) or a question is answered No.
int selectStoredSheets() {
    NsSetConfigErrorReturns(1);
    NsReadConfiguration();
    if (!stockpick::ReadCurrentMachine()) {
        NsFlushPendingError();
        disp_error("NstStockPick - fail to read NST.PR");
    }
    const stockpick::MachineFacts machine = stockpick::CurrentMachineFacts();
    stockpick::StockList list;
    if (list.load(machine) != stockpick::StockList::Load::Loaded)
        return 0;
    std::vector<bool> checked;
    for (std::size_t index : list.shown())
        checked.push_back(list.record(index).selected == 1);
    using Verdict = stockpick::StockList::Verdict;
    switch (list.check(checked, machine)) {
    case Verdict::NoneChecked:
        notice::messageBox(stockpick::kSelectASheet, stockpick::kCaption, notice::Buttons::Ok,
                           notice::Icon::Information);
        return 0;
    case Verdict::OverLimit:
        notice::messageBox(stockpick::kOverLimit, stockpick::kCaption, notice::Buttons::Ok,
                           notice::Icon::Information);
        return 0;
    case Verdict::AskLargeSheet:
        if (notice::messageBox(stockpick::kLargerThanMachine, stockpick::kCaption,
                               notice::Buttons::YesNo, notice::Icon::Question) != notice::kIdYes)
            return 0;
        break;
    case Verdict::Accept:
        break;
    }
    list.applySelection(checked);
    return list.write(stockpick::kCaption) ? 1 : 0;
}

// The jobs of a batch as nestrun runs them, each as a single run runs its job: the job file held
// for the whole batch and checked before anything starts (its lines, its machines, whether its
// nested quantities can be kept), loaded for its cycle only as it was checked, and its nested
// quantities kept in it after its cycle. A job that could not run or keep its quantities, or
// whose post-processing wrote none of its programs, makes the batch end other than 0.
class BatchJobs {
  public:
    BatchJobs(ChainHost& host, std::FILE* out) : host_(host), out_(out) {}

    // Holds and checks the file of every entry of the batch list; false after the refusal.
    bool takeAll();
    // Phase 10 of a cycle: the next file loaded when it is still the one checked
    // (PrepareNextBatchFile's result; -2 when it is not).
    int prepareNext();
    // The post-processor works on the file of this cycle.
    void postProcessing() { postProcessed_ = true; }
    // The file of this cycle post-processed, before the list program records it (its .RES is
    // then no older than the job file), or the chain stopped in its cycle: the programs it wrote
    // and its nested quantities kept in its job file.
    void finish();
    bool failed() const { return failed_; }

  private:
    struct Job {
        std::string path; // the entry's file, as Windows text
        instance::FileHold hold;
    };

    ChainHost& host_;
    std::FILE* out_;
    std::deque<Job> jobs_; // one per entry of the list
    int current_ = -1;     // the job whose cycle runs
    winpath::FileTime start_{};
    long nestedBefore_ = 0;
    bool postProcessed_ = false;
    bool failed_ = false;
};

class HeadlessHost : public ChainHost {
  public:
    HeadlessHost(const NestRunOptions& options, std::FILE* out) : options_(options), out_(out) {}

    // Runs the poll timers until channel 1 is idle; false when the chain waits for nothing.
    bool runClock() {
        while (Chain().channel[0].mode != 0) {
            if (timers_.empty())
                return false;
            auto next = timers_.begin();
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (it->second < next->second)
                    next = it;
            const int id = next->first;
            std::this_thread::sleep_until(next->second);
            next->second += kPollPeriod;
            OnTimerPoll(nullptr, id);
        }
        return true;
    }

    void Send(CKWBView* view, int message, int phase) override {
        DispatchChainMessage(view, message, phase, 0);
    }
    int SetTimer(int id) override {
        timers_[id] = Clock::now() + kPollPeriod;
        return id;
    }
    bool KillTimer(int id) override {
        timers_.erase(id);
        return true;
    }
    void DisableMainFrame() override {}
    void EnableMainFrame() override {}
    void BringMainFrameToFront() override {}
    void DisablePatternDialog() override {}
    void EnablePatternDialog() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    process::Child* StartProgram(const std::string& name, const std::vector<std::string>& args,
                                 StartKind kind) override {
        stepStart_ = Clock::now();
        return ChainHost::StartProgram(name, args, kind);
    }

    int NstMatSl() override {
        stepStart_ = Clock::now();
        return options_.cancelStock ? 0 : selectStoredSheets();
    }

    // The options answer the first visit; a later one (after going back to the blank-sheet
    // selection, or from FnFinish or NstPlan) would repeat the run without end: Cancel.
    int RunChoosePatternDialog() override {
        stepStart_ = Clock::now();
        if (patternVisits_++ == 0)
            return RunChoosePatternHeadless(options_.patterns);
        notice::messageBox("The pattern choice is asked again: nestrun answers Cancel.", "nestrun",
                           notice::Buttons::Ok, notice::Icon::Information);
        return RunChoosePatternHeadless(PatternAnswer{PatternAnswer::Kind::Cancel, {}});
    }

    // The pattern data after a layout import, the layout after a cancelled unloading layout and
    // the output names of a batch file, as the window host does them.
    void ReloadPatternData() override { NsPslInit(); }
    void RestoreLayoutFile() override { ::RestoreLayoutFile(); }
    int WriteBatchOutputNames() override {
        if (batch_)
            batch_->postProcessing();
        return ::WriteBatchOutputNames();
    }

    int PrepareNextBatchFile() override {
        stepStart_ = Clock::now();
        return batch_ ? batch_->prepareNext() : ::PrepareNextBatchFile();
    }
    void BatchFileNested() override {
        if (batch_)
            batch_->finish();
    }
    void setBatch(BatchJobs* batch) { batch_ = batch; }
    int PrepareBlankNesting(CKWBView* view) override {
        stepStart_ = Clock::now();
        return ChainHost::PrepareBlankNesting(view);
    }

    void StepEnded(int channel, int phase, const std::string& name, int result) override {
        const double seconds = std::chrono::duration<double>(Clock::now() - stepStart_).count();
        std::fprintf(out_, "%s%5d  %-20s %6d %8.2f\n", channel == 1 ? "" : "  ", phase,
                     name.c_str(), result, seconds);
        std::fflush(out_);
    }

  private:
    const NestRunOptions& options_;
    std::FILE* out_;
    std::map<int, Clock::time_point> timers_;
    Clock::time_point stepStart_ = Clock::now();
    int patternVisits_ = 0;
    BatchJobs* batch_ = nullptr;
};

// The input folder of a nesting mode's folder set (1 punch, 2 laser), as the mode change makes it
// current: the machine-wide "File Path (Punch)" or "File Path (Laser)" value, else the one of
// "File Path".
std::string modeInputFolder(int mode) {
    for (const char* section : {mode == 2 ? "File Path (Laser)" : "File Path (Punch)", "File Path"})
        if (std::optional<std::string> value =
                nstsettings::get(nstsettings::Layer::Machine, section, "FMS_INP"))
            return *value;
    return {};
}

int currentNestingMode() {
    int mode = 1;
    return NstRegistryGetNestingMode(mode) && mode == 2 ? 2 : 1;
}

const char* modeName(int mode) {
    return mode == 2 ? "laser" : "punch";
}

bool hasDrive(const std::string& given) {
    return given.size() >= 2 && given[1] == ':' &&
           std::isalpha(static_cast<unsigned char>(given[0]));
}

// The parts-entry file a command line names, as Windows text. Every form names the same file:
// - a host path, absolute or from the current folder ("/inst/C/KTV9R/LASER/INP/JOB2.mrp",
//   "../../LASER/INP/JOB2.mrp");
// - a Windows path with its drive ("C:\KTV9R\INP\JOB1.mrp"), or one from the current folder;
// - a bare name: the host file of that name in the current folder, else the file in the input
//   folder of the mode the settings are in, else in the other mode's input folder.
// A file found nowhere is named in the current input folder, so the reader's message says where
// it was looked for.
std::string jobPath(const std::string& given) {
    std::error_code ec;
    if (!given.empty() && given[0] == '/') {
        if (std::optional<std::string> text = winpath::fromHost(given))
            return *text;
        return given;
    }
    if (!hasDrive(given) && std::filesystem::is_regular_file(given, ec)) {
        const std::filesystem::path absolute = std::filesystem::absolute(given, ec);
        if (std::optional<std::string> text =
                winpath::fromHost(absolute.lexically_normal().string()))
            return *text;
    }
    const bool bareName = given.find_first_of("\\/:") == std::string::npos;
    if (!bareName) {
        // A drive the installation does not map has no absolute form: the messages name the
        // path as given.
        const std::string absolute = winpath::absolute(given);
        return absolute.empty() ? given : absolute;
    }
    const int current = currentNestingMode();
    std::string here;
    NsJoinPath(here, NstRegi_getenv("FMS_INP").value_or(""), given);
    if (winpath::exists(here))
        return here;
    const std::string otherInput = modeInputFolder(current == 2 ? 1 : 2);
    if (!otherInput.empty()) {
        std::string there;
        NsJoinPath(there, otherInput, given);
        if (winpath::exists(there))
            return there;
    }
    return here;
}

// The nesting mode a parts-entry file's lines name (their source-mode field: 1 punch, 2 laser,
// written by the 5.20 form as the 14th field), 0 when they name none.
int modeOfJobLines(const std::string& path) {
    std::string bytes;
    if (!textfile::readAll(path, bytes))
        return 0;
    const std::vector<std::string_view> lines = textfile::splitLines(bytes);
    if (lines.empty() || lines[0].substr(0, 3) != "5.2")
        return 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view rest = lines[i];
        for (int field = 0; field < 13 && !rest.empty(); ++field) {
            const std::size_t comma = rest.find(',');
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        const int mode = std::atoi(std::string(rest.substr(0, rest.find(','))).c_str());
        if (mode == 1 || mode == 2)
            return mode;
    }
    return 0;
}

// Whether the file lies in the folder (the same host folder, whatever the spelling).
bool liesIn(const std::string& path, const std::string& folder) {
    if (folder.empty())
        return false;
    const std::size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos)
        return false;
    const std::optional<std::string> a = winpath::toHost(path.substr(0, cut + 1));
    const std::optional<std::string> b = winpath::toHost(folder);
    return a && b &&
           std::filesystem::path(*a).lexically_normal() ==
               std::filesystem::path(*b).lexically_normal();
}

// The nesting mode of a job: the one its lines name, else that of the input folder it lies in
// (where the two modes share one input folder, that tells nothing), else 0 (any mode).
int modeOfJob(const std::string& path) {
    if (const int mode = modeOfJobLines(path))
        return mode;
    const bool punch = liesIn(path, modeInputFolder(1));
    const bool laser = liesIn(path, modeInputFolder(2));
    return punch == laser ? 0 : laser ? 2 : 1;
}

// A job of the other nesting mode runs after the change into it, as the workbench's Change
// Nesting Mode makes it (its parked files and folder set become current), wherever the file lies.
// False after the lines that say which mode the job needs and why it cannot have it.
bool enterModeOfJob(const std::string& job, std::FILE* out) {
    const int current = currentNestingMode();
    const int mode = modeOfJob(job);
    if (mode == 0 || mode == current)
        return true;
    std::fprintf(out, "nestrun: %s is a job of the %s mode: the run changes into it\n", job.c_str(),
                 modeName(mode));
    std::fflush(out);
    NsSetConfigErrorReturns(1);
    bool changed = false;
    if (NsReadConfiguration() && NsReadCurMachine()) {
        ResetWorkbenchEntryState();
        WorkbenchEntrySettings().nestingMode = current;
        changed = ChangeNestingMode(current, mode) == 1;
    } else {
        NsFlushPendingError();
    }
    if (!changed)
        std::fprintf(out,
                     "nestrun: the job needs the %s mode, and the installation cannot change "
                     "into it\n",
                     modeName(mode));
    return changed;
}

// The time a run started, on the clock the file system stamps files with (its coarse tick), so a
// file this run writes is never older than the start.
winpath::FileTime runStartTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return winpath::FileTime{static_cast<std::int64_t>(now.tv_sec),
                             static_cast<std::int32_t>(now.tv_nsec)};
}

// Whether a file was written since `start`: a file left by an earlier run, however it is named,
// is none of this run's.
bool writtenSince(const std::string& path, const winpath::FileTime& start) {
    const std::optional<winpath::FileTime> t = winpath::modificationTime(path);
    return t && (t->seconds > start.seconds ||
                 (t->seconds == start.seconds && t->nanoseconds >= start.nanoseconds));
}

// The programs of the output list, and how many of them this run wrote.
struct OutputCount {
    int listed = 0;
    int written = 0;
};

// Each entry of RealOutput.dat and whether this run wrote its NC program, under `title`.
OutputCount printOutputs(std::FILE* out, const winpath::FileTime& start,
                         const std::string& title = "outputs") {
    OutputCount count;
    std::string list;
    NsMakeTempPath("RealOutput.dat", list);
    if (!winpath::exists(list)) {
        std::fprintf(out, "no output list (RealOutput.dat)\n");
        return count;
    }
    std::fprintf(out, "%s\n", title.c_str());
    std::string folder, name;
    for (int order = 1; NsFindRealOutputByOrder(order, &folder, name); ++order) {
        std::string program;
        NsJoinPath(program, folder, name + ProgramExtension());
        const bool written = writtenSince(program, start);
        const char* state = written                    ? "written"
                            : winpath::exists(program) ? "not written (an earlier run's)"
                                                       : "missing";
        std::fprintf(out, "  %3d  %-40s %s\n", order, program.c_str(), state);
        ++count.listed;
        count.written += written ? 1 : 0;
    }
    return count;
}

// The regular parts as the run left them (re-read from NSTPARTS.DAT at its end).
void printParts(std::FILE* out) {
    const PartsTable& parts = RegularParts();
    std::fprintf(out, "parts  %d\n", parts.count);
    for (int i = 0; i < parts.count; ++i)
        std::fprintf(out, "  %-40s %6d %6d\n", nsfield::str(parts[i].part_path).c_str(),
                     parts[i].record.quantity, parts[i].record.nested);
}

// The job file held for the whole run, so that no other run (of this installation or another
// reaching the file by its host path) runs it meanwhile. False after the refusal and the line
// `refused` (`code` the exit code); a file that is not there is left to the reader, which says
// where it looked.
bool holdJob(const std::string& job, instance::FileHold& hold, std::FILE* out, int& code,
             const char* refused = "the run was refused") {
    const std::optional<std::string> host = winpath::toHost(job);
    if (!host)
        return true;
    switch (hold.take(*host)) {
    case instance::Lock::Result::Acquired:
        return true;
    case instance::Lock::Result::Failed:
        if (errno == ENOENT)
            return true;
        // A FIFO would hang the reader until a writer came.
        disp_error(("The job file " + job + " cannot be held for the run: " +
                    (errno == EINVAL || errno == EISDIR ? std::string("it is no regular file")
                                                        : std::string(std::strerror(errno))) +
                    ".")
                       .c_str());
        code = 2;
        break;
    default:
        disp_error(("The job file " + job +
                    " is in use by another nesting run (of this installation or another): the "
                    "run is refused.")
                       .c_str());
        code = 1;
        break;
    }
    std::fprintf(out, "%s\n", refused);
    return false;
}

// The nested quantities the run recorded, kept in the job's file as the workbench's Save keeps
// them (only into the file the run read and held, as it read it): a second run of the job nests
// only what is left. False when they could not be kept.
bool keepNestedInJob(const std::string& job, const instance::FileHold& hold, std::FILE* out) {
    switch (KeepJobOfRun(job, hold)) {
    case 1:
        std::fprintf(out, "the nested quantities are kept in %s\n", job.c_str());
        return true;
    case 0:
        std::fprintf(out,
                     "the nested quantities are not kept in %s: a parts-entry file keeps no "
                     "filler line\n",
                     job.c_str());
        return true;
    default:
        std::fprintf(out, "the nested quantities could not be kept in %s\n", job.c_str());
        return false;
    }
}

// A list entry: the file's path without its ".mrp".
std::string batchEntry(const std::string& given) {
    std::string path = jobPath(given);
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('\\');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
        path.size() - dot <= 4)
        path.erase(dot);
    return path;
}

// Each file's outcome as its .BER and .RES of this run tell it.
void printBatchOutcomes(std::FILE* out, const winpath::FileTime& start) {
    std::fprintf(out, "batch results\n");
    for (const std::string& entry : Batch().list) {
        const std::size_t cut = entry.rfind('\\');
        const std::string name = BatchEntryName(entry);
        WorkbenchEntrySettings().inputFolder = cut == std::string::npos ? "" : entry.substr(0, cut);
        std::string ber, res;
        NsMakeBatchPath((name + ".BER").c_str(), ber);
        NsMakeBatchPath((name + ".RES").c_str(), res);
        if (!writtenSince(ber, start) || !writtenSince(res, start)) {
            std::fprintf(out, "  %-20s no result files of this run\n", name.c_str());
            continue;
        }
        const int statusRead = ReadBerForParts(name);
        const int parts = ReadResParts(name);
        const int patterns = static_cast<int>(ResResults().patterns.size());
        std::fprintf(out, "  %-20s parts %d  patterns %d%s\n", name.c_str(), std::max(parts, 0),
                     patterns, statusRead == 1 ? "" : "  (status unreadable)");
        for (int i = 0; i < static_cast<int>(ResResults().parts.size()); ++i) {
            const ResPart& p = ResResults().parts[i];
            const int status = statusRead == 1 ? FindPartStatus(i + 1) : 0;
            std::fprintf(out, "    %-24s required %6ld  nested %6ld  remain %6ld  status %d\n",
                         p.name.c_str(), p.required, p.nested, p.remain(), status);
        }
        for (const ResPattern& p : ResResults().patterns)
            std::fprintf(out, "    pattern %-16s sheets %4d  yield %8.3f%%\n", p.name.c_str(),
                         p.quantity, p.ratio / 1000.0);
    }
    ClearResTables();
}

// Room for a held file per entry of a long batch list beside what the run opens itself.
void allowOpenFiles(std::size_t files) {
    rlimit limit{};
    const rlim_t wanted = static_cast<rlim_t>(files) + 256;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

bool BatchJobs::takeAll() {
    const std::vector<std::string>& list = Batch().list;
    allowOpenFiles(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        Job& job = jobs_.emplace_back();
        job.path = list[i] + ".mrp";
        // A name the list holds twice is Run's to refuse ("Duiplicate Name"): held once.
        const bool twice = std::any_of(
            list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), [&](const std::string& e) {
                return results::equalsNoCase(BatchEntryName(e), BatchEntryName(list[i]));
            });
        if (twice)
            continue;
        int code = 0;
        const char* refused = "the batch was refused";
        if (!holdJob(job.path, job.hold, out_, code, refused))
            return false;
        // As a single run opens its job: its lines, its machines, something to nest.
        const bool opened = OpenJobWithoutWindow(job.path) != 0;
        if (opened && !job.hold.held() && !holdJob(job.path, job.hold, out_, code, refused))
            return false;
        if (!opened || CheckJobCanBeSaved(job.path) < 0) {
            std::fprintf(out_, "%s\n", refused);
            return false;
        }
    }
    return true;
}

int BatchJobs::prepareNext() {
    current_ = -1;
    const int next = Batch().nextFile;
    if (next >= 0 && next < Batch().fileCount() && next < static_cast<int>(jobs_.size())) {
        const Job& job = jobs_[static_cast<std::size_t>(next)];
        const instance::FileHold::State state =
            job.hold.held() ? job.hold.state() : instance::FileHold::State::Unchanged;
        if (state != instance::FileHold::State::Unchanged) {
            disp_error(
                ("The job file " + job.path + " was " +
                 (state == instance::FileHold::State::Changed ? "changed" : "replaced or removed") +
                 " after the batch checked it: it is not run, and the batch stops.")
                    .c_str());
            failed_ = true;
            return -2;
        }
    }
    start_ = runStartTime();
    const int prepared = ::PrepareNextBatchFile();
    if (prepared == 1) {
        current_ = next;
        nestedBefore_ = NestedOfRegularLines();
        postProcessed_ = false;
    }
    return prepared;
}

void BatchJobs::finish() {
    // Only the post-processor records nested copies.
    if (current_ < 0 || !postProcessed_)
        return;
    const Job& job = jobs_[static_cast<std::size_t>(current_)];
    current_ = -1;
    // The installation's path names another folder now: nothing is read back from there.
    if (!CheckRunFolder(false))
        return;
    const OutputCount outputs = printOutputs(out_, start_, "outputs of " + job.path);
    if (outputs.listed > 0 && outputs.written == 0) {
        std::fprintf(out_, "no program of the output list of %s was written by this batch\n",
                     job.path.c_str());
        failed_ = true;
    }
    // The parts as the post-processor left them, read back as the end of a single run reads them.
    host_.LoadRegularParts();
    host_.ResolveLongFileNames();
    host_.LoadFillerParts();
    if (NestedOfRegularLines() != nestedBefore_ && !keepNestedInJob(job.path, job.hold, out_))
        failed_ = true;
}

// Starts a run through `start` (false: it refused, after `refused` is printed) and runs the clock
// until channel 1 is idle; the exit code. `what` names the run in the last line.
int runChain(HeadlessHost& host, const std::function<bool()>& start, const char* refused,
             const char* what, std::FILE* out) {
    std::fprintf(out, "phase  step                 result  seconds\n");
    std::fflush(out);
    if (!start()) {
        std::fprintf(out, "%s\n", refused);
        return 1;
    }
    if (!host.runClock()) {
        std::fprintf(out, "the chain stopped at phase %d of mode %d\n", Chain().channel[0].phase,
                     Chain().channel[0].mode);
        return 1;
    }
    const int code = Chain().lastEnd == ChainEnd::Completed ? 0 : 1;
    std::fprintf(out, "the %s %s\n", what, code == 0 ? "ended" : "stopped");
    return code;
}

} // namespace

void PrintNestRunUsage(std::FILE* out) {
    std::fputs(
        "usage: nestrun [options] JOB.mrp\n"
        "Runs the Nesting command on the parts-entry file and the nesting run after it,\n"
        "without a person. The file is a host path (absolute, or from the current folder), a\n"
        "Windows path of the installation (C:\\KTV9R\\INP\\JOB1.mrp), or a name in the input\n"
        "folder (else in the other nesting mode's). A job of the other nesting mode (its lines\n"
        "say so, or it lies in that mode's input folder) changes the installation into that\n"
        "mode first; the machine the file's lines name becomes the current machine when it\n"
        "has its parameter file.\n"
        "  --cancel-stock      the blank-sheet selection answers Cancel\n"
        "                      (else it confirms the sheets the stock list has selected)\n"
        "  --patterns=1,3      the pattern choice takes these patterns (else all of them)\n"
        "  --cancel-patterns   the pattern choice answers Cancel\n"
        "  --back-to-stock     the pattern choice goes back to the blank-sheet selection\n"
        "A second pattern choice (after going back, or from FnFinish or NstPlan) answers Cancel.\n"
        "The nested quantities a run records are kept in the job's file (as the workbench's\n"
        "Save keeps them), so that a second run nests only what is left; a job whose parts are\n"
        "all nested is refused by the Nesting command (\"No parts to nest !\", exit code 1).\n"
        "       nestrun --batch A.mrp B.mrp ...\n"
        "Runs the files as a batch: Run's pre-check, then one nesting cycle per file without the\n"
        "pattern choice, on the machine the file's first line names; prints each file's outcome\n"
        "from its .BER and .RES in the batch folder. Each file is held and checked as a single\n"
        "run holds and checks its job (one that cannot run refuses the batch, exit code 1), and\n"
        "keeps its nested quantities as a single run keeps them; a file changed after its check\n"
        "stops the batch before its cycle. Exit code 0 when every file ran to its end, 1 when the\n"
        "batch was refused or stopped, or a file wrote no program of its output list or could\n"
        "not keep its nested quantities.\n"
        "       nestrun --tool MODE [ARG]\n"
        "Runs one tool mode of the workbench as its command starts it: 101 blank-sheet\n"
        "registration, 102 nesting data manager, 103 G-code manager, 104 machine parameter\n"
        "manager, 105 ARG the viewer on the part file ARG, 108 last-hit assignment, 109 ZRN\n"
        "common-line pattern, 110 ARG the automatic tooling of the parameter file ARG, 201 DXF\n"
        "to special-tool outline.\n"
        "Other questions are answered from the installation's \"Answers\".\n"
        "The installation's run lock is held for the whole run: a second nestrun, or the\n"
        "Nesting program, is refused meanwhile (exit code 1).\n"
        "The job file is held for the whole run: a second run of it, from this installation\n"
        "or another, is refused meanwhile (exit code 1); nothing is made whose nested\n"
        "quantities could not be kept in it (exit code 2), and a file changed meanwhile keeps\n"
        "its new lines (the run names the quantities it could not keep, exit code 1).\n"
        "Exit code: 0 the run reached its last step, 1 it stopped (or wrote no program of its\n"
        "output list, or could not keep its nested quantities), 2 usage or set-up error.\n",
        out);
}

bool ParseNestRunOptions(int argc, const char* const* argv, NestRunOptions& options,
                         std::string& error) {
    int patternOptions = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--tool") {
            if (i + 1 >= argc) {
                error = "--tool needs a mode";
                return false;
            }
            const std::string mode = argv[++i];
            char* end = nullptr;
            const long n = std::strtol(mode.c_str(), &end, 10);
            const bool known = !mode.empty() && *end == '\0' &&
                               (n == 101 || n == 102 || n == 103 || n == 104 || n == 105 ||
                                n == 108 || n == 109 || n == 110 || n == 201);
            if (!known) {
                error = "a tool mode is 101-105, 108, 109, 110 or 201, not " + mode;
                return false;
            }
            options.toolMode = static_cast<int>(n);
        } else if (arg == "--batch") {
            options.batch = true;
        } else if (arg == "--cancel-stock") {
            options.cancelStock = true;
        } else if (arg == "--cancel-patterns") {
            options.patterns.kind = PatternAnswer::Kind::Cancel;
            ++patternOptions;
        } else if (arg == "--back-to-stock") {
            options.patterns.kind = PatternAnswer::Kind::BackToStock;
            ++patternOptions;
        } else if (arg.rfind("--patterns=", 0) == 0) {
            options.patterns.kind = PatternAnswer::Kind::OkListed;
            ++patternOptions;
            const std::string list = arg.substr(11);
            std::size_t start = 0;
            while (start <= list.size()) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                const std::string number = list.substr(start, comma - start);
                char* end = nullptr;
                const long n = std::strtol(number.c_str(), &end, 10);
                if (number.empty() || *end != '\0' || n < 1 || n > kNsCountedListMax) {
                    error = "a pattern number from 1 to 999 is expected in " + arg;
                    return false;
                }
                options.patterns.patterns.push_back(static_cast<int>(n));
                start = comma + 1;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else if (options.batch) {
            options.batchFiles.push_back(arg);
        } else if (options.job.empty()) {
            options.job = arg;
        } else {
            error = "one parts-entry file only";
            return false;
        }
    }
    if (patternOptions > 1) {
        error = "one pattern choice answer only";
        return false;
    }
    if (options.toolMode != 0) {
        if (options.batch || patternOptions > 0 || options.cancelStock) {
            error = "a tool mode runs no nesting";
            return false;
        }
        // The file named after the mode is its argument.
        options.toolArgument = options.job;
        options.job.clear();
        const bool takesArgument = options.toolMode == 105 || options.toolMode == 110;
        if (takesArgument && options.toolArgument.empty() && !options.help) {
            error = "tool mode " + std::to_string(options.toolMode) + " needs a file";
            return false;
        }
        if (!takesArgument && !options.toolArgument.empty()) {
            error = "tool mode " + std::to_string(options.toolMode) + " takes no argument";
            return false;
        }
        return true;
    }
    if (options.batch) {
        // Files named before --batch belong to the batch too.
        if (!options.job.empty())
            options.batchFiles.insert(options.batchFiles.begin(), options.job);
        options.job.clear();
        if (patternOptions > 0 || options.cancelStock) {
            error = "a batch run asks neither the blank-sheet selection nor the pattern choice";
            return false;
        }
        if (options.batchFiles.empty() && !options.help) {
            error = "no parts-entry file for the batch";
            return false;
        }
        return true;
    }
    if (options.job.empty() && !options.help) {
        error = "no parts-entry file";
        return false;
    }
    return true;
}

namespace {

// Takes the installation's run lock for the whole run; false after the refusal.
bool takeRunLock(instance::Lock& lock, std::FILE* out) {
    std::string failure;
    switch (TakeRunLock(lock, &failure)) {
    case 1:
        return true;
    case 0:
        disp_error(kNestRunLockBusy);
        break;
    default:
        disp_error(failure.c_str());
        break;
    }
    std::fprintf(out, "the run was refused\n");
    return false;
}

// The start of a run on the installation as it is configured: nobody to ask, the run lock held,
// the configuration and the current machine read. 0 when the run may go on, else its exit code.
int startConfiguredRun(instance::Lock& lock, std::FILE* out) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!notice::requireInstallation())
        return 2;
    if (!takeRunLock(lock, out))
        return 1;
    NsSetConfigErrorReturns(1);
    if (!NsReadConfiguration() || !NsReadCurMachine()) {
        NsFlushPendingError();
        return 2;
    }
    return 0;
}

} // namespace

int RunNestRun(const NestRunOptions& options, std::FILE* out) {
    // The window programs of the run (FnStage, FnPlace, NstPlan) find no person to ask.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!notice::requireInstallation())
        return 2;
    instance::Lock runLock;
    if (!takeRunLock(runLock, out))
        return 1;
    const winpath::FileTime start = runStartTime();
    const std::string job = jobPath(options.job);
    instance::FileHold jobHold;
    int refused = 0;
    if (!holdJob(job, jobHold, out, refused))
        return refused;
    if (!enterModeOfJob(job, out))
        return 2;
    std::fprintf(out, "nestrun %s\n", job.c_str());
    std::fflush(out);
    if (!OpenJobWithoutWindow(job))
        return 2;
    // A file that appeared after the hold was tried is held now, or the run does not start.
    if (!jobHold.held() && !holdJob(job, jobHold, out, refused))
        return refused;
    // Nothing is made whose nested quantities could not be kept afterwards.
    if (CheckJobCanBeSaved(job) < 0)
        return 2;
    const long nestedBefore = NestedOfRegularLines();
    UnloadingRunControl runControl;
    HeadlessHost host(options, out);
    SetRunControl(&runControl);
    SetChainHost(&host);
    ResetChain();

    int code = runChain(
        host, [] { return OnNesting(nullptr) != 0; }, "the Nesting command stopped", "run", out);
    const OutputCount outputs = printOutputs(out, start);
    if (code == 0 && outputs.listed > 0 && outputs.written == 0) {
        std::fprintf(out, "no program of the output list was written by this run\n");
        code = 1;
    }
    printParts(out);
    if (NestedOfRegularLines() != nestedBefore && !keepNestedInJob(job, jobHold, out))
        code = 1;
    SetChainHost(nullptr);
    SetRunControl(nullptr);
    return code;
}

int RunNestRunBatch(const NestRunOptions& options, std::FILE* out) {
    instance::Lock runLock;
    if (const int refused = startConfiguredRun(runLock, out))
        return refused;
    const winpath::FileTime start = runStartTime();
    ResetBatch();
    for (const std::string& file : options.batchFiles)
        Batch().list.push_back(batchEntry(file));
    Batch().selected.assign(Batch().list.size(), false);
    std::fprintf(out, "nestrun --batch\n");
    for (const std::string& entry : Batch().list)
        std::fprintf(out, "  %s\n", entry.c_str());
    std::fflush(out);

    HeadlessHost host(options, out);
    BatchJobs jobs(host, out);
    if (!jobs.takeAll())
        return 1;
    ResetWorkbenchEntryState();
    CleanWorkFoldersAtStart();
    UnloadingRunControl runControl;
    host.setBatch(&jobs);
    SetRunControl(&runControl);
    SetChainHost(&host);
    ResetChain();
    // The pre-check writes a failing file's reports as it does with the dialog open.
    Batch().dialogOpen = true;
    int code = runChain(
        host, [] { return OnBatchRun(nullptr) != 0; }, "Run refused the batch", "batch", out);
    Batch().dialogOpen = false;
    jobs.finish();
    printBatchOutcomes(out, start);
    if (code == 0 && jobs.failed()) {
        std::fprintf(out, "not every job of the batch ran to its end\n");
        code = 1;
    }
    SetChainHost(nullptr);
    SetRunControl(nullptr);
    return code;
}

namespace {

// The viewer's file as nestrun takes it: a part file with its extension, as a person names it.
// The viewer is given the path without it (as the Drawing command gives an entry's path), and
// the extension says what the part is: a program of its family (".GCD" punch, ".LCD" laser), a
// drawing (".DXF", ".KRQ", ".PRT") or a foreign NC file (any other). A path without an extension
// is a punch program.
std::string viewerFile(const std::string& given) {
    const std::size_t slash = given.find_last_of("\\/:");
    const std::size_t dot = given.rfind('.');
    ViewerPartData part;
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        GcodeViewerPart() = part;
        return given;
    }
    std::string extension = given.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension == "LCD")
        WorkbenchEntrySettings().nestingMode = 2;
    else if (extension == "DXF" || extension == "KRQ" || extension == "PRT")
        part = ViewerPartData{true, extension == "DXF" ? 4 : extension == "KRQ" ? 5 : 6, extension};
    else if (extension != "GCD")
        part = ViewerPartData{true, 3, extension};
    GcodeViewerPart() = part;
    return given.substr(0, dot);
}

} // namespace

int RunNestRunTool(const NestRunOptions& options, std::FILE* out) {
    // The data manager and the machine programs work on NST.PR, which a nesting run uses too.
    instance::Lock runLock;
    if (const int refused = startConfiguredRun(runLock, out))
        return refused;
    ResetWorkbenchEntryState();
    ResetRunServices();
    std::fprintf(out, "nestrun --tool %d%s%s\n", options.toolMode,
                 options.toolArgument.empty() ? "" : " ", options.toolArgument.c_str());
    std::fflush(out);
    HeadlessHost host(options, out);
    SetChainHost(&host);
    ResetChain();
    const int mode = options.toolMode;
    const std::string argument =
        mode == 105 ? viewerFile(options.toolArgument) : options.toolArgument;
    const int code = runChain(
        host,
        [mode, argument] {
            if (mode == 105)
                return StartGcodeViewer(argument) != 0;
            if (mode == 110)
                return StartTelmAtf(argument, "") != 0;
            return StartToolMode(nullptr, mode) != 0;
        },
        "the tool mode was refused", "tool mode", out);
    SetChainHost(nullptr);
    return code;
}
