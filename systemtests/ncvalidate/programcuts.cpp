// The cuts of a laser program, read back through the interpreter: one cut per laser record the
// execution loop dispatches, one shape per position of a pattern of shapes; and the punch hits of
// the same run.
#include "systemtests/ncvalidate/cuts.h"
#include "systemtests/ncvalidate/interpreted.h"
#include "systemtests/ncvalidate/moves.h"
#include "systemtests/ncvalidate/ncvalidate.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "datalib/nsrecords.h"
#include "ncshape/core/ncshapecore.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

namespace ncvalidate {
namespace {

// The run being read (the record and hit hooks are plain functions).
std::vector<Cut>* gProgramCutsOut = nullptr;
InterpretedProgram* gProgramHitsOut = nullptr;
// The hits and cuts made so far: the place of the next one among them.
int gProgramEvents = 0;
// The moves of the laser head's section still waiting for the record that stands where they
// lead (a laser record, a repositioning or a clamp block), and for the laser record after them.
std::vector<std::size_t> gMovesAwaitingPoint, gMovesAwaitingCut;
double gProgramCutsUnit = 100.0; // record units per unit of the program
// The hits and pattern shapes the run made, and the most it may make (0: no bound).
std::size_t gProgramPositions = 0;
std::size_t gProgramMostPositions = 0;

double units(std::int32_t v) {
    return v / gProgramCutsUnit;
}

// ---- the words the interpreter passes over (PassedWords), read from each block it runs

// A word of a block: its letter and its number as written.
struct BlockWord {
    char letter;
    std::string number;
};

std::vector<BlockWord> blockWords(std::string_view text) {
    std::vector<BlockWord> words;
    bool comment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (comment) {
            comment = c != ')';
            continue;
        }
        if (c == '(') {
            comment = true;
            continue;
        }
        if (c < 'A' || c > 'Z')
            continue;
        BlockWord w{c, {}};
        while (i + 1 < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '.' ||
                text[i + 1] == '-' || text[i + 1] == '+' || text[i + 1] == ' '))
            if (text[++i] != ' ')
                w.number.push_back(text[i]);
        words.push_back(std::move(w));
    }
    return words;
}

const BlockWord* wordOf(const std::vector<BlockWord>& words, char letter) {
    for (const BlockWord& w : words)
        if (w.letter == letter)
            return &w;
    return nullptr;
}

bool hasGCode(const std::vector<BlockWord>& words, int code) {
    for (const BlockWord& w : words)
        if (w.letter == 'G' && !w.number.empty() && std::atoi(w.number.c_str()) == code &&
            w.number.find('.') == std::string::npos)
            return true;
    return false;
}

bool withPoint(const BlockWord& w) {
    return w.number.find('.') != std::string::npos;
}

// As the controller reads them: a feed without a point counts hundredths; a length without a
// point the unit's last digits (thousandths of an inch, hundredths of a millimetre).
double feedValue(const BlockWord& w) {
    const double v = std::atof(w.number.c_str());
    return withPoint(w) ? v : v * 0.01;
}

double lengthValue(const BlockWord& w) {
    const double v = std::atof(w.number.c_str());
    return withPoint(w) ? v : v / (gNc.inchNumbers ? 1000.0 : 100.0);
}

double integerValue(const BlockWord& w) {
    return std::trunc(std::atof(w.number.c_str()));
}

// What the blocks give a record beside its words: the compensation in force after its block, and
// whether a block ended with the beam off since the laser record before it.
struct BlockState {
    PassedWords passed;
    int side = 0;
    bool beamWentOff = false;
};

struct PassedReading {
    PassedWords now;                       // feed and set-up as they stand, dwells pending
    double lastDwell = PassedWords::kNone; // a G04 without X dwells as the one before
    double lastA = PassedWords::kNone;     // a repeated shape's A
    bool firstMet = false;                 // the first laser statement was met
    bool beamOff = false;                  // a block ended with the beam off since the last record
    bool conditionWritten = false;         // an E word since the last laser record run
    int given = 0;                         // records given their words
    std::vector<BlockState> byRecord;
};
PassedReading gPassed;

bool isShapeRecord(int cls) {
    return (cls >= 11 && cls <= 14) || (cls >= 111 && cls <= 116);
}

void readPassedWords(const NcBlockSeen& block) {
    PassedReading& p = gPassed;
    std::vector<BlockWord> words;
    if (block.ran && gNc.laserHead) {
        words = blockWords(block.text);
        if (hasGCode(words, 4)) {
            const BlockWord* x = wordOf(words, 'X');
            const double dwell = x ? lengthValue(*x) : p.lastDwell;
            if (!std::isnan(dwell))
                p.now.dwells.push_back(dwell);
            p.lastDwell = dwell;
        }
        if (hasGCode(words, 24)) {
            static const char kLetters[5] = {'S', 'P', 'Q', 'R', 'L'};
            for (int i = 0; i < 5; ++i)
                if (const BlockWord* w = wordOf(words, kLetters[i]))
                    p.now.setUp[i] = kLetters[i] == 'R' ? lengthValue(*w) : integerValue(*w);
        }
        if (const BlockWord* f = wordOf(words, 'F'))
            p.now.feed = feedValue(*f);
        // The D word goes with the side: it names the offset the next G41 or G42 takes, and stays
        // in force until another side block gives one.
        if (hasGCode(words, 41) || hasGCode(words, 42))
            if (const BlockWord* d = wordOf(words, 'D'))
                p.now.compD = integerValue(*d);
    }
    if (gNc.cuttingCondition != 0)
        p.now.condition = gNc.cuttingCondition;
    // The E of G11 to G13 is their lead, no condition.
    if (block.ran && gNc.laserHead && wordOf(words, 'E') && !hasGCode(words, 11) &&
        !hasGCode(words, 12) && !hasGCode(words, 13))
        p.conditionWritten = true;
    const int end = gNc.store.size();
    for (int i = p.given; i < end; ++i) {
        const int cls = gNc.store.at(i).cls;
        BlockState state;
        PassedWords& w = state.passed;
        if (NcIsLaserClass(cls) || cls == 0) {
            state.side = gNc.compLeft ? 1 : gNc.compRight ? -1 : 0;
            state.beamWentOff = p.beamOff;
            p.beamOff = false;
        }
        if (NcIsLaserClass(cls)) {
            w = p.now;
            w.known = true;
            w.first = !p.firstMet;
            w.conditionWritten = p.conditionWritten;
            // A shape without a point only defines the shape of the patterns after it: the
            // execution loop passes over its record, and the E before it is the pattern's too.
            if (gNc.store.at(i).skip != 1)
                p.conditionWritten = false;
            p.firstMet = true;
            p.now.dwells.clear();
            if (isShapeRecord(cls)) {
                // A shape statement without I repeats the shape before it.
                const BlockWord* a = wordOf(words, 'A');
                w.a = a ? integerValue(*a) : wordOf(words, 'I') ? PassedWords::kNone : p.lastA;
                p.lastA = w.a;
            }
        }
        p.byRecord.push_back(std::move(state));
    }
    p.given = std::max(p.given, end);
    if (block.ran && gNc.cutState == 0)
        p.beamOff = true;
}

BlockState stateOf(int record) {
    if (record >= 0 && static_cast<std::size_t>(record) < gPassed.byRecord.size())
        return gPassed.byRecord[static_cast<std::size_t>(record)];
    return {};
}

PassedWords passedOf(int record) {
    return stateOf(record).passed;
}

// Whether the next line or arc under the beam may run on from the cut before it: that cut was a
// line or an arc under the beam (a rapid move, a shape and a pattern of shapes each end the run),
// and where it ended.
bool gRunsOn = false;
double gRunEndX = 0.0, gRunEndY = 0.0;

bool isShapeClass(int cls) {
    return (cls >= 11 && cls <= 14) || (cls >= 111 && cls <= 116);
}

// A shape record as the shape cut at its position: the statement of the source (the table-A
// classes as their table-B counterparts) and its size words in the source's order.
Cut shapeCut(const CommandRecord& r, int index) {
    Cut cut;
    cut.kind = CutKind::Shape;
    cut.x0 = units(r.x);
    cut.y0 = units(r.y);
    cut.line = r.line;
    const int cls = r.cls;
    // Every shape is a cycle of its own that pierces for itself.
    cut.pierce = true;
    if (cls == 115 || cls == 116) {
        const auto p = paramsOf<LaserCutParams>(r);
        cut.shapeClass = cls;
        cut.sizes = {p.i / 100.0, units(p.j), 0.0, units(p.r), units(p.h), units(p.q)};
        cut.angle = p.k / 100.0;
        cut.beamOn = p.cutState == 1;
        // Their record keeps no side: the compensation in force.
        cut.side = stateOf(index).side;
    } else if (cls == 114) {
        const auto p = paramsOf<LaserCutParams>(r);
        cut.shapeClass = cls;
        cut.sizes = {units(p.i), double(p.j), units(p.r), 0.0, units(p.h), units(p.q)};
        cut.angle = p.k / 100.0;
        cut.beamOn = p.cutState == 1;
        cut.side = stateOf(index).side;
    } else {
        const auto p = paramsOf<LaserShapeParams>(r);
        // Class 14 is a single D written with a negative J; the record keeps J positive.
        cut.shapeClass = cls == 14 ? 113 : cls < 100 ? cls + 100 : cls;
        const double j = cls == 14 ? -units(p.j) : units(p.j);
        cut.sizes = {units(p.i), j, units(p.r), 0.0, units(p.h), units(p.q)};
        cut.angle = p.k / 100.0;
        cut.beamOn = p.cutState == 1;
        cut.side = p.side;
    }
    cut.passed = passedOf(index);
    return cut;
}

// A line or an arc pierces unless it runs on under the beam from where the line or arc before it
// ended (a head that got elsewhere without cutting, by a local origin for one, pierces there).
void pierceOfPath(Cut& cut) {
    const BlockState state = stateOf(gNc.exec.recordIndex);
    cut.side = state.side;
    const bool runsOn = gRunsOn && !state.beamWentOff && cut.x0 == gRunEndX && cut.y0 == gRunEndY;
    cut.pierce = cut.beamOn && !runsOn;
    gRunsOn = cut.beamOn;
    gRunEndX = cut.x1;
    gRunEndY = cut.y1;
}

// The shape a pattern repeats: the nearest shape record before it that the interpreter repeats
// (class 14 and the table-B shapes, also a definition that is not cut itself).
int repeatedShape() {
    for (int i = gNc.exec.recordIndex - 1; i >= 0; --i) {
        const CommandRecord& r = gNc.store.at(i);
        if (r.cls == 14 || (r.cls >= 111 && r.cls <= 116))
            return i;
    }
    return -1;
}

void standsAt(double x, double y);

bool isMoveClass(int cls) {
    return cls == 0 || cls == 5 || cls == 25 || cls == 27 || cls == 70 || cls == 74;
}

// A record that moves the sheet, the head or the clamps without a hit or a cut.
void collectMove(const CommandRecord& r) {
    if (!gProgramHitsOut || !isMoveClass(r.cls))
        return;
    Move m;
    m.cls = r.cls;
    m.x = units(r.x);
    m.y = units(r.y);
    if (r.cls == 25 || r.cls == 27) {
        m.first = units(paramsOf<RepositionParams>(r).x);
    } else if (r.cls == 5) {
        const auto p = paramsOf<ClampParams>(r);
        m.first = units(p.firstX);
        m.second = units(p.secondX);
    }
    // In the laser head's section a record names no punch tool.
    m.laserHead = r.tool == -2;
    m.line = r.line;
    m.order = gProgramEvents;
    std::vector<Move>& moves = gProgramHitsOut->moves;
    if (r.cls == 5 || r.cls == 25 || r.cls == 27)
        standsAt(m.x, m.y);
    if (m.laserHead && (r.cls == 0 || r.cls == 70 || r.cls == 74)) {
        gMovesAwaitingPoint.push_back(moves.size());
        gMovesAwaitingCut.push_back(moves.size());
    }
    moves.push_back(m);
}

// A record that stands at (x, y): where the moves before it that wait for one lead.
void standsAt(double x, double y) {
    for (const std::size_t i : gMovesAwaitingPoint) {
        Move& m = gProgramHitsOut->moves[i];
        m.nextX = x;
        m.nextY = y;
    }
    gMovesAwaitingPoint.clear();
}

// The laser record after the moves of the laser head's section that wait for one: where it
// stands (a clockwise arc's record holds its end) and the first cut it makes.
void moveOnToCut(const CommandRecord& r, std::size_t firstCut) {
    if (!gProgramHitsOut)
        return;
    if (r.cls == 2) {
        const auto p = paramsOf<LaserArcParams>(r);
        standsAt(units(p.pointX), units(p.pointY));
    } else {
        standsAt(units(r.x), units(r.y));
    }
    for (const std::size_t i : gMovesAwaitingCut)
        gProgramHitsOut->moves[i].nextCut = static_cast<int>(firstCut);
    gMovesAwaitingCut.clear();
}

void collectCut(const CommandRecord& r, const ToolState&, const PrimNode* groups) {
    collectMove(r);
    if (gProgramCutsOut && r.cls == 0)
        gRunsOn = false;
    if (!gProgramCutsOut || !NcIsLaserClass(r.cls))
        return;
    std::vector<Cut>& out = *gProgramCutsOut;
    moveOnToCut(r, out.size());
    const std::size_t firstOfRecord = out.size();
    const int cls = r.cls;
    if (cls != 1 && cls != 2 && cls != 3)
        gRunsOn = false;
    if (cls == 1) {
        const auto p = paramsOf<LaserMoveParams>(r);
        Cut cut;
        cut.kind = CutKind::Line;
        cut.x0 = units(r.x);
        cut.y0 = units(r.y);
        cut.x1 = units(p.endX);
        cut.y1 = units(p.endY);
        cut.beamOn = p.cutState == 1;
        cut.line = r.line;
        cut.passed = passedOf(gNc.exec.recordIndex);
        pierceOfPath(cut);
        out.push_back(std::move(cut));
    } else if (cls == 2 || cls == 3) {
        // A clockwise arc is stored from its end back to its start.
        const auto p = paramsOf<LaserArcParams>(r);
        Cut cut;
        cut.kind = CutKind::Arc;
        const bool ccw = cls == 3;
        cut.x0 = units(ccw ? r.x : p.pointX);
        cut.y0 = units(ccw ? r.y : p.pointY);
        cut.x1 = units(ccw ? p.pointX : r.x);
        cut.y1 = units(ccw ? p.pointY : r.y);
        cut.cx = units(p.centreX);
        cut.cy = units(p.centreY);
        cut.ccw = ccw;
        cut.beamOn = p.cutState == 1;
        cut.line = r.line;
        cut.passed = passedOf(gNc.exec.recordIndex);
        pierceOfPath(cut);
        out.push_back(std::move(cut));
    } else if (isShapeClass(cls)) {
        out.push_back(shapeCut(r, gNc.exec.recordIndex));
    } else if (const int shape = repeatedShape(); shape >= 0) {
        // A pattern: each group the execution drew is the shape at one position. On a circle or
        // an arc the shape turns with its position's angle when the radius is negative or the
        // shape's I is.
        std::int64_t start = 0, step = 0;
        bool turn = false;
        if (cls == 126) {
            const auto p = paramsOf<BoltCircleParams>(r);
            start = p.startAngle;
            step = p.holes != 0 ? 36000 / p.holes : 0;
            turn = p.radius < 0;
        } else if (cls == 129) {
            const auto p = paramsOf<HoleArcParams>(r);
            start = p.startAngle;
            step = p.angleStep;
            turn = p.radius < 0;
        }
        // The pattern's own statement's words; the shape's A.
        Cut base = shapeCut(gNc.store.at(shape), shape);
        const double a = base.passed->a;
        PassedWords passed = passedOf(gNc.exec.recordIndex);
        passed.a = a;
        // Every shape of the pattern holds the one record of its words and sizes.
        base.passed = std::move(passed);
        turn = (cls == 126 || cls == 129) && (turn || base.sizes[0] < 0);
        std::int64_t k = 0;
        base.ofPattern = true;
        for (const PrimNode* g = groups; g; g = g->next, ++k) {
            Cut cut = base;
            cut.x0 = units(g->refX);
            cut.y0 = units(g->refY);
            cut.line = r.line;
            if (turn)
                cut.angle += static_cast<double>(start + k * step) / 100.0;
            out.push_back(std::move(cut));
        }
    }
    for (std::size_t i = firstOfRecord; i < out.size(); ++i)
        out[i].order = gProgramEvents++;
}

// The shape codes of the tool entries (RO 1, SQ 2, OB 3, RE 4, CP 5, DD 6, SD 7, RC 9, TR 10,
// CR 11, SP 12) by the interpreter's shape index; 0 for the blank and the check outline.
std::uint8_t toolEntryShape(int shape) {
    switch (shape) {
    case kShapeRO:
        return 1;
    case kShapeSQ:
        return 2;
    case kShapeOB:
        return 3;
    case kShapeRE:
        return 4;
    case kShapeCP:
        return 5;
    case kShapeDD:
        return 6;
    case kShapeSD:
        return 7;
    case kShapeRC:
        return 9;
    case kShapeTR:
        return 10;
    case kShapeCR:
        return 11;
    case kShapeSP:
        return 12;
    default:
        return 0;
    }
}

// The tools of a run by what the interpreter punches with: one number per shape, sizes, station
// and special-tool name.
using ToolKey =
    std::tuple<int, int, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::string>;
std::map<ToolKey, int> gProgramHitTools;
// The hits of the record being executed, by place, tool and turn: a pattern that comes back to
// a place it punched (the square nibbling's walk ends on its first hit) punches it once.
int gProgramHitRecord = -1;
std::set<std::tuple<int, int, int, int>> gProgramRecordHits;

void collectHit(int x, int y, int w, const ToolState& tool) {
    if (!gProgramHitsOut)
        return;
    InterpretedProgram& out = *gProgramHitsOut;
    const ToolKey key{tool.shape,
                      tool.station,
                      tool.dim1,
                      tool.dim2,
                      tool.dim3,
                      tool.dim4,
                      std::string(tool.spName, strnlen(tool.spName, sizeof tool.spName))};
    auto found = gProgramHitTools.find(key);
    if (found == gProgramHitTools.end()) {
        const int number = static_cast<int>(gProgramHitTools.size()) + 1;
        found = gProgramHitTools.emplace(key, number).first;
        NsToolEntry entry{};
        // The messages name the tool by the program's T word.
        const int index = gNc.exec.recordIndex;
        entry.tool_no = index >= 0 && index < gNc.store.size()
                            ? static_cast<std::int16_t>(gNc.store.at(index).tool)
                            : static_cast<std::int16_t>(number);
        entry.shape = toolEntryShape(tool.shape);
        entry.station = static_cast<char>('A' + tool.station);
        entry.size_x = static_cast<float>(units(tool.dim1));
        entry.size_y = static_cast<float>(units(tool.dim2));
        out.tools.emplace(number, entry);
        ToolState state = tool;
        state.angle = 0;
        out.toolStates.emplace(number, state);
    }
    const int index = gNc.exec.recordIndex;
    if (index != gProgramHitRecord) {
        gProgramHitRecord = index;
        gProgramRecordHits.clear();
    }
    const int turn = static_cast<int>((static_cast<long long>(tool.angle) + w) % 36000);
    if (!gProgramRecordHits.insert({x, y, found->second, turn < 0 ? turn + 36000 : turn}).second)
        return;
    Hit hit;
    hit.x = units(x);
    hit.y = units(y);
    hit.tool = found->second;
    hit.angle = (static_cast<double>(tool.angle) + w) / 100.0;
    hit.line = index >= 0 && index < gNc.store.size() ? gNc.store.at(index).line : 0;
    hit.order = gProgramEvents++;
    out.hits.push_back(hit);
}

// The interpreter's error text on one line.
std::string flatErrorText() {
    std::string text;
    for (const char c : gNcKeep.errorText) {
        const char d = (c == '\n' || c == '\r') ? ' ' : c;
        if (d == ' ' && (text.empty() || text.back() == ' '))
            continue;
        text += d;
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// A program whose stored macros were rewritten into numbered sub-programs: the main program up to
// the first "O<n>" line, then each "O<n>" ... "M99" (or "M97") a sub-program. A last "O" section
// without that end is the driver that calls the main program: it is not read.
struct SplitProgram {
    std::string main;
    std::vector<std::pair<std::string, std::string>> subPrograms; // number, text
};

bool isProgramNumberLine(std::string_view line) {
    return line.size() >= 2 && line[0] == 'O' && std::isdigit(static_cast<unsigned char>(line[1]));
}

SplitProgram splitProgram(const std::string& text) {
    SplitProgram out;
    std::string* into = &out.main;
    std::string number, body;
    bool inSub = false, mainBegun = false;
    for (const std::string_view line : textfile::splitLines(text)) {
        // The main program's own number stands before its first statement.
        if (isProgramNumberLine(line) && mainBegun) {
            inSub = true;
            // The number names the sub-program's file: its digits only, nothing of a path.
            number.clear();
            for (std::size_t i = 1;
                 i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
                number.push_back(line[i]);
            body.clear();
            into = &body;
            continue;
        }
        if (inSub && (line.rfind("M99", 0) == 0 || line.rfind("M97", 0) == 0)) {
            out.subPrograms.emplace_back(number, body);
            inSub = false;
            into = nullptr;
            continue;
        }
        if (!isProgramNumberLine(line) && !line.empty() && line != "%")
            mainBegun = true;
        if (into) {
            into->append(line);
            into->push_back('\n');
        }
    }
    return out;
}

bool writeWhole(const std::string& path, std::string_view bytes) {
    FILE* f = textfile::open(path, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Hands the sub-programs of a rewritten program to the interpreter: the main program and its
// machine/tool file go to a scratch input folder (FMS_TEMP\NCVALSUB), each sub-program to its
// SUBPROGS\O<n>.GCD. The path to run, or empty with `error`.
std::string stageSubPrograms(const std::string& programPath, const SplitProgram& split,
                             std::string& error) {
    const std::string scratch = NcFolderRule("FMS_TEMP", "\\KTV9R\\FMS\\TEMP\\") + "NCVALSUB\\";
    const std::string subs = scratch + "SUBPROGS\\";
    winpath::makeFolder(scratch);
    winpath::makeFolder(subs);
    for (const winpath::Entry& e : winpath::list(subs + "*.GCD"))
        winpath::removeFile(subs + e.name);
    const std::size_t slash = programPath.find_last_of("\\/:");
    const std::string main =
        scratch + (slash == std::string::npos ? programPath : programPath.substr(slash + 1));
    std::string machine;
    bool ok = textfile::readAll(NcMachineFilePath(programPath), machine) &&
              writeWhole(NcMachineFilePath(main), machine) && writeWhole(main, split.main);
    for (const auto& [number, text] : split.subPrograms)
        ok = ok && writeWhole(subs + "O" + number + ".GCD", text);
    if (!ok) {
        error =
            programPath + ": its sub-programs cannot be handed to the interpreter in " + scratch;
        return {};
    }
    return main;
}

} // namespace

bool InterpretProgram(const std::string& programPath, InterpretedProgram& out, std::string& error,
                      const Asked* asked) {
    out = InterpretedProgram{};
    gProgramHitsOut = &out;
    gProgramHitTools.clear();
    gProgramHitRecord = -1;
    gProgramRecordHits.clear();
    NcSetHitHook([](int x, int y, int w, const ToolState& tool) {
        gProgramCutsUnit = gNc.metric ? 100.0 : 1000.0;
        collectHit(x, y, w, tool);
    });
    const bool read = ProgramCuts(programPath, out.cuts, error, &out.inch, asked);
    NcSetHitHook(nullptr);
    gProgramHitsOut = nullptr;
    if (!read)
        out = InterpretedProgram{};
    return read;
}

bool ProgramCuts(const std::string& programPath, std::vector<Cut>& cuts, std::string& error,
                 bool* inch, const Asked* asked) {
    std::string text;
    if (!textfile::readAll(programPath, text)) {
        error = programPath + ": the program cannot be read";
        return false;
    }
    std::string run = programPath;
    const SplitProgram split = splitProgram(text);
    if (!split.subPrograms.empty()) {
        run = stageSubPrograms(programPath, split, error);
        if (run.empty())
            return false;
        NcSetInputFolder(run.substr(0, run.find_last_of('\\') + 1));
    }
    NcFreeRunBuffers();
    gNcKeep.errorText.clear();
    std::vector<Cut> read;
    // A sheet of many copies makes hundreds of thousands of cuts: room for what is asked keeps the
    // list from being moved while it grows (a move at the cap held the list twice). What is asked
    // counts the cuts under the beam; the room takes the moves without it too (the room never
    // touched costs no memory).
    if (asked)
        read.reserve(asked->cuts + asked->cuts / 16 + 1024);
    gProgramCutsOut = &read;
    // The unit is known once the set-up has read the head; the hook runs after it.
    NcSetRecordHook([](const CommandRecord& r, const ToolState& t, const PrimNode* g) {
        gProgramCutsUnit = gNc.metric ? 100.0 : 1000.0;
        collectCut(r, t, g);
    });
    gPassed = PassedReading{};
    gRunsOn = false;
    gProgramEvents = 0;
    gMovesAwaitingPoint.clear();
    gMovesAwaitingCut.clear();
    NcSetBlockHook(readPassedWords);
    // Far more hits and pattern shapes than may be compared one by one: the reading stops there.
    gProgramPositions = 0;
    gProgramMostPositions = asked ? 2 * asked->cuts + 1000 + 2 * asked->hits + 1000 : 0;
    if (asked)
        NcSetPositionHook([](std::int64_t, std::int64_t) {
            return ++gProgramPositions <= gProgramMostPositions;
        });
    const int result = NcInterpretProgram(run);
    NcSetPositionHook(nullptr);
    NcSetRecordHook(nullptr);
    NcSetBlockHook(nullptr);
    NcSetInputFolder({});
    gProgramCutsOut = nullptr;
    if (result < 0) {
        const int count = gNc.store.size();
        const CommandRecord* last = count > 0 ? &gNc.store.at(count - 1) : nullptr;
        if (last && last->errorNo > 0)
            error = NsFormat("%s: interpreter error %d on line %d: %s", programPath.c_str(),
                             int{last->errorNo}, int{last->line}, flatErrorText().c_str());
        else
            error = programPath + ": the program cannot be run" +
                    (gNcKeep.errorText.empty() ? std::string() : ": " + flatErrorText());
        NcFreeRunBuffers();
        return false;
    }
    if (asked && NcRunStopped()) {
        error = NsFormat("%s: the program makes more than %zu hits and shapes of patterns where "
                         "%zu cuts and %zu hits are asked for: far more than asked, not compared "
                         "one by one",
                         programPath.c_str(), gProgramMostPositions, asked->cuts, asked->hits);
        NcFreeRunBuffers();
        return false;
    }
    if (inch)
        *inch = !gNc.metric;
    NcFreeRunBuffers();
    if (cuts.empty())
        cuts = std::move(read);
    else
        cuts.insert(cuts.end(), std::make_move_iterator(read.begin()),
                    std::make_move_iterator(read.end()));
    return true;
}

bool MachineConditionsFromTables(bool inch) {
    std::string path, bytes;
    NsMakeDataPath("FNCONF.DAT", path);
    NsFnConfRecord record{};
    if (!textfile::readAll(path, bytes) || bytes.size() < sizeof record)
        return true;
    std::memcpy(&record, bytes.data(), sizeof record);
    return static_cast<std::int8_t>(inch ? record.use_cut_condition : record.use_cut_condition_2) ==
           0;
}

bool IsPartProgram(const std::string& path) {
    std::string bytes;
    if (!textfile::readAll(path, bytes))
        return false;
    return bytes.find('\0') == std::string::npos;
}

bool CheckProgramAgainstSource(const std::string& programPath, const std::string& sourcePath,
                               ProgramCheck& check, std::string& error) {
    InterpretedProgram actual;
    std::vector<Cut> expected;
    std::vector<ExpectedHit> expectedHits;
    std::vector<Move> expectedMoves;
    check.part = IsPartProgram(sourcePath);
    if (check.part) {
        // The part program first: what it asks bounds the reading of the program.
        InterpretedProgram asked;
        if (!InterpretProgram(sourcePath, asked, error))
            return false;
        const Asked bound{CutCount(asked.cuts), asked.hits.size()};
        if (!InterpretProgram(programPath, actual, error, &bound)) {
            if (!NcRunStopped())
                return false;
            check.faults = {error};
            return true;
        }
        if (asked.inch != actual.inch) {
            error = NsFormat("%s is in %s, %s in %s", sourcePath.c_str(),
                             asked.inch ? "inches" : "millimetres", programPath.c_str(),
                             actual.inch ? "inches" : "millimetres");
            return false;
        }
        expected = std::move(asked.cuts);
        expectedMoves = std::move(asked.moves);
        for (const Hit& h : asked.hits) {
            ExpectedHit e;
            e.hit = h;
            e.tool = asked.tools.at(h.tool);
            e.state = asked.toolStates.at(h.tool);
            e.copy = NsFormat("part program line %d", h.line);
            expectedHits.push_back(e);
        }
    } else if (!InterpretProgram(programPath, actual, error)) {
        return false;
    } else if (!ExpandSourceCuts(sourcePath, actual.inch ? 10000.0 : 1000.0, expected, error,
                                 &check.notRead)) {
        return false;
    }
    check.cuts = CutCount(actual.cuts);
    check.expected = CutCount(expected);
    check.inch = actual.inch;
    // No nest, no sheet size: only a cut left of or below the sheet's zero point is outside.
    const double anywhere = std::numeric_limits<double>::max();
    const double tolerance = actual.inch ? 0.001 : 0.01;
    const bool tables = check.part && MachineConditionsFromTables(actual.inch);
    if (tables)
        ConditionsFromTables(expected);
    Pairing pairing;
    check.faults = CompareCuts(expected, actual.cuts, tolerance, anywhere, anywhere, &pairing.cuts);
    if (tables) {
        const std::vector<std::string> conditions =
            ConditionFaults(actual.cuts, ReadConditionRule(programPath));
        check.faults.insert(check.faults.end(), conditions.begin(), conditions.end());
    }
    if (check.part) {
        check.hits = actual.hits.size();
        check.expectedHits = expectedHits.size();
        const std::vector<std::string> hits =
            CompareHits(expectedHits, actual.hits, actual.tools, anywhere, anywhere, &pairing.hits,
                        &actual.toolStates);
        check.faults.insert(check.faults.end(), hits.begin(), hits.end());
        std::vector<Hit> asked;
        for (const ExpectedHit& e : expectedHits)
            asked.push_back(e.hit);
        ExpectedMoves wanted;
        wanted.moves = &expectedMoves;
        wanted.cuts = &expected;
        wanted.hits = &asked;
        const std::vector<std::string> moves =
            CompareMoves(wanted, actual.moves, actual.cuts, actual.hits, pairing, tolerance);
        check.faults.insert(check.faults.end(), moves.begin(), moves.end());
    }
    return true;
}

} // namespace ncvalidate
