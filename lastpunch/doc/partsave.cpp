// The last-hit program's document after a load: hit assignment and undo, "Clear window", the save
// with the last-hit rewrite and the companion files, the merge of the angle work files, and the
// question before the window closes.
#include "datalib/nsmachine.h"
#include "datalib/nssource.h"
#include "lastpunch/doc/anglefiles.h"
#include "lastpunch/doc/partdoc.h"
#include "lastpunch/doc/prhost.h"
#include "lastpunch/doc/prmessages.h"
#include "lastpunch/model/processstate.h"
#include "lastpunch/model/suctioncup.h"
#include "lastpunch/rewrite/rewrite.h"
#include "ncshape/ncshapefiles.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <strings.h>

namespace {

// Ties the host's wait cursor to a scope, so each way out of a save, early returns included, ends
// it again. The host is looked up anew at both ends and skipped when none is set.
class SaveWaitCursor {
  public:
    SaveWaitCursor() {
        if (PartReleaseHost* host = CurrentHost())
            host->BeginWaitCursor();
    }
    ~SaveWaitCursor() {
        if (PartReleaseHost* host = CurrentHost())
            host->EndWaitCursor();
    }
};

// The hint needs only the element, so the box stays null. Without a host nothing is redrawn.
void redrawElement(Element* element) {
    if (PartReleaseHost* host = CurrentHost())
        host->UpdateViews(kHintElement, nullptr, element);
}

bool listed(const std::vector<Element*>& list, const Element* e) {
    return std::find(list.begin(), list.end(), e) != list.end();
}

std::string lowerText(std::string text) {
    // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
    // char can hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool endsWithNoCase(const std::string& text, const char* end) {
    const std::size_t n = std::strlen(end);
    // The length test comes first, because for a text shorter than the ending the subtraction
    // would wrap around.
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, end) == 0;
}

void touchNow(const std::string& path) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The time is split into whole seconds and the nanoseconds left over: 1500000000 ns is stored
    // as 1 s and 500000000 ns.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    winpath::setModificationTime(path,
                                 {ns / 1000000000, static_cast<std::int32_t>(ns % 1000000000)});
}

// The path with its extension text cut at its first occurrence and `extension` appended.
std::string withExtension(const std::string& path, const char* extension) {
    const std::size_t dot = path.rfind('.');
    const std::size_t name = path.find_last_of("\\/:");
    // A dot in front of the last separator belongs to a folder name. "C:\a.b\PART" therefore
    // counts as having no extension, and the new one is simply appended.
    if (dot == std::string::npos || (name != std::string::npos && dot < name))
        return path + extension;
    const std::string ext = path.substr(dot);
    return path.substr(0, path.find(ext)) + extension;
}

// Swaps the last three characters whatever they are: "PART.gcd" with "gsp" gives "PART.gsp". The
// dot is not checked, and a path under three characters comes back unchanged.
std::string replaceLastThree(const std::string& path, const char* three) {
    return path.size() < 3 ? path : path.substr(0, path.size() - 3) + three;
}

void addRecentPath(const std::string& path, void (*recent)(const std::string&)) {
    if (recent)
        recent(path);
}

} // namespace

// ---- assignment -------------------------------------------------------------------------------

void CPartReleaseDoc::AssignReleaseHit(Element* element) {
    // An element may stand in only one of the two lists, and only once. A second assignment of the
    // same element changes nothing.
    if (listed(m_releaseHits, element) || listed(m_cornerHits, element))
        return;
    for (int i = 0; i < m_pParts->GetCount(); ++i) {
        // The hit is offered to each part, since AddHit itself refuses a hit outside its outer
        // contour. A part that already had a last hit swaps it out and returns the old one.
        Element* previous = m_pParts->GetAt(i)->AddHit(element, 1);
        // The displaced hit has to leave the document's list as well and lose its selection.
        // Otherwise a later undo would pop an element that no part holds any more.
        if (previous != nullptr && listed(m_releaseHits, previous)) {
            m_releaseHits.erase(std::find(m_releaseHits.begin(), m_releaseHits.end(), previous));
            previous->SetSelect(false);
            redrawElement(previous);
        }
    }
    element->SetSelect(true);
    m_releaseHits.push_back(element);
    redrawElement(element);
    modified_ = true;
}

void CPartReleaseDoc::AssignCornerHit(Element* element) {
    if (listed(m_releaseHits, element) || listed(m_cornerHits, element))
        return;
    // Only the part that holds the hit counts towards its limit: a part it is not on never takes
    // it, so no part is left holding a hit that Undo could not take back.
    for (int i = 0; i < m_pParts->GetCount(); ++i) {
        Part* part = m_pParts->GetAt(i);
        if (part->ContainsHit(element) != 1)
            continue;
        // The limit is tested before AddHit, so a refusal returns before the element is selected
        // or listed.
        if (part->GetHitCount() >= kMaxCornerHits) {
            PrMessage("You cannot assign more than 19 corner hits! ");
            return;
        }
        part->AddHit(element, 0);
    }
    element->SetSelect(true);
    m_cornerHits.push_back(element);
    modified_ = true;
}

// Takes back the newest hit of the list that the mode bits choose; with both bits set the last-hit
// list wins. Null means that no such mode is on or that the list is empty.
Element* CPartReleaseDoc::UndoAssignment(unsigned modeBits) {
    std::vector<Element*>* list = nullptr;
    if (modeBits & kModeLastHit)
        list = &m_releaseHits;
    else if (modeBits & kModeCornerHit)
        list = &m_cornerHits;
    if (list == nullptr || list->empty())
        return nullptr;
    Element* element = list->back();
    list->pop_back();
    element->SetSelect(false);
    // The document does not record which part took the hit, so each one is asked. RemoveHit leaves
    // the list alone where the hit is missing.
    for (int i = 0; i < m_pParts->GetCount(); ++i)
        m_pParts->GetAt(i)->RemoveHit(element, CurrentView());
    redrawElement(element);
    return element;
}

// ---- clearing ---------------------------------------------------------------------------------

bool CPartReleaseDoc::OnClearWindow() {
    ProcessState& st = CurrentProcessState();
    PartReleaseHost* host = CurrentHost();
    if (modified_) {
        // Only a modified document asks. Cancel returns before anything has been touched, so the
        // caller can go on with the old state.
        if (PrAsk("Clear All Data ? ", notice::Buttons::OkCancel) == notice::kIdCancel)
            return false;
        modified_ = false;
    }
    SuctionCupState& cs = CurrentSuctionCupState();
    cs.type7Placed = false;
    st.partProblem = false;
    st.armPlaced = false;
    if (host)
        host->CloseArmPanel();
    st.releaseHitLocked = false;
    st.programPath.clear();
    st.releaseHitFromProgram = false;
    st.angleMode = false;
    st.angleIndex = 0;
    for (bool& b : st.angleHasBlock)
        b = false;
    st.angleDataSaved = false;
    st.openedProcessed = false;
    // The built flag goes first, so the reset to the initial state finds nothing to reset.
    cs.built = false;
    if (host) {
        if (SuctionCup* cups = host->GetCupModel())
            cups->ResetToInitial();
        host->ForgetArmShownAtClick();
    }
    m_blockTexts.clear();
    // These lists hold bare element pointers. They are emptied together with the parts, so the
    // document keeps no hit of the old program.
    m_releaseHits.clear();
    m_cornerHits.clear();
    m_pParts->RemoveAll();
    SetTitle(kPartReleaseAppName);
    path_.clear();
    // The views are told last, when they can only find the emptied document.
    if (host)
        host->UpdateViews(kHintCleared, nullptr, nullptr);
    return true;
}

void CPartReleaseDoc::ClearForOpen() {
    // With the modified flag down, OnClearWindow skips its question and cannot be cancelled, which
    // is why its result is ignored here.
    modified_ = false;
    CurrentProcessState().angleMode = false;
    OnClearWindow();
}

// ---- saving -----------------------------------------------------------------------------------

bool CPartReleaseDoc::CopyToolFile(const std::string& source, const std::string& target) {
    const ProcessState& st = CurrentProcessState();
    // The whole file, however many tools it holds; the machine record's count follows the head's.
    NsGmtFile gmt;
    if (NsReadGmtWhole(withExtension(source, ".GMT"), gmt) != NsGmtPart::None)
        return false;
    gmt.machine.station_count = gmt.head.tool_count;
    const std::string targetGmt = withExtension(target, ".gmt");
    if (!NsWriteGmtWhole(targetGmt, gmt))
        return false;
    // In angle mode the tool file just written is replaced by the one beside programPath. If that
    // copy does not succeed, the file written above stays. A successful copy gets the current time
    // as its modification time.
    if (st.angleMode) {
        std::string programGmt, programGsp, targetGsp;
        if (CompanionPath(st.programPath, "GMT", programGmt) &&
            NsCopyFileQuietly(programGmt, targetGmt) == 0)
            touchNow(targetGmt);
        if (CompanionPath(st.programPath, "GSP", programGsp) &&
            CompanionPath(target, "GSP", targetGsp) && winpath::exists(programGsp) &&
            NsCopyFileQuietly(programGsp, targetGsp) == 0)
            touchNow(targetGsp);
    }
    return true;
}

// Makes the target mirror the source. When the source has no such file, one left over at the
// target is deleted, so that it cannot be taken for a companion of the newly saved program.
void CPartReleaseDoc::CopyIfExists(const std::string& source, const std::string& target) {
    if (winpath::exists(source))
        NsCopyFileQuietly(source, target);
    else if (winpath::exists(target))
        winpath::removeFile(target);
}

// Saves in one of two ways. With hits assigned, the program is rewritten from the block texts, the
// geometry and the parts; without hits, the file at path_ is copied as it stands. Companion files
// are handled only when the target differs from path_, compared without case.
bool CPartReleaseDoc::OnSaveDocument(const std::string& path) {
    const bool otherFile = strcasecmp(path.c_str(), path_.c_str()) != 0;
    auto fail = [&path] {
        PrMessage("Could not save " + path);
        return false;
    };
    if (!m_cornerHits.empty() || !m_releaseHits.empty()) {
        if (SaveReleaseHitProgram(m_blockTexts, *m_pGeoList, *m_pParts, path) == -1)
            return fail();
        if (otherFile) {
            if (!CopyToolFile(path_, path)) {
                // A program without its tool file is no program to keep.
                winpath::removeFile(path);
                return fail();
            }
            CopyIfExists(replaceLastThree(path_, "gsp"), replaceLastThree(path, "gsp"));
        }
        return true;
    }
    // No hits and the same file: there is nothing to write, and that counts as a success.
    if (!otherFile)
        return true;
    // Here the tool file goes first, so a failure returns before the program is copied.
    if (!CopyToolFile(path_, path))
        return fail();
    if (NsCopyFileQuietly(path_, path) != 0)
        return fail();
    CopyIfExists(replaceLastThree(path_, "gsp"), replaceLastThree(path, "gsp"));
    return true;
}

bool CPartReleaseDoc::DoSave(const std::string& name, bool replace) {
    std::string target = name.empty() ? path_ : name;
    if (target.empty())
        return false;
    const std::size_t dot = path_.rfind('.');
    // Only an extension of three characters is carried over, since the count of 4 includes the
    // dot. With path_ "A.GCD" the name "B" becomes "B.gcd", the extension being added in lower
    // case.
    if (dot != std::string::npos && path_.size() - dot == 4) {
        const std::string ext = lowerText(path_.substr(dot));
        if (lowerText(target).find(ext) == std::string::npos)
            target += ext;
    }
    SaveWaitCursor wait;
    if (!OnSaveDocument(target))
        return false;
    // path_ moves to the new file only after a successful save and only on request. Callers
    // passing false go on working with the old path.
    if (replace)
        path_ = target;
    modified_ = false;
    return true;
}

bool CPartReleaseDoc::SaveAsWithPrompt(const std::string& name, bool replace) {
    (void)replace;
    const ProcessState& st = CurrentProcessState();
    std::string chosen = name;
    if (chosen.empty()) {
        FilePrompt prompt;
        prompt.open = false;
        prompt.title = "Save As";
        prompt.filter = "Gcode file(*.gcd)|*.gcd||";
        prompt.initialName = st.angleMode ? st.programPath : path_;
        prompt.flags = st.angleMode ? 0xC06 : 0x806;
        PartReleaseHost* host = CurrentHost();
        if (host == nullptr || !host->PromptFile(prompt, chosen))
            return false;
    }
    SaveWaitCursor wait;
    // An extension typed in any case is taken off and put back in lower case, so "PART.GCD" and
    // "PART" both end as "PART.gcd". The minimum of 5 characters makes sure a name remains in
    // front of it.
    if (chosen.size() >= 5 && endsWithNoCase(chosen, ".gcd"))
        chosen.resize(chosen.size() - 4);
    chosen += ".gcd";
    // OnSaveDocument takes path_ as the source of the tool and companion files, so it must point
    // to the opened program during the save. It moves to the chosen file once that save has
    // succeeded.
    path_ = st.programPath;
    addRecentPath(path_, addRecent);
    if (!OnSaveDocument(chosen))
        return false;
    SetTitle(chosen);
    path_ = chosen;
    addRecentPath(chosen, addRecent);
    touchNow(chosen);
    modified_ = false;
    return true;
}

// For device type 0 or a program opened as processed, one prompted save is enough. Otherwise the
// work file is saved first, then the chosen file, and the angle files are merged into the result.
// Each question about inactive cups can end the command before anything is written.
void CPartReleaseDoc::OnFileSaveAs() {
    ProcessState& st = CurrentProcessState();
    const bool anySensorCup = ((st.cupMaskA | st.cupMaskB) & 0xF) != 0;
    if (st.deviceType == 0 || st.openedProcessed) {
        if (st.deviceType != 0 && (st.cupMaskA & 0xF) == 0 &&
            PrAsk("None of the suction cups with vacuum sensors - A1, A2, A3, A4 - is activated. "
                  "\nDo you want to continue and save? ",
                  notice::Buttons::YesNo) == notice::kIdNo)
            return;
        SaveAsWithPrompt("", false);
        SetTitle(std::string("Last Hit Assignment: ") + path_ + " ");
        return;
    }
    if (st.deviceType == 7) {
        // 0x21 is bit 0 plus bit 5, the cups A1 and A6 that the question names. Either one, in
        // either mask, is enough to skip the question.
        if (((st.cupMaskA | st.cupMaskB) & 0x21) == 0 &&
            PrAsk("None of the suction cups with vacuum sensor (A1 and A6) is activated. \nDo you "
                  "want to continue and save? ",
                  notice::Buttons::YesNo) == notice::kIdNo)
            return;
    } else if (!anySensorCup &&
               PrAsk("None of the suction cups with vacuum sensors - A1, A2, A3, A4 - is "
                     "activated. \nDo you want to continue and save? ",
                     notice::Buttons::YesNo) == notice::kIdNo) {
        return;
    }
    if (st.deviceType == 7) {
        // 384 is the standing choice. 383 is set only when the check of the first angle's work
        // file returns 1 and the answer is Yes.
        st.holdCode = 384;
        std::string zero;
        AngleWorkFileName(1, zero);
        if (Check_Last_LaserCut(zero.c_str()) == 1)
            st.holdCode =
                PrAsk("M383 option with straight last cut is available for this part. \nDo you "
                      "want to apply M383 and the part to be held during the last cut? ",
                      notice::Buttons::YesNo) == notice::kIdYes
                    ? 383
                    : 384;
    }
    // The work file's path is set aside because SaveAsWithPrompt overwrites path_. It comes back
    // after the merge, so that editing goes on in the work file.
    const std::string work = path_;
    if (!DoSave("", false))
        return;
    modified_ = false;
    if (!SaveAsWithPrompt("", false))
        return;
    st.programPath = path_;
    MergeAngleFiles(st.programPath);
    UpdateAppTitle();
    // Cleared once the merge has run; left set, it would make CanCloseFrame ask about saving
    // again.
    st.angleDataSaved = false;
    path_ = work;
    UpdateAppTitle();
}

bool CPartReleaseDoc::CanCloseFrame() {
    ProcessState& st = CurrentProcessState();
    // In angle mode angleDataSaved alone raises the question, even when the document itself has no
    // open change.
    if (st.angleMode && (modified_ || st.angleDataSaved)) {
        const int answer =
            PrAsk(PrFormat("%s \n\nDo you want to save the changes? ", st.programPath),
                  notice::Buttons::YesNoCancel);
        if (answer == notice::kIdCancel)
            return false;
        if (answer == notice::kIdNo) {
            // No drops the flag, so the general question further down is not asked as well. After
            // a Yes, DoSave has already cleared it.
            modified_ = false;
        } else {
            if (!DoSave("", false))
                return false;
            MergeAngleFiles(st.programPath);
        }
    }
    // The platform's own check of a document still modified.
    if (modified_) {
        const std::string name = title_.empty() ? "Untitled" : title_;
        const int answer = PrAsk("Save changes to " + name + "?", notice::Buttons::YesNoCancel);
        if (answer == notice::kIdCancel)
            return false;
        // After Yes the window closes only if the save succeeds. No falls through and lets it
        // close with the changes dropped.
        if (answer == notice::kIdYes)
            return DoSave("", true);
    }
    return true;
}

bool CPartReleaseDoc::CanRotate() {
    const ProcessState& st = CurrentProcessState();
    return st.deviceType != 0 && st.deviceType != 7 && !st.programPath.empty() &&
           !st.openedProcessed;
}
