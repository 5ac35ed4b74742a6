// The block builders of the last-hit rewrite and the split of a G66, G79 or G28 block around the
// hits taken out of it.
#include "lastpunch/model/part.h"
#include "lastpunch/rewrite/programtext.h"
#include "lastpunch/rewrite/rewrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <set>

namespace {

std::string formatText(const char* format, double a, double b) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string formatText(const char* format, double a) {
    char text[128];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

std::string formatWhole(const char* format, int a) {
    char text[64];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

// The value of a letter's word in the code part of a block line; 0 without it.
double wordOf(const std::string& code, char letter) {
    return ReadWordValue(code, code.find(letter));
}

bool hasWord(const std::string& code, char letter) {
    return code.find(letter) != std::string::npos;
}

// The pattern's G number: the first G word of 28, 66 or 79, else the first G word.
int patternGNumber(const std::string& code) {
    int first = -1;
    for (std::size_t at = code.find('G'); at != std::string::npos; at = code.find('G', at + 1)) {
        const int g = static_cast<int>(ReadWordValue(code, at));
        if (g == 28 || g == 66 || g == 79)
            return g;
        if (first < 0)
            first = g;
    }
    return first < 0 ? 0 : first;
}

// The T word and the C word that end every written pattern block.
std::string toolWords(int station, const std::string& code, bool autoIndex, double toolAngle) {
    std::string out = formatWhole("T%d", station);
    if (hasWord(code, 'C'))
        out += formatText("C%.2f", wordOf(code, 'C'));
    else if (autoIndex)
        out += formatText("C%.2f", toolAngle);
    return out;
}

Point shiftedBy(const Point& a, double x, double y) {
    return Point(a.GetX() + x, a.GetY() + y);
}

std::string startRestatement(const Point& p, const Point& g93) {
    return formatText("G72X%.3fY%.3f", p.GetX() - g93.GetX(), p.GetY() - g93.GetY());
}

} // namespace

double ReadWordValue(const std::string& text, std::size_t letterPosition) {
    if (letterPosition == std::string::npos || letterPosition >= text.size())
        return 0;
    std::string digits;
    for (std::size_t i = letterPosition + 1;
         i < text.size() && std::strchr("0123456789.-+", text[i]) != nullptr && text[i] != '\0';
         ++i)
        digits += text[i];
    return digits.empty() ? 0 : std::atof(digits.c_str());
}

double RoundTo(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", 3, value);
    return std::atof(text);
}

bool IsLongEnoughForPattern(double span, double p) {
    return 1.5 * std::fabs(p) <= span;
}

std::string BuildHitBlock(const Point& position, int toolStation, bool autoIndex, double toolAngle,
                          const Point& g93Offset, bool tenfold) {
    double x = position.GetX() - g93Offset.GetX();
    double y = position.GetY() - g93Offset.GetY();
    if (tenfold) {
        x *= 10;
        y *= 10;
    }
    std::string out = formatText("X%.3fY%.3f", x, y) + formatWhole("T%d", toolStation);
    if (autoIndex)
        out += formatText("C%.2f", toolAngle);
    return out;
}

std::string BuildLinePatternBlock(double span, int toolStation, const std::string& blockLine,
                                  bool autoIndex, double toolAngle) {
    const std::string code = lasthit::CodeOf(blockLine);
    const int g = patternGNumber(code);
    // The D word runs the punching D before the start and D past the end: the block covers its
    // I plus twice D, so a piece of the span keeps its contour with I = span - 2D.
    const double length = span - 2 * wordOf(code, 'D');
    std::string out =
        formatWhole("G%d", g) + formatText(wordOf(code, 'I') < 0 ? "I-%.3f" : "I%.3f", length);
    for (char letter : {'J', 'P', 'Q', 'D'})
        if (hasWord(code, letter))
            out += std::string(1, letter) + formatText("%.3f", wordOf(code, letter));
    return out + toolWords(toolStation, code, autoIndex, toolAngle);
}

std::string BuildPitchPatternBlock(int count, int toolStation, const std::string& blockLine,
                                   bool autoIndex, double toolAngle) {
    const std::string code = lasthit::CodeOf(blockLine);
    std::string out = formatWhole("G%d", patternGNumber(code)) +
                      formatText("I%.3fJ%.2f", wordOf(code, 'I'), wordOf(code, 'J')) +
                      formatWhole("K%d", count);
    return out + toolWords(toolStation, code, autoIndex, toolAngle);
}

namespace lasthit {

int SplitHitRun(ProgramText& text, int pos, const RecordInfo& info, const std::vector<int>& taken,
                bool& endMoved) {
    const PunchGeo& record = *info.record;
    const int kind = record.GetPatternType();
    const int n = record.GetHitPointCount();
    const std::string code = CodeOf(text.At(pos));
    const bool pitchPattern = kind == kPitchPatternBlock;

    // Direction, pitch vector, and the span from the start of the first hit to the end of the last.
    double i = wordOf(code, 'I'), j = wordOf(code, 'J');
    if (i < 0) {
        i = -i;
        j += 180;
    }
    const double rad = j * std::numbers::pi / 180;
    const double dx = std::cos(rad), dy = std::sin(rad);
    double pitch = 0;
    if (n >= 2) {
        const Point h0 = info.Hit(0), h1 = info.Hit(1);
        pitch = std::hypot(h1.GetX() - h0.GetX(), h1.GetY() - h0.GetY());
    }
    const double px = RoundTo(pitch * dx), py = RoundTo(pitch * dy);
    const double d = pitchPattern ? 0 : wordOf(code, 'D');
    const Point position = info.Position();
    Point start = shiftedBy(position, -d * dx, -d * dy);
    Point end = shiftedBy(start, (i + 2 * d) * dx, (i + 2 * d) * dy);
    if (kind == kLinePattern79Block) {
        auto zeroTiny = [](Point& p) {
            p.Set(std::fabs(p.GetX()) < 1e-7 ? 0 : p.GetX(),
                  std::fabs(p.GetY()) < 1e-7 ? 0 : p.GetY());
        };
        zeroTiny(start);
        zeroTiny(end);
    }

    const std::set<int> takenSet(taken.begin(), taken.end());
    std::vector<std::string> pieces;
    bool firstIsPattern = false, tailSingles = false;
    for (int a = 0; a < n;) {
        if (takenSet.count(a)) {
            ++a;
            continue;
        }
        int b = a;
        while (b + 1 < n && !takenSet.count(b + 1))
            ++b;
        const int count = b - a + 1;
        bool pattern = false;
        if (pitchPattern && count >= 2) {
            if (a > 0)
                pieces.push_back(startRestatement(shiftedBy(position, a * px, a * py), info.g93));
            pieces.push_back(
                BuildPitchPatternBlock(count, info.station, code, info.autoIndex, info.angle));
            pattern = true;
        } else if (!pitchPattern && count >= 2) {
            const Point from = shiftedBy(start, a * px, a * py);
            const Point to = shiftedBy(end, -(n - 1 - b) * px, -(n - 1 - b) * py);
            const double span = std::hypot(to.GetX() - from.GetX(), to.GetY() - from.GetY());
            // The length written (the span less twice D) must hold the tool: a controller that
            // does not count the run-out refuses a shorter one.
            if (IsLongEnoughForPattern(span - 2 * d, wordOf(code, 'P'))) {
                if (a > 0)
                    pieces.push_back(startRestatement(shiftedBy(from, d * dx, d * dy), info.g93));
                pieces.push_back(
                    BuildLinePatternBlock(span, info.station, code, info.autoIndex, info.angle));
                pattern = true;
            }
        }
        if (!pattern)
            for (int k = a; k <= b; ++k)
                pieces.push_back(BuildHitBlock(info.Hit(k), info.station, info.autoIndex,
                                               info.angle, info.g93, false));
        if (a == 0)
            firstIsPattern = pattern;
        if (b == n - 1)
            tailSingles = !pattern;
        a = b + 1;
    }
    endMoved = takenSet.count(n - 1) > 0 || tailSingles;

    text.Remove(pos);
    // The start designation before the block serves only a first piece that is still a pattern.
    if (!firstIsPattern && pos > 0 && CodeHolds(text.At(pos - 1), "G72")) {
        text.Remove(pos - 1);
        --pos;
    }
    for (const std::string& line : pieces)
        text.Insert(pos++, line);
    return pos;
}

} // namespace lasthit
