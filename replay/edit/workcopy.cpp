// The work copy: its folders and set-up, the line operations and the one-level undo and redo.
#include "replay/edit/workcopy.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "replay/app/prepare.h"

#include <cctype>
#include <cstdio>

namespace {

// Makes a folder and every missing folder above it.
void makeFolderPath(const std::string& folder) {
    // Each pass cuts the path at the next backslash, so parents are made before their children.
    // For "c:\a\b" the pieces are "c:" (skipped), "c:\a" and "c:\a\b"; the last one comes from
    // taking the end of the text as a separator, and the start position then passes the size and
    // ends the loop.
    std::string path;
    std::size_t from = 0;
    while (from <= folder.size()) {
        std::size_t sep = folder.find('\\', from);
        if (sep == std::string::npos)
            sep = folder.size();
        path = folder.substr(0, sep);
        // The drive ("c:") and empty pieces are no folders to make.
        if (!path.empty() && path.back() != ':' && !winpath::isFolder(path))
            winpath::makeFolder(path);
        from = sep + 1;
    }
}

std::string editFolder() {
    // The folder is worked out again on every call, so the undo and redo paths follow the program
    // family in force at that moment.
    return CustomerFolder(ReplayState().cmd.family() == '1') + "~NC\\";
}

std::string upperText(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void copyQuietly(const std::string& source, const std::string& target) {
    CopyWorkFile(source, target);
}

// Rewrites the work copy through its temporary file: `emit` writes what replaces the i-th line
// read (0-based) and tells whether it changed anything. 1 when something changed and the copy was
// replaced, 0 after "Open Error" / "fputs error" or when nothing changed; the undo copy is made
// (unless keepUndo) before the copy is replaced.
template <class Emit> int rewriteWorkCopy(bool keepUndo, Emit emit) {
    // Both files are opened before anything is read. If the temporary file cannot be opened the
    // work copy has only been read, so every early return leaves it as it was.
    const WorkFiles files = CurrentWorkFiles();
    FILE* in = textfile::open(files.workCopy, "rt");
    if (!in) {
        disp_error("Open Error");
        return 0;
    }
    FILE* out = textfile::open(files.temp, "wt");
    if (!out) {
        std::fclose(in);
        disp_error("Open Error");
        return 0;
    }
    bool changed = false;
    bool failed = false;
    std::string piece;
    for (int i = 0; !failed && textfile::readLinePiece(in, piece, kWorkLinePiece); ++i) {
        std::string written;
        // The call to emit stands first in the "or" on purpose. With the flag first, the short
        // circuit would skip emit after the first change and the remaining lines would be written
        // as nothing.
        changed = emit(i, piece, written) || changed;
        // An empty result writes nothing, which is how a deleted line disappears from the copy.
        failed = !written.empty() && std::fputs(written.c_str(), out) == EOF;
    }
    std::fclose(in);
    // Output is buffered, so a full disk may show up only when the file is closed. A failed close
    // therefore counts as a failed write and keeps the work copy from being replaced.
    if (std::fclose(out) != 0)
        failed = true;
    if (failed) {
        disp_error("fputs error");
        return 0;
    }
    // An edit that touched no line leaves the undo file alone too, so the previous undo step stays
    // usable.
    if (!changed) {
        winpath::removeFile(files.temp);
        return 0;
    }
    // The work copy still holds the text before the edit here. Taken after the rename, the undo
    // copy would hold the new text.
    if (!keepUndo)
        copyQuietly(files.workCopy, files.undo);
    // The copy is replaced by the rename, never deleted first.
    return winpath::rename(files.temp, files.workCopy) ? 1 : 0;
}

// A new edit ends the redo level, because the redo file belongs to the text that an earlier undo
// replaced. The line is 1-based, and undo selects it later.
void noteChange(int undoLine) {
    NcReplayState& s = ReplayState();
    EditHistory& h = s.work.history;
    h.undoAvailable = 1;
    h.redoAvailable = 0;
    h.undoLine = undoLine;
    h.redoLine = 0;
    ReplayHost& host = ReplayHostOf();
    host.EnableUndoRedo(true, false);
    host.MarkModified();
}

} // namespace

void MakeSimWorkFolders() {
    std::string punch, laser, second;
    GetPunchCustomerFolder(punch, second);
    GetLaserCustomerFolder(laser, second);
    makeFolderPath(punch + "~SYS");
    makeFolderPath(punch + "~NC");
    // Undo and redo of a laser program live in the laser customer folder's ~NC.
    makeFolderPath(laser + "~NC");
}

WorkFiles CurrentWorkFiles() {
    WorkFiles f;
    f.workCopy = ReplayState().work.workCopy;
    // The temporary file and the snapshot add their endings to the full name, so "~sim.NC" gives
    // "~sim.NC.txt" and "~sim.NC.org.txt". They stay beside the work copy, while undo and redo may
    // lie in another folder.
    f.temp = f.workCopy + ".txt";
    f.snapshot = f.workCopy + ".org.txt";
    const std::string folder = editFolder();
    f.undo = folder + "~undo.txt";
    f.redo = folder + "~redo.txt";
    return f;
}

void CopyCompanionFiles(const std::string& source, const std::string& target, bool withPattern) {
    // Two spellings can name one file, so both the upper-case text and the resolved host paths are
    // compared. Going on with source and target the same would delete the program's own .ZCP
    // below.
    const std::optional<std::string> s = winpath::toHost(source), t = winpath::toHost(target);
    std::string sourceUpper = upperText(source), targetUpper = upperText(target);
    if (sourceUpper == targetUpper || (s && t && *s == *t))
        return;
    const PrepareState& p = ReplayState().prepare;
    const CompanionFlags& f = p.found;
    const std::size_t dot = source.rfind('.');
    const std::string sourceExt = dot == std::string::npos ? "" : upperText(source.substr(dot));
    if (f.nc && sourceExt == upperText(p.ncExtension)) {
        copyQuietly(source, target);
        return;
    }
    std::string from, to;
    // The names without extension are the stems that each companion's extension is added to.
    NsReplaceExtension(from, source, "");
    NsReplaceExtension(to, target, "");
    const struct {
        bool found;
        const char* ext;
    } companions[] = {{f.zms, ".ZMS"}, {f.zrn, ".ZRN"}, {f.gcd, ".GCD"}, {f.gmt, ".GMT"},
                      {f.lcd, ".LCD"}, {f.lmt, ".LMT"}, {f.gsp, ".GSP"}};
    for (const auto& c : companions)
        if (c.found)
            copyQuietly(from + c.ext, to + c.ext);
    // A companion left at the target by an earlier program would otherwise be taken as belonging
    // to this one.
    if (!f.zms)
        winpath::removeFile(to + ".ZMS");
    // This removal must come before the pattern copies, which may put a .ZCP back.
    winpath::removeFile(to + ".ZCP");
    if (!f.gsp)
        winpath::removeFile(to + ".GSP");
    if (withPattern) {
        copyQuietly(from + ".SCH", to + ".SCH");
        copyQuietly(from + ".PLI", to + ".PLI");
        if (f.zcp)
            copyQuietly(from + ".ZCP", to + ".ZCP");
    }
}

int PrepareSimWorkCopy() {
    NcReplayState& s = ReplayState();
    WorkCopyState& w = s.work;
    const PrepareState& p = s.prepare;
    // A second call must not copy the program again, since that would overwrite the edits already
    // made in the work copy.
    if (w.prepared)
        return 1;
    w.prepared = true;
    // Opening for update needs write access but does not cut the file, so this tests for a
    // read-only program without changing it. A program that cannot be opened at all is marked
    // read-only too.
    if (FILE* file = textfile::open(p.programName, "r+b"))
        std::fclose(file);
    else
        w.readOnly = true;
    if (p.workCopyPlaced) {
        w.workCopy = p.placedWorkCopy;
        return 1;
    }
    std::string customer, second;
    GetPunchCustomerFolder(customer, second);
    const std::size_t dot = p.programName.rfind('.');
    if (dot == std::string::npos) {
        disp_error(("Copy File Name Error \n" + p.programName + " ").c_str());
        return 0;
    }
    // The work copy keeps the program's extension: "part.nc" becomes "~sim.nc".
    w.workCopy = customer + "~NC\\~sim" + p.programName.substr(dot);
    // This return comes before the deletion of ~sim.* below, so a ~sim.GCD already in the folder
    // survives.
    if (p.patternConverted) {
        w.workCopy = customer + "~NC\\~sim.GCD";
        return 1;
    }
    // The pattern also covers the temporary file and the snapshot of an earlier work copy, whose
    // names begin the same way.
    NsDeleteFiles(customer + "~NC\\~sim.*");
    // In angle mode the program and its two tool files come from separate paths, and here they get
    // one common stem as companions.
    if (p.angleMode) {
        std::string work;
        NsReplaceExtension(work, w.workCopy, "");
        copyQuietly(p.angleToolFile, work + ".GMT");
        copyQuietly(p.angleSpToolFile, work + ".GSP");
        copyQuietly(p.angleProgram, w.workCopy);
    } else {
        CopyCompanionFiles(p.programName, w.workCopy, false);
    }
    return 1;
}

int ReadWorkLine(int line, std::string& text) {
    FILE* in = textfile::open(ReplayState().work.workCopy, "rt");
    if (!in) {
        disp_error("Open Error");
        return 0;
    }
    std::string piece;
    int found = 0;
    // Lines count from 1 in pieces, the same count the edits use. A number below 1 or past the end
    // matches nothing, and the caller's text is then left as it was.
    for (int n = 1; textfile::readLinePiece(in, piece, kWorkLinePiece); ++n)
        if (n == line) {
            if (!piece.empty() && piece.back() == '\n')
                piece.pop_back();
            text = piece;
            found = 1;
            break;
        }
    std::fclose(in);
    return found;
}

int EditWorkLine(int line, std::string& text, int kind, int keepUndo) {
    text = upperText(text) + "\n";
    const int result =
        rewriteWorkCopy(keepUndo != 0, [&](int i, const std::string& old, std::string& out) {
            if (i != line - 1) {
                out = old;
                return false;
            }
            switch (kind) {
            case kInsertBefore:
                out = text + old;
                break;
            case kInsertAfter:
                out = old + text;
                break;
            // Nothing is put into the output, but the edit still returns true below, so the line
            // is dropped and counts as a change.
            case kDeleteLine:
                break;
            default:
                out = text;
                break;
            }
            return true;
        });
    if (result == 1)
        noteChange(line);
    return result;
}

int ReplaceWorkLines(const std::vector<int>& lines,
                     const std::function<void(std::string&)>& change) {
    const WorkFiles files = CurrentWorkFiles();
    FILE* in = textfile::open(files.workCopy, "rt");
    if (!in) {
        disp_error("Open Error");
        return 0;
    }
    // The copy's lines as the line operations count them, the changed ones beside them.
    std::vector<std::string> pieces;
    std::string piece;
    while (textfile::readLinePiece(in, piece, kWorkLinePiece))
        pieces.push_back(piece);
    std::fclose(in);
    std::vector<std::pair<std::size_t, std::string>> changed;
    for (const int line : lines) {
        if (line < 1 || static_cast<std::size_t>(line) > pieces.size())
            continue;
        // The change works on a copy of the piece, so the original stays available for the undo
        // file.
        std::string text = pieces[line - 1];
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        change(text);
        changed.emplace_back(line - 1, upperText(text) + "\n");
    }
    if (changed.empty())
        return 0;

    // The new copy with every change, the undo copy with all but the last.
    const auto writeCopy = [&](const std::string& path, std::size_t changes) {
        FILE* out = textfile::open(path, "wt");
        if (!out)
            return false;
        bool ok = true;
        std::size_t next = 0;
        for (std::size_t i = 0; ok && i < pieces.size(); ++i) {
            const bool isChanged = next < changes && changed[next].first == i;
            ok = std::fputs((isChanged ? changed[next].second : pieces[i]).c_str(), out) != EOF;
            if (isChanged)
                ++next;
        }
        // The close stands first so that the file is closed even after a failed write.
        return std::fclose(out) == 0 && ok;
    };
    const std::string undoTemp = files.undo + ".txt";
    // Both files are complete before either one replaces anything, so a failed write leaves the
    // work copy and the undo file as they were.
    if (!writeCopy(files.temp, changed.size()) || !writeCopy(undoTemp, changed.size() - 1)) {
        winpath::removeFile(files.temp);
        winpath::removeFile(undoTemp);
        disp_error("fputs error");
        return 0;
    }
    // The copy is replaced by the rename, never deleted first.
    if (!winpath::rename(undoTemp, files.undo) || !winpath::rename(files.temp, files.workCopy))
        return 0;
    noteChange(static_cast<int>(changed.back().first) + 1);
    return static_cast<int>(changed.size());
}

int DeleteWorkLines(int count, const int* items) {
    if (count <= 0 || !items)
        return 0;
    int next = 0;
    const int result = rewriteWorkCopy(false, [&](int i, const std::string& old, std::string& out) {
        if (next < count && i == items[next]) {
            ++next;
            return true;
        }
        out = old;
        return false;
    });
    if (result == 1)
        noteChange(items[0] + 1);
    return result;
}

void UndoWorkEdit() {
    NcReplayState& s = ReplayState();
    EditHistory& h = s.work.history;
    if (!h.undoAvailable)
        return;
    ReplayHost& host = ReplayHostOf();
    host.StopStepTimer();
    h.undoAvailable = 0;
    h.redoAvailable = 1;
    host.EnableUndoRedo(false, true);
    const WorkFiles f = CurrentWorkFiles();
    // The edited text must reach the redo file before the undo file overwrites it in the work
    // copy.
    copyQuietly(f.workCopy, f.redo);
    copyQuietly(f.undo, f.workCopy);
    h.redoLine = h.undoLine;
    host.SelectLine(h.undoLine);
    host.Resimulate();
}

void RedoWorkEdit() {
    NcReplayState& s = ReplayState();
    EditHistory& h = s.work.history;
    if (!h.redoAvailable)
        return;
    ReplayHost& host = ReplayHostOf();
    host.StopStepTimer();
    h.undoAvailable = 1;
    h.redoAvailable = 0;
    host.EnableUndoRedo(true, false);
    const WorkFiles f = CurrentWorkFiles();
    // The undo file needs no new copy here, because undo only read it and it still holds the text
    // before the edit.
    copyQuietly(f.redo, f.workCopy);
    h.undoLine = h.redoLine;
    host.SelectLine(h.redoLine);
    host.Resimulate();
}

int SnapshotWorkCopy() {
    const WorkFiles f = CurrentWorkFiles();
    // The old snapshot goes first, so a failed copy cannot leave the text of an earlier operation
    // to be committed as this one's.
    winpath::removeFile(f.snapshot);
    copyQuietly(f.workCopy, f.snapshot);
    return 1;
}

int CommitSnapshotToUndo() {
    const WorkFiles f = CurrentWorkFiles();
    winpath::removeFile(f.undo);
    copyQuietly(f.snapshot, f.undo);
    winpath::removeFile(f.snapshot);
    return 1;
}

void TakeEditorChangeAsUndo(int currentLine) {
    // The history is set as noteChange sets it, but without marking the document as modified here.
    EditHistory& h = ReplayState().work.history;
    h.undoAvailable = 1;
    h.redoAvailable = 0;
    h.undoLine = currentLine;
    h.redoLine = 0;
    ReplayHostOf().EnableUndoRedo(true, false);
    const WorkFiles f = CurrentWorkFiles();
    copyQuietly(f.workCopy, f.undo);
    // The undo file ends up with the text from before the editor ran, and the snapshot is used up.
    CommitSnapshotToUndo();
    ReplayHostOf().Resimulate();
}
