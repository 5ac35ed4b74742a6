// External sub-programs: M96 runs the lines of another part program as blocks until its M97.
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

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
    // The P word's number, in the customer's sub-program folder.
    const long number = std::strtol(text.c_str(), nullptr, 10);
    char name[40];
    std::snprintf(name, sizeof name, "SUBPROGS%cO%04d.GCD", '\\',
                  static_cast<int>(number > INT_MAX   ? INT_MAX
                                   : number < INT_MIN ? INT_MIN
                                                      : number));
    NsJoinPath(path, *inp, name);
    return path;
}

} // namespace

int UnfoldSubprogram() {
    UnfoldState& s = Unfold();
    // A sub-program that calls itself would run without end: the nesting is bounded.
    if (s.subprogramDepth >= kUnfoldSubprogramDepth) {
        UnfoldNumberedError(78);
        return s.status;
    }
    const std::string path = subprogramPath();
    UnfoldLineReader reader;
    if (path.empty() || !reader.open(path)) {
        UnfoldNumberedError(78);
        return s.status;
    }
    const bool openComment = s.openComment;
    s.openComment = false;
    ++s.subprogramDepth;
    bool ended = false;
    std::string piece;
    for (int lineNo = 1; s.status == 0 && reader.next(piece); ++lineNo) {
        s.subprogramEnded = false;
        UnfoldReplayBlock(piece, lineNo);
        if (s.subprogramEnded) {
            ended = true;
            break;
        }
    }
    s.subprogramEnded = false;
    --s.subprogramDepth;
    s.openComment = openComment;
    // A sub-program that cannot be read to its end, or ends without M97.
    if (s.status == 0 && !ended)
        UnfoldNumberedError(reader.failed() ? 78 : 325);
    return s.status;
}
