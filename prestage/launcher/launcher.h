// The preprocessor launcher's worker: the checks of the set-up, the list of the parts still to
// nest, the preprocessing programs in their order and the unloading-data merge of each converted
// part. No window library: the window host (FnStage) runs Run_preprocessors on its worker thread
// and shows the progress the worker reports through the hook.
#pragma once

#include <cstdint>
#include <string_view>

// Exit codes of the worker (the process ends with them).
constexpr int kFnStageDone = 0;
constexpr int kFnStageFailed = 1;
constexpr int kFnStageNothingToNest = 4;

// The progress percentage the worker last stored (10, 30, 50, 80, 100), read by the progress
// handler of the window host.
int FnStageProgress();

// Stores a new percentage and calls the hook (the worker's progress report).
void FnStageSetProgress(int percent);

// Called by the worker after it stored a new percentage; the window host sets it once its window
// is published (before that, progress is not shown). The call returns once the handler has read
// the value.
extern void (*fnstage_progress_hook)();

// The worker: runs the launcher's steps in order and returns 0, 1 or 4. The current folder is the
// program folder, from which every child program is started by name.
int Run_preprocessors();

// Merges a part's converted source file into the part's unloading data FMS_TEMP\<name>.QVT,
// moving its coordinates back by the sheet offsets of <part>.se. 0 merged, 1 not merged (nothing
// to do, or a failure after its message; the unloading data then stays as it was).
int QvtShiftSource(std::string_view partPath, std::string_view sourcePath);

// The batch status table of BATPART.ERR: 600 regular parts, then 600 filler parts.
namespace fnstage {
constexpr int kBatchParts = 600;
constexpr int kBatchMissingProgram = 9;
// The worker's copy of the table, as last read or stored (tests).
const std::int16_t* BatchTable();
} // namespace fnstage
