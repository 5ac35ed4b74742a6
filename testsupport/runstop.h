// The tests that stop a run while one of its steps works, or put into the place of the
// installation's run lock what nobody can lock. A step is held at work by the stand-in
// nst_slowstep (slowstep_main.cpp): the stop waits for the file the step writes at its start,
// never for a time.
#pragma once

#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class SlowStep {
  public:
    // Links the stand-in into the installation's program folder under `name`; `target` is the
    // host path of the work file it rewrites once let go, as a step outliving its run would.
    SlowStep(Installation& inst, const std::string& name, const std::string& target);
    // Lets it go, so that a failed test leaves nothing working.
    ~SlowStep();
    SlowStep(const SlowStep&) = delete;
    SlowStep& operator=(const SlowStep&) = delete;

    // The environment entry a run needs for the stand-in to find its control folder.
    std::pair<std::string, std::string> variable() const;
    // Waits until the stand-in has started (`seconds` only bounds a failure): true with its
    // process id and process group.
    bool started(int& pid, int& group, int seconds = 180) const;
    void release() const;
    // Lets it go on as the program at the host path `program` (the real step), which takes its
    // place with its arguments, descriptors and environment: the run goes on as if never held.
    void goOn(const std::string& program) const;
    // True when it worked on after it was let go: it wrote into the run's files.
    bool wroteLate() const;

  private:
    TempFolder folder_;
};

// Waits until the process has ended (`seconds` only bounds a failure); true once it has.
bool processEnded(int pid, int seconds = 60);
// Waits until no live process of the process group is left (zombies waiting to be reaped hold
// nothing); true once none is.
bool groupEnded(int group, int seconds = 60);

// Every file under a host folder with its size and modification time, to tell whether any was
// written between two looks.
using FileStates = std::map<std::string, std::string>;
FileStates fileStates(const std::string& folder);
// The files under the folder made, changed or removed since `before` was taken.
std::vector<std::string> filesWrittenSince(const FileStates& before, const std::string& folder);

// Runs of an installation stopped while a step works, and the check that nothing of them works
// on after the next run.
class StoppedRuns {
  public:
    // The slow step stands for the program `step` (CoreStage) while a run is stopped; `target` as
    // for SlowStep.
    StoppedRuns(Installation& inst, std::string step, std::string target);

    // The program of a run (nestrun, the Nesting program), started with these environment
    // entries added; the test's runner starts it as the leader of its own process group.
    using Start = std::function<RunResult(const std::map<std::string, std::string>& env)>;
    // Starts a run, stops it by `sig` once the slow step works, and checks that the run ended by
    // the signal without a sanitizer report and its step with it. The real step is linked back.
    void stop(int sig, const Start& start);
    // After a later run has ended, with the files as they stood then: lets every stopped step go
    // and checks that none of them worked on and no file of the installation changed.
    void expectNothingWorksOn(const FileStates& afterTheNextRun);

  private:
    Installation& inst_;
    std::string step_;
    std::string target_;
    std::vector<std::unique_ptr<SlowStep>> slowSteps_;
    std::vector<int> pids_;
};

// What may stand in the place of the installation's run.lock and cannot be locked: its kind as
// a refusal names it ("a FIFO"), and how to make it at a host path.
struct UnusableLockFile {
    std::string kind;
    std::function<void(const std::string& path)> make;
};
std::vector<UnusableLockFile> unusableLockFiles();

} // namespace testsupport
