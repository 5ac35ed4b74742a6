// The generator of part programs. Lengths are whole steps of a grid (0.5 mm, 0.02 inch) within
// a part of 400 x 300 mm (16 x 12 inches), so that the interpreter's resolution never decides a
// comparison; angles are whole degrees. The statements follow the forms of statements.txt, with
// their words, their order and their neighbours drawn at random.
#include "systemtests/roundtrip/partgen.h"

#include <cmath>
#include <cstdio>
#include <string>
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

// Right triangles of whole sides: an arc's end on its circle at other angles than the axes.
struct Offset {
    int x, y;
};
const Offset kOnCircle[] = {{5, 0},  {0, 5},  {-5, 0}, {0, -5}, {3, 4},   {4, 3},
                            {-3, 4}, {-4, 3}, {3, -4}, {4, -3}, {-3, -4}, {-4, -3}};

class Writer {
  public:
    Writer(Random& random, const Forms& forms, bool inch)
        : r_(random), forms_(forms), step_(inch ? 0.02 : 0.5) {}

    // A length of `steps` grid steps, always with its point.
    std::string len(int steps) const { return number(steps * step_); }
    static std::string number(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", value);
        std::string s = text;
        s.erase(s.find_last_not_of('0') + 1);
        if (s == "-0.")
            s = "0.";
        return s;
    }
    static std::string deg(int degrees) { return number(degrees); }
    std::string point(int x, int y) const { return "X" + len(x) + " Y" + len(y); }

    std::vector<std::string> punched();
    std::vector<std::string> laser();
    std::vector<std::string> tableA();
    // The refusal the road gives the program, when it wrote something the road refuses.
    const std::string& refused() const { return refused_; }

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
    std::string feed() {
        if (!forms_.feeds || !r_.oneIn(4))
            return "";
        return r_.oneIn(2) ? " F" + std::to_string(r_.in(5, 120) * 100)
                           : " F" + number(r_.in(10, 800) * 5.0);
    }
    // A word left out now and then once the controller keeps one.
    bool leftOut() { return forms_.leaveOut && patternsWritten_ && r_.oneIn(4); }

    Random& r_;
    const Forms& forms_;
    double step_;
    // Where the head stands, when the program says so plainly (after a move or a cut of both
    // axes); a pattern or a shape leaves it where the controller puts it.
    bool known_ = false;
    int x_ = 0, y_ = 0;
    bool shapeDefined_ = false;
    bool lastIsShape_ = false; // the controller's last record is a shape: a repeat may follow
    int lastShape_ = 0;
    bool beamOff_ = false;
    bool patternsWritten_ = false;
    std::string refused_;
};

// ---- the punched section
// ---------------------------------------------------------------------

std::vector<std::string> Writer::punched() {
    std::vector<std::string> out;
    // Tools 1 RO 10, 2 SQ 5, 3 RE 10 x 4, 4 OB 10 x 5 (in inches a 25th): their widths in steps.
    const int width[] = {0, 20, 10, 20, 20};
    int tool = r_.in(1, 4);
    out.push_back("G90 " + point(r_.in(40, 760), r_.in(40, 560)) + " T" + std::to_string(tool));
    const int count = r_.in(2, 8);
    for (int i = 0; i < count; ++i) {
        std::string at = point(r_.in(60, 740), r_.in(60, 540));
        std::string t;
        if (r_.oneIn(3)) {
            tool = r_.in(1, 4);
            t = " T" + std::to_string(tool);
        }
        const int kind = r_.in(0, forms_.nibbling ? 8 : 5);
        if (kind == 0) {
            out.push_back(at + t);
        } else if (kind == 1) {
            out.push_back(at + t);
            out.push_back("G26 I" + len(r_.in(10, 60)) + " J" + deg(r_.in(0, 36) * 5) + " K" +
                          std::to_string(r_.in(1, 8)));
        } else if (kind == 2) {
            // With X and Y words the line starts where the statement before left the head.
            const bool words = r_.oneIn(2);
            out.push_back((words ? "G28 " + at + " " : at + t + "\nG28 ") + "I" +
                          len(r_.in(20, 60)) + " J" + deg(r_.in(0, 72) * 5) + " K" +
                          std::to_string(r_.in(1, 4)));
        } else if (kind == 3) {
            out.push_back(at + t);
            out.push_back("G29 I" + len(r_.in(20, 80)) + " J" + deg(r_.in(0, 72) * 5) + " P" +
                          deg(r_.in(-12, 12) * 5) + " K" + std::to_string(r_.in(1, 5)));
        } else if (kind == 4 || kind == 5) {
            out.push_back(at + t);
            out.push_back(std::string(kind == 4 ? "G36" : "G37") + " I" + len(r_.in(20, 50)) +
                          " P" + std::to_string(r_.in(1, 4)) + " J" + len(r_.in(20, 50)) + " K" +
                          std::to_string(r_.in(1, 3)));
        } else {
            // Nibbling with the round tool, its width as P, a pitch the machine takes (8 mm at
            // most, checked under M12).
            out.push_back(at + " T1");
            tool = 1;
            const bool check = r_.oneIn(2);
            if (check)
                out.push_back("M12");
            const std::string pq = " P" + len(width[1]) + " Q" + len(r_.in(4, 14));
            if (kind == 6)
                out.push_back("G69 I" + len(r_.in(-100, 100) * 2 + 1) + " J" +
                              deg(r_.in(0, 72) * 5) + pq);
            else
                out.push_back(std::string(r_.oneIn(2) ? "G78" : "G68") + " I" + len(r_.in(20, 80)) +
                              " J" + deg(r_.in(0, 72) * 5) + " K" +
                              deg(r_.in(-36, 36) * 5 + (r_.oneIn(2) ? 0 : 2)) + pq);
            if (check)
                out.push_back("M13");
        }
    }
    return out;
}

// ---- the laser head's section
// ----------------------------------------------------------------

void Writer::move(std::vector<std::string>& out) {
    x_ = r_.in(0, 800), y_ = r_.in(0, 600), known_ = true;
    out.push_back("G00 " + point(x_, y_));
    lastIsShape_ = false;
}

void Writer::line(std::vector<std::string>& out) {
    const int x = r_.in(0, 800), y = r_.in(0, 600);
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
    out.push_back("G01" + words + feed());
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
    std::string text = std::string(ccw ? "G03" : "G02") + " " + point(ex, ey);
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
    x_ = ex, y_ = ey;
    lastIsShape_ = false;
}

void Writer::shape(std::vector<std::string>& out, bool defineOnly) {
    const int statement = 111 + r_.in(0, 5);
    const std::string at = defineOnly ? "" : point(r_.in(40, 760), r_.in(40, 560)) + " ";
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
    out.push_back("G" + std::to_string(statement) + " " + at + words);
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
        text = " " + point(r_.in(120, 680), r_.in(120, 480));
    auto count = [&](int lo, int hi) { return std::to_string(r_.in(lo, hi)); };
    switch (kind) {
    case 0: { // a circle
        std::string k = count(1, 8);
        if (forms_.oddCounts && r_.oneIn(4))
            k = r_.oneIn(3) ? "0" : r_.oneIn(2) ? "7" : "11";
        text = "G126" + text + word("I" + len(r_.in(10, 80))) +
               word("J" + deg(r_.in(-36, 36) * 5)) + word("K" + k);
        break;
    }
    case 1: // a line
        text = "G128" + text + word("I" + len(r_.in(10, 40))) + word("J" + deg(r_.in(0, 72) * 5)) +
               word("K" + count(1, 5));
        break;
    case 2: { // an arc
        int p = r_.in(-12, 12) * 5, k = r_.in(1, 6);
        if (forms_.oddCounts && r_.oneIn(4)) {
            if (r_.oneIn(3))
                k = 0;
            else
                k = -k, p = -std::abs(p);
        }
        text = "G129" + text + word("I" + len(r_.in(10, 80))) + word("J" + deg(r_.in(0, 72) * 5)) +
               word("P" + deg(p)) + word("K" + std::to_string(k));
        break;
    }
    default: { // a grid
        text = std::string(kind == 3 ? "G136" : "G137") + text + word("I" + len(r_.in(10, 40))) +
               word("J" + len(r_.in(10, 40))) + word("P" + count(1, 4)) + word("K" + count(1, 3));
        if (r_.oneIn(3))
            text += " Q" + deg(r_.in(-18, 18) * 5);
        break;
    }
    }
    out.push_back(text);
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
        out.push_back("G72 " + point(r_.in(0, 800), r_.in(0, 600)));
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
        out.push_back("G70 " + point(r_.in(0, 800), r_.in(0, 600)));
        known_ = false;
        lastIsShape_ = false;
        return;
    default:
        if (!forms_.g24)
            return;
        // Without L while the beam is off the controller stops, and the road must refuse it.
        out.push_back(r_.oneIn(3)
                          ? std::string("G24")
                          : "G24 S" + std::to_string(r_.in(5, 30) * 100) + " P" +
                                std::to_string(r_.in(1, 20) * 50) + " Q" +
                                std::to_string(r_.in(1, 10) * 10) + " R" +
                                number(r_.in(1, 8) * 0.25) + " L" + std::to_string(r_.in(0, 2)));
        return;
    }
}

void Writer::incremental(std::vector<std::string>& out) {
    if (!known_)
        move(out);
    out.push_back("G91");
    const int count = r_.in(1, 3);
    for (int i = 0; i < count; ++i) {
        const int dx = r_.in(-100, 100), dy = r_.in(-100, 100);
        if (x_ + dx < 0 || x_ + dx > 800 || y_ + dy < 0 || y_ + dy > 600)
            continue;
        out.push_back((r_.oneIn(3) ? "G00 X" : "G01 X") + len(dx) + " Y" + len(dy));
        x_ += dx, y_ += dy;
    }
    out.push_back("G90");
    lastIsShape_ = false;
}

void Writer::macro(std::vector<std::string>& out) {
    out.push_back("U1");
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
    switch (r_.in(0, 11)) {
    case 0:
        return move(out);
    case 1:
    case 2:
        return line(out);
    case 3:
        return forms_.arcs ? arc(out) : line(out);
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
                          point(r_.in(40, 760), r_.in(40, 560)));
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
    default:
        if (forms_.incremental && !inMacro && r_.oneIn(2))
            return incremental(out);
        if (forms_.macros && !inMacro)
            return macro(out);
        return line(out);
    }
}

std::vector<std::string> Writer::laser() {
    std::vector<std::string> out;
    move(out);
    const int count = r_.in(3, 16);
    for (int i = 0; i < count; ++i)
        statement(out, false);
    // Every program cuts: the last statement is a line with the beam on.
    if (beamOff_)
        out.push_back("M103");
    move(out);
    line(out);
    return out;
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
        if (out.size() == before || out.back().compare(0, 3, "G00") == 0) {
            runsOn = false; // arc() moves where it does not know where the head stands
            return;
        }
        if (runsOn && wentOff && !beamOff_ && refused_.empty())
            refused_ = kStandingSwitch;
        runsOn = true, wentOff = false;
    };
    const int count = r_.in(3, 12);
    for (int i = 0; i < count; ++i) {
        const std::size_t before = out.size();
        switch (r_.in(0, 6)) {
        case 0:
            move(out);
            runsOn = false;
            break;
        case 1:
            line(out);
            path(before);
            break;
        case 2:
            arc(out);
            path(before);
            break;
        case 3:
            if (forms_.beamOff) {
                out.push_back(beamOff_ ? "M103" : "M104");
                beamOff_ = !beamOff_;
                wentOff = wentOff || beamOff_;
            }
            break;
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
    return out;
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
    Writer writer(r, forms, row.inch);
    if (forms.punched && r.oneIn(3)) {
        row.roads = {roundtrip::Road::Combination, roundtrip::Road::Punch};
        row.gmt.push_back(row.inch ? "nibble 0.3 10" : "nibble 8 10");
        for (const std::string& l : writer.punched()) {
            // A pattern written with its point on a line of its own.
            std::size_t from = 0;
            for (std::size_t at; (at = l.find('\n', from)) != std::string::npos; from = at + 1)
                row.punch.push_back(l.substr(from, at - from));
            row.punch.push_back(l.substr(from));
        }
    } else if (forms.tableA && r.oneIn(8)) {
        // The combination machine with a controller of another family (no E condition after
        // M100, the shapes of table A).
        row.roads = {roundtrip::Road::Combination};
        row.gmt = {"model LC3015", "controller 0"};
        row.condition = "none";
        row.laser = writer.tableA();
        row.refused = writer.refused();
        return row;
    } else if (forms.copies && r.oneIn(6)) {
        row.roads = {roundtrip::Road::Laser};
        row.copies = 3;
    }
    row.laser = writer.laser();
    return row;
}

} // namespace partgen
