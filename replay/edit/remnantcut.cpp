// The remnant cut's block in the work copy: its place, its removal, its pieces and OK.
#include "replay/edit/remnantcut.h"

#include "replay/app/prepare.h"
#include "replay/edit/patternedit.h"
#include "replay/edit/workcopy.h"
#include "replay/panel/stepping.h"
#include "replay/sim/simkind.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Comment lines and blocks as the tool display's scan sees them: true for a line that is no
// code; `code` gets the code line without its comment.
struct RemnantCommentScan {
    bool inBlock = false;
    // 0 code line, 1 comment line, 2 a line that opens or closes a block.
    int classify(const std::string& line, std::string& code) {
        // A block opens only when '(' stands in the first column and the line has no ')'; "G90
        // (note" stays a code line and opens nothing.
        const std::size_t opens = std::count(line.begin(), line.end(), '(');
        const std::size_t closes = std::count(line.begin(), line.end(), ')');
        const bool starts = !line.empty() && line[0] == '(';
        if (opens > 0 && closes == 0 && starts) {
            inBlock = true;
            return 2;
        }
        // A line with ')' but no '(' ends the block and is itself no code. As with each nonzero
        // result, `code` keeps its former text, so callers must test the result first.
        if (closes > 0 && opens == 0) {
            inBlock = false;
            return 2;
        }
        // Outside a block just one pair starting in the first column makes a comment line;
        // "(A)(B)" goes on as a code line whose `code` ends up empty.
        if (inBlock || (starts && opens == 1 && closes == 1))
            return 1;
        code = line;
        if (opens > 0)
            code.erase(code.find('('));
        return 0;
    }
};

// The remnant cut is for punch programs: the place search and the block removal both answer -1 for
// the kinds in this range, ends included.
bool laserKind() {
    const int kind = ReplayState().sim.kind;
    return kind >= kSimKindLaser && kind <= kSimKindPlasma;
}

// The M code of the tool record whose number is `tool` (0 when none).
int mCodeOfToolNumber(int tool) {
    const ProgramHeadFile& head = SimProgramHead();
    // The table ends at the first record numbered 0, even when toolCount is larger.
    for (int i = 0; i < head.toolCount && i < kNsToolTableSize; ++i) {
        const _tools& t = head.tools[static_cast<std::size_t>(i)];
        if (t.tool_no == 0)
            break;
        if (t.tool_no == tool)
            return ToolMCode(i);
    }
    return 0;
}

bool writeLine(std::string text, int keepUndo) {
    RemnantInsertState& ins = RemnantInsert();
    if (!EditWorkLine(ins.line, text, kInsertBefore, keepUndo))
        return false;
    ++ins.line;
    return true;
}

} // namespace

RemnantInsertState& RemnantInsert() {
    static RemnantInsertState state;
    return state;
}

int ToolMCode(int index) {
    const ProgramHeadFile& head = SimProgramHead();
    // The bound is the table's size, not toolCount, so callers must bring an index of a record in
    // use.
    if (index < 0 || index >= kNsToolTableSize)
        return 0;
    const _tools& t = head.tools[static_cast<std::size_t>(index)];
    if (!std::isdigit(static_cast<unsigned char>(t.numeric[0])))
        return 0;
    // The three characters are copied to get a terminator; atoi then stops at the first non-digit,
    // so '1', '3', ' ' gives 13.
    const char digits[4] = {t.numeric[0], t.numeric[1], t.numeric[2], 0};
    return std::atoi(digits);
}

void RemnantCutInsertPiece(int piece, int last) {
    RemnantInsertState& ins = RemnantInsert();
    // The preview hands its pieces over on every rebuild; without this test, typing in the dialog
    // would write into the program.
    if (!ins.inserting)
        return;
    const PatternEditRecord& r = PatternEdit().current;
    // The G72 and G66 words relative to the G93 in force at the insertion line.
    ScanPatternFormatAt(ins.line);
    // The undo copy must show the program before the whole block. So the very first line may renew
    // it, unless the removal of an old block has just made it, and each later line passes 1 to
    // keep it.
    if (piece == 0 && !writeLine(kRemnantStartText, ins.firstLineUndo ? 1 : 0))
        return;
    if (ins.mCode != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "M%d", ins.mCode);
        if (!writeLine(text, 1))
            return;
    }
    std::string g72, g66;
    FormatG72Line(g72, r.corners[0], r.corners[1]);
    FormatG66Line(g66, r);
    // G72 goes first because it carries the start point that the G66 line relies on.
    if (!writeLine(g72, 1) || !writeLine(g66, 1))
        return;
    if (piece == last && !writeLine(kRemnantEndText, 1))
        return;
    ins.firstLineUndo = true;
}

int FindRemnantCutPlace(int a, int& mCode, int& rule) {
    mCode = 0;
    rule = 0;
    if (laserKind())
        return -1;
    FILE* in = textfile::open(ReplayState().work.workCopy, "rt");
    if (!in) {
        disp_error("Open Error");
        return -1;
    }
    int g = -1, m = -1, e = -1, p = 0;
    std::string piece, previous, code;
    RemnantCommentScan comments;
    // k counts from 0 while the results are 1-based, hence the + 1 at each return.
    for (int k = 0; k < 999999 && textfile::readLinePiece(in, piece, 254); ++k) {
        textfile::dropLineEnd(piece);
        const std::string before = previous;
        previous = piece;
        if (comments.classify(piece, code) != 0)
            continue;
        if (g < 0 && code.find("G27") != std::string::npos) {
            const std::size_t x = code.find('X');
            if (x != std::string::npos && std::atoi(code.c_str() + x + 1) < 0)
                g = before.find("G70") != std::string::npos ? k - 1 : k;
        }
        // The number after the line's first M must be 13, so M130 does not match. Unlike the other
        // two rules, the last match is kept.
        const std::size_t m13 = code.find("M13");
        if (m13 != std::string::npos) {
            const std::size_t firstM = code.find('M');
            if (std::atoi(code.c_str() + firstM + 1) == 13)
                m = k;
        }
        if (e < 0 && IsProgramEndLine(code))
            e = k;
        // Each T word replaces p, so after the loop it belongs to the last tool called in the
        // file, or is 0 if that tool has no M code.
        const std::size_t t = code.find('T');
        if (t != std::string::npos)
            p = mCodeOfToolNumber(std::atoi(code.c_str() + t + 1));
    }
    std::fclose(in);
    // An M code is written only where the tool needs a change from p: p = 0, a = 14 gives 14; p =
    // 13, a = 13 gives 0; p = 13, a = 0 gives 13; p = 12, a = 14 gives 14.
    mCode = p == 0 ? a : a == p ? 0 : a == 0 ? 13 : a;
    if (g >= 0) {
        rule = 1;
        return g + 1;
    }
    if (m >= 0) {
        rule = 2;
        return m + 1;
    }
    if (e >= 0) {
        rule = 3;
        return e + 1;
    }
    return -1;
}

int RemoveRemnantCutBlock() {
    if (laserKind())
        return -1;
    const WorkFiles files = CurrentWorkFiles();
    FILE* in = textfile::open(files.workCopy, "rt");
    if (!in) {
        disp_error("Open Error");
        return -1;
    }
    FILE* out = textfile::open(files.temp, "wt");
    if (!out) {
        std::fclose(in);
        disp_error(("File Open Error (Write) : \n" + files.temp + " ").c_str());
        return -1;
    }
    bool seen = false, skipping = false, failed = false;
    std::string piece, line, code;
    RemnantCommentScan comments;
    while (!failed && textfile::readLinePiece(in, piece, kWorkLinePiece)) {
        line = piece;
        textfile::dropLineEnd(line);
        const int kind = comments.classify(line, code);
        if (kind == 1 && line.find(kRemnantStartText) != std::string::npos) {
            seen = skipping = true;
            continue;
        }
        if (kind == 1 && line.find(kRemnantEndText) != std::string::npos) {
            seen = true;
            skipping = false;
            continue;
        }
        // Only code lines are dropped between the markers; other comments there are copied and
        // survive the removal.
        if (skipping && kind == 0)
            continue;
        failed = std::fputs(piece.c_str(), out) == EOF;
    }
    std::fclose(in);
    // Buffered text may reach the disk only at the close, so its result counts as a write error
    // too.
    if (std::fclose(out) != 0)
        failed = true;
    if (failed) {
        winpath::removeFile(files.temp);
        disp_error(("File Open Error (Write) : \n" + files.temp + " ").c_str());
        return -1;
    }
    // Without a marker the work copy and the undo state stay as they were. Otherwise the work copy
    // must be saved as the undo file before the shortened text replaces it.
    if (seen) {
        EditHistory& h = ReplayState().work.history;
        h.undoAvailable = 1;
        h.redoAvailable = 0;
        h.undoLine = ReplayState().step.line;
        h.redoLine = 0;
        ReplayHostOf().EnableUndoRedo(true, false);
        CopyWorkFile(files.workCopy, files.undo);
        CopyWorkFile(files.temp, files.workCopy);
    }
    winpath::removeFile(files.temp);
    return seen ? 1 : 0;
}

int RemnantCutWrite(int& startLine) {
    RemnantCutValues& v = RemnantCut();
    RemnantInsertState& ins = RemnantInsert();
    if (std::fabs(v.sheetY) < 0.000001) {
        disp_error(kRemnantNoSheetText);
        return 0;
    }
    ins.firstLineUndo = false;
    ins.mCode = 0;
    int line = ReplayState().step.line;
    if (v.codePlacement == 0) {
        const int a = v.selectedTool >= 0 ? ToolMCode(v.selectedTool) : 0;
        // The old block goes before the search, because removing it shifts the line numbers that
        // the search returns.
        ins.firstLineUndo = RemoveRemnantCutBlock() == 1;
        int mCode = 0, rule = 0;
        const int place = FindRemnantCutPlace(a, mCode, rule);
        if (place < 0) {
            disp_error(kRemnantNoPlaceText);
            return 0;
        }
        ins.mCode = mCode;
        line = place;
    } else if (v.codePlacement == 2) {
        line += 1;
    }
    // Taken before the writing, since ins.line moves on with each line written.
    startLine = line;
    ins.line = line;
    // The flag is up just for this one rebuild, which turns the preview's pieces into program
    // lines.
    ins.inserting = true;
    BuildRemnantCutPreview(v.location);
    ins.inserting = false;
    ins.mCode = 0;
    return 1;
}
