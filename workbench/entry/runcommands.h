// The run commands of the parts-entry view that hand a job to the execution chain besides the
// Nesting command: Blank Parts Nesting with the chain's in-process step that prepares it, and the
// preparation of the Batch command.
#pragma once

#include <string_view>

class CKWBView;

// The chain's step of the blank-nesting modes: the schedule name (schedule mode), the batch and
// blank-nesting flags of the NST.PR head, the material and thickness of the first BLANKRUN.DAT
// record; NST.PR written; 1. 0 when the schedule name is cancelled, and 0 without changing or
// writing anything when BLANKRUN.DAT holds no record that can be read (after the library's
// message) or NST.PR cannot be written.
int PrepareBlankNesting(CKWBView* view);

// Blank Parts Nesting (32781): the work folders, the machine's configuration for the first part,
// the parts files and the special-tool and common-line files, the blank-nesting flags and output
// folder of the run, NSTSETUP.DAT and NST.PR, then the chain. 1 when the chain started.
int OnBlankPartsNesting(CKWBView* view);

// The Batch command's steps before its dialog: the work folders and the machine's configuration
// for the first part.
void PrepareBatchCommand();

// The OK check of the New Schedule Name dialog: a valid file name (IsValidFileName's message), at
// most 6 characters when the kept LIN file version is 2 (string 61457), and, when its schedule
// file (.LIN) or result file (.RES) exists, Yes to "This schedule file already exists !\nDo you
// want to overwrite it ?". False keeps the dialog open.
bool CheckScheduleName(std::string_view name);
extern const char* const kLinV2NameMessage;
