// The block frame: what the converter does with one line of the part program between reading it
// and running its statement: the QX start blocks, the E word, macro definitions, condition blocks,
// the line memory, macro statements, tool, C, M and F words, sub-programs, the FS lines, contour
// mode on and off, and the statement itself.
#include "prestage/unfold/hitlist.h"
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "ncshape/gcodes.h"
#include "prestage/wheeltool/wheeltool.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

namespace {

bool oneOf(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A kept line run again: its text may be replaced while it runs, and a comment left open by the
// calling line does not swallow it.
int replayKept(UnfoldStoredLine line) {
    UnfoldState& s = Unfold();
    const bool openComment = s.openComment;
    s.openComment = false;
    UnfoldReplayBlock(line.text, line.lineNo);
    s.openComment = openComment;
    return s.status;
}

// A comment "(" 'U' or 'V', then 'E', 'M' or 'S', a digit, more characters and ")": the text
// inside is the block's code.
bool conditionComment(std::string comment, std::string& code) {
    while (!comment.empty() && (comment.back() == '\n' || comment.back() == '\r'))
        comment.pop_back();
    if (comment.size() < 5 || comment[0] != '(' || comment.back() != ')' ||
        (comment[1] != 'U' && comment[1] != 'V') ||
        (comment[2] != 'E' && comment[2] != 'M' && comment[2] != 'S') ||
        !std::isdigit(static_cast<unsigned char>(comment[3])))
        return false;
    code = comment.substr(1, comment.size() - 2);
    return true;
}

// A condition block: UE, UM or US opens a condition code, the matching VE, VM or VS closes it;
// the open code travels with the lines that follow as item 104.
void conditionBlock() {
    UnfoldState& s = Unfold();
    const char prefix = s.words.prefix;
    const int base = prefix == 'S' ? 1000 : prefix == 'M' ? 3000 : 4000;
    if (const UnfoldWord* u = UnfoldPresent('U')) {
        if (s.condition != 0) {
            UnfoldNumberedError(1004);
            return;
        }
        s.condition = base + UnfoldIntegerValue(*u);
    } else if (const UnfoldWord* v = UnfoldPresent('V')) {
        if (s.condition != base + UnfoldIntegerValue(*v)) {
            UnfoldNumberedError(1005);
            return;
        }
        s.condition = 0;
    }
    s.statementFlags.item104 = static_cast<std::int16_t>(s.condition);
    // The hit-list build starts a condition's lines without the M80/M00 marks of the lines before.
    if (UnfoldCurrentBuild().build == UnfoldBuild::HitList) {
        s.statementFlags.line[0] &= static_cast<std::uint8_t>(~(1u | 4u | 16u));
        s.statementFlags.line[1] &= static_cast<std::uint8_t>(~(2u | 8u));
    }
}

// The letter of the first word after the one at `order`, sequence (N) and program (O) numbers
// left out: the command word of the text an A keeps.
char commandAfter(int order) {
    const UnfoldWords& w = Unfold().words;
    char letter = 0;
    int first = 0;
    for (int i = 0; i < 26; ++i) {
        const UnfoldWord& word = w.word[i];
        const char c = static_cast<char>('A' + i);
        if (word.present && word.order > order && c != 'N' && c != 'O' &&
            (first == 0 || word.order < first)) {
            first = word.order;
            letter = c;
        }
    }
    return letter;
}

// The line memory: A n keeps the line in slot n (1-5) and runs it, B n runs slot n (1-5) and ends
// the block. The controller's pattern memories are the A and B words that are the block's command
// word (a B also as the command of the text an A keeps); any other A or B is a word of the
// statement (a shape's A, the cut frame's condition and length) or passed over. The hit-list build
// takes its A and B anywhere in the block. True when the block ends here.
bool lineMemory(const std::string& whole, int lineNo) {
    UnfoldState& s = Unfold();
    const bool anywhere = UnfoldCurrentBuild().build == UnfoldBuild::HitList;
    char command = s.words.command;
    const UnfoldWord* a = UnfoldPresent('A');
    if (a && (anywhere || command == 'A')) {
        const int n = UnfoldIntegerValue(*a);
        if (n < 1 || n >= kUnfoldLineMemorySlots) {
            UnfoldNumberedError(184);
            return true;
        }
        s.lineMemory[n] = UnfoldStoredLine{whole, lineNo};
        s.lineMemoryUsed[n] = true;
        // The memory's number is no word of the block it runs (a shape's A).
        if (!anywhere) {
            command = commandAfter(a->order);
            s.words.word['A' - 'A'].present = false;
        }
    }
    const UnfoldWord* b = UnfoldPresent('B');
    if (!b || (!anywhere && command != 'B'))
        return false;
    // While a list is being stored the controller passes over a recall; its replay runs it.
    if (UnfoldCurrentBuild().build != UnfoldBuild::HitList &&
        (s.defining != 0 || s.groupRecording != 0))
        return true;
    const int n = UnfoldIntegerValue(*b);
    if (n < 1 || n >= kUnfoldLineMemorySlots) {
        UnfoldNumberedError(184);
        return true;
    }
    // An empty slot, or one that is running already (a line that would replay itself without
    // end), has nothing to run.
    const unsigned bit = 1u << n;
    if (!s.lineMemoryUsed[n] || (s.lineMemoryActive & bit)) {
        UnfoldNumberedError(320);
        return true;
    }
    s.lineMemoryActive |= bit;
    replayKept(s.lineMemory[n]);
    s.lineMemoryActive &= ~bit;
    return true;
}

// The tool of the next hits, named by a T or an S word. M12 mode keeps one tool once it has
// punched (144): false then. `changed` says whether the tool is another.
bool takeTool(UnfoldState& s, const UnfoldWord& word, bool& changed) {
    const std::int16_t tool = static_cast<std::int16_t>(UnfoldIntegerValue(word));
    if (tool != s.tool) {
        if (s.m12 && s.m12Count > 0) {
            UnfoldNumberedError(144);
            return false;
        }
        s.previousTool = s.tool;
        s.tool = tool;
        changed = true;
    }
    if (std::find(s.usedTools.begin(), s.usedTools.end(), tool) == s.usedTools.end())
        s.usedTools.push_back(tool);
    return true;
}

// T and C words: the current tool, and the C state and angle of an index tool.
void toolAndC(bool take) {
    UnfoldState& s = Unfold();
    const UnfoldWord* t = UnfoldPresent('T');
    const UnfoldWord* c = UnfoldPresent('C');
    const double angle = c ? UnfoldAngleValue(*c) : 0.0;
    if (!take || s.status != 0)
        return;
    bool changed = false;
    if (!t && !c && s.words.command == 'S') {
        // An S word names the tool of the next hits without a tool change: the controller
        // keeps the index state as it stood.
        if (const UnfoldWord* sw = UnfoldPresent('S'))
            takeTool(s, *sw, changed);
        return;
    }
    if (t && !takeTool(s, *t, changed))
        return;
    const UnfoldSetup& setup = s.setup;
    // A T word in a block without a C anywhere turns an index tool back to 0, the same tool too.
    if (t && !s.words.cInText)
        s.cValue = 0.0;
    const bool index =
        s.tool != 0 && (s.tool == setup.indexStation1 || s.tool == setup.indexStation2);
    if (!index) {
        s.cState = 0;
        s.cValue = 0.0;
        if (c)
            UnfoldNumberedError(324);
    } else if (c) {
        s.cState = 1;
        s.cValue = angle;
    } else {
        s.cState = -1;
        if (changed)
            s.cValue = 0.0;
    }
}

// The block's M code, M12 mode and the end of a sub-program.
void mWord(int statement) {
    UnfoldState& s = Unfold();
    s.mPresent = false;
    s.mCode = 0;
    const UnfoldWord* m = UnfoldPresent('M');
    const UnfoldVariant& build = UnfoldCurrentBuild();
    if (!m || (!build.mCodeEveryBlock &&
               oneOf(statement, {10, 20, 21, 50, 72, 75, 76, 93, 94, 98, 25, 27, 92})))
        return;
    int code = UnfoldIntegerValue(*m);
    if (statement == 17)
        code = -code;
    s.mPresent = true;
    s.mCode = code;
    // The wheel tools' codes lie above 500; the cancel list matters only while one is on.
    if (code > 500 && NsIsWheelTool(code) == 1)
        s.wheelTool = true;
    else if (s.wheelTool && NsIsWheelToolCancel(code) == 1)
        s.wheelTool = false;
    if (code == 13) {
        // The controller stops on an M13 that ends no M12.
        if (!s.m12 && !s.setup.kalder) {
            UnfoldNumberedError(322);
            return;
        }
        s.m12 = false;
    } else if (s.m12 && !build.m12TakesAnyM) {
        UnfoldNumberedError(144);
        return;
    }
    // The controller's beam as its M codes switch it, in either section: a controller of
    // another family stops on M00 and M01 while it is on (334).
    if (s.words.command == 'M') {
        if ((code == 0 || code == 1) && s.cutOn && !s.setup.fs) {
            UnfoldNumberedError(334);
            return;
        }
        if (code == 100 || code == 103 || code == 134 || code == 135) {
            s.cutOn = true;
            // Switching the beam on clears the arc angle the controller keeps for a G68 or G78
            // that leaves its K out.
            s.arcAngle = s.patternWords.arcAngle = 0.0;
        } else if (code == 104 || (code == 101 && !s.setup.fs)) {
            s.cutOn = false;
        }
    }
    if (code == 12 && s.contour && !s.setup.kalder) {
        // The generators write M codes between the laser head's cuts, where the controller
        // stops under M12 (error 144): the check cannot be carried there.
        UnfoldRefuseLine("M12 in the laser head's section cannot be carried.");
        return;
    }
    if (code == 12) {
        s.m12 = true;
        s.m12Count = 0;
        s.m12Records = 0;
        s.writtenEndKnown = false;
    }
    // The controller reads an M code as the block's command only.
    if ((code == 110 || (code >= 111 && code <= 118)) && s.words.command == 'M')
        s.marking = code != 110;
    if (code == 97) {
        if (s.subprogramDepth == 0)
            UnfoldNumberedError(325);
        else
            s.subprogramEnded = true;
    }
    // M99 ends a sub-program called by M98 as M97 ends one of M96 (in the main program it does
    // nothing).
    if (code == 99 && s.subprogramDepth > 0)
        s.subprogramEnded = true;
}

// A record the block frame writes itself, without the emit step.
void writeRecord(int kind, std::int32_t p1, std::int32_t p2 = 0) {
    UnfoldRecord& r = Unfold().record;
    r.kind = static_cast<std::int16_t>(kind);
    for (std::int32_t& slot : r.p)
        slot = 0;
    r.p[1] = p1;
    r.p[2] = p2;
    UnfoldBlockWriter();
}

// FS machines: a pending E value and the M codes become lines of their own.
void fsLines() {
    UnfoldState& s = Unfold();
    if (s.ePending) {
        writeRecord(315, s.eValue);
        s.ePending = false;
    }
    if (!s.mPresent)
        return;
    const int m = s.mCode;
    // M103 and M104 switch the beam with a cut-frame line: on with the B word and the A word's
    // condition, off with the Z word and the angle of the M code that follows M104 (0 or 180).
    // The laser build leaves out the nibbling check of the punched section: in the laser head's
    // section the controller would stop at its first M code (error 144).
    const bool punchedCheck =
        m == 12 && !s.contour && UnfoldCurrentBuild().build == UnfoldBuild::Laser;
    // M100 in the laser head's section switches the beam on as M103 does.
    if (m == 103 || (m == 100 && s.contour && s.beamOff))
        UnfoldCutFrame(0, 1, -1);
    else if (m == 104)
        UnfoldCutFrame(0, 0, s.words.secondM ? s.words.secondMCode : -1);
    else if (m != 13 && !(m >= 96 && m <= 99) && !(m >= 101 && m <= 104) && !punchedCheck &&
             !(m == 100 && s.contour))
        writeRecord(316, m);
    if (m == 104)
        s.beamOff = true;
    else if (m == 100 || m == 103 || m == 134 || m == 135)
        s.beamOff = false;
    if (m == 101)
        UnfoldBeamOnAtPartEnd();
    if (m == 100)
        s.contour = true;
}

// The laser build in the laser head's section: a feed the block gives off a line or an arc (whose
// own lines carry it, as do those of G11-G13) goes out on a line of its own before the statement.
void feedOffTheCuts(int statement, bool hasG) {
    const UnfoldState& s = Unfold();
    if (UnfoldCurrentBuild().build != UnfoldBuild::Laser || !s.contour || !UnfoldPresent('F'))
        return;
    const bool repeats = UnfoldPresent('X') || UnfoldPresent('Y') || UnfoldPresent('I') ||
                         UnfoldPresent('J') || UnfoldPresent('R');
    const int runs = hasG ? statement : repeats ? s.lastContour : -1;
    if ((runs >= 1 && runs <= 3) || (runs >= 11 && runs <= 13))
        return;
    UnfoldFeedLine();
}

void statementStep(int statement, bool hasG) {
    UnfoldState& s = Unfold();
    s.statement = statement;
    const bool headOpen = s.contour; // before the block's M100 opens it
    if (hasG) {
        // The controller stops on a laser statement outside the laser head's section (an FS
        // controller moves at rapid there) and on a punching statement inside it.
        const bool rapidOutside = statement == 0 && s.setup.fs;
        const bool passedOver = (statement == 0 || statement == 1) && s.setup.kalder;
        if (!s.contour && NcLaserHeadCode(statement) && !rapidOutside && !passedOver &&
            !s.wheelTool) {
            UnfoldNumberedError(358);
            return;
        }
        if (s.contour && NcPunchingCode(statement)) {
            UnfoldNumberedError(359);
            return;
        }
        // The generators keep no clamp offset in the laser head's section: the cuts after it
        // would stand elsewhere.
        if (s.contour && statement == 16) {
            UnfoldRefuseLine("G" + std::to_string(statement) +
                             " in the laser head's section cannot be carried.");
            return;
        }
    } else if (s.words.command == 'E' && !s.setup.fs) {
        // Only an FS controller knows cutting conditions.
        UnfoldNumberedError(704);
        return;
    } else if (s.contour && s.words.command == 'C') {
        // A turn of the punch's tool in the laser head's section, which no generator writes.
        UnfoldNumberedError(324);
        return;
    } else if (s.words.compCode != 0 && !s.contour) {
        // G40-G42, which the words keep apart, as the block's statement.
        UnfoldNumberedError(358);
        return;
    }
    // The controller keeps a record of every tool change.
    if (UnfoldPresent('T'))
        s.controllerRecord = 102;
    if (s.words.compCode != 0) {
        UnfoldCompensationSetUp(s.words.compCode, s.words.compD);
        if (s.status != 0)
            return;
    }
    if (!s.contour && !oneOf(statement, {4, 25, 27, 92})) {
        toolAndC(!oneOf(statement, {10, 20, 21, 72, 75, 76, 93, 94, 98}));
        if (s.status != 0)
            return;
    }
    // A tool change alone is a record where the head stands, which M12 measures (the head stays
    // where the last hit or pattern left it).
    if (!s.contour && s.words.command == 'T' && UnfoldM12RecordRefused(s.currentX, s.currentY))
        return;
    mWord(statement);
    if (s.status != 0)
        return;
    const bool motion =
        UnfoldCurrentBuild().feedCheckSkipsArcs ? statement >= 1 && statement <= 3 : statement == 1;
    if (!s.contour && !motion)
        if (const UnfoldWord* f = UnfoldPresent('F')) {
            const int feed = UnfoldIntegerValue(*f);
            if (feed > 4) {
                UnfoldNumberedError(11);
                return;
            }
            s.feedIndex = feed;
        }
    // A sub-program call is the block's command; an M96 or M98 after another word is passed over.
    if (s.mPresent && (s.mCode == 96 || s.mCode == 98) && s.words.command == 'M') {
        UnfoldSubprogram();
        return;
    }
    // M02 and M30 end the program as G50 does: the controller reads nothing after them, neither
    // hits nor the laser head's lines (a statement there that a build would refuse included).
    if (s.mPresent && (s.mCode == 2 || s.mCode == 30) && s.words.command == 'M' && !s.rotation) {
        s.programEnd = true;
        if (s.contour)
            UnfoldBeamOnAtPartEnd();
        UnfoldEndOfProgramStatement();
        return;
    }
    if (s.setup.fs) {
        fsLines();
        if (s.status != 0)
            return;
    } else if (s.mPresent) {
        if (s.mCode == 104)
            s.otherBeamOff = s.otherShapeBeamOff = s.otherBeamWentOff = true;
        else if (s.mCode == 100 || s.mCode == 103 || s.mCode == 134 || s.mCode == 135)
            s.otherBeamOff = s.otherShapeBeamOff = false;
    }
    if (s.mPresent && (s.mCode == 100 || s.mCode == 101)) {
        // The head opened where it is open already changes nothing but the beam (above): a
        // laser section begun again would end the compensation in force.
        if (!(s.mCode == 100 && headOpen))
            writeRecord(s.mCode, 0);
        s.contour = s.mCode == 100;
        s.otherRunsOn = false;
        return;
    }
    UnfoldFlagsBeforeStatement();
    feedOffTheCuts(statement, hasG);
    if (s.status != 0)
        return;
    if (hasG) {
        UnfoldDispatch();
    } else if (s.contour) {
        // A contour block without a G word repeats the last contour statement.
        if (UnfoldPresent('X') || UnfoldPresent('Y') || UnfoldPresent('I') || UnfoldPresent('J') ||
            UnfoldPresent('R')) {
            s.statement = s.lastContour;
            UnfoldDispatch();
        }
    } else if (UnfoldPresent('X') || UnfoldPresent('Y')) {
        // Under a marking tool the controller marks the position instead of punching it; the
        // generators carry no marking tool.
        if (s.marking && s.words.command != 'M') {
            UnfoldRefuseLine("A position marked under M111-M118 cannot be carried.");
            return;
        }
        UnfoldPlainHit();
        s.controllerRecord = 101;
    }
    UnfoldFlagsAfterStatement();
}

} // namespace

int UnfoldReplayBlock(std::string_view text, int lineNo) {
    UnfoldState& s = Unfold();
    const int outerLine = s.replayLineNo;
    ++s.nesting;
    s.replaying = true;
    UnfoldBlock(text, lineNo);
    --s.nesting;
    s.replaying = s.nesting > 0;
    s.replayLineNo = outerLine;
    return s.status;
}

int UnfoldBlock(std::string_view text, int lineNo) {
    UnfoldState& s = Unfold();
    if (s.nesting > 0)
        s.replayLineNo = lineNo;
    else
        s.lineNo = lineNo;
    std::string code, comment;
    if (UnfoldSplit(text, code, comment) == 0) {
        // The hit-list build reads a condition written as a comment, "(UE1...)", as its code.
        if (UnfoldCurrentBuild().build != UnfoldBuild::HitList || !conditionComment(comment, code))
            return s.status;
    }
    // The whole text: the code and a comment that closed on this line.
    const std::string whole = s.openComment ? code : code + comment;
    UnfoldTokenize(code);
    if (s.status != 0)
        return s.status;
    s.words.cInText = text.find('C') != std::string_view::npos;

    // A QX machine skips the M0 blocks at the start of the program.
    if (s.setup.qx && s.qxSkipping) {
        const UnfoldWord* m = UnfoldPresent('M');
        if (m && UnfoldIntegerValue(*m) == 0)
            return s.status;
        s.qxSkipping = false;
    }
    // A condition on a line a define-only macro stores is taken where the macro runs.
    const bool storedOnly = s.defining != 0 && s.nesting == 0 && s.defineOnly;
    const UnfoldWord* e = UnfoldPresent('E');
    if (e && !storedOnly && (!UnfoldCurrentBuild().eWordOnlyFs || s.setup.toolFileFs)) {
        s.ePending = true;
        s.eValue = UnfoldIntegerValue(*e);
    }
    if (s.words.zrn || s.words.trm)
        return s.status;

    // An open macro definition keeps the lines of the program (not those run from elsewhere);
    // a define-only definition runs none of them.
    const bool prefixed = s.words.prefix != 0;
    const bool hitListStore = UnfoldCurrentBuild().build == UnfoldBuild::HitList;
    if (s.defining != 0 && s.nesting == 0 && (prefixed || !UnfoldPresent('V'))) {
        const UnfoldWord* sm = UnfoldPresent('M');
        const int storeM = sm ? UnfoldIntegerValue(*sm) : -1;
        // The hit-list build marks the end of a contour in a macro with a line of one blank, and
        // keeps of a contour only the statements that run in contour mode (G25, G27).
        if (hitListStore && (storeM == 101 || storeM == 79) &&
            UnfoldStoreMacroLine(" ", lineNo) != 0)
            return s.status;
        const UnfoldWord* sg = UnfoldPresent('G');
        const int storeG = sg ? UnfoldIntegerValue(*sg) : -1;
        const bool skipStore =
            hitListStore && UnfoldHitList().contour && storeG != 25 && storeG != 27;
        if (!skipStore && (UnfoldStoreMacroLine(whole, lineNo) != 0 || s.defineOnly))
            return s.status;
        if (skipStore && s.defineOnly)
            return s.status;
    }
    if (prefixed) {
        conditionBlock();
        return s.status;
    }
    const UnfoldWord* g = UnfoldPresent('G');
    const int statement = g ? static_cast<std::int16_t>(UnfoldIntegerValue(*g)) : -1;
    const bool hitList = UnfoldCurrentBuild().build == UnfoldBuild::HitList;
    const UnfoldWord* m = UnfoldPresent('M');
    // The hit-list build leaves A and B to the words of G06, M103 and G111-G116.
    const bool ownAB = hitList && (statement == 6 || (m && UnfoldIntegerValue(*m) == 103) ||
                                   (statement >= 111 && statement <= 116));
    if (statement != 6 && !ownAB && lineMemory(whole, lineNo))
        return s.status;
    if (s.status != 0)
        return s.status;
    if (UnfoldPresent('U') || UnfoldPresent('V') || (UnfoldPresent('W') && !g)) {
        UnfoldMacroStatement();
        return s.status;
    }
    if (s.defineOnly)
        return s.status;
    if (hitList)
        UnfoldHitListStatementStep(statement, g != nullptr, comment);
    else
        statementStep(statement, g != nullptr);
    return s.status;
}

void UnfoldEndOfProgram() {
    UnfoldState& s = Unfold();
    UnfoldCombineFlush();
    s.record.kind = 50;
    UnfoldEmit();
}

// Replay of kept lines, for the macro and sub-program steps.
int UnfoldReplayKept(const UnfoldStoredLine& line) {
    return replayKept(line);
}
