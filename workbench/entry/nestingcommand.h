// The Nesting command of the parts-entry view without its window: from the user's click to the
// hand-over to the execution chain. It makes the work folders, loads the machine configuration of
// the first part's material, runs the pre-nesting checks in their order (the first that fails
// stops the command with its message), orders the parts by priority, asks the schedule name in
// schedule mode, writes the parts files and the file-name lists, stages the part programs, runs
// the tool-storage steps of the run control, fills the configuration fields that tell the chain
// programs where the work files lie, and ends in DosNesting.
#pragma once

#include "platform/instance/instance.h"

#include "workbench/entry/runcontrol.h"

#include <string>
#include <string_view>
#include <vector>

// What the command needs of the view and its windows. The host installs it; until then the
// default bodies answer (no edit pending, no wait cursor, the schedule name dialog accepts the
// name it is given, no loader-cell quantities, no machine label).
class NestingView {
  public:
    virtual ~NestingView() = default;
    // Ends a pending grid cell edit; false when the grid refuses.
    virtual bool CommitGridEdit() { return true; }
    virtual void BeginLongOperation() {}
    virtual void EndLongOperation() {}
    // The schedule name dialog, shown with `name`; 1 with the name entered on OK, 0 on Cancel.
    virtual int RunScheduleNameDialog(std::string& /*name*/) { return 1; }
    // True when some regular entry has a loader-cell (JRW) quantity.
    virtual bool HasJrwQuantity() { return false; }
    // The command put the regular lines in priority order (line k was line order[k]): what the
    // view keeps per line follows them.
    virtual void RegularLinesReordered(const std::vector<int>& /*order*/) {}
    // Shows the current machine's name (upper-cased) in the view's machine label.
    virtual void ShowMachineName(const std::string& /*name*/) {}
};
// Installs the view's services (nullptr: the defaults); returns the previous ones.
NestingView* SetNestingView(NestingView* view);
// The installed view's services, or the defaults.
NestingView& CurrentNestingView();

// What the view's commands do first: end a pending grid edit, then refuse with "Drawing window is
// open. \nPlease close drawing window first. " while a drawing program the workbench started
// runs. False stops the command.
bool CommitAndCheckDrawing();
// The schedule name of a run in schedule mode: the stored name, upper-cased, in the schedule name
// dialog; on OK "~TEMP" goes into `scheduleName` (the NST.PR head's field) and the name is stored.
// 0 on Cancel or an empty name.
int AskScheduleNameForRun(char (&scheduleName)[9]);
// The configuration's output drive (the drive of KTV9R, else C) and folder "~SYS", which tell the
// chain's programs where the work files lie; the output folder is read again.
void SetRunOutputFolder();

// The command: 1 when the run was handed over to the execution chain, 0 when a step stopped it
// (after its message).
int OnNesting(CKWBView* view);

// Whether the command may be chosen: the regular table has entries and is shown.
bool CanNest();

// The job of a parts-entry file as a program without windows (a driver, a tool) opens it: the
// installation opened, the configuration and the current machine read, the parts-entry state and
// the work folders cleared, the file read and its filler lines moved to the filler table. The
// parts are programs of the settings' nesting mode; the machine the file's first line names
// becomes the current machine (with its stored configuration), as the file loader's machine
// question answered Yes makes it (a run line in the run log says so). A format error in a line of
// the file, a line naming a machine the installation has no parameter file of or another machine
// than the first line's, and a file without a regular part line stop the opening (naming the line
// or the file): nothing of the file is nested. 1, or 0 after the message of what failed. The caller
// installs its run control afterwards.
int OpenJobWithoutWindow(std::string_view mrpPath);
// The sum of the nested quantities of the regular lines.
long NestedOfRegularLines();
// The job after its run, kept as the workbench's Save keeps a job: the regular lines, with the
// nested quantities the run recorded, written to the parts-entry file in the 5.20 form, so that a
// later run nests only what is left. A job with filler lines is not written: the form keeps no
// filler line. 1 written; 0 not written (the job has filler lines); -1 when the writer failed
// (after its message).
int SaveJobWithoutWindow(std::string_view mrpPath);
// The job after a run without a person, kept as SaveJobWithoutWindow keeps it, but only into the
// file the run read and has held since (`hold`, taken on the host file of `mrpPath` before it was
// read), as the run read it, and only while the installation's path names the folder the run
// locked. 1 kept; 0 not written (filler lines); -1 not kept, after the message naming the job,
// why, and the nested quantity of every line, which a later run of the job would make again.
int KeepJobOfRun(std::string_view mrpPath, const instance::FileHold& hold);
// Before a run that will keep its nested quantities so: whether SaveJobWithoutWindow will be able
// to, every line it would write reading back as it stands (with its nested count up to its
// quantity) and the file replaceable, so that no run makes programs whose counts it cannot keep.
// 1 it will; 0 the job is not written anyway (filler lines); -1 after the message naming the line
// of the file (or the file) that stops it.
int CheckJobCanBeSaved(std::string_view mrpPath);
