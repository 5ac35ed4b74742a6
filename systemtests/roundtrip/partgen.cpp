// The generator of part programs. Lengths are whole steps of a grid (0.5 mm, 0.02 inch) within
// a part of 400 x 300 mm (16 x 12 inches, some inch parts up to 30 inches wide), so that the
// interpreter's resolution never decides a comparison; angles are whole degrees (lengths and angles
// without a point stay on that grid). The statements follow the forms of statements.txt, with
// their words, their order and their neighbours drawn at random.
#include "systemtests/roundtrip/partgen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace partgen {

namespace {

// splitmix64: the same numbers for a seed on every machine and library.
class Random {
  public:
    // The seed mixed first: seeds next to each other start far apart in the sequence.
    explicit Random(std::uint64_t seed) : state_(seed) { state_ = next(); }
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from lo to hi, both included.
    int in(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // True once in n.
    bool oneIn(int n) { return in(1, n) == 1; }

  private:
    std::uint64_t state_;
};

// Whether a statement the controller refuses is written where its form comes up: once in `n`
// times, from numbers of their own (so that the controller's refusals take few of the runs and the
// statements it carries get them), or every time where there are none (the fixed seeds, which
// together must hold every refusal form).
class Refusals {
  public:
    explicit Refusals(Random* random) : r_(random) {}
    bool written(int n) const { return !r_ || r_->oneIn(n); }

  private:
    Random* r_;
};

// A shear-proof length whose pitch, by the controller's overlap rule, is a whole number of the
// interpreter's steps (`units` of them in one step of the lengths): walked from either end the hits
// then round alike. An exact quotient takes another rule: left out.
bool wholeOverlapPitch(int lengthSteps, int toolSteps, int units) {
    const int e = lengthSteps - toolSteps;
    const double f = e / (0.95 * toolSteps);
    if (e <= 0 || std::fabs(f - std::round(f)) < 1e-3)
        return false;
    const int n = static_cast<int>(std::ceil(f));
    return (e * units) % n == 0;
}

// Right triangles of whole sides: an arc's end on its circle at other angles than the axes.
struct Offset {
    int x, y;
};
const Offset kOnCircle[] = {{5, 0},  {0, 5},  {-5, 0}, {0, -5}, {3, 4},   {4, 3},
                            {-3, 4}, {-4, 3}, {3, -4}, {4, -3}, {-3, -4}, {-4, -3}};

class Writer {
  public:
    Writer(Random& random, const Forms& forms, bool inch)
        : r_(random), forms_(forms), inch_(inch), step_(inch ? 0.02 : 0.5) {}

    // The part reaches this many steps in X (16 inches or 400 mm unless widened).
    void widen(int steps) { xMax_ = steps; }

    // A length of `steps` grid steps, with its point or, now and then, without one: in the
    // unit's last digits (hundredths of a millimetre, thousandths of an inch).
    std::string len(int steps) const {
        if (forms_.noPoint && r_.oneIn(6))
            return std::to_string(steps * (inch_ ? 20 : 50));
        return number(steps * step_);
    }
    static std::string number(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", value);
        std::string s = text;
        s.erase(s.find_last_not_of('0') + 1);
        if (s == "-0.")
            s = "0.";
        return s;
    }
    // An angle of whole degrees; without a point it counts hundredths of a degree.
    std::string deg(int degrees) const {
        if (forms_.noPoint && r_.oneIn(6))
            return std::to_string(degrees * 100);
        return number(degrees);
    }
    std::string point(int x, int y) const { return "X" + len(x) + " Y" + len(y); }
    // An X of the part: scaled to its width when it is widened.
    int xAt(int lo, int hi) const { return r_.in(lo * xMax_ / 800, hi * xMax_ / 800); }

    std::vector<std::string> punched();
    std::vector<std::string> laser();
    std::vector<std::string> tableA();

    // The sub-programs the laser head's section calls, and the refusal the road must give.
    using Subprogram = std::pair<std::string, std::vector<std::string>>;
    const std::vector<Subprogram>& subprograms() const { return subprograms_; }
    const std::string& refusal() const { return refusal_; }
    // The refusal of a punched statement: the roads meet it before the laser head's section.
    const std::string& punchedRefusal() const { return punchedRefusal_; }

  private:
    // The laser head's statements.
    void statement(std::vector<std::string>& out, bool inMacro);
    void move(std::vector<std::string>& out);
    void line(std::vector<std::string>& out);
    void arc(std::vector<std::string>& out);
    void shape(std::vector<std::string>& out, bool defineOnly);
    void pattern(std::vector<std::string>& out, bool allWords);
    void passedOver(std::vector<std::string>& out);
    void incremental(std::vector<std::string>& out);
    void macro(std::vector<std::string>& out);
    // Replays of the laser head's statements.
    bool replays() const {
        return forms_.memories || forms_.mirrored || forms_.rotated || forms_.layouts ||
               forms_.subprograms;
    }
    void replay(std::vector<std::string>& out);
    void memory(std::vector<std::string>& out);
    void storedList(std::vector<std::string>& out, int list);
    void afterReplay(bool shapeDefined);
    // A memory or a sub-program call: the lines it runs leave the modal move of their last
    // block, which the next block without a G word must not count on.
    void recall(void (Writer::*write)(std::vector<std::string>&), std::vector<std::string>& out) {
        (this->*write)(out);
        modal_ = -1;
    }
    void mirroredReplay(std::vector<std::string>& out);
    void rotatedReplay(std::vector<std::string>& out);
    void layout(std::vector<std::string>& out);
    void subprogramCall(std::vector<std::string>& out);
    std::string feed() {
        if (!forms_.feeds || !r_.oneIn(4))
            return "";
        return " " + feedWord();
    }
    // Without a point a feed counts hundredths.
    std::string feedWord() {
        return r_.oneIn(2) ? "F" + std::to_string(r_.in(5, 120) * 100)
                           : "F" + number(r_.in(10, 800) * 5.0);
    }
    // A word left out now and then once the controller keeps one.
    bool leftOut() { return forms_.leaveOut && patternsWritten_ && r_.oneIn(4); }

    // The laser head's plain forms.
    std::string feedOff();
    std::string gWord(int code);
    void compensation(std::vector<std::string>& out);
    void condition(std::vector<std::string>& out);
    void comments(std::vector<std::string>& out);

    Random& r_;
    const Forms& forms_;
    bool inch_;
    double step_;
    int xMax_ = 800;
    // The modal move of the controller (G00-G03) as the program last set it; -1 unknown.
    int modal_ = -1;
    // Where the head stands, when the program says so plainly (after a move or a cut of both
    // axes); a pattern or a shape leaves it where the controller puts it.
    bool known_ = false;
    int x_ = 0, y_ = 0;
    bool shapeDefined_ = false;
    bool lastIsShape_ = false; // the controller's last record is a shape: a repeat may follow
    int lastShape_ = 0;
    bool beamOff_ = false;
    bool patternsWritten_ = false;
    // A punched count at the records' limit: the controller keeps it for a line of shapes that
    // leaves K out, which would end the head beyond what a word of a program holds (a refused
    // row shows the road's refusal), so the lines of shapes give their K.
    bool countAtLimit_ = false;

  public:
    // The punched section's auto-index tool 5: 0 none, else its shape (1 RE, 2 SQ, 3 TR).
    int indexShape_ = 0;

  private:
    // ---- punched forms
    // A word the controller keeps from the last punched pattern that gave it (one word for
    // several statements: the radius I of G26, G29, G68 and G78, the count K of G26, G28 and
    // G29...), in steps, degrees or a count.
    struct Kept {
        bool set = false;
        double value = 0;
        bool stale = false; // a shear-proof line or a square gave the controller other words
        bool tied = false;  // written on a tie (the form of words on a tie moved it)
    };
    struct KeptPunchWords {
        Kept radius, startAngle, count, spacing, angle, angleStep, gridI, gridJ, pCount, kCount,
            toolWidth, pitch, arcAngle, length;
    };
    std::string turnWord(int tool);
    double punchWord(std::string& words, Kept& kept, const std::string& letter, double value,
                     const std::string& text, double lo, double hi);
    void head(double x, double y) { hx_ = x, hy_ = y, headKnown_ = true; }
    // The head stands so near a tie of the record's units (within 0.02 of a unit) that the
    // controller may record it either way where the program stands at its place on the sheet.
    bool headNearTie() const {
        const double units = inch_ ? 1000.0 : 100.0;
        for (const double v : {hx_ * step_ * units, hy_ * step_ * units})
            if (std::fabs(v - std::floor(v) - 0.5) < 0.02)
                return true;
        return false;
    }
    bool headOnPart() const {
        return headKnown_ && hx_ >= 0 && hx_ <= 800 && hy_ >= 0 && hy_ <= 600;
    }
    void storeList(std::vector<std::string>& out);
    void holePattern(std::vector<std::string>& out, int code, int& tool, const std::string& xy);
    void nibblePattern(std::vector<std::string>& out, int kind, int width);
    void countAtLimit(std::vector<std::string>& out, int& tool);

    // ---- other statements
  public:
    // The other statements draw their own numbers: the forms above write the same programs
    // from a seed with them or without them.
    void otherRandom(Random* random) { o_ = random; }

  private:
    bool other(int n) const { return o_ && o_->oneIn(n); }
    std::string at(int x, int y) const {
        return "X" + number(x * step_) + " Y" + number(y * step_);
    }
    void otherPassed(std::vector<std::string>& out);
    void otherBeforeHit(std::vector<std::string>& out, int& x, int& y);
    void otherLaser(std::vector<std::string>& out);
    Random* o_ = nullptr;

    // ---- machine moves and program ends
  public:
    // Their own numbers too: the programs of a seed stay as they were with them or without them.
    void movesRandom(Random* random) { m_ = random; }
    std::string programEnd();

  private:
    bool moves(int n) const { return m_ && m_->oneIn(n); }
    // An X of the part as xAt() draws it, from these numbers.
    int mAt(int lo, int hi) const { return m_->in(lo * xMax_ / 800, hi * xMax_ / 800); }
    bool wholePitch(int lengthSteps, int toolSteps) const;
    bool steppedSide(int lengthSteps, int toolSteps) const;
    void wordsGiven();
    void machineMove(std::vector<std::string>& out, int& tool);
    void shearProofLine(std::vector<std::string>& out, int& tool);
    void squareNibble(std::vector<std::string>& out, int& tool);
    void offsetClampHit(std::vector<std::string>& out);
    Random* m_ = nullptr;
    int clampsMoved_ = 0; // steps the clamps stand moved by a G25 or G27 not taken back yet

    // ---- statements the controller refuses
  public:
    // The forms that may come up several times in a program are decided once for it: a program
    // that holds one refusal of a kind, or none.
    void refusals(const Refusals& refusals) {
        refusals_ = refusals;
        layoutsOnCombination_ = refusals.written(8);
        cutsWhileOff_ = refusals.written(8);
        longLeads_ = refusals.written(8);
        g24WhileOff_ = refusals.written(6);
    }
    // A layout was written (the combination machine refuses it).
    bool layoutWritten() const { return layoutWritten_; }
    // The program runs on the combination machine alone, which refuses a layout.
    void layoutsRefused() { layoutsRefused_ = true; }

  private:
    Refusals refusals_{nullptr};
    bool layoutWritten_ = false, layoutsRefused_ = false;
    bool layoutsOnCombination_ = true; // a layout where the combination machine runs the program
    bool cutsWhileOff_ = true;         // a cut while the beam is off (another family's controller)
    bool longLeads_ = true;            // a table-A shape's lead-in longer than half of its I
    bool g24WhileOff_ = true;          // G24 without L (or L0) while the beam is off

    // ---- positioning and repositioning
  public:
    // From numbers of their own: the programs of a seed keep the other forms' statements.
    void positioningRandom(Random* random) { ps_ = random; }

  private:
    bool positioning(int n) const { return ps_ && forms_.positioning && ps_->oneIn(n); }
    std::string positionWords(int x, int y, int fromX, int fromY, bool incremental);
    void positionPunched(std::vector<std::string>& out);
    void positionLaser(std::vector<std::string>& out);
    Random* ps_ = nullptr;

    // ---- punched statements
  public:
    // Drawn from numbers of their own, as the other statements are.
    void punchedRandom(Random* random) { p_ = random; }
    const std::vector<Subprogram>& punchedSubprograms() const { return punchedSubs_; }

  private:
    bool punchedForms() const {
        return forms_.punchedIncremental || forms_.secondReference || forms_.punchedMemories ||
               forms_.toolNumbers || forms_.listsAlone || forms_.punchedSubprograms ||
               forms_.punchedMirrored || forms_.punchedRotated;
    }
    std::string plen(int steps) const {
        if (forms_.noPoint && p_->oneIn(6))
            return std::to_string(steps * (inch_ ? 20 : 50));
        return number(steps * step_);
    }
    std::string ppoint(int x, int y) const { return "X" + plen(x) + " Y" + plen(y); }
    void punchedStatement(std::vector<std::string>& out, int& tool);
    void hitAt(std::vector<std::string>& out, int& tool, int x, int y, int next);
    void punchedIncremental(std::vector<std::string>& out, int& tool);
    void secondReference(std::vector<std::string>& out, int& tool);
    void punchedMemory(std::vector<std::string>& out, int& tool);
    void toolNumber(std::vector<std::string>& out, int& tool);
    bool shiftApart(int& x, int& y, int reach);
    void storeOwnList(std::vector<std::string>& out, int& tool);
    void listReplays(std::vector<std::string>& out, int& tool, int kind);
    void punchedSubprogram(std::vector<std::string>& out, int& tool);
    Random* p_ = nullptr;
    // The punched list 3: its hits about the origin it is replayed under, and its last tool.
    struct ListHit {
        int x, y;
    };
    std::vector<ListHit> ownList_;
    int ownListTool_ = 0;
    int ownListReach_ = 30; // how far its hits and holes stand from its origin, in steps
    bool ownListPattern_ = false;
    // Origins already used for a list's hits: the next ones stand apart, so that no two hits of
    // the same tool meet.
    std::vector<ListHit> shifts_;
    int pMirrorX_ = 0, pMirrorY_ = 0; // the extents G73 last gave in the punched section
    std::vector<Subprogram> punchedSubs_;
    struct PunchedRun {
        bool incremental = false;
        std::vector<ListHit> hits; // about the start (incremental) or the origin (absolute)
        int dx = 0, dy = 0;        // one run, incremental
        int lastTool = 0;          // 0: it changes no tool
    };
    std::vector<PunchedRun> punchedRuns_;

    // ---- M codes and the laser head's tool words
  public:
    // Drawn from numbers of their own, as the other statements are.
    void mcodeRandom(Random* random) { mc_ = random; }
    // A sheet reference between the laser head's statements, from numbers of its own.
    void referenceRandom(Random* random) { ref_ = random; }
    // A G22 in place of a nibbled line, from numbers of its own.
    void lineToPointRandom(Random* random) { g22_ = random; }
    void laserReference(std::vector<std::string>& out);
    // A laser head opened among the punched hits: the turret punch has none.
    bool combinationOnly() const { return combinationOnly_; }
    void mcodesLaserEnd(std::vector<std::string>& out);

  private:
    bool mcode(int n) const { return mc_ && mc_->oneIn(n); }
    void mcodesPunched(std::vector<std::string>& out);
    void mcodesLaser(std::vector<std::string>& out);
    Random* mc_ = nullptr;
    Random* ref_ = nullptr;
    Random* g22_ = nullptr;
    bool combinationOnly_ = false;

    // ---- pattern words on a rounding tie
  public:
    // Drawn from numbers of their own, as the other statements are.
    void tieRandom(Random* random) { t_ = random; }

  private:
    // A pattern's length or angle word as written (len, plen, deg), now and then moved onto a tie
    // of the record's units (0.005 mm, 0.0005 inch, 0.005 degree), just below or just above it
    // (a word with a point only; the head and the kept words go on with the word as drawn).
    std::string tied(const std::string& text, double unit) const;
    std::string tieLen(const std::string& text) const { return tied(text, inch_ ? 0.001 : 0.01); }
    std::string tieDeg(const std::string& text) const { return tied(text, 0.01); }
    Random* t_ = nullptr;
    bool untied_ = false;           // the words are written as drawn
    mutable bool lastTied_ = false; // the last word was moved onto a tie
    bool patternTied_ = false;      // the last punched pattern holds a word on a tie
    bool zeroStepTied_ = false;     // a punched arc of holes stepped by 0 moved onto a tie
    int arcs_ = 0;                  // the laser arcs written

    KeptPunchWords keptPunch_;
    bool headKnown_ = false;
    double hx_ = 0, hy_ = 0;
    bool lastIsPattern_ = false;
    bool afterReplay_ = false;  // the head stands where a list replayed at holes left it
    bool replayedLast_ = false; // the last pattern replayed the list at its holes
    bool listStored_ = false;
    int listTool_ = 0;
    int listEndX_ = 0, listEndY_ = 0;
    // A pattern memory's block; `line`: a line or a move whose X and Y are also a point of the
    // part, so that a recall in G90 stays on it.
    struct Memory {
        bool defined = false, line = false;
        int x = 0, y = 0;
    };
    Memory memories_[6];
    int mirrorX_ = 0, mirrorY_ = 0; // the extents of the last mirrored replays, 0 before
    // A sub-program of the row: its lines, and how one run moves the head (incremental) or where
    // it leaves it (absolute, `known` false when the head's place is not plain).
    struct SubprogramRun {
        bool incremental = false;
        int dx = 0, dy = 0;                         // one run, incremental
        int minX = 0, maxX = 0, minY = 0, maxY = 0; // reach of one run from its start
        bool known = false;
        int x = 0, y = 0;     // where an absolute one leaves the head
        bool runsM97 = false; // its end, or that of a sub-program it calls, is an M97
    };
    std::vector<SubprogramRun> runs_;
    std::vector<Subprogram> subprograms_;
    std::string refusal_;
    std::string punchedRefusal_;
    void repositioned(std::vector<std::string>& out, int steps, bool either);
};

// ---- pattern words on a rounding tie
// ---------------------------------------------------------------------

std::string Writer::tied(const std::string& text, double unit) const {
    if (!forms_.ties || !t_ || untied_ || !t_->oneIn(4) || text.find('.') == std::string::npos)
        return text;
    // Half a unit, a hair below or above it, either way.
    static const double kHalves[] = {0.5, 0.49, 0.51};
    const double offset = kHalves[t_->in(0, 2)] * unit * (t_->oneIn(2) ? 1 : -1);
    lastTied_ = true;
    char number[32];
    std::snprintf(number, sizeof number, "%.6f", std::atof(text.c_str()) + offset);
    std::string tiedText = number;
    tiedText.erase(tiedText.find_last_not_of('0') + 1);
    return tiedText;
}

// A repositioning among the punched hits, which the roads refuse.
constexpr char kPunchedReposition[] = "among the punched hits cannot be carried";

// The clamps moved by a G25 or G27 (`either`; else G27) among the punched hits: the roads refuse
// it (every copy of the part on a sheet would move them again).
void Writer::repositioned(std::vector<std::string>& out, int steps, bool either) {
    out.push_back(std::string(either ? "G25" : "G27") + " X" + number(steps * step_));
    if (punchedRefusal_.empty())
        punchedRefusal_ = kPunchedReposition;
}

// ---- the punched section
// ---------------------------------------------------------------------

std::vector<std::string> Writer::punched() {
    std::vector<std::string> out;
    // Tools 1 RO 10, 2 SQ 5, 3 RE 10 x 4, 4 OB 10 x 5 (in inches a 25th): their widths in steps;
    // tool 5, where the row has it, turns under C.
    const int width[] = {0, 20, 10, 20, 20};
    const int tools = indexShape_ != 0 ? 5 : 4;
    if (forms_.punchedLists && r_.oneIn(3))
        storeList(out);
    int tool = r_.in(1, tools);
    if (forms_.passedBy && !inch_ && other(4))
        out.push_back("G21");
    {
        const int x = xAt(40, 760), y = r_.in(40, 560);
        out.push_back("G90 " + point(x, y) + " T" + std::to_string(tool) + turnWord(tool));
        head(x, y);
    }
    const int count = r_.in(2, 8);
    for (int i = 0; i < count; ++i) {
        machineMove(out, tool);
        if (positioning(4))
            positionPunched(out);

        if (p_ && punchedForms() && p_->oneIn(2))
            punchedStatement(out, tool);

        if (mcode(5))
            mcodesPunched(out);
        // A pattern may start where the one before left the head.
        bool chain = forms_.punchedChains && lastIsPattern_ && headOnPart() && r_.oneIn(3);
        const int x = xAt(60, 740), y = r_.in(60, 540);
        const std::string at = point(x, y);
        int next = tool;
        if (r_.oneIn(3))
            next = r_.in(1, tools);
        const std::string t = next != tool ? " T" + std::to_string(next) : "";
        const int kind = r_.in(0, forms_.nibbling ? 8 : 5);
        // After a list replayed at holes the controller's head stands past its resolution: a
        // line of holes or a nibbled line from it has its first hole beside the head, which
        // often rounds apart from any generated program's (a refused row shows it); the
        // patterns about the head are carried, right after the replay: once a pattern has moved
        // the head on from there, the hole it stands at rounds apart as well (seed 319964).
        if (afterReplay_ && (kind == 2 || kind == 6 || !replayedLast_))
            chain = false;
        // A circle or an arc of the index tool from where a pattern of words on a tie left the
        // head, or from a head near a tie: the generated program may start it elsewhere, and it
        // cannot go hole by hole (a refused row shows it).
        if ((patternTied_ || headNearTie()) && tool == 5 && indexShape_ != 0 &&
            (kind == 1 || kind == 3))
            chain = false;
        // The hit before a pattern, unless the pattern runs on from the head.
        auto hitThere = [&]() {
            if (chain)
                return;
            tool = next;
            if (other(3))
                otherPassed(out);
            out.push_back(at + t + turnWord(tool));
            head(x, y);
            afterReplay_ = false;
        };
        if (kind == 0) {
            tool = next;
            // A hit under a shifted origin is written where the shift puts it back.
            int dx = 0, dy = 0;
            otherBeforeHit(out, dx, dy);
            const bool alone = !t.empty() && forms_.toolAlone && other(3);
            if (alone)
                out.push_back("T" + std::to_string(tool));
            out.push_back((dx != 0 || dy != 0 ? this->at(x - dx, y - dy) : at) + (alone ? "" : t) +
                          turnWord(tool));
            if (dx != 0 || dy != 0)
                out.push_back("G93 X0 Y0");
            head(x, y);
            lastIsPattern_ = afterReplay_ = false;
        } else if (kind == 2 && (chain || (r_.oneIn(2) && !afterReplay_))) {
            // With X and Y words the line starts where the statement before left the head: the
            // words are the grid's I and J to the controller.
            holePattern(out, 28, tool, " " + at);
        } else if (kind >= 1 && kind <= 5) {
            hitThere();
            holePattern(out,
                        kind == 1   ? 26
                        : kind == 2 ? 28
                        : kind == 3 ? 29
                        : kind == 4 ? 36
                                    : 37,
                        tool, "");
        } else {
            // Nibbling with the round tool, its width as P, a pitch the machine takes (8 mm at
            // most, checked under M12).
            const bool check = r_.oneIn(2);
            // (Under M12 not from where a pattern of words on a tie left the head, which a
            // generated program may record elsewhere: the path would go hit by hit.)
            if (!chain || tool != 1 || (check && patternTied_)) {
                out.push_back(at + (tool != 1 ? " T1" : ""));
                head(x, y);
                afterReplay_ = false;
                patternTied_ = false; // the head stands at the hit
            }
            tool = 1;
            if (check)
                out.push_back("M12");
            // (Under M12 its words stay at the resolution: a path whose written words step it
            // otherwise goes hit by hit, which the road refuses under M12 where the hits move
            // farther than the largest pitch; a refused row shows it.)
            untied_ = check;
            nibblePattern(out, kind, width[1]);
            untied_ = false;
            if (check)
                out.push_back("M13");
        }
    }
    if (clampsMoved_ != 0) {
        repositioned(out, -clampsMoved_, false);
        clampsMoved_ = 0;
    }
    // Mostly refused, and 32767 hits where not: seldom.
    if (forms_.countLimits && r_.oneIn(4) && refusals_.written(10))
        countAtLimit(out, tool);
    return out;
}

// ---- punched forms: auto-index turns, lists replayed at holes, kept words, chains, limits
// ---------------------------------------------------------------------

// A C word now and then where the tool turns under it.
std::string Writer::turnWord(int tool) {
    if (tool != 5 || indexShape_ == 0 || !r_.oneIn(2))
        return "";
    return " C" + deg(r_.in(-36, 72) * 5);
}

// A pattern word, left out now and then where the controller keeps one that suits the
// statement (within lo and hi): the value the controller takes.
double Writer::punchWord(std::string& words, Kept& kept, const std::string& letter, double value,
                         const std::string& text, double lo, double hi) {
    // (The words written as drawn take no word the controller keeps from a tie.)
    const bool tied = lastTied_;
    lastTied_ = false;
    const bool suits = kept.set && kept.value >= lo && kept.value <= hi;
    if (forms_.punchedLeaveOut && suits && r_.oneIn(3) && !kept.stale && !(untied_ && kept.tied)) {
        patternTied_ = patternTied_ || kept.tied;
        return kept.value;
    }
    words += " " + letter + text;
    kept = {true, value, false, tied};
    patternTied_ = patternTied_ || tied;
    return value;
}

// A list of hits about the local origin, each replayed at a pattern's holes with W2. Written
// before the first hit: where the controller runs a stored list's blocks too, the first hit
// and its tool follow them.
void Writer::storeList(std::vector<std::string>& out) {
    out.push_back("U2");
    const int n = r_.in(1, 3);
    for (int i = 0; i < n; ++i) {
        const int x = i == 0 ? 0 : r_.in(-30, 30), y = i == 0 ? 0 : r_.in(-30, 30);
        std::string t;
        if (i == 0 || r_.oneIn(3)) {
            listTool_ = r_.in(1, 4);
            t = " T" + std::to_string(listTool_);
        }
        out.push_back(point(x, y) + t);
        listEndX_ = x, listEndY_ = y;
    }
    out.push_back("V2");
    listStored_ = true;
}

// G26, G28, G29, G36 and G37 from where the head stands: with C now and then, or with W2 where a
// list is stored; `xy` the X and Y words of a G28, which the controller reads as the grid's.
void Writer::holePattern(std::vector<std::string>& out, int code, int& tool,
                         const std::string& xy) {
    KeptPunchWords& k = keptPunch_;
    std::string w;
    constexpr double kRadians = M_PI / 180;
    double endX = hx_, endY = hy_;
    patternTied_ = false;
    // The values are drawn first, in a fixed order, then written or left out.
    if (code == 26) {
        const int i = r_.in(10, 60), j = r_.in(0, 36) * 5, kk = r_.in(1, 8);
        const double radius = punchWord(w, k.radius, "I", i, tieLen(len(i)), 10, 80);
        const double start = punchWord(w, k.startAngle, "J", j, tieDeg(deg(j)), -360, 360);
        const double holes = punchWord(w, k.count, "K", kk, std::to_string(kk), 1, 8);
        const double last = (start + (holes - 1) * 360 / holes) * kRadians;
        endX += radius * std::cos(last), endY += radius * std::sin(last);
    } else if (code == 28) {
        const int i = r_.in(20, 60), j = r_.in(0, 72) * 5, kk = r_.in(1, 4);
        const double spacing = punchWord(w, k.spacing, "I", i, tieLen(len(i)), 10, 60);
        const double angle = punchWord(w, k.angle, "J", j, tieDeg(deg(j)), -360, 360);
        const double holes = punchWord(w, k.count, "K", kk, std::to_string(kk), 1, 4);
        endX += holes * spacing * std::cos(angle * kRadians);
        endY += holes * spacing * std::sin(angle * kRadians);
    } else if (code == 29) {
        int i = r_.in(20, 80), j = r_.in(0, 72) * 5, p = r_.in(-12, 12) * 5, kk = r_.in(1, 5);
        // Now and then (a radius drawn on a multiple of 6 steps) 8 holes of 45 degrees the whole
        // way round the hit at the centre, on a radius whose chord the round tool's 20 steps
        // cover: touching holes.
        const bool round = i % 6 == 0;
        if (round)
            i = 14 + i % 13, p = p < 0 ? -45 : 45, kk = 8;
        const double radius = punchWord(w, k.radius, "I", i, tieLen(len(i)), 10, 80);
        const double start = punchWord(w, k.startAngle, "J", j, tieDeg(deg(j)), -360, 360);
        // (The whole way round: its step stays 45 degrees.)
        const double step =
            punchWord(w, k.angleStep, "P", p, round ? deg(p) : tieDeg(deg(p)), -60, 60);
        // The controller keeps that step for an arc of shapes that leaves P out, and records a
        // step of 0 moved onto a tie as 0, which the roads refuse there (seed 711,424).
        zeroStepTied_ = zeroStepTied_ || (k.angleStep.tied && k.angleStep.value == 0.0);
        // A count of up to 8 kept from a circle of holes may take the arc the whole way round too.
        const double holes = punchWord(w, k.count, "K", kk, std::to_string(kk), 1, 8);
        const double last = (start + (holes - 1) * step) * kRadians;
        endX += radius * std::cos(last), endY += radius * std::sin(last);
    } else {
        const int i = r_.in(20, 50), p = r_.in(1, 4), j = r_.in(20, 50), kk = r_.in(1, 3);
        const double pitchI = punchWord(w, k.gridI, "I", i, tieLen(len(i)), 10, 50);
        const double columns = punchWord(w, k.pCount, "P", p, std::to_string(p), 1, 4);
        const double pitchJ = punchWord(w, k.gridJ, "J", j, tieLen(len(j)), 10, 50);
        const double rows = punchWord(w, k.kCount, "K", kk, std::to_string(kk), 1, 3);
        // The zigzag ends at the far row; along the rows only after an odd number of them.
        const bool byRows = code == 36;
        const bool farAlong = static_cast<int>(byRows ? rows : columns) % 2 == 0;
        if (byRows || farAlong)
            endY += rows * pitchJ;
        if (!byRows || farAlong)
            endX += columns * pitchI;
    }
    if (!xy.empty()) {
        // X and Y are the grid's I and J to the controller, in steps as they stand.
        k.gridI = {true, 0}, k.gridJ = {true, 0};
        const std::size_t y = xy.find(" Y");
        k.gridI.value = std::atof(xy.c_str() + 2) / step_;
        k.gridJ.value = std::atof(xy.c_str() + y + 2) / step_;
    }
    const bool replay = forms_.punchedLists && listStored_ && r_.oneIn(3);
    std::string text = "G" + std::to_string(code) + xy + w;
    // A pattern from the head leaves it past the resolution where it stood so.
    afterReplay_ = afterReplay_ || replay;
    replayedLast_ = replay;
    if (replay) {
        text += " W2";
        tool = listTool_;
        endX += listEndX_, endY += listEndY_;
    } else {
        text += turnWord(tool);
        if (code == 26)
            endX = hx_, endY = hy_; // a circle of holes leaves the head at its centre
    }
    out.push_back(text);
    head(endX, endY);
    lastIsPattern_ = true;
}

// G69 or G79 along a line, G68 or G78 along an arc, with the round tool: its width as P.
void Writer::nibblePattern(std::vector<std::string>& out, int kind, int width) {
    KeptPunchWords& k = keptPunch_;
    // Where a pattern of words on a tie left the head, the controller's head stands off the
    // drawn place.
    const bool headTied = patternTied_;
    patternTied_ = false;
    constexpr double kRadians = M_PI / 180;
    std::string w;
    const int q = r_.in(4, 14);
    std::string code;
    if (kind == 6) {
        code = r_.oneIn(3) ? "G79" : "G69";
        const int i = r_.in(-100, 100) * 2 + 1, j = r_.in(0, 72) * 5;
        const Kept keptLength = k.length, keptAngle = k.angle;
        const double length = punchWord(w, k.length, "I", i, tieLen(len(i)), -201, 201);
        const double angle = punchWord(w, k.angle, "J", j, tieDeg(deg(j)), -360, 360);
        // Now and then a G22 of that length from the hit before it along an axis, short of its
        // point by J: the controller's G79 of the line, whose own words it leaves as they were.
        // Its X and Y are the grids' I and J to the controller, which the next grid then gives.
        const bool onGrid =
            std::fabs(hx_ - std::round(hx_)) < 1e-9 && std::fabs(hy_ - std::round(hy_)) < 1e-9;
        // (Not from a head a pattern of words on a tie left: the line to the point runs a hair off
        // the axis, which the road carries as its G79 or hit by hit, as rows show, but hit by hit
        // under M12 may move past the largest pitch, which the drawing does not work out.)
        if (forms_.lineToPoint && g22_ && onGrid && !headTied && g22_->oneIn(4)) {
            const int axis = g22_->in(0, 3), reach = std::abs(i);
            // (A line of 1 is never short: it has no whole step to leave out.)
            const int short_ = g22_->oneIn(2) || reach < 2 ? 0 : g22_->in(1, reach - 1);
            const int ux = axis == 0 ? 1 : (axis == 2 ? -1 : 0);
            const int uy = axis == 1 ? 1 : (axis == 3 ? -1 : 0);
            // (On the whole steps: the drawn head may stand a hair below one.)
            const double px = std::round(hx_) + ux * reach, py = std::round(hy_) + uy * reach;
            code = "G22";
            w = " X" + len(static_cast<int>(px)) + " Y" + len(static_cast<int>(py)) + " J" +
                len(short_);
            k.length = keptLength;
            k.angle = keptAngle;
            k.gridI = {true, px, false}, k.gridJ = {true, py, false};
            hx_ = px - ux * short_, hy_ = py - uy * short_;
        } else {
            hx_ += length * std::cos(angle * kRadians), hy_ += length * std::sin(angle * kRadians);
        }
    } else {
        code = r_.oneIn(2) ? "G78" : "G68";
        const int i = r_.in(20, 80), j = r_.in(0, 72) * 5;
        const int kk = r_.in(-36, 36) * 5 + (r_.oneIn(2) ? 0 : 2);
        const double radius = punchWord(w, k.radius, "I", i, tieLen(len(i)), 20, 80);
        const double start = punchWord(w, k.startAngle, "J", j, tieDeg(deg(j)), -360, 360);
        const double arc = punchWord(w, k.arcAngle, "K", kk, tieDeg(deg(kk)), -180, 182);
        hx_ += radius * std::cos((start + arc) * kRadians);
        hy_ += radius * std::sin((start + arc) * kRadians);
    }
    punchWord(w, k.toolWidth, "P", width, len(width), width, width);
    punchWord(w, k.pitch, "Q", q, tieLen(len(q)), 4, 14);
    out.push_back(code + w);
    lastIsPattern_ = true;
    replayedLast_ = false;
}

// A count at the 16-bit limit of the controller's records, which it takes, or just beyond it,
// which it refuses: the last punched statement, from a hit of the round tool.
void Writer::countAtLimit(std::vector<std::string>& out, int& tool) {
    const int x = r_.in(200, 600), y = r_.in(200, 400);
    out.push_back(point(x, y) + (tool != 1 ? " T1" : ""));
    tool = 1;
    // Mostly beyond: refused at once, where a count the controller takes punches 32767 hits.
    const bool beyond = !r_.oneIn(3);
    switch (r_.in(0, 3)) {
    case 0:
        out.push_back("G26 I" + len(r_.in(10, 60)) + " J0 K" + (beyond ? "32768" : "32767"));
        break;
    case 1: {
        // 32767 holes go round many times about the hit at the centre, touching or with
        // material between them.
        const char* counts[] = {"-32768", "32768", "-32768", "-32769"};
        const int i = r_.in(10, 60);
        const int j = r_.in(0, 72) * 5;
        const int p = r_.in(1, 12) * 5;
        const std::string k = beyond ? counts[r_.in(0, 3)] : "32767";
        out.push_back("G29 I" + len(i) + " J" + deg(j) + " P" + deg(p) + " K" + k);
        break;
    }
    case 2:
        // Only beyond: a line of 32767 holes runs off the sheet.
        out.push_back("G28 I" + len(r_.in(10, 60)) + " J" + deg(r_.in(0, 72) * 5) + " K32768");
        break;
    default:
        // P and K count the steps: one more hole than the word.
        out.push_back(std::string(r_.oneIn(2) ? "G36" : "G37") + " I" + len(r_.in(20, 50)) +
                      (r_.oneIn(2) ? " P32767 J" + len(r_.in(20, 50)) + " K1"
                                   : " P1 J" + len(r_.in(20, 50)) + " K32767"));
        break;
    }
    headKnown_ = false;
    lastIsPattern_ = true;
    countAtLimit_ = true;
}

// ---- the laser head's section
// ----------------------------------------------------------------

void Writer::move(std::vector<std::string>& out) {
    x_ = xAt(0, 800), y_ = r_.in(0, 600), known_ = true;
    out.push_back(gWord(0) + point(x_, y_) + feedOff());
    lastIsShape_ = false;
}

void Writer::line(std::vector<std::string>& out) {
    const int x = xAt(0, 800), y = r_.in(0, 600);
    const int axes = r_.in(0, 3);
    std::string words;
    if (axes != 1)
        words += " X" + len(x), x_ = x;
    if (axes != 2)
        words += " Y" + len(y), y_ = y;
    if (axes == 1 || axes == 2)
        known_ = false; // the other axis is where the head stood, which may be unknown
    else
        known_ = true;
    out.push_back(gWord(1) + words.substr(1) + feed());
    lastIsShape_ = false;
}

void Writer::arc(std::vector<std::string>& out) {
    if (!known_)
        return move(out);
    // The centre at a right triangle's offset from the start, the end at another one of the
    // same circle.
    const int k = r_.in(2, 16);
    const Offset from = kOnCircle[r_.in(0, 11)];
    const Offset to = kOnCircle[r_.in(0, 11)];
    const int cx = x_ - from.x * k, cy = y_ - from.y * k;
    const int ex = cx + to.x * k, ey = cy + to.y * k;
    const bool ccw = r_.oneIn(2);
    std::string text = gWord(ccw ? 3 : 2) + point(ex, ey);
    if (r_.oneIn(3) && (ex != x_ || ey != y_)) {
        // By radius: a negative R takes the long way round.
        const double a0 = std::atan2(from.y, from.x), a1 = std::atan2(to.y, to.x);
        double sweep = ccw ? a1 - a0 : a0 - a1;
        while (sweep <= 0)
            sweep += 2 * M_PI;
        if (std::fabs(sweep - M_PI) < 1e-9)
            return move(out); // half a circle by radius has two centres
        text += " R" + len(sweep > M_PI ? -5 * k : 5 * k);
    } else {
        text += " I" + len(cx - x_) + " J" + len(cy - y_);
    }
    out.push_back(text + feed());
    ++arcs_;
    x_ = ex, y_ = ey;
    lastIsShape_ = false;
}

void Writer::shape(std::vector<std::string>& out, bool defineOnly) {
    const int statement = 111 + r_.in(0, 5);
    const std::string at = defineOnly ? "" : point(xAt(40, 760), r_.in(40, 560)) + " ";
    const int sign = r_.oneIn(8) && statement <= 114 ? -1 : 1;
    std::string words;
    switch (statement) {
    case 111: {
        const int i = r_.in(8, 80), j = r_.in(8, 60);
        words = "I" + len(sign * i) + " J" + len(j);
        if (r_.oneIn(2))
            words += " K" + deg(r_.in(-18, 18) * 5);
        if (r_.oneIn(2)) {
            const int corner = r_.in(1, std::min(i, j) / 4);
            words += (r_.oneIn(2) ? " R" : " C") + len(r_.oneIn(4) ? -corner : corner);
            if (r_.oneIn(3))
                words += " H" + len(std::max(1, corner / 2));
        }
        break;
    }
    case 112: {
        const int i = r_.in(6, 60);
        words = "I" + len(sign * i);
        if (r_.oneIn(2))
            words += " J" + len(r_.in(2, std::max(2, i - 2)));
        if (r_.oneIn(3))
            words += " K" + deg(r_.in(0, 36) * 5);
        break;
    }
    case 113:
        words = "I" + len(sign * r_.in(8, 60)) + " J" + len(r_.in(4, 40));
        break;
    case 114: {
        const int i = r_.in(10, 60);
        words = "I" + len(sign * i) + " J" + std::to_string(r_.in(3, 8));
        if (r_.oneIn(2))
            words += " K" + deg(r_.in(-18, 18) * 5);
        if (r_.oneIn(3)) {
            const int corner = r_.in(1, std::max(1, i / 6));
            words += (r_.oneIn(2) ? " R" : " C") + len(r_.oneIn(4) ? -corner : corner);
            if (r_.oneIn(3))
                words += " H" + len(std::max(1, corner / 2));
        }
        break;
    }
    case 115:
        words = "I" + deg(r_.in(3, 18) * 10) + " J" + len(r_.in(4, 16)) + " K" +
                deg(r_.in(0, 36) * 5) + " R" + len(r_.in(30, 80));
        break;
    default:
        words = "I" + deg(r_.in(3, 18) * 10) + " J" + len(r_.in(4, 16)) + " R" + len(r_.in(30, 80));
        break;
    }
    if (forms_.shapes && r_.oneIn(5))
        words += " Q" + len(r_.in(2, 8));
    // ComboGen writes an arc shape's A as 0, as its word table asks: an A is asked on the others.
    if (statement <= 114 && r_.oneIn(5))
        words += " A" + std::to_string(r_.in(1, 5));
    out.push_back("G" + std::to_string(statement) + " " + at + words + feedOff());
    shapeDefined_ = true;
    lastShape_ = statement;
    // A shape's I, J and K are the pattern words of the controller too (an arc shape's I of 130
    // degrees would step a line of shapes off the sheet): the next pattern gives all its words.
    patternsWritten_ = false;
    lastIsShape_ = !defineOnly;
    known_ = false;
}

void Writer::pattern(std::vector<std::string>& out, bool allWords) {
    if (!shapeDefined_)
        shape(out, true);
    const int kind = r_.in(0, 4);
    const bool full = allWords || !patternsWritten_;
    auto word = [&](const std::string& text) { return full || !leftOut() ? " " + text : ""; };
    std::string text;
    if (full || !r_.oneIn(6))
        text = " " + point(xAt(120, 680), r_.in(120, 480));
    auto count = [&](int lo, int hi) { return std::to_string(r_.in(lo, hi)); };
    switch (kind) {
    case 0: { // a circle
        std::string k = count(1, 8);
        if (forms_.oddCounts && r_.oneIn(4))
            k = r_.oneIn(3) ? "0" : r_.oneIn(2) ? "7" : "11";
        text = "G126" + text + word("I" + tieLen(len(r_.in(10, 80)))) +
               word("J" + tieDeg(deg(r_.in(-36, 36) * 5))) + word("K" + k);
        break;
    }
    case 1: { // a line
        auto countWord = [&](const std::string& k) {
            const std::string w = word(k);
            return w.empty() && countAtLimit_ ? " " + k : w;
        };
        text = "G128" + text + word("I" + tieLen(len(r_.in(10, 40)))) +
               word("J" + tieDeg(deg(r_.in(0, 72) * 5))) + countWord("K" + count(1, 5));
        break;
    }
    case 2: { // an arc
        int p = r_.in(-12, 12) * 5, k = r_.in(1, 6);
        if (forms_.oddCounts && r_.oneIn(4)) {
            if (r_.oneIn(3))
                k = 0;
            else
                k = -k, p = -std::abs(p);
        }
        // (Its own step of 0 is not moved onto a tie, nor left out after a punched one moved so:
        // the controller records it as 0, which the roads refuse; a refused row shows it.)
        const std::string step = "P" + (p != 0 ? tieDeg(deg(p)) : deg(p));
        text = "G129" + text + word("I" + tieLen(len(r_.in(10, 80)))) +
               word("J" + tieDeg(deg(r_.in(0, 72) * 5))) +
               (zeroStepTied_ ? " " + step : word(step)) + word("K" + std::to_string(k));
        break;
    }
    default: { // a grid
        text = std::string(kind == 3 ? "G136" : "G137") + text +
               word("I" + tieLen(len(r_.in(10, 40)))) + word("J" + tieLen(len(r_.in(10, 40)))) +
               word("P" + count(1, 4)) + word("K" + count(1, 3));
        // (Not its angle: the generators write it to 0.01 degree, and the road refuses a grid
        // that an angle past it turns otherwise; a refused row shows it.)
        if (r_.oneIn(3))
            text += " Q" + deg(r_.in(-18, 18) * 5);
        break;
    }
    }
    out.push_back(text + feedOff());
    patternsWritten_ = true;
    lastIsShape_ = false;
    known_ = false;
}

void Writer::passedOver(std::vector<std::string>& out) {
    switch (r_.in(0, 5)) {
    case 0:
        out.push_back("G04 X" + number(r_.in(1, 8) * 0.25));
        return; // a dwell leaves the last record as it was
    case 1:
        out.push_back("G72 " + point(xAt(0, 800), r_.in(0, 600)));
        known_ = false;
        break;
    case 2:
        out.push_back("G90");
        return;
    case 3:
        // The controller's beam comes on with P, goes off with P0.
        beamOff_ = r_.oneIn(3);
        out.push_back(beamOff_ ? "G31 P0 Q1" : "G31 P1 Q1");
        return;
    case 4:
        // A mark leaves a record of its own.
        if (inch_ && !forms_.inchLaserMarks)
            return;
        out.push_back("G70 " + point(xAt(0, 800), r_.in(0, 600)));
        known_ = false;
        lastIsShape_ = false;
        return;
    default: {
        if (!forms_.g24)
            return;
        // Without L (or with L0) while the beam is off the controller stops (334), and the road
        // must refuse it: seldom.
        const bool withL = beamOff_ && !g24WhileOff_;
        const bool bare = r_.oneIn(3) && !withL;
        out.push_back(bare ? std::string("G24")
                           : "G24 S" + std::to_string(r_.in(5, 30) * 100) + " P" +
                                 std::to_string(r_.in(1, 20) * 50) + " Q" +
                                 std::to_string(r_.in(1, 10) * 10) + " R" +
                                 number(r_.in(1, 8) * 0.25) + " L" +
                                 std::to_string(r_.in(withL ? 1 : 0, 2)));
        return;
    }
    }
}

void Writer::incremental(std::vector<std::string>& out) {
    if (!known_)
        move(out);
    out.push_back("G91");
    const int count = r_.in(1, 3);
    for (int i = 0; i < count; ++i) {
        const int dx = r_.in(-100, 100), dy = r_.in(-100, 100);
        if (x_ + dx < 0 || x_ + dx > xMax_ || y_ + dy < 0 || y_ + dy > 600)
            continue;
        out.push_back(gWord(r_.oneIn(3) ? 0 : 1) + "X" + len(dx) + " Y" + len(dy));
        x_ += dx, y_ += dy;
    }
    out.push_back("G90");
    lastIsShape_ = false;
}

void Writer::macro(std::vector<std::string>& out) {
    out.push_back("U1");
    // A stored macro runs where the part leaves the controller's modal move: each copy starts
    // with its own G word.
    modal_ = -1;
    move(out);
    const int count = r_.in(1, 4);
    for (int i = 0; i < count; ++i)
        statement(out, true);
    out.push_back("V1");
    out.push_back("W1");
    out.push_back("G93 " + point(r_.in(0, 100), r_.in(0, 100)));
    out.push_back("W1");
    out.push_back("G93 X0 Y0");
    known_ = false;
    lastIsShape_ = false;
}

void Writer::statement(std::vector<std::string>& out, bool inMacro) {
    switch (r_.in(0, 13)) {
    case 0:
        return move(out);
    case 1:
    case 2:
        return line(out);
    case 3:
        if (!forms_.arcs)
            return line(out);
        arc(out);
        // An arc on from the arc before, the same G word again or none.
        if (r_.oneIn(3))
            arc(out);
        return;
    case 4:
        if (!forms_.beamOff || inMacro)
            return line(out);
        out.push_back(beamOff_ ? "M103" : "M104");
        beamOff_ = !beamOff_;
        return;
    case 5:
    case 6:
        return forms_.shapes ? shape(out, r_.oneIn(6)) : line(out);
    case 7:
        if (forms_.repeats && lastIsShape_ && !inMacro) {
            if (forms_.passedOver && r_.oneIn(3))
                out.push_back("G04 X" + number(r_.in(1, 4) * 0.5));
            out.push_back("G" + std::to_string(lastShape_) + " " +
                          point(xAt(40, 760), r_.in(40, 560)));
            return;
        }
        return line(out);
    case 8:
    case 9:
        return forms_.patterns ? pattern(out, inMacro) : line(out);
    case 10:
        if (forms_.passedOver && !inMacro)
            return passedOver(out);
        return line(out);
    case 11:
        if (forms_.incremental && !inMacro && r_.oneIn(2))
            return incremental(out);
        if (forms_.macros && !inMacro)
            return macro(out);
        return line(out);
    case 12:
        if (forms_.compensation)
            return compensation(out);
        return line(out);
    case 13:
        if (forms_.conditions && r_.oneIn(2))
            return condition(out);
        if (forms_.feedsOff && r_.oneIn(2)) {
            // A feed alone: the next cut takes it.
            out.push_back(feedWord());
            return;
        }
        return line(out);
    default:
        return line(out);
    }
}

std::vector<std::string> Writer::laser() {
    std::vector<std::string> out;
    move(out);
    const int count = r_.in(3, 16);
    for (int i = 0; i < count; ++i) {
        if (other(4))
            otherLaser(out);
        if (mcode(5))
            mcodesLaser(out);
        if (positioning(5))
            positionLaser(out);
        if (replays() && r_.oneIn(7))
            replay(out);
        else
            statement(out, false);
        laserReference(out);
    }
    // Every program cuts: the last statement is a line with the beam on.
    if (beamOff_)
        out.push_back("M103");
    move(out);
    line(out);
    comments(out);
    return out;
}

// G92 now and then: the controller takes its X and Y as where the head stands and clears the
// local origin; a cut from the head starts there.
void Writer::laserReference(std::vector<std::string>& out) {
    if (!forms_.laserReference || !ref_ || !ref_->oneIn(10))
        return;
    const int x = ref_->in(0, 800) * xMax_ / 800, y = ref_->in(0, 600);
    if (ref_->oneIn(4)) {
        out.push_back("G92 X" + number(x * step_));
        x_ = x;
        known_ = false;
    } else {
        out.push_back("G92 " + at(x, y));
        // A shape's repeat may still follow, which moves the head without telling.
        x_ = x, y_ = y, known_ = !lastIsShape_;
    }
}

// ---- the laser head's plain forms
// -------------------------------------------------------------

// A feed on a block that is not a line or an arc: the controller keeps it for the next cut.
std::string Writer::feedOff() {
    if (!forms_.feedsOff || !r_.oneIn(6))
        return "";
    return " " + feedWord();
}

// The G word of a move, left out now and then where the controller's modal move is the same:
// the block then starts with its first coordinate.
std::string Writer::gWord(int code) {
    const bool same = modal_ == code;
    modal_ = code;
    if (forms_.modalMoves && same && r_.oneIn(3))
        return "";
    return "G0" + std::to_string(code) + " ";
}

// A side of the cutter compensation (with or without its D word) or its end, and a cut under
// it: a line, an arc, a shape or a pattern of shapes.
void Writer::compensation(std::vector<std::string>& out) {
    const int code = 40 + r_.in(0, 2);
    std::string text = "G" + std::to_string(code);
    if (code != 40 && r_.oneIn(2))
        text += " D" + (r_.oneIn(3) ? number(r_.in(1, 9)) : std::to_string(r_.in(1, 9)));
    out.push_back(text);
    switch (r_.in(0, 3)) {
    case 0:
        return line(out);
    case 1:
        return forms_.arcs ? arc(out) : line(out);
    case 2:
        return forms_.shapes ? shape(out, false) : line(out);
    default:
        return forms_.patterns ? pattern(out, false) : line(out);
    }
}

// A cutting condition of the FS controller between two contours: the next cut pierces (a rapid
// move to its start, or a shape).
void Writer::condition(std::vector<std::string>& out) {
    const std::string e = "E" + std::to_string(r_.in(1, 10));
    if (r_.oneIn(3)) {
        // On the rapid move itself, which selects it as a block of its own does.
        move(out);
        out.back() += " " + e;
        return;
    }
    out.push_back(e);
    if (forms_.shapes && r_.oneIn(3))
        return shape(out, false);
    move(out);
}

// Comments after the words of a block and on lines of their own; their text holds letters and
// numbers a reader could take for words.
void Writer::comments(std::vector<std::string>& out) {
    if (!forms_.comments)
        return;
    static const char* const kText[] = {
        "CONTOUR", "PIERCE AT X10 Y20", "E2 F1200",    "G01 LEAD IN",
        "HOLE 3",  "M104 OFF",          "PART 1 OF 3", "I5 J5 R2"};
    std::vector<std::string> with;
    for (const std::string& l : out) {
        if (r_.oneIn(14))
            with.push_back(std::string("(") + kText[r_.in(0, 7)] + ")");
        with.push_back(r_.oneIn(10) ? l + " (" + kText[r_.in(0, 7)] + ")" : l);
    }
    out = std::move(with);
}

// ---- replays of the laser head's statements
// -------------------------------------------------------

namespace {
bool onPart(int x, int y) {
    return x >= 0 && x <= 800 && y >= 0 && y <= 600;
}
} // namespace

void Writer::replay(std::vector<std::string>& out) {
    switch (r_.in(0, 9)) {
    case 0:
    case 1:
    case 2:
        if (forms_.memories)
            return recall(&Writer::memory, out);
        break;
    case 3:
    case 4:
    case 5:
        if (forms_.subprograms)
            return recall(&Writer::subprogramCall, out);
        break;
    case 6:
    case 7:
        if (forms_.mirrored)
            return mirroredReplay(out);
        break;
    case 8:
        if (forms_.layouts && (!layoutsRefused_ || layoutsOnCombination_))
            return layout(out);
        break;
    default:
        // The road refuses the whole part for it: seldom.
        if (forms_.rotated && r_.oneIn(2))
            return rotatedReplay(out);
        if (forms_.mirrored)
            return mirroredReplay(out);
        break;
    }
    statement(out, false);
}

// A pattern memory: A keeps the rest of its block and runs it, B runs it again. In G91 the kept
// block steps on from where the head stands at each recall; in G90 it goes back to its point.
void Writer::memory(std::vector<std::string>& out) {
    const int n = r_.in(1, 5);
    const std::string number = std::to_string(n);
    Memory& m = memories_[n];
    if (m.defined && m.line && r_.oneIn(2)) {
        // A memory kept earlier, recalled in G90 (to its point) or in G91 (a step of its X, Y).
        if (known_ && onPart(x_ + m.x, y_ + m.y) && (r_.oneIn(2) || !onPart(m.x, m.y))) {
            out.push_back("G91");
            out.push_back("B" + number);
            out.push_back("G90");
            x_ += m.x, y_ += m.y;
            lastIsShape_ = false;
            return;
        }
        if (onPart(m.x, m.y)) {
            out.push_back("B" + number);
            x_ = m.x, y_ = m.y, known_ = true;
            lastIsShape_ = false;
            return;
        }
    }
    if (r_.oneIn(2)) {
        // In G90: back to the kept point from elsewhere, once or twice.
        x_ = r_.in(0, 800), y_ = r_.in(0, 600), known_ = true;
        out.push_back("A" + number +
                      (r_.oneIn(4) ? " G00 " + point(x_, y_) : " G01 " + point(x_, y_) + feed()));
        m = Memory{true, true, x_, y_};
        const int recalls = r_.in(1, 2);
        for (int i = 0; i < recalls; ++i) {
            r_.oneIn(2) ? move(out) : line(out);
            out.push_back("B" + number);
            x_ = m.x, y_ = m.y, known_ = true;
        }
        lastIsShape_ = false;
        return;
    }
    // In G91: a line, a move, an arc or a shape, stepped on at each recall.
    if (!known_)
        move(out);
    int recalls = r_.in(1, 3);
    std::string block;
    int dx = 0, dy = 0;
    bool line = true;
    const int kind = r_.in(0, 6);
    if (kind <= 3) {
        dx = r_.in(-60, 60), dy = r_.in(-60, 60);
        block = std::string(kind == 3 ? "G00" : "G01") + " X" + len(dx) + " Y" + len(dy) +
                (kind == 3 ? "" : feed());
    } else if (kind == 4) {
        const int k = r_.in(2, 8);
        const Offset from = kOnCircle[r_.in(0, 11)];
        const Offset to = kOnCircle[r_.in(0, 11)];
        dx = (to.x - from.x) * k, dy = (to.y - from.y) * k;
        block = std::string(r_.oneIn(2) ? "G03" : "G02") + " X" + len(dx) + " Y" + len(dy) + " I" +
                len(-from.x * k) + " J" + len(-from.y * k) + feed();
        line = false;
    } else if (kind == 5) {
        dx = r_.in(-60, 60), dy = r_.in(-60, 60);
        block = "G112 X" + len(dx) + " Y" + len(dy) + " I" + len(r_.in(4, 20));
        line = false;
    } else {
        // A circle or a line of the shape defined last, with all its words.
        if (!shapeDefined_)
            shape(out, true);
        dx = r_.in(-60, 60), dy = r_.in(-60, 60);
        block = r_.oneIn(2) ? "G126 X" + len(dx) + " Y" + len(dy) + " I" + len(r_.in(10, 30)) +
                                  " J" + deg(r_.in(0, 72) * 5) + " K" + std::to_string(r_.in(1, 6))
                            : "G128 X" + len(dx) + " Y" + len(dy) + " I" + len(r_.in(10, 20)) +
                                  " J" + deg(r_.in(0, 72) * 5) + " K" + std::to_string(r_.in(1, 3));
        line = false;
    }
    // As many recalls as keep the head on the part.
    while (recalls > 0 && !onPart(x_ + (recalls + 1) * dx, y_ + (recalls + 1) * dy))
        --recalls;
    if (!onPart(x_ + dx, y_ + dy))
        return statement(out, false);
    out.push_back("G91");
    out.push_back("A" + number + " " + block);
    for (int i = 0; i < recalls; ++i)
        out.push_back("B" + number);
    out.push_back("G90");
    x_ += (recalls + 1) * dx, y_ += (recalls + 1) * dy;
    m = Memory{true, line, dx, dy};
    if (kind == 5) {
        // A shape leaves the head where the controller puts it.
        known_ = false;
        shapeDefined_ = true;
        lastShape_ = 112;
        patternsWritten_ = false;
    } else if (kind == 6) {
        known_ = false;
        patternsWritten_ = true;
    }
    lastIsShape_ = false;
}

// A list stored between U and V from a move and statements of every kind.
void Writer::storedList(std::vector<std::string>& out, int list) {
    out.push_back("U" + std::to_string(list));
    // The list runs under the modal move of wherever it is replayed: its first move gives its G.
    modal_ = -1;
    move(out);
    const int count = r_.in(1, 4);
    for (int i = 0; i < count; ++i)
        statement(out, true);
    // An absolute sub-program of the row called from the list: it leaves the head where it says.
    // One that runs an M97 is left out: the list keeps it, and the road refuses an M97 outside a
    // sub-program (325).
    if (forms_.listCalls)
        for (std::size_t i = 0; i < runs_.size(); ++i)
            if (!runs_[i].incremental && !runs_[i].runsM97 && r_.oneIn(3)) {
                out.push_back("M98 P" + subprograms_[i].first);
                x_ = runs_[i].x, y_ = runs_[i].y, known_ = runs_[i].known;
                break;
            }
    out.push_back("V" + std::to_string(list));
}

// After a replay the head stands where the controller leaves it; a shape defined in the list is
// left out of what the next pattern may take, and the next pattern gives all its words.
void Writer::afterReplay(bool shapeDefined) {
    known_ = false;
    modal_ = -1; // the replayed lines leave the modal move of their last block
    lastIsShape_ = false;
    patternsWritten_ = false;
    shapeDefined_ = shapeDefined;
}

// G73: the list mirrored about half the extents X (Q2), Y (Q3) or both (Q4).
void Writer::mirroredReplay(std::vector<std::string>& out) {
    const bool shapeDefined = shapeDefined_;
    const std::string list = std::to_string(r_.in(2, 5));
    storedList(out, std::stoi(list));
    if (r_.oneIn(2))
        out.push_back("W" + list);
    const int count = r_.in(1, 3);
    for (int i = 0; i < count; ++i) {
        const int q = r_.in(2, 4);
        std::string text = "G73 Q" + std::to_string(q);
        // Extents that keep the mirrored part near the part's own place; an extent given before
        // is kept by the controller and may be left out.
        if (q != 3 && (mirrorX_ == 0 || !r_.oneIn(3)))
            mirrorX_ = r_.in(700, 800), text += " X" + len(mirrorX_);
        if (q != 2 && (mirrorY_ == 0 || !r_.oneIn(3)))
            mirrorY_ = r_.in(500, 600), text += " Y" + len(mirrorY_);
        out.push_back(text + " W" + list);
    }
    afterReplay(shapeDefined);
}

// G77: the list turned about a centre. The controller turns each statement's point but not a
// line's end nor an arc's centre; the road refuses the part.
void Writer::rotatedReplay(std::vector<std::string>& out) {
    const bool shapeDefined = shapeDefined_;
    const std::string list = std::to_string(r_.in(2, 5));
    storedList(out, std::stoi(list));
    std::string text = "G77 J" + deg(r_.in(1, 35) * 10);
    if (r_.oneIn(2))
        text += " " + point(r_.in(0, 800), r_.in(0, 600));
    out.push_back(text + " W" + list);
    refusal_ = "rotated replay (G77)";
    afterReplay(shapeDefined);
}

// G98 sets the layout of parts, G75 replays the list along its rows, G76 along its columns.
void Writer::layout(std::vector<std::string>& out) {
    const bool shapeDefined = shapeDefined_;
    const std::string list = std::to_string(r_.in(2, 5));
    const int arcs = arcs_;
    const std::size_t from = out.size();
    storedList(out, std::stoi(list));
    // An arc replayed at a pitch past the resolution may be recorded with its ends at two radii
    // farther apart than a generated arc's may be (a refused row shows it): the pitches of a
    // layout of arcs, or of a sub-program's lines, are written as drawn.
    const bool untied = untied_;
    untied_ = untied_ || arcs_ != arcs ||
              std::any_of(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                          [](const std::string& l) { return l.rfind("M98", 0) == 0; });
    const bool rows = r_.oneIn(2);
    // A layout of no part along its rows is refused (196).
    const int p = r_.in(rows ? 1 : 0, 3), k = r_.in(rows ? 0 : 1, 2);
    // The first part's place: the part's zero point moves with it for the rest of the program.
    const std::string at = r_.oneIn(3) ? point(r_.in(0, 40), r_.in(0, 40)) : "X0 Y0";
    out.push_back("G98 " + at + " I" + tieLen(len(r_.in(40, 300))) + " J" +
                  tieLen(len(r_.in(40, 300))) + " P" + std::to_string(p) + " K" +
                  std::to_string(k));
    untied_ = untied;
    out.push_back((rows ? "G75 W" : "G76 W") + list);
    layoutWritten_ = true;
    afterReplay(shapeDefined);
}

// M98 or M96 calls a sub-program L times (once without L, not at all with L0): one of the row's
// own, written here or earlier. An incremental one steps on at each run; an absolute one cuts
// the same again.
void Writer::subprogramCall(std::vector<std::string>& out) {
    std::size_t which = subprograms_.size();
    if (!subprograms_.empty() && r_.oneIn(2))
        which = static_cast<std::size_t>(r_.in(0, static_cast<int>(subprograms_.size()) - 1));
    if (which < runs_.size() && runs_[which].incremental && !known_)
        move(out);
    const bool shapeDefined = shapeDefined_;
    if (which == subprograms_.size()) {
        std::vector<std::string> body;
        SubprogramRun run;
        run.incremental = r_.oneIn(2);
        if (run.incremental) {
            if (!known_)
                move(out);
            body.push_back("G91");
            const int count = r_.in(1, 4);
            for (int i = 0; i < count; ++i) {
                const int sx = x_ + run.dx, sy = y_ + run.dy;
                int dx, dy;
                std::string text;
                if (r_.oneIn(3)) {
                    const int k = r_.in(2, 8);
                    const Offset from = kOnCircle[r_.in(0, 11)];
                    const Offset to = kOnCircle[r_.in(0, 11)];
                    dx = (to.x - from.x) * k, dy = (to.y - from.y) * k;
                    text = std::string(r_.oneIn(2) ? "G03" : "G02") + " X" + len(dx) + " Y" +
                           len(dy) + " I" + len(-from.x * k) + " J" + len(-from.y * k) + feed();
                } else {
                    dx = r_.in(-80, 80), dy = r_.in(-80, 80);
                    const bool rapid = r_.oneIn(4);
                    text = std::string(rapid ? "G00" : "G01") + " X" + len(dx) + " Y" + len(dy) +
                           (rapid ? "" : feed());
                }
                if (!onPart(sx + dx, sy + dy))
                    continue;
                body.push_back(text);
                run.dx += dx, run.dy += dy;
                run.minX = std::min(run.minX, run.dx), run.maxX = std::max(run.maxX, run.dx);
                run.minY = std::min(run.minY, run.dy), run.maxY = std::max(run.maxY, run.dy);
            }
            body.push_back("G90");
        } else {
            const int savedX = x_, savedY = y_;
            const bool savedKnown = known_, savedLastIsShape = lastIsShape_;
            const bool savedPatterns = patternsWritten_;
            const int savedShape = lastShape_;
            modal_ = -1; // a sub-program runs under the modal move of wherever it is called
            move(body);
            const int count = r_.in(1, 4);
            for (int i = 0; i < count; ++i)
                statement(body, true);
            run.known = known_, run.x = x_, run.y = y_;
            // A sub-program that calls an absolute one of the row before its end.
            for (std::size_t i = 0; i < runs_.size(); ++i)
                if (!runs_[i].incremental && r_.oneIn(3)) {
                    body.push_back("M98 P" + subprograms_[i].first);
                    run.known = runs_[i].known, run.x = runs_[i].x, run.y = runs_[i].y;
                    run.runsM97 = runs_[i].runsM97;
                    break;
                }
            x_ = savedX, y_ = savedY, known_ = savedKnown, lastIsShape_ = savedLastIsShape;
            patternsWritten_ = savedPatterns, lastShape_ = savedShape;
            shapeDefined_ = shapeDefined;
        }
        const bool m97 = r_.oneIn(3);
        body.push_back(m97 ? "M97" : "M99");
        run.runsM97 = run.runsM97 || m97;
        // Numbers of four digits, apart for each sub-program of the row.
        const std::string number =
            std::to_string(1000 + r_.in(0, 8) * 1000 + static_cast<int>(subprograms_.size()));
        subprograms_.emplace_back(number, body);
        runs_.push_back(run);
    }
    const SubprogramRun& run = runs_[which];
    int repeat = r_.oneIn(5) ? 0 : r_.in(1, 3);
    const auto fits = [&](int times) {
        for (int i = 0; i < times; ++i)
            if (!onPart(x_ + i * run.dx + run.minX, y_ + i * run.dy + run.minY) ||
                !onPart(x_ + i * run.dx + run.maxX, y_ + i * run.dy + run.maxY))
                return false;
        return true;
    };
    if (run.incremental)
        while (repeat > 0 && !fits(repeat))
            --repeat;
    std::string text = std::string(r_.oneIn(2) ? "M98" : "M96") + " P" + subprograms_[which].first;
    if (repeat != 1 || r_.oneIn(3))
        text += " L" + std::to_string(repeat);
    out.push_back(text);
    if (repeat == 0)
        return;
    if (run.incremental) {
        x_ += repeat * run.dx, y_ += repeat * run.dy;
        lastIsShape_ = false;
        return;
    }
    x_ = run.x, y_ = run.y, known_ = run.known;
    afterReplay(shapeDefined);
    known_ = run.known;
}

// A controller of another family: lines and arcs, beam switches, G31 and the table-A shapes
// G11 to G13 with their E word, at the point of a G72 or at their own X and Y.
// Its beam switched off and on again where the head stands after a line or an arc pierces
// again for the next one: the road refuses that line (the converter's text), and the program is
// a row refused by the road.
const char kStandingSwitch[] = "went off and on again where the head stands";

std::vector<std::string> Writer::tableA() {
    std::vector<std::string> out{"G31 P1 Q1"};
    move(out);
    // The last thing the head did was a line or an arc, and the beam went off since.
    bool runsOn = false, wentOff = false;
    // Off and on again where the head stands, by the M codes or by G31.
    auto switchWhereItStands = [&]() {
        const bool g31 = r_.oneIn(2);
        out.push_back(g31 ? "G31 P0 Q1" : "M104");
        out.push_back(g31 ? "G31 P1 Q1" : "M103");
        wentOff = true;
    };
    auto path = [&](std::size_t before) {
        // A move (with its G word or without, under the modal G00) leaves no cut to run on from:
        // arc() moves where it does not know where the head stands.
        if (out.size() == before || modal_ == 0) {
            runsOn = false;
            return;
        }
        if (runsOn && wentOff && !beamOff_ && refusal_.empty())
            refusal_ = kStandingSwitch;
        runsOn = true, wentOff = false;
    };
    // This controller refuses a cut while the beam is off (330): seldom; else a move there.
    auto cutOrMove = [&](void (Writer::*cut)(std::vector<std::string>&), std::size_t before) {
        if (beamOff_ && !cutsWhileOff_) {
            move(out);
            runsOn = false;
            return;
        }
        (this->*cut)(out);
        path(before);
    };
    const int count = r_.in(3, 12);
    for (int i = 0; i < count; ++i) {
        const std::size_t before = out.size();
        switch (r_.in(0, 7)) {
        case 0:
            move(out);
            runsOn = false;
            break;
        case 1:
            cutOrMove(&Writer::line, before);
            break;
        case 2:
            cutOrMove(&Writer::arc, before);
            break;
        case 3:
            if (forms_.beamOff) {
                out.push_back(beamOff_ ? "M103" : "M104");
                beamOff_ = !beamOff_;
                wentOff = wentOff || beamOff_;
            }
            break;
        case 4:
            // A side before the cuts after it (the table-A shapes keep their own).
            if (forms_.compensation && forms_.tableASides) {
                const int code = 40 + r_.in(0, 2);
                out.push_back("G" + std::to_string(code) +
                              (code != 40 && r_.oneIn(2) ? " D" + std::to_string(r_.in(1, 9))
                                                         : std::string()));
                cutOrMove(&Writer::line, out.size());
                break;
            }
            [[fallthrough]];
        default: {
            const int code = r_.in(11, 13);
            std::string at = point(r_.in(40, 760), r_.in(40, 560));
            if (r_.oneIn(2))
                out.push_back("G72 " + at), at.clear();
            else
                at += " ";
            const int i = r_.in(8, 60), j = r_.in(4, std::max(4, i - 2));
            std::string words = "I" + len(i) + " J" + len(j) + " K" + deg(r_.in(-18, 18) * 5) +
                                " E" + std::to_string(r_.in(1, 5)) + ".";
            // The lead-in E, in the unit: one longer than half of I is refused (350): seldom,
            // else one that fits.
            const std::size_t lead = words.rfind(" E");
            if (std::atof(words.c_str() + lead + 2) > i * step_ / 2 && !longLeads_)
                words = words.substr(0, lead) + " E" + number(std::max(1, i / 2) * step_);
            if (code == 11 && r_.oneIn(2))
                words += " R" + len(r_.in(1, std::max(1, j / 4)));
            out.push_back("G" + std::to_string(code) + " " + at + words);
            known_ = false;
            runsOn = false;
            break;
        }
        }
    }
    if (beamOff_)
        out.push_back("M103"), beamOff_ = false;
    move(out);
    line(out);
    // Now and then a cut from there after such a switch, which the road refuses.
    if (forms_.beamOff && r_.oneIn(5)) {
        runsOn = true;
        switchWhereItStands();
        const std::size_t before = out.size();
        line(out);
        path(before);
    }
    comments(out);
    return out;
}

// ---- other statements: stops, words the controller passes by, marks, tools alone
// ---------------------------------------------------------------------

// A statement that leaves the head, the tool and the modal move as they were.
void Writer::otherPassed(std::vector<std::string>& out) {
    switch (o_->in(0, 3)) {
    case 0:
        if (forms_.stops)
            out.push_back(o_->oneIn(2) ? "M00" : "M01");
        return;
    case 1:
        // The first G05 of a program is passed over, the next ones give a clamp record.
        if (forms_.passedBy)
            out.push_back("G05 I" + number(o_->in(100, 400) * step_) + " J" +
                          number(o_->in(600, 1200) * step_));
        return;
    case 2:
        if (forms_.passedBy)
            out.push_back("G32 L1");
        return;
    default:
        if (forms_.passedBy && !inch_)
            out.push_back("G21");
        return;
    }
}

// Before a punched hit: a stop or a passed-by word, a mark, a pattern reference, or an origin
// shifted by (dx, dy) for the hit alone.
void Writer::otherBeforeHit(std::vector<std::string>& out, int& dx, int& dy) {
    if (!other(2))
        return;
    switch (o_->in(0, 4)) {
    case 0:
    case 1:
        return otherPassed(out);
    case 2:
        if (forms_.marks)
            out.push_back((o_->oneIn(2) ? "G70 " : "G74 ") +
                          at(o_->in(40, 760) * xMax_ / 800, o_->in(40, 560)));
        return;
    case 3:
        if (forms_.marks)
            out.push_back("G72 " + at(o_->in(40, 760) * xMax_ / 800, o_->in(40, 560)));
        return;
    default:
        if (!forms_.marks)
            return;
        dx = o_->in(-20, 20), dy = o_->in(-20, 20);
        out.push_back("G93 " + at(dx, dy));
        return;
    }
}

// Between the laser head's statements. A mark leaves a record of its own: only where no shape
// may be repeated and the head is not known anyway.
void Writer::otherLaser(std::vector<std::string>& out) {
    if (forms_.marks && (!inch_ || forms_.inchLaserMarks) && !known_ && !lastIsShape_ &&
        o_->oneIn(3)) {
        out.push_back("G74 " + at(o_->in(40, 760) * xMax_ / 800, o_->in(40, 560)));
        return;
    }
    otherPassed(out);
}

// ---- positioning and repositioning
// -----------------------------------------------------------------

// The words of a positioning to (x, y) in steps: both axes or one (the other where the head
// stands), absolute or from (fromX, fromY) in G91.
std::string Writer::positionWords(int x, int y, int fromX, int fromY, bool incremental) {
    const int axes = ps_->in(0, 3);
    const int dx = incremental ? x - fromX : x, dy = incremental ? y - fromY : y;
    if (axes == 1 && y == fromY)
        return "X" + number(dx * step_);
    if (axes == 2 && x == fromX)
        return "Y" + number(dy * step_);
    return "X" + number(dx * step_) + " Y" + number(dy * step_);
}

// Between punched hits: the sheet brought by G70 or G74 to a point of the part and back where
// the head stood, now and then in G91; the hits and patterns after it start where they did.
void Writer::positionPunched(std::vector<std::string>& out) {
    if (!headKnown_ || hx_ != std::floor(hx_) || hy_ != std::floor(hy_))
        return;
    const int hx = static_cast<int>(hx_), hy = static_cast<int>(hy_);
    const int x = ps_->oneIn(3) ? hx : ps_->in(40, 760) * xMax_ / 800;
    const int y = ps_->oneIn(3) && x != hx ? hy : ps_->in(40, 560);
    const bool incremental = ps_->oneIn(3);
    const std::string code = ps_->oneIn(3) ? "G74 " : "G70 ";
    if (incremental)
        out.push_back("G91");
    out.push_back(code + positionWords(x, y, hx, hy, incremental));
    out.push_back("G70 " + positionWords(hx, hy, x, y, incremental));
    if (incremental)
        out.push_back("G90");
}

// Between the laser head's statements, where no shape may be repeated: the head sent by G70 or
// G74 to a point (in G91 now and then), then a hold-down move where it stands now and then, and a
// rapid move back where it stood. In an inch part G70 and G74 wait for their fault's mend.
void Writer::positionLaser(std::vector<std::string>& out) {
    if (lastIsShape_)
        return;
    const int x = ps_->in(40, 760) * xMax_ / 800, y = ps_->in(40, 560);
    const bool marks = !inch_ || forms_.inchLaserMarks;
    if (marks) {
        const bool incremental = known_ && ps_->oneIn(3);
        const std::string code = ps_->oneIn(3) ? "G74 " : "G70 ";
        if (incremental)
            out.push_back("G91");
        out.push_back(code + positionWords(x, y, known_ ? x_ : x, known_ ? y_ : y, incremental));
        if (incremental)
            out.push_back("G90");
    }
    if (ps_->oneIn(3)) {
        const int steps = ps_->in(-200, 200);
        out.push_back(std::string(ps_->oneIn(2) ? "G25" : "G27") + " X" + number(steps * step_));
    }
    // The G00 back is the move the head makes to where it stood (or on to a point of its own).
    if (!marks && !known_)
        return;
    out.push_back("G00 " + (known_ ? point(x_, y_) : point(x, y)));
    if (!known_)
        x_ = x, y_ = y, known_ = true;
    modal_ = 0;
}

// ---- machine moves and program ends
// ---------------------------------------------------------------------

// A shear-proof length on a whole pitch of the interpreter's steps (hundredths of a millimetre,
// thousandths of an inch).
bool Writer::wholePitch(int lengthSteps, int toolSteps) const {
    return wholeOverlapPitch(lengthSteps, toolSteps, inch_ ? 20 : 50);
}

// A side of a nibbled square, on a rounding tie or not, that the overlap rule steps by more than
// one tool; an exact quotient takes another rule: left out.
bool Writer::steppedSide(int lengthSteps, int toolSteps) const {
    const int e = lengthSteps - toolSteps;
    const double f = e / (0.95 * toolSteps);
    return e > 0 && std::fabs(f - std::round(f)) >= 1e-3;
}

// Before a punched statement now and then: a shear-proof line, a nibbled square, the clamps
// moved (G25 or G27) and later taken back, or a hit with the offset clamp.
void Writer::machineMove(std::vector<std::string>& out, int& tool) {
    if (!m_ || !moves(3))
        return;
    switch (m_->in(0, 3)) {
    case 0:
        if (forms_.shearProof)
            shearProofLine(out, tool);
        return;
    case 1:
        if (forms_.squareNibble)
            squareNibble(out, tool);
        return;
    case 3:
        if (forms_.offsetClamp)
            offsetClampHit(out);
        return;
    default:
        if (!forms_.repositions)
            return;
        if (clampsMoved_ == 0) {
            clampsMoved_ = m_->in(20, 200) * (m_->oneIn(2) ? 1 : -1);
            repositioned(out, clampsMoved_, m_->oneIn(2));
        } else {
            repositioned(out, -clampsMoved_, m_->oneIn(2));
            clampsMoved_ = 0;
        }
        return;
    }
}

// The pattern words the controller keeps are the shear-proof line's and the square's now: the
// patterns after them give theirs again (drawing as they did, so that the rest of the program
// stays as it was).
void Writer::wordsGiven() {
    KeptPunchWords& k = keptPunch_;
    for (Kept* kept :
         {&k.radius, &k.startAngle, &k.count, &k.spacing, &k.angle, &k.angleStep, &k.gridI,
          &k.gridJ, &k.pCount, &k.kCount, &k.toolWidth, &k.pitch, &k.arcAngle, &k.length})
        kept->stale = true;
}

// G66 from a hit, along an axis: P and Q the tool's sizes (tools 1 to 4).
void Writer::shearProofLine(std::vector<std::string>& out, int& tool) {
    // Along and across sizes in steps: RO 10, SQ 5, RE 10 x 4, OB 10 x 5 (a 25th in inches).
    const int along[] = {0, 20, 10, 20, 20}, across[] = {0, 20, 10, 8, 10};
    const int t = tool >= 1 && tool <= 4 ? tool : m_->in(1, 4);
    const int angle = m_->in(0, 3) * 90;
    int length = 0;
    for (int tries = 0; tries < 20 && length == 0; ++tries) {
        const int l = m_->in(2 * along[t], 200);
        if (wholePitch(l, along[t]))
            length = l;
    }
    if (length == 0)
        return;
    // The line and the strip beside it stay on the part.
    const int dx = angle == 0     ? 1
                   : angle == 180 ? -1
                                  : 0,
              dy = angle == 90    ? 1
                   : angle == 270 ? -1
                                  : 0;
    const int x = dx > 0   ? mAt(60, 740 - length * 800 / xMax_)
                  : dx < 0 ? mAt(60 + length * 800 / xMax_, 740)
                           : mAt(60, 740);
    const int y = dy > 0   ? m_->in(60, 540 - length)
                  : dy < 0 ? m_->in(60 + length, 540)
                           : m_->in(60, 540);
    out.push_back(at(x, y) + (t != tool ? " T" + std::to_string(t) : ""));
    tool = t;
    out.push_back("G66 I" + number(length * step_) + " J" + number(angle) + " P" +
                  number(along[t] * step_) + " Q" + number(across[t] * step_));
    head(x + dx * length, y + dy * length);
    wordsGiven();
}

// G67 from a hit of the round or the square tool, its sizes as P and Q, the rectangle either side
// of the hit.
void Writer::squareNibble(std::vector<std::string>& out, int& tool) {
    const int t = m_->oneIn(2) ? 1 : 2;
    const int size = t == 1 ? 20 : 10;
    int a = 0, b = 0;
    for (int tries = 0; tries < 20 && (a == 0 || b == 0); ++tries) {
        const int l = m_->in(2 * size, 160);
        if (a == 0 && steppedSide(l, size))
            a = l;
        else if (b == 0 && steppedSide(l, size))
            b = l;
    }
    if (a == 0 || b == 0)
        return;
    const bool left = m_->oneIn(2), down = m_->oneIn(2);
    const int w = a * 800 / xMax_ + 1;
    const int x = left ? mAt(60 + w, 740) : mAt(60, 740 - w);
    const int y = down ? m_->in(60 + b, 540) : m_->in(60, 540 - b);
    out.push_back(at(x, y) + (t != tool ? " T" + std::to_string(t) : ""));
    tool = t;
    out.push_back(std::string("G67 I") + (left ? "-" : "") + number(a * step_) + " J" +
                  (down ? "-" : "") + number(b * step_) + " P" + number(size * step_) + " Q" +
                  number(size * step_));
    // The head stays at the hit.
    head(x, y);
    wordsGiven();
}

// G16: a hit of the tool in hand with the offset clamp; without Y right after a hit (the
// controller keeps its Y). Not after a pattern: the controller's head stands at the pattern's end
// worked out past its resolution, which the generated program's Y cannot hold.
void Writer::offsetClampHit(std::vector<std::string>& out) {
    const int x = mAt(60, 740);
    const bool afterHit =
        !out.empty() && (out.back().rfind("X", 0) == 0 || out.back().rfind("G90 X", 0) == 0 ||
                         out.back().rfind("G16 X", 0) == 0);
    if (afterHit && headOnPart() && m_->oneIn(2)) {
        out.push_back("G16 X" + number(x * step_));
        head(x, hy_);
        return;
    }
    const int y = m_->in(60, 540);
    out.push_back("G16 " + at(x, y));
    head(x, y);
}

// The program's end as a section's last statement, or nothing.
std::string Writer::programEnd() {
    if (!forms_.programEnds || !moves(3))
        return "";
    const char* ends[] = {"G10", "G50", "M02", "M30"};
    return ends[m_->in(0, 3)];
}

// ---- punched statements: G91 hits, a second G92, pattern memories, S, lists called alone,
// sub-programs and mirrored and rotated replays of a list
// ---------------------------------------------------------------------

// One of them between the punched statements. Each leaves the head at a point of the grid (an
// absolute hit ends the ones that leave it at the origin), G90 in force and no local origin.
void Writer::punchedStatement(std::vector<std::string>& out, int& tool) {
    switch (p_->in(0, 7)) {
    case 0:
        if (forms_.punchedIncremental)
            punchedIncremental(out, tool);
        break;
    case 1:
        if (forms_.secondReference)
            secondReference(out, tool);
        break;
    case 2:
        if (forms_.punchedMemories)
            punchedMemory(out, tool);
        break;
    case 3:
        if (forms_.toolNumbers)
            toolNumber(out, tool);
        break;
    case 4:
        if (forms_.listsAlone)
            listReplays(out, tool, 0);
        break;
    case 5:
        if (forms_.punchedSubprograms)
            punchedSubprogram(out, tool);
        break;
    case 6:
        if (forms_.punchedMirrored)
            listReplays(out, tool, 1);
        break;
    default:
        if (forms_.punchedRotated)
            listReplays(out, tool, 2);
        break;
    }
    lastIsPattern_ = afterReplay_ = false;
}

// An absolute hit, with the tool `next` (a T word where it changes).
void Writer::hitAt(std::vector<std::string>& out, int& tool, int x, int y, int next) {
    out.push_back(ppoint(x, y) + (next != tool ? " T" + std::to_string(next) : ""));
    tool = next;
    head(x, y);
}

// G91 on a block of its own or with the first hit, steps of both axes or of one, G90 again.
void Writer::punchedIncremental(std::vector<std::string>& out, int& tool) {
    int x = p_->in(100, 700) * xMax_ / 800, y = p_->in(100, 500);
    hitAt(out, tool, x, y, p_->oneIn(3) ? p_->in(1, 4) : tool);
    std::vector<ListHit> seen{{x, y}};
    const bool onG91 = p_->oneIn(2);
    if (!onG91)
        out.push_back("G91");
    bool first = true;
    const int n = p_->in(1, 4);
    for (int i = 0; i < n; ++i) {
        const int axes = p_->in(0, 3); // 1: X alone, 2: Y alone
        int dx = axes == 2 ? 0 : p_->in(-60, 60), dy = axes == 1 ? 0 : p_->in(-60, 60);
        if (dx == 0 && dy == 0)
            (axes == 2 ? dy : dx) = 10; // a step of the axis written
        const int nx = x + dx, ny = y + dy;
        const bool again = std::any_of(seen.begin(), seen.end(),
                                       [&](const ListHit& h) { return h.x == nx && h.y == ny; });
        const int next = p_->oneIn(4) ? p_->in(1, 4) : tool;
        if (again || nx < 20 || nx > xMax_ - 20 || ny < 20 || ny > 580)
            continue;
        std::string words;
        if (axes != 2)
            words += " X" + plen(dx);
        if (axes != 1)
            words += " Y" + plen(dy);
        if (next != tool)
            words += " T" + std::to_string(next);
        out.push_back((onG91 && first ? "G91" : "") + (onG91 && first ? words : words.substr(1)));
        first = false;
        tool = next;
        x = nx, y = ny;
        seen.push_back({x, y});
    }
    if (onG91 && first)
        out.push_back("G91");
    out.push_back("G90");
    head(x, y);
}

// A second G92, as the part program's own or elsewhere: it puts the head at its X and Y and
// clears the local origin. A hit of one axis after it keeps the other axis of the G92.
void Writer::secondReference(std::vector<std::string>& out, int& tool) {
    int gx = 500, gy = 400; // the part program's own, in steps of either unit
    if (p_->oneIn(2))
        gx = p_->in(100, 700) * xMax_ / 800, gy = p_->in(100, 500);
    out.push_back("G92 " + ppoint(gx, gy));
    const int next = p_->oneIn(3) ? p_->in(1, 4) : tool;
    const std::string t = next != tool ? " T" + std::to_string(next) : "";
    tool = next;
    switch (p_->in(0, 2)) {
    case 0: {
        const int x = p_->in(100, 700) * xMax_ / 800;
        out.push_back("X" + plen(x) + t);
        head(x, gy);
        return;
    }
    case 1: {
        const int y = p_->in(100, 500);
        out.push_back("Y" + plen(y) + t);
        head(gx, y);
        return;
    }
    default: {
        const int x = p_->in(100, 700) * xMax_ / 800, y = p_->in(100, 500);
        out.push_back(ppoint(x, y) + t);
        head(x, y);
        return;
    }
    }
}

// A pattern memory: in G91 a hit that steps on at each recall; in G90 a line or a circle of
// holes from where the head stands, recalled from another hit.
void Writer::punchedMemory(std::vector<std::string>& out, int& tool) {
    const std::string n = std::to_string(p_->in(1, 5));
    if (p_->oneIn(2)) {
        int dx = p_->in(-40, 40), dy = p_->in(-40, 40);
        if (dx == 0 && dy == 0)
            dy = 15;
        int recalls = p_->in(1, 3);
        const int x = p_->in(200, 600) * xMax_ / 800, y = p_->in(200, 400);
        hitAt(out, tool, x, y, tool);
        const int next = p_->oneIn(3) ? p_->in(1, 4) : tool;
        while (recalls > 0 && !onPart(x + (recalls + 1) * dx, y + (recalls + 1) * dy))
            --recalls;
        out.push_back("G91");
        out.push_back("A" + n + " X" + plen(dx) + " Y" + plen(dy) +
                      (next != tool ? " T" + std::to_string(next) : ""));
        tool = next;
        for (int i = 0; i < recalls; ++i)
            out.push_back("B" + n);
        out.push_back("G90");
        head(x + (recalls + 1) * dx, y + (recalls + 1) * dy);
        return;
    }
    // All the pattern's words: the controller keeps them for the patterns after it.
    KeptPunchWords& k = keptPunch_;
    constexpr double kRadians = M_PI / 180;
    const bool line = p_->oneIn(2);
    const int i = line ? p_->in(16, 30) : p_->in(10, 40), j = p_->in(0, 72) * 5;
    const int holes = line ? p_->in(1, 3) : p_->in(2, 8);
    const std::string block = std::string(line ? "G28" : "G26") + " I" + plen(i) + " J" +
                              number(j) + " K" + std::to_string(holes);
    if (line)
        k.spacing = {true, double(i)}, k.angle = {true, double(j)};
    else
        k.radius = {true, double(i)}, k.startAngle = {true, double(j)};
    k.count = {true, double(holes)};
    const int recalls = p_->in(1, 2);
    for (int r = 0; r <= recalls; ++r) {
        const int x = p_->in(120, 680) * xMax_ / 800, y = p_->in(120, 480);
        hitAt(out, tool, x, y, p_->oneIn(3) ? p_->in(1, 4) : tool);
        out.push_back(r == 0 ? "A" + n + " " + block : "B" + n);
        // A line leaves the head at its last hole, a circle at its centre.
        if (line)
            head(x + holes * i * std::cos(j * kRadians), y + holes * i * std::sin(j * kRadians));
    }
}

// S: the hits after it take its tool, with no tool change.
void Writer::toolNumber(std::vector<std::string>& out, int& tool) {
    tool = p_->in(1, 4);
    out.push_back("S" + std::to_string(tool));
    const int hits = p_->in(1, 2);
    for (int i = 0; i < hits; ++i)
        hitAt(out, tool, p_->in(60, 740) * xMax_ / 800, p_->in(60, 540), tool);
}

// A local origin for hits reaching `reach` steps about it, apart from the origins of the lists
// replayed before; false when none is found.
bool Writer::shiftApart(int& x, int& y, int reach) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        x = p_->in(reach + 20, xMax_ - reach - 20), y = p_->in(reach + 20, 580 - reach);
        const bool apart = std::all_of(shifts_.begin(), shifts_.end(), [&](const ListHit& s) {
            return std::abs(s.x - x) > 2 * reach + 4 || std::abs(s.y - y) > 2 * reach + 4;
        });
        if (apart) {
            shifts_.push_back({x, y});
            return true;
        }
    }
    return false;
}

// List 3, stored under a shifted origin: the controller punches its hits as it stores them. Now
// and then a line or a circle of holes from its first hit, with all its words.
void Writer::storeOwnList(std::vector<std::string>& out, int& tool) {
    const bool pattern = p_->oneIn(3);
    ownListReach_ = pattern ? 60 : 30;
    ownListPattern_ = pattern;
    int a, b;
    if (!shiftApart(a, b, ownListReach_))
        return;
    out.push_back("G93 " + ppoint(a, b));
    out.push_back("U3");
    const int n = p_->in(2, 4);
    for (int i = 0; i < n; ++i) {
        const int x = i == 0 ? 0 : p_->in(-30, 30), y = i == 0 ? 0 : p_->in(-30, 30);
        if (std::any_of(ownList_.begin(), ownList_.end(),
                        [&](const ListHit& h) { return h.x == x && h.y == y; }))
            continue;
        const int next = i == 0 || p_->oneIn(3) ? p_->in(1, 4) : tool;
        out.push_back(ppoint(x, y) + (i == 0 || next != tool ? " T" + std::to_string(next) : ""));
        tool = next;
        ownList_.push_back({x, y});
        if (i == 0 && pattern) {
            // Its holes stand off the grid where it is turned: the controller keeps the words
            // as the replays leave them, so the next pattern gives all of its own.
            const bool line = p_->oneIn(2);
            const std::string count = std::to_string(p_->in(line ? 1 : 2, line ? 2 : 6));
            out.push_back(line ? "G28 I" + tieLen(plen(p_->in(12, 14))) + " J" +
                                     tieDeg(number(p_->in(0, 72) * 5)) + " K" + count
                               : "G26 I" + tieLen(plen(p_->in(8, 12))) + " J" +
                                     tieDeg(number(p_->in(0, 72) * 5)) + " K" + count);
            keptPunch_ = KeptPunchWords{};
        }
    }
    out.push_back("V3");
    ownListTool_ = tool;
}

// A list replayed under shifted origins: by W alone (kind 0), mirrored by G73 (1), rotated by
// G77 (2). The origin goes back to the part's zero point and a hit puts the head on the grid.
void Writer::listReplays(std::vector<std::string>& out, int& tool, int kind) {
    const bool list2 = kind == 0 && listStored_ && p_->oneIn(3);
    if (!list2 && ownList_.empty()) {
        storeOwnList(out, tool);
        if (ownList_.empty())
            return;
    }
    const int replays = p_->in(1, 2);
    for (int r = 0; r < replays; ++r) {
        int ex, ey; // where the replayed hits stand about
        if (!shiftApart(ex, ey, list2 ? 30 : ownListReach_))
            break;
        if (kind == 0) {
            out.push_back("G93 " + ppoint(ex, ey));
            out.push_back(list2 ? "W2" : "W3");
            tool = list2 ? listTool_ : ownListTool_;
            continue;
        }
        if (kind == 1) {
            // About half the extents from the origin: the hits stand about the origin moved on
            // by the extent along each mirrored axis.
            const int q = p_->in(2, 4);
            std::string text = "G73 Q" + std::to_string(q);
            int a = ex, b = ey;
            if (q != 3) {
                if (pMirrorX_ == 0 || pMirrorX_ > ex || !p_->oneIn(3)) {
                    pMirrorX_ = p_->in(20, std::min(300, ex));
                    text += " X" + plen(pMirrorX_);
                }
                a = ex - pMirrorX_;
            }
            if (q != 2) {
                if (pMirrorY_ == 0 || pMirrorY_ > ey || !p_->oneIn(3)) {
                    pMirrorY_ = p_->in(20, std::min(300, ey));
                    text += " Y" + plen(pMirrorY_);
                }
                b = ey - pMirrorY_;
            }
            out.push_back("G93 " + ppoint(a, b));
            out.push_back(text + " W3");
        } else {
            // Turned about the origin, or about a centre given from it.
            static const int kAngles[] = {90, 180, 270, 30, 45, 120, 315, 10};
            const int angle = kAngles[p_->in(0, 7)];
            std::string text = "G77 J" + number(angle);
            int a = ex, b = ey;
            if (p_->oneIn(2)) {
                a = p_->in(0, xMax_ - 100), b = p_->in(0, 500);
                text += " X" + plen(ex - a) + " Y" + plen(ey - b);
            }
            out.push_back("G93 " + ppoint(a, b));
            out.push_back(text + " W3");
        }
        tool = ownListTool_;
    }
    if (!list2 && ownListPattern_)
        keptPunch_ = KeptPunchWords{};
    out.push_back("G93 X0 Y0");
    hitAt(out, tool, p_->in(100, 700) * xMax_ / 800, p_->in(100, 500), tool);
}

// M98 (now and then M96) of a punched sub-program of the row, a new one or one called before:
// an incremental one from a hit, run L times on along X; an absolute one under a shifted origin,
// once or not at all. Numbers of one to three digits, some with leading zeros: another file to
// the controller than the same digits without them.
void Writer::punchedSubprogram(std::vector<std::string>& out, int& tool) {
    std::size_t which = punchedSubs_.size();
    if (!punchedSubs_.empty() && p_->oneIn(3))
        which = static_cast<std::size_t>(p_->in(0, static_cast<int>(punchedSubs_.size()) - 1));
    if (which == punchedSubs_.size()) {
        PunchedRun run;
        std::vector<std::string> body;
        run.incremental = p_->oneIn(2);
        const int n = p_->in(1, 3);
        int x = 0, y = 0, last = 0;
        if (run.incremental)
            body.push_back("G91");
        for (int i = 0; i < n; ++i) {
            const int next = p_->oneIn(3) ? p_->in(1, 4) : 0;
            const std::string t = next != 0 ? " T" + std::to_string(next) : "";
            last = next != 0 ? next : last;
            if (run.incremental) {
                // Always on along X: no hit of a run meets another.
                const int dx = p_->in(5, 40), dy = p_->in(-40, 40);
                body.push_back(ppoint(dx, dy) + t);
                x += dx, y += dy;
            } else {
                const int hx = p_->in(-40, 40), hy = p_->in(-40, 40);
                if (std::any_of(run.hits.begin(), run.hits.end(),
                                [&](const ListHit& h) { return h.x == hx && h.y == hy; }))
                    continue;
                body.push_back(ppoint(hx, hy) + t);
                x = hx, y = hy;
            }
            run.hits.push_back({x, y});
        }
        if (run.incremental)
            body.push_back("G90");
        body.push_back(p_->oneIn(3) ? "M97" : "M99");
        run.dx = x, run.dy = y, run.lastTool = last;
        // A number of its own; now and then the digits of one before with other leading zeros.
        std::string name;
        for (int attempt = 0; attempt < 10; ++attempt) {
            std::string digits = std::to_string(p_->in(1, 999));
            if (!punchedSubs_.empty() && !p_->oneIn(3)) {
                digits = punchedSubs_[static_cast<std::size_t>(
                                          p_->in(0, static_cast<int>(punchedSubs_.size()) - 1))]
                             .first;
                digits.erase(0, digits.find_first_not_of('0'));
            }
            const int zeros = p_->in(0, 2);
            const std::string candidate =
                std::string(static_cast<std::size_t>(zeros), '0') + digits;
            if (candidate.size() <= 4 &&
                std::none_of(punchedSubs_.begin(), punchedSubs_.end(),
                             [&](const Subprogram& s) { return s.first == candidate; })) {
                name = candidate;
                break;
            }
        }
        if (name.empty())
            return;
        punchedSubs_.emplace_back(name, body);
        punchedRuns_.push_back(run);
    }
    const PunchedRun& run = punchedRuns_[which];
    const std::string call =
        std::string(p_->oneIn(4) ? "M96" : "M98") + " P" + punchedSubs_[which].first;
    if (run.incremental) {
        const int x = p_->in(60, 300) * xMax_ / 800, y = p_->in(100, 500);
        hitAt(out, tool, x, y, tool);
        int repeat = p_->oneIn(6) ? 0 : p_->in(1, 3);
        const auto fits = [&](int times) {
            for (int r = 0; r < times; ++r)
                for (const ListHit& h : run.hits)
                    if (x + r * run.dx + h.x > xMax_ - 20 || y + r * run.dy + h.y < 20 ||
                        y + r * run.dy + h.y > 580)
                        return false;
            return true;
        };
        while (repeat > 0 && !fits(repeat))
            --repeat;
        out.push_back(call + (repeat != 1 || p_->oneIn(3) ? " L" + std::to_string(repeat) : ""));
        if (repeat > 0 && run.lastTool != 0)
            tool = run.lastTool;
        head(x + repeat * run.dx, y + repeat * run.dy);
        return;
    }
    int a, b;
    if (!shiftApart(a, b, 40))
        return;
    out.push_back("G93 " + ppoint(a, b));
    const int repeat = p_->oneIn(6) ? 0 : 1;
    out.push_back(call + (repeat != 1 || p_->oneIn(3) ? " L" + std::to_string(repeat) : ""));
    if (repeat > 0 && run.lastTool != 0)
        tool = run.lastTool;
    out.push_back("G93 X0 Y0");
    hitAt(out, tool, p_->in(100, 700) * xMax_ / 800, p_->in(100, 500), tool);
}

// ---- M codes and the laser head's tool words
// ---------------------------------------------------------------------

// Between punched hits: beam switches and a closed laser head, which change nothing the
// controller punches; marking tools chosen and put away before a position is marked (a marked
// position is refused by the roads); a laser head opened and closed again.
void Writer::mcodesPunched(std::vector<std::string>& out) {
    switch (mc_->in(0, 2)) {
    case 0: {
        static const char* const kSwitches[] = {"M101", "M103", "M104", "M134", "M135"};
        if (forms_.beamSwitches)
            out.push_back(kSwitches[mc_->in(0, 4)]);
        return;
    }
    case 1:
        if (!forms_.markingTools)
            return;
        for (int n = mc_->in(0, 2); n > 0; --n)
            out.push_back("M" + std::to_string(mc_->in(112, 118)));
        out.push_back("M110");
        return;
    default: {
        if (!forms_.headClosed)
            return;
        out.push_back("M100");
        out.push_back("E" + std::to_string(mc_->in(1, 5)));
        const int x = mc_->in(40, 760) * xMax_ / 800, y = mc_->in(40, 560);
        out.push_back("G00 " + at(x, y));
        out.push_back("G01 X" + number(mc_->in(40, 760) * xMax_ / 800 * step_));
        if (mc_->oneIn(2))
            out.push_back("G01 Y" + number(mc_->in(40, 560) * step_));
        out.push_back("M101");
        combinationOnly_ = true;
        // The punched patterns after it start from their own points.
        headKnown_ = false;
        lastIsPattern_ = false;
        return;
    }
    }
}

// Between the laser head's statements (never in a stored list).
void Writer::mcodesLaser(std::vector<std::string>& out) {
    switch (mc_->in(0, 3)) {
    case 0: {
        if (!forms_.beamSwitches)
            return;
        // The beam comes on again, or the head is opened again where it is on (M100 switches it
        // on too).
        static const char* const kOn[] = {"M134", "M135", "M100"};
        if (beamOff_ || mc_->oneIn(3)) {
            out.push_back(beamOff_ ? kOn[mc_->in(0, 2)] : "M100");
            beamOff_ = false;
        }
        return;
    }
    case 1:
        // The marking tools mark nothing with the laser head on.
        if (forms_.markingTools)
            out.push_back("M" + std::to_string(mc_->in(110, 118)));
        return;
    case 2:
        // A tool change or a tool number: the punch's tool, which the laser head's cuts leave.
        if (forms_.laserTools)
            out.push_back((mc_->oneIn(2) ? "T" : "S") + std::to_string(mc_->in(1, 4)));
        return;
    default:
        // Wherever the head stands, also where a pattern or a shape left it.
        if (!forms_.holdDown)
            return;
        // The clamps move under the head, which stays where it stands; the block is a record of
        // its own, which a shape's repeat would take for the shape before.
        out.push_back((mc_->oneIn(2) ? "G25 X" : "G27 X") + number(mc_->in(-200, 200) * 5 * step_));
        lastIsShape_ = false;
        return;
    }
}

// After the section's last cut: the laser head closed early, then a rapid move (an FS
// controller makes it with the head closed) or a cut the controller refuses (358).
void Writer::mcodesLaserEnd(std::vector<std::string>& out) {
    if (!forms_.headClosed || !mcode(6))
        return;
    out.push_back("M101");
    if (mc_->oneIn(2))
        out.push_back("G00 " + at(mc_->in(0, 800) * xMax_ / 800, mc_->in(0, 600)));
    else if (mc_->oneIn(4) && refusals_.written(8))
        out.push_back("G01 X" + number(mc_->in(0, 800) * xMax_ / 800 * step_));
}

// ---- a hit's move under M12
// The records under M12 the controller measures beside the hits, from where the last hit or
// pattern left the head: a tool change alone, G05 and G98 where the head went without a hit
// (G72), the hit a stored list replays (W, or mirrored by G73) and the first hit after it, and a
// pattern's own first record (a line of holes' first hole, a circle's centre, G66's first hit, a
// nibbled line's first hit beside its line), each within the largest pitch or, seldom, beyond it
// (147), and G25 or G27 beyond it (the roads refuse them among the punched hits anyway). Drawn
// from numbers of their own; the words stay on the record's step, so that only the pitch decides.
// Each record stands within the pitch of where the controller measures from and of where the
// generated program's records leave the head: it has no G05 record, and writes a mirrored list's
// hit where it lands, where the controller measures the next hit from the list's own (the roads
// refuse a record beyond the pitch of the generated program's record before it, naming the line).
class M12Records {
  public:
    // `tool` the tool in force (an index tool takes no tool change and no pattern here);
    // `layout` whether a layout may be given (none was before).
    M12Records(bool inch, int tool, bool layout, Random& r, const Refusals& seldom)
        : inch_(inch), pitch_(inch ? 300 : 80), tool_(tool), layout_(layout), r_(r),
          seldom_(seldom) {}

    // Records from the head (hx, hy) where the hits left it, in steps of 0.1 mm or 0.001 inch
    // (`everyKind`: each kind in turn, else a few drawn): `lines` gains them, `before` the list
    // stored before M12 and `after` what follows M13.
    void write(int hx, int hy, bool everyKind, std::vector<std::string>& lines,
               std::vector<std::string>& before, std::vector<std::string>& after) {
        bx_ = gx_ = headX_ = preX_ = hx;
        by_ = gy_ = headY_ = preY_ = hy;
        lines.push_back("G90");
        // Each kind in turn: within the pitch, but for G25 or G27 (or G98) at the end.
        const int every[] = {0, 1, r_.oneIn(2) ? 2 : 3, 4, r_.oneIn(2) ? 5 : 6};
        const int count = everyKind ? 5 : r_.in(1, 3);
        bool replayed = false;
        for (int i = 0; i < count; ++i) {
            const int kind = everyKind ? every[i] : r_.in(0, 6);
            // G25 and G27 go beyond the pitch alone: the roads refuse them among the punched hits.
            const bool beyond = everyKind ? kind == 5 : r_.oneIn(4) && seldom_.written(8);
            int x = near(bx_, gx_), y = near(by_, gy_);
            if (beyond) {
                // Beyond every point the controller may measure from: the first G05 of a program
                // leaves no record (the part's may be it), so the point before it counts too.
                const int far = (r_.oneIn(2) ? 1 : -1) * (pitch_ + r_.in(1, pitch_ / 2));
                auto past = [far](int a, int b, int c) {
                    return (far > 0 ? std::max({a, b, c}) : std::min({a, b, c})) + far;
                };
                if (r_.oneIn(2))
                    x = past(bx_, gx_, preX_);
                else
                    y = past(by_, gy_, preY_);
            }
            const bool ownTool = tool_ >= 1 && tool_ <= 4;
            if (kind == 0 && ownTool) {
                // The tool change stands where the head went and is measured from the last hit.
                lines.push_back("G72 " + point(x, y));
                lines.push_back("T" + std::to_string(tool_));
                headX_ = x, headY_ = y;
            } else if (kind == 1) {
                // G05 stands where the head went and is measured from there on (but the first
                // of a program: the point before it is kept for the move beyond the pitch).
                lines.push_back("G72 " + point(x, y));
                lines.push_back(inch_ ? "G05 I8. J32. K5." : "G05 I200. J800. K5.");
                preX_ = bx_, preY_ = by_;
                bx_ = headX_ = x, by_ = headY_ = y;
            } else if ((kind == 2 || kind == 3) && !replayed) {
                replayed = true;
                replay(kind == 3, x, y, lines, before);
            } else if (kind == 4 && ownTool) {
                pattern(x, y, lines);
            } else if (kind == 5 && beyond) {
                lines.push_back("G72 " + point(x, y));
                lines.push_back(std::string(r_.oneIn(2) ? "G25" : "G27") + " X" +
                                length(r_.in(-pitch_, pitch_)));
            } else if (kind == 6 && layout_) {
                // The layout's origin moves the part's zero point: the last record, taken back
                // after M13.
                const std::string words = inch_ ? " I4. J3. P1 K0" : " I100. J80. P1 K0";
                lines.push_back("G98 " + point(x, y) + words);
                after.push_back("G98 X0 Y0" + words);
                headX_ = x, headY_ = y;
                break;
            } else {
                continue;
            }
            // The controller refuses the record beyond the pitch: nothing after it runs.
            if (beyond)
                break;
        }
        lines.push_back("G91");
    }

    // A G91 move from where the records left the head, `beyond` steps (signed) past where the
    // controller measures the next hit from along the axis (`alongX`) and past the head too: after
    // a tool change alone or a layout the head stands elsewhere (seed 920300: X11.1 from the
    // layout's point was 8.0 from the last hit, which some places run and others stop at).
    int beyondBoth(bool alongX, int beyond) const {
        const int head = alongX ? headX_ : headY_, from = alongX ? bx_ : by_;
        return (beyond > 0 ? std::max(head, from) : std::min(head, from)) + beyond - head;
    }

  private:
    // A coordinate within the pitch of both a and b (no more than the pitch apart).
    int near(int a, int b) {
        return r_.in(std::max(a, b) - (pitch_ - 1), std::min(a, b) + (pitch_ - 1));
    }
    std::string length(int n) const {
        char text[32];
        std::snprintf(text, sizeof text, inch_ ? "%.3f" : "%.1f", n * (inch_ ? 0.001 : 0.1));
        return text;
    }
    std::string point(int x, int y) const { return "X" + length(x) + " Y" + length(y); }

    // A list of one hit stored before M12, replayed plain or mirrored about a vertical axis so
    // that its hit stands at (x, y); then the first hit after it, which the controller measures
    // from the list's own hit (unmirrored).
    void replay(bool mirrored, int x, int y, std::vector<std::string>& lines,
                std::vector<std::string>& before) {
        int ownX = x;
        if (mirrored) {
            // Mirrored about X = width / 2 of the origin: the list's own hit lies beside it.
            ownX = x + r_.in(-pitch_ / 2, pitch_ / 2);
            lines.push_back("G73 Q2 X" + length(ownX + x) + " W4");
        } else {
            lines.push_back("W4");
        }
        before.insert(before.end(), {"U4", "G90 " + point(ownX, y), "V4"});
        bx_ = gx_ = headX_ = near(ownX, x), by_ = gy_ = headY_ = near(y, y);
        lines.push_back("G90 " + point(bx_, by_));
    }

    // A pattern whose own first record stands at (rx, ry), from where a G72 put the head; the
    // head then stands where the pattern ends.
    void pattern(int rx, int ry, std::vector<std::string>& lines) {
        static const int kCos[] = {1, 0, -1, 0}, kSin[] = {0, 1, 0, -1};
        const int a = r_.in(0, 3);
        int px = rx, py = ry; // the head the pattern starts from
        int ex = rx, ey = ry; // where it ends
        std::string text;
        switch (r_.in(0, 3)) {
        case 0: { // a line of holes: its first hole one spacing on
            const int s = r_.in(10, pitch_ - 1), k = r_.in(1, 3);
            px = rx - s * kCos[a], py = ry - s * kSin[a];
            text = "G28 I" + length(s) + " J" + std::to_string(a * 90) + ". K" + std::to_string(k);
            ex = px + k * s * kCos[a], ey = py + k * s * kSin[a];
            break;
        }
        case 1: { // a circle of four holes about the head: its record at the centre
            const int radius = r_.in(10, pitch_ / 2);
            text = "G26 I" + length(radius) + " J" + std::to_string(a * 90) + ". K4";
            const int last = (a + 3) % 4;
            ex = px + radius * kCos[last], ey = py + radius * kSin[last];
            break;
        }
        case 2: { // G66: its first hit half the tool on, half its cross size beside the line
            const int p = 2 * r_.in(pitch_ / 8, pitch_ / 2), q = 2 * r_.in(1, pitch_ / 2);
            int length66 = 0;
            for (int tries = 0; tries < 20 && length66 == 0; ++tries) {
                const int l = r_.in(2 * p, 5 * p);
                if (wholeOverlapPitch(l, p, inch_ ? 1 : 10))
                    length66 = l;
            }
            if (length66 == 0)
                return;
            const int ax = p / 2, ay = q / 2; // along and across, turned by J
            px = rx - (ax * kCos[a] - ay * kSin[a]);
            py = ry - (ax * kSin[a] + ay * kCos[a]);
            text = "G66 I" + length(length66) + " J" + std::to_string(a * 90) + ". P" + length(p) +
                   " Q" + length(q);
            ex = px + length66 * kCos[a], ey = py + length66 * kSin[a];
            break;
        }
        default: { // a nibbled line: its first hit half its width beside the line, whole pitches
            const int w = 2 * r_.in(5, pitch_ / 2), q = r_.in(pitch_ / 4, pitch_ - 1);
            const int l = q * r_.in(1, 4);
            const int side = (a + 1) % 4;
            px = rx - w / 2 * kCos[side], py = ry - w / 2 * kSin[side];
            text = "G69 I" + length(l) + " J" + std::to_string(a * 90) + ". P" + length(w) + " Q" +
                   length(q);
            ex = px + l * kCos[a], ey = py + l * kSin[a];
            break;
        }
        }
        lines.push_back("G72 " + point(px, py));
        lines.push_back(text);
        bx_ = gx_ = headX_ = ex, by_ = gy_ = headY_ = ey;
    }

    bool inch_;
    int pitch_;
    int tool_;
    bool layout_;
    Random& r_;
    const Refusals& seldom_;
    int bx_ = 0, by_ = 0;     // where the controller measures the next record from
    int preX_ = 0, preY_ = 0; // where it measured from before the last G05 (the first leaves none)
    int gx_ = 0, gy_ = 0;     // where the generated program's records left the head
    int headX_ = 0, headY_ = 0; // where the head stands, which a G91 move starts from
};

// Hits under M12 after the punched section's last statement, before its end: the first at a
// point of the part in G90 (not measured), then moves in G91 within the largest pitch and,
// seldom, one beyond it (after the other records, beyond both the head and the last hit the
// controller measures from), which the controller refuses (147). Now and then, from numbers of
// their own (`more`, `seldom`), the other records it measures among them (M12Records).
void m12Hits(std::vector<std::string>& punch, bool inch, Random& r, const Refusals& refusals,
             Random& more, const Refusals& seldom, bool everyTime) {
    std::size_t at = punch.size();
    while (at > 0 && (punch[at - 1] == "G10" || punch[at - 1] == "G50" || punch[at - 1] == "M02" ||
                      punch[at - 1] == "M30"))
        --at;
    if (at == 0)
        return;
    // After a hit, a pattern, the nibbling check's end or a clamp move (no marking tool on, the
    // laser head closed), with the part's own zero point in force.
    static const std::regex kFrom("^([XY]|G(2[5-9]|3[67]|6[6-9]|7[89]) |M13$).*");
    if (!std::regex_match(punch[at - 1], kFrom))
        return;
    std::string origin = "G93 X0 Y0";
    int tool = 0;
    bool layout = false;
    static const std::regex kTool("(.* )?T([0-9]+)( .*)?");
    for (std::size_t i = 0; i < at; ++i) {
        if (punch[i].compare(0, 3, "G92") == 0)
            return;
        layout = layout || punch[i].compare(0, 3, "G98") == 0;
        if (punch[i].compare(0, 3, "G93") == 0)
            origin = punch[i];
        if (punch[i].compare(0, 3, "M11") == 0 && punch[i].size() == 4 && punch[i] != "M110")
            origin.clear();
        if (punch[i] == "M110")
            origin = origin.empty() ? "G93 X0 Y0" : origin;
        std::smatch m;
        if (std::regex_match(punch[i], m, kTool))
            tool = std::atoi(m[2].str().c_str());
    }
    if (origin != "G93 X0 Y0")
        return;
    // Steps of 0.1 mm or 0.001 inch; the pitch is 8 mm or 0.3 inch.
    const int pitch = inch ? 300 : 80;
    const double step = inch ? 0.001 : 0.1;
    auto word = [&](char axis, int n) {
        char text[32];
        std::snprintf(text, sizeof text, inch ? "%c%.3f" : "%c%.1f", axis, n * step);
        return std::string(text);
    };
    auto move = [&](int x, int y) { return word('X', x) + " " + word('Y', y); };
    std::vector<std::string> lines = {"M12",
                                      "G90 " + (inch ? move(r.in(1000, 14000), r.in(1000, 9000))
                                                     : move(r.in(200, 3600), r.in(200, 2400)))};
    // Where the head stands, in steps.
    const std::string& first = lines.back();
    int hx = static_cast<int>(std::lround(std::atof(first.c_str() + first.find('X') + 1) / step));
    int hy = static_cast<int>(std::lround(std::atof(first.c_str() + first.find('Y') + 1) / step));
    // A move of exactly the pitch is left out: the controller's single-precision rounding decides
    // it, and that changes with the part's place on the sheet.
    const int within = pitch - 1;
    for (int n = r.in(1, 3); n > 0; --n) {
        const int x = r.in(-within, within), y = r.in(-within, within);
        const int dy = y == 0 && x == 0 ? 1 : y;
        lines.push_back((lines.size() == 2 ? "G91 " : "") + move(x, dy));
        hx += x, hy += dy;
    }
    std::vector<std::string> before, after;
    // The fixed seeds write them every time, and more of them, so that together they hold each.
    M12Records records(inch, tool, !layout, more, seldom);
    if (everyTime || more.oneIn(2))
        records.write(hx, hy, everyTime, lines, before, after);
    if (r.oneIn(3) && refusals.written(8)) {
        const int beyond = pitch + r.in(1, pitch / 2);
        // (The numbers drawn in the order the seeds' programs were written with.)
        if (r.oneIn(2)) {
            const int y = records.beyondBoth(false, r.oneIn(2) ? beyond : -beyond);
            lines.push_back(move(r.in(-pitch, pitch), y));
        } else {
            const int y = r.in(-pitch, pitch);
            lines.push_back(move(records.beyondBoth(true, r.oneIn(2) ? beyond : -beyond), y));
        }
    }
    lines.push_back("G90");
    lines.push_back("M13");
    lines.insert(lines.begin(), before.begin(), before.end());
    lines.insert(lines.end(), after.begin(), after.end());
    punch.insert(punch.begin() + static_cast<std::ptrdiff_t>(at), lines.begin(), lines.end());
}

} // namespace

roundtrip::Row Generate(std::uint64_t seed, const Forms& forms) {
    Random r(seed);
    roundtrip::Row row;
    row.name = "generated from seed " + std::to_string(seed);
    row.inch = forms.inch && r.oneIn(5);
    // Where the table's rows stand: near the sheet's zero point the interpreter's single
    // precision rounds a pattern's positions as finely as it can.
    row.atX = row.inch ? 4.025 : 102.25;
    row.atY = row.inch ? 2.5 : 51.5;
    Forms own = forms;
    Writer writer(r, own, row.inch);
    Random other(seed ^ 0xA5A5A5A5A5A5A5A5ull);
    writer.otherRandom(&other);
    Random moves(seed ^ 0x5A5A5A5A00FF00FFull);
    writer.movesRandom(&moves);
    Random positions(seed ^ 0x7070707025252727ull);
    writer.positioningRandom(&positions);

    Random punchedOnes(seed ^ 0x3C3C3C3C3C3C3C3Cull);
    writer.punchedRandom(&punchedOnes);

    Random mcodes(seed ^ 0x6969696996969696ull);
    writer.mcodeRandom(&mcodes);
    Random ties(seed ^ 0x7E7E7E7EE7E7E7E7ull);
    writer.tieRandom(&ties);
    Random references(seed ^ 0x9292929229292929ull);
    writer.referenceRandom(&references);
    Random linesToPoints(seed ^ 0x2222222222222222ull);
    writer.lineToPointRandom(&linesToPoints);
    Random refusalNumbers(seed ^ 0x4B4B4B4BB4B4B4B4ull);
    const Refusals refusals(forms.seldomRefusals && seed > kFixedSeeds ? &refusalNumbers : nullptr);
    writer.refusals(refusals);
    // An inch part beyond 16 inches in X (up to 30), on the sheet at each of its places.
    if (row.inch && forms.wideInch && r.oneIn(2))
        writer.widen(r.in(850, 1500));
    if (forms.punched && r.oneIn(3)) {
        row.roads = {roundtrip::Road::Combination, roundtrip::Road::Punch};
        // The turret punch runs the punched lines alone: a refusal of the laser head's section
        // would not be its own.
        own.rotated = false;
        writer.layoutsRefused();
        // Now and then a machine whose file gives no largest pitch, from numbers of its own
        // (the programs stay those of the seed): the controller then refuses G68, G69 and the
        // nibbling under M12, and the roads must refuse them too.
        Random pitch(seed ^ 0x0F0F0F0FF0F0F0F0ull);
        if (!forms.noLargestPitch || !(pitch.oneIn(8) && refusals.written(10)))
            row.gmt.push_back(row.inch ? "nibble 0.3 10" : "nibble 8 10");
        if (forms.autoIndex && r.oneIn(3)) {
            // Tool 5 turns under C: a rectangle, a square or a triangle, whose symmetry the
            // comparison takes.
            writer.indexShape_ = r.in(1, 3);
            const char* mm[] = {"", "RE 10 4", "SQ 10 10", "TR 10 10"};
            const char* inch[] = {"", "RE 0.4 0.16", "SQ 0.4 0.4", "TR 0.4 0.4"};
            row.gmt.push_back(std::string("tool 5 A ") +
                              (row.inch ? inch : mm)[writer.indexShape_] + " 0 A");
            row.gmt.push_back("tool_flag 5 Y");
            row.gmt.push_back("auto_index 5 0");
        }
        for (const std::string& l : writer.punched()) {
            // A pattern written with its point on a line of its own.
            std::size_t from = 0;
            for (std::size_t at; (at = l.find('\n', from)) != std::string::npos; from = at + 1)
                row.punch.push_back(l.substr(from, at - from));
            row.punch.push_back(l.substr(from));
        }
        Random hitsM12(seed ^ 0x1212121221212121ull);
        Random recordsM12(seed ^ 0x1313131331313131ull), refusalsM12(seed ^ 0x1414141441414141ull);
        const Refusals seldomM12(forms.seldomRefusals && seed > kFixedSeeds ? &refusalsM12
                                                                            : nullptr);
        if (forms.m12Hits && hitsM12.oneIn(4))
            m12Hits(row.punch, row.inch, hitsM12, refusals, recordsM12, seldomM12,
                    seed <= kFixedSeeds);
        if (writer.combinationOnly())
            row.roads = {roundtrip::Road::Combination};
    } else if (forms.tableA && r.oneIn(8)) {
        // The combination machine with a controller of another family (no E condition after
        // M100, the shapes of table A).
        row.roads = {roundtrip::Road::Combination};
        row.gmt = {"model LC3015", "controller 0"};
        row.condition = "none";
        row.laser = writer.tableA();
        row.refused = writer.refusal();
        return row;
    } else if (forms.copies && r.oneIn(6)) {
        row.roads = {roundtrip::Road::Laser};
        row.copies = 3;
    }
    row.laser = writer.laser();
    // The combination machine refuses a layout: seldom run there, the laser machine carries it.
    if (writer.layoutWritten() && row.roads.size() == 2 && row.roads[0] == roundtrip::Road::Laser &&
        !refusals.written(10))
        row.roads = {roundtrip::Road::Laser};
    writer.mcodesLaserEnd(row.laser);
    row.subprograms = writer.subprograms();
    for (const auto& subprogram : writer.punchedSubprograms())
        row.subprograms.push_back(subprogram);
    if (!writer.refusal().empty())
        row.refused = writer.refusal();
    const std::string punchedRefusal = writer.punchedRefusal();
    // The program's end as the last statement of its section. The controller reads nothing
    // after it: after a punched end the laser head's section is none of the part's (the roads
    // stop there too), and one the road would refuse is left out.
    if (const std::string end = writer.programEnd(); !end.empty()) {
        if (!row.punch.empty()) {
            row.punch.push_back(end);
            if (!row.refused.empty()) {
                row.laser.clear();
                row.subprograms.clear();
                row.refused.clear();
            }
        } else if (row.copies == 1) {
            row.laser.push_back(end);
        }
    }
    // The punched lines come first: their refusal is the road's.
    if (!row.punch.empty() && !punchedRefusal.empty())
        row.refused = punchedRefusal;
    return row;
}

} // namespace partgen
