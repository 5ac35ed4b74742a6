// The work copy of the simulated program and its edit history. No edit touches the operator's
// program: every line operation rewrites the private work copy in the punch customer folder's ~NC
// through a temporary file that then replaces it, and keeps one level of undo and redo as whole
// copies in the edit folder (the laser customer folder's ~NC for a laser program). Saving copies
// the work copy back (the document's Save). The panel's buttons, its list and the re-simulation
// are the host's (ReplayHost).
#pragma once

#include "replay/app/replaystate.h"

#include <functional>
#include <string>
#include <vector>

// Line operations of EditWorkLine.
constexpr int kInsertBefore = 1;
constexpr int kInsertAfter = 2;
constexpr int kReplaceLine = 3;
constexpr int kDeleteLine = 4;

// Lines are read in pieces of this many characters (a longer line counts as several lines).
constexpr std::size_t kWorkLinePiece = 253;

// The folders ~SYS and ~NC of the punch customer folder and ~NC of the laser customer folder
// (missing levels made too); failures are not reported.
void MakeSimWorkFolders();

// The files of the work copy: the work copy itself, its temporary file (+ ".txt"), its snapshot
// (+ ".org.txt"), and the undo and redo files of the edit folder (~undo.txt, ~redo.txt).
struct WorkFiles {
    std::string workCopy, temp, snapshot, undo, redo;
};
WorkFiles CurrentWorkFiles();

// Sets the work copy up once per program run (see the Parts' rules): the copy of the operator's
// program and its companions, or the copy the input preparation placed. 1, or 0 after "Copy File
// Name Error \n%s " for a program path without an extension.
int PrepareSimWorkCopy();

// Copies a program's companion files to another name (the document's companion copy): for each
// companion the preparation found, in the order ZMS, ZRN, GCD, GMT, LCD, LMT, GSP; the target's
// .ZMS and .GSP deleted when not found and its .ZCP always; with `withPattern` also .SCH, .PLI
// and a found .ZCP. An NC file (the NC extension, found) is copied alone. Failures are not
// reported.
void CopyCompanionFiles(const std::string& source, const std::string& target, bool withPattern);

// The text of a line of the work copy (1-based) without its line end; 1, 0 when the copy has fewer
// lines, 0 after "Open Error" when it cannot be opened.
int ReadWorkLine(int line, std::string& text);

// Changes one line of the work copy: kInsertBefore, kInsertAfter, kReplaceLine (any other kind),
// kDeleteLine (the text ignored). The text is stored upper-cased with a line end (changed in
// place). keepUndo 0 makes this edit's undo copy; 1 leaves the undo file to a snapshot of a
// multi-step operation. 1 on success; 0 after "Open Error" or "fputs error", and 0 without a
// change when the line lies beyond the copy's end.
int EditWorkLine(int line, std::string& text, int kind, int keepUndo);

// Replaces several lines (1-based, ascending) in one rewrite of the work copy, with the result of
// that many kReplaceLine edits one after the other: each line's text (without its line end)
// changed by `change`, stored upper-cased with a line end; the undo copy is the work copy before
// the last line's change, so one undo takes back only that line. The number of lines replaced
// (lines beyond the copy's end are not); 0 after "Open Error" or "fputs error".
int ReplaceWorkLines(const std::vector<int>& lines, const std::function<void(std::string&)>& change);

// Deletes the lines of the list items (0-based, ascending) with one undo step; undo then selects
// the first deleted line. 0 when nothing was deleted.
int DeleteWorkLines(int count, const int* items);

// The panel's "&Undo" and "&Redo": one level each (nothing when not available); each stops the
// step timer, selects the line of the change and runs the re-simulation.
void UndoWorkEdit();
void RedoWorkEdit();

// A multi-step operation (tab edits, the outside text editor) as one undo step: the snapshot
// before it, the snapshot as the undo copy after it. Both 1.
int SnapshotWorkCopy();
int CommitSnapshotToUndo();

// The frame's step after the outside text editor ended with the work copy changed: undo available
// with the current line, the snapshot taken before the editor as the undo copy, re-simulation.
void TakeEditorChangeAsUndo(int currentLine);
