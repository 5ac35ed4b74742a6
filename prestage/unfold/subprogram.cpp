// External sub-programs: M96 and M98 run the lines of another part program as blocks until its
// M97 or M99, as many times as their L word says.
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The most lines the controller replays in one program.
constexpr long long kReplayLimit = 1000000;

// A sub-program name of the VO controller is a plain file name: no folder, drive or way up.
bool plainName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' &&
            c != '$' && c != '#' && c != '&')
            return false;
    return true;
}

// The path of the sub-program the block names; empty when there is none.
// The hit-list build's sub-program: '/' separates in both forms of the name. With the VO
// controller the P text and ".GCD" follow the last '/' of the part program's path (else its drive
// colon, else the name stands alone); otherwise "SUBPROGS/O<P>.GCD" in the input folder.
std::string hitListSubprogramPath() {
    const UnfoldState& s = Unfold();
    if (s.setup.vo) {
        const std::string text = s.words.pText ? s.words.pName : "";
        if (!plainName(text))
            return {};
        const std::string& gcd = s.gcodePath;
        std::size_t cut = gcd.rfind('/');
        if (cut == std::string::npos)
            cut = gcd.find(':');
        return (cut == std::string::npos ? std::string() : gcd.substr(0, cut + 1)) + text + ".GCD";
    }
    const UnfoldWord* p = UnfoldPresent('P');
    const int number = p ? UnfoldIntegerValue(*p) : 0;
    char name[40];
    std::snprintf(name, sizeof name, "SUBPROGS%cO%04d.GCD", '/', number);
    std::string path;
    NsMakeInpPath(name, path);
    return path;
}

std::string subprogramPath() {
    const UnfoldState& s = Unfold();
    if (UnfoldCurrentBuild().build == UnfoldBuild::HitList)
        return hitListSubprogramPath();
    const std::string text = s.words.pText ? s.words.pName : "";
    std::string path;
    if (s.setup.vo) {
        // The P text names a program beside the part program.
        if (!plainName(text))
            return {};
        std::string folder, file;
        NsSplitPath(folder, file, s.gcodePath);
        NsJoinPath(path, folder, text + ".GCD");
        return path;
    }
    const std::optional<std::string> inp = NstRegi_getenv("FMS_INP");
    if (!inp) {
        const std::string text =
            std::string(UnfoldCurrentBuild().program) + " - fail to set inp_customer_path";
        disp_error(text.c_str());
        return {};
    }
    // The P word's digits as written (the controller's file name), in the customer's
    // sub-program folder.
    NsJoinPath(path, *inp, "SUBPROGS\\O" + text + ".GCD");
    return path;
}

// Whether two paths name one file: the file layer finds names without regard to case.
bool samePath(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether a line after the sub-program's end holds a word: the controller runs its lines to the
// last one.
bool codeFollows(UnfoldLineReader& reader, int& lineNo) {
    UnfoldState& s = Unfold();
    const bool openComment = s.openComment;
    std::string piece, code, comment;
    bool found = false;
    while (!found && reader.next(piece)) {
        ++lineNo;
        UnfoldSplit(piece, code, comment);
        for (const char c : code)
            found = found || std::isalpha(static_cast<unsigned char>(c));
    }
    s.openComment = openComment;
    return found;
}

} // namespace

int UnfoldSubprogram() {
    UnfoldState& s = Unfold();
    // L runs it that many times (none for L0 or less).
    const UnfoldWord* l = UnfoldPresent('L');
    const int repeat = l ? UnfoldIntegerValue(*l) : 1;
    const std::string path = subprogramPath();
    // A sub-program that calls itself, or one that calls it, would run without end.
    if (!path.empty() && s.subprogramDepth > 0) {
        const std::string& caller = s.subprogramPaths.back();
        for (const std::string& running : s.subprogramPaths) {
            if (!samePath(running, path))
                continue;
            const std::string where = " on its line " + std::to_string(s.replayLineNo);
            return UnfoldRefuseLine(samePath(caller, path)
                                        ? "the sub-program " + path + " calls itself" + where +
                                              ": it would run without end."
                                        : "the sub-program " + caller + " calls " + path + where +
                                              ", which is running already: the calls would "
                                              "run without end.");
        }
    }
    if (s.subprogramDepth >= kUnfoldSubprogramDepth)
        return UnfoldRefuseLine("the sub-program " + s.subprogramPaths.back() + " calls " +
                                (path.empty() ? std::string("another") : path) + " on its line " +
                                std::to_string(s.replayLineNo) + ": sub-programs nest at most " +
                                std::to_string(kUnfoldSubprogramDepth) + " deep.");
    UnfoldLineReader reader;
    if (path.empty() || !reader.open(path)) {
        UnfoldNumberedError(78);
        return s.status;
    }
    // A damaged sub-program is refused as a damaged program is, before any of its lines runs.
    std::string why;
    if (const int line = reader.damagedLine(why); line != 0 && !reader.failed()) {
        std::string caller;
        if (s.subprogramDepth > 0)
            caller = ", called on line " + std::to_string(s.replayLineNo) + " of " +
                     s.subprogramPaths.back();
        UnfoldRefuseLine("line " + std::to_string(line) + " of the sub-program " + path + caller +
                         ": " + why);
        return s.status;
    }
    const bool openComment = s.openComment;
    // The controller offers every line a sub-program runs to the list being stored, as it offers
    // the program's own (they are no replay of a list): a list that runs while it is stored keeps
    // them besides the call, and its replay runs them again.
    const bool keep =
        s.defining != 0 && s.callDepth == 0 && UnfoldCurrentBuild().build != UnfoldBuild::HitList;
    const int callingLine = s.lineNo;
    ++s.subprogramDepth;
    s.subprogramPaths.push_back(path);
    long long replayed = 0;
    for (int run = 0; run < repeat && s.status == 0; ++run) {
        s.openComment = false;
        reader.rewind();
        bool ended = false;
        int lineNo = 1;
        std::string piece;
        for (; s.status == 0 && reader.next(piece); ++lineNo) {
            // The controller stops a program that replays more lines than this (its error 339).
            if (++replayed > kReplayLimit) {
                UnfoldRefuseLine("the sub-program " + path + " runs more than " +
                                 std::to_string(kReplayLimit) + " lines.");
                break;
            }
            s.subprogramEnded = false;
            if (keep) {
                std::string line = piece;
                while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                    line.pop_back();
                if (UnfoldStoreMacroLine(line, callingLine) != 0)
                    break;
            }
            UnfoldReplayBlock(piece, lineNo);
            if (s.subprogramEnded) {
                ended = true;
                break;
            }
        }
        s.subprogramEnded = false;
        // A sub-program that cannot be read to its end, or ends without M97 (M99).
        if (s.status == 0 && !ended)
            UnfoldNumberedError(reader.failed() ? 78 : 325);
        // The controller would go on with the lines after the end: refused, not left out.
        if (s.status == 0 && codeFollows(reader, lineNo))
            UnfoldRefuseLine("the sub-program " + path + " goes on after its end, on its line " +
                             std::to_string(lineNo) + ".");
    }
    --s.subprogramDepth;
    s.subprogramPaths.pop_back();
    s.openComment = openComment;
    return s.status;
}
