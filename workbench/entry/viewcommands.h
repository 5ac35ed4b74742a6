// The parts-entry view's commands on the list as a whole, on the current machine's tools and on
// the nesting configuration, without their windows: New and Delete All, loading and saving
// parts-entry files and the filler parts, reloading the entry, the configuration sheet's
// aftermath, the tool-change component's dialogs, the used tools of a line and the change of the
// work base folder. The dialogs they open are the host's and come in as callbacks.
#pragma once

#include <functional>
#include <string>

class EntryView;

// Delete All and New: both entry-mode questions, then "Clear All Data ?" (Yes/No); on Yes the
// grid reset, the edit history and the current table cleared, the JRW nesting mode and the
// unloading-layout flags cleared. 1 when the list was cleared.
int ClearAllCommand(EntryView& view);

// Load from MRP File: both questions, commit and drawing check; `choose` is the parts-entry file
// chooser in its open form (1 when chosen; the folder list then holds the chosen files). Each file
// is appended; a file whose first line names another machine asks "Do you want to change current
// machine ?\n%s --> %s" and Yes loads that machine and makes its configuration current. The grid
// is refilled at the first new line and the edit history cleared. What each file held is kept for
// Save; the files are not locked against runs. 1 when a file was chosen.
int LoadMrpCommand(EntryView& view, const std::function<int()>& choose);
// Save into MRP File (`check`: commit and drawing check first) and Save As (without): `choose` is
// the chooser's save form; every chosen file written, but a file that the window read (Load) or
// wrote and that was changed or replaced since (a run of another installation may have kept its
// nested quantities in it) is not written over, after a message that names it. 1 when a file was
// chosen.
int SaveMrpCommand(bool check, const std::function<int()>& choose);

// Load Filler Parts: "Load Filler Parts ?" when lines exist; the filler file into the current
// table, its long names resolved, the grid refilled. 1 when loaded.
int LoadFillerCommand(EntryView& view);
// Save as Filler Parts: "No Parts." without lines; else "Save Filler Parts ?" and on Yes the
// filler list staged and written. 1 when written.
int SaveFillerCommand();
// Reload Parts Entry: drawing check, both questions, "Re-Load Parts Entry Data ?" when lines
// exist; NSTPARTS.DAT into the current table, long names resolved, the grid refilled. 1 when
// reloaded.
int ReloadPartsCommand(EntryView& view);

// Nesting Configuration: commit and drawing check; `runSheet` is the configuration sheet of the
// working configuration (0: nothing more). The configuration and FNCONF.DAT read again, the
// columns chosen again; a changed part-remover unloader (2, 4, 5) clears the layout flags and
// every bin; a JRW mode that no longer holds is left; the NC extension read again; the group
// manager mode left when it no longer fits. 1 after the sheet's OK.
int NestingConfigurationCommand(EntryView& view, const std::function<int()>& runSheet);

// Tool Change (`priority` false) and Tool Priority: commit and drawing check, then the tool-change
// component's dialog on the current machine's tools; its result 1 writes NST.PR. The result.
int ToolChangeCommand(bool priority);

// Used Tool of the current line: the line's machine/tool file (converted from its NC file when
// needed; the common-line pattern's file in shear-line nesting) and its tools shown by the
// component's used-tool dialog; "No Used Tool" without a line or tools. 1 when shown.
int UsedToolCommand(EntryView& view);

// The folder choice of the work base: the sub-folders of the work base's listed folder and the
// input folder's name offered by `selectDirectory` (1 with the chosen name, 0 on Cancel); the
// chosen folder becomes the work base (lower case) and the configuration is written. The result
// of `selectDirectory`.
int ChangeWorkFolder(const std::function<int(std::string&)>& selectDirectory);
