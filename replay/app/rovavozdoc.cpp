// Save, Save As and the quantity file of the simulator's document.
#include "replay/app/rovavozdoc.h"

#include "replay/app/prepare.h"
#include "replay/app/replaystate.h"
#include "replay/edit/workcopy.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A point before the last separator belongs to a folder: "C:\a.b\prog" comes back unchanged,
// "C:\a.b\prog.gcd" loses ".gcd".
std::string withoutExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string upperRovavozdoc(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The path with ".GMT" after its last point; false when the name has no point.
bool gmtOf(const std::string& path, std::string& gmt) {
    // The point must lie in the file name, not in a folder name; otherwise `gmt` is left
    // untouched.
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    gmt = path.substr(0, dot) + ".GMT";
    return true;
}

} // namespace

bool CRovAvozDoc::IsReadOnly() const {
    return ReplayState().work.readOnly;
}

// The fields are reset first, so a missing or unreadable quantity file leaves single-sheet edit
// off. The order of lines matters: the quantity is looked for in the first line and the suffix
// only in the second. Single-sheet edit also needs a suffix and a window title in slot 7.
void CRovAvozDoc::ReadQuantityFile() {
    singleSheet_ = false;
    quantity_ = 0;
    suffix_.clear();
    const NcReplayState& st = ReplayState();
    const std::string name =
        st.prepare.programName.empty() ? st.cmd.text(1) : st.prepare.programName;
    std::FILE* f = textfile::open(withoutExtension(name) + ".qt", "r");
    if (!f)
        return;
    char line[256];
    if (std::fgets(line, sizeof line, f)) {
        // The match itself contains '=', so strchr cannot return null here; the same holds for
        // "extension=" below.
        if (const char* q = std::strstr(line, "quantity="))
            quantity_ = std::atoi(std::strchr(q, '=') + 1);
        if (std::fgets(line, sizeof line, f)) {
            line[std::strcspn(line, "\r\n")] = '\0';
            if (const char* e = std::strstr(line, "extension="))
                suffix_ = std::string(std::strchr(e, '=') + 1).substr(0, 15);
        }
    }
    std::fclose(f);
    // A quantity of 1 never turns single-sheet edit on: the sheet is the pattern then.
    if (quantity_ != 0 && !suffix_.empty() && !st.cmd.title().empty())
        singleSheet_ = quantity_ > 1;
}

// The error is shown here, so callers only pass the false on and need no message of their own.
bool CRovAvozDoc::copyOver(const std::string& source, const std::string& target) {
    if (CopyWorkFile(source, target))
        return true;
    const std::string text = "Copy Error \n" + source + " -> " + target;
    disp_error(text.c_str());
    return false;
}

// Writes the work copy either over the pattern's program or to a separate sheet program beside it,
// named with the suffix from the quantity file. The sheet also gets its companions and a quantity
// file of its own.
bool CRovAvozDoc::saveSingleSheet() {
    const NcReplayState& st = ReplayState();
    const std::string& program = st.prepare.programName;
    const std::string& work = st.work.workCopy;
    // Zero means not asked yet. The answer is kept in the member, so later saves follow it without
    // asking again; with a quantity of 1 or less it is No without a question.
    if (patternAnswer_ == 0) {
        patternAnswer_ = notice::kIdNo;
        if (quantity_ > 1)
            patternAnswer_ = notice::messageBox(
                "Do you want to save the pattern or just one sheet? \nYes - pattern. \nNo - one "
                "sheet. ",
                "", notice::Buttons::YesNo, notice::Icon::Question);
    }
    if (patternAnswer_ == notice::kIdYes)
        return copyOver(work, program);
    const std::size_t dot = program.find_last_of('.');
    const std::size_t slash = program.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        const std::string text = "File does not have extionsion!! \n" + program + " ";
        disp_error(text.c_str());
        return false;
    }
    // The suffix goes between name and extension: "C:\w\P1.GCD" with suffix "_A" becomes
    // "C:\w\P1_A.GCD".
    const std::string sheet = program.substr(0, dot) + suffix_ + program.substr(dot);
    if (!copyOver(work, sheet))
        return false;
    CopyCompanionFiles(work, sheet, true);
    std::FILE* f = textfile::open(withoutExtension(sheet) + ".qt", "w");
    if (!f) {
        const std::string text = "Copy Error \n" + work + " -> " + withoutExtension(sheet) + ".qt";
        disp_error(text.c_str());
        return false;
    }
    // With quantity 1, ReadQuantityFile leaves single-sheet edit off when the sheet program itself
    // is opened, so saving it then writes to that file and adds no second suffix.
    std::fprintf(f, "quantity=%d\n", 1);
    std::fprintf(f, "extension=%s\n", suffix_.c_str());
    // fclose writes out what is still buffered, so a failure can show up only here and must count
    // as a failed save.
    const bool ok = std::fclose(f) == 0;
    return ok;
}

// Chooses the target of the work copy. Angle mode comes before single-sheet edit, because there
// the work copy holds only one angle's program and must not be copied over the whole program.
bool CRovAvozDoc::OnSaveDocument() {
    const NcReplayState& st = ReplayState();
    const std::string& program = st.prepare.programName;
    const std::string& work = st.work.workCopy;
    bool ok = true;
    if (st.prepare.angleMode) {
        // The edited angle must be back in its own file before the merge, which builds the program
        // from the four angle files. If the copy fails, the merge is not run and the operator's
        // program keeps its contents.
        ok = copyOver(work, st.prepare.angleProgram) && MergeKzAnglePrograms(program);
    } else if (!singleSheet_) {
        ok = copyOver(work, program);
        // The tool file follows only after the program was copied, so a failed program copy leaves
        // the original .GMT alone.
        if (ok && copyBackGmt) {
            std::string from, to;
            if (!gmtOf(work, from) || !gmtOf(program, to))
                disp_error("Fail to copy edited GMT file to the original");
            else
                ok = copyOver(from, to);
        }
    } else {
        ok = saveSingleSheet();
    }
    // A copy that failed leaves the document modified: the edit is not saved.
    if (ok)
        SetModifiedFlag(false);
    return ok;
}

// False comes back only for Cancel; No leaves the files as they are and returns true.
bool CRovAvozDoc::SaveModified() {
    if (!IsModified())
        return true;
    // A read-only program cannot be the target of a save, so the question is skipped and Save As
    // asks for another name.
    if (IsReadOnly()) {
        OnFileSaveAs();
        return true;
    }
    const std::string text = "Save Changes to " + ReplayState().prepare.programName;
    const int answer =
        notice::messageBox(text, "", notice::Buttons::YesNoCancel, notice::Icon::Warning);
    if (answer == notice::kIdCancel)
        return false;
    if (answer == notice::kIdYes)
        OnSaveDocument();
    return true;
}

// Saves under a chosen name and makes that the operator's program for later saves. Choosing the
// current path again is an ordinary save.
void CRovAvozDoc::OnFileSaveAs() {
    NcReplayState& st = ReplayState();
    if (singleSheet_ &&
        notice::messageBox("If you save this sheet program by Save As, the TELM single sheet edit "
                           "option \ncannot be applied to this sheet at this time. \n\nDo you "
                           "want to continue Save As? ",
                           "", notice::Buttons::YesNo, notice::Icon::Question) != notice::kIdYes)
        return;
    // This must be a copy: programName is overwritten below, while the old path is still needed as
    // the source of the companions.
    const std::string old = st.prepare.programName;
    const std::size_t slash = old.find_last_of("\\/");
    // The folder keeps its trailing separator, so its length is also where the file name starts.
    const std::string folder =
        slash == std::string::npos ? std::string() : old.substr(0, slash + 1);
    const std::string file = old.substr(folder.size());
    // The first Save As opens in the program's folder, later ones in the folder chosen last.
    if (saveAsFolder_.empty())
        saveAsFolder_ = folder;
    const std::size_t dot = file.find_last_of('.');
    const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    const std::string filter = ext + " files (*." + ext + ")|*." + ext + "||";
    // The current folder is remembered before the file choice and put back on both ways out.
    // Without an installed chooser the command ends as if cancelled.
    const std::string current = winpath::currentFolder();
    std::string chosen;
    if (!chooseFile || !chooseFile(filter, saveAsFolder_, file, chosen)) {
        winpath::setCurrentFolder(current);
        return;
    }
    const std::size_t cut = chosen.find_last_of("\\/");
    if (cut != std::string::npos)
        saveAsFolder_ = chosen.substr(0, cut + 1);
    // The comparison ignores case, so "c:\w\p1.gcd" counts as the same file as "C:\W\P1.GCD".
    if (upperRovavozdoc(chosen) != upperRovavozdoc(old)) {
        st.prepare.programName = chosen;
        const std::string& work = st.work.workCopy;
        bool ok = true;
        // Here the program is taken from ~sim.gcd in the punch customer folder and the companions
        // from the old program, not from the work copy.
        if (st.sim.zrnPrepared) {
            CopyCompanionFiles(old, chosen, false);
            ok = copyOver(CustomerFolder(false) + "~NC\\~sim.gcd", chosen);
        } else if (st.prepare.angleMode) {
            CopyCompanionFiles(work, chosen, false);
            // The chosen angle's file is refreshed first, as in an ordinary save, but the merge
            // goes to the new path and leaves the old program as it was.
            ok = copyOver(work, st.prepare.angleProgram) && MergeKzAnglePrograms(chosen);
        } else {
            CopyCompanionFiles(work, chosen, false);
            ok = copyOver(work, chosen);
        }
        if (ok)
            SetModifiedFlag(false);
        if (titleChanged)
            titleChanged(chosen);
    } else {
        OnSaveDocument();
    }
    // Single-sheet edit ends after either branch, so the next save writes straight to programName
    // and adds no suffix.
    singleSheet_ = false;
    winpath::setCurrentFolder(current);
}
