// The working text of a last-hit rewrite: the output lines, each knowing the program line it came
// from (or none for a line the rewrite inserted), so that a record's own line is found wherever
// removals and insertions above it have moved it.
#pragma once

#include "geometry/primitives.h"

#include <string>
#include <vector>

class PunchGeo;

namespace lasthit {

class ProgramText {
  public:
    struct Line {
        std::string text;
        int origin = -1; // index in the program lines; -1 for an inserted line
    };

    // The output lines matched in order against the program lines they were copied from.
    ProgramText(const std::vector<std::string>& programLines,
                const std::vector<std::string>& outputLines);

    int Size() const { return static_cast<int>(lines_.size()); }
    const std::string& At(int pos) const { return lines_[static_cast<std::size_t>(pos)].text; }
    // The position of the line that came from program line `origin`; -1 when it is gone.
    int Find(int origin) const;
    void Remove(int pos);
    // Inserts before `pos` (at the end when pos is the size).
    void Insert(int pos, const std::string& text);
    // Replaces the text; the line keeps its origin.
    void Replace(int pos, const std::string& text);
    std::vector<std::string> Texts() const;

  private:
    std::vector<Line> lines_;
};

// The code part of a line: before its first "(", without blanks and line ends at either end.
std::string CodeOf(const std::string& line);
// The line without blanks and line ends at its end.
std::string RightTrimmed(const std::string& line);
bool Holds(const std::string& line, const char* text);
// The code part of the line holds the text.
bool CodeHolds(const std::string& line, const char* text);
// The local origin of G93 in force before program line `line` (cleared by G92 and the program
// end); (0, 0) without one.
Point G93OffsetBefore(const std::vector<std::string>& programLines, int line);

// What the rewrite knows of a punch record while it works on it.
struct RecordInfo {
    const PunchGeo* record = nullptr;
    int station = 0;
    bool autoIndex = false;
    double angle = 0;
    Point g93;       // the G93 offset in force at the record's line (program unit)
    double unit = 1; // program unit per model unit of the hit points (10 for a metric program)
    // Hit k in the program's unit.
    Point Hit(int k) const;
    // The block's position in the program's unit (a single hit's is held like its hit).
    Point Position() const;
};
RecordInfo DescribeRecord(const PunchGeo& record, const std::vector<std::string>& programLines,
                          double unit);

// Restates the start of the next punch record before its own line, unless a G70 or G72 line
// stands between `from` and it (its own line included), and gives its line the T word (and, for
// an auto-index tool, the C word) the rewritten block carried when it has none.
void RestateNextRecord(ProgramText& text, int from, const RecordInfo& next, const Point& g93,
                       bool carriedT, bool carriedC);

// Replaces the G66, G79 or G28 block at `pos` by the pieces of its hits that are not `taken`
// (sorted hit indices): each piece a shorter block of the same G code, or single hits. Returns the
// position after the last line written and sets `endMoved` when the tool no longer ends where the
// block ended.
int SplitHitRun(ProgramText& text, int pos, const RecordInfo& info, const std::vector<int>& taken,
                bool& endMoved);

} // namespace lasthit
