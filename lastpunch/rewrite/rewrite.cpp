// The last-hit rewrite of a part program: the save driver, the line-level rewrite of the assigned
// hits and the line writer.
#include "lastpunch/rewrite/rewrite.h"

#include "lastpunch/model/part.h"
#include "lastpunch/model/processstate.h"
#include "lastpunch/rewrite/programtext.h"
#include "ncshape/ncshapefiles.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unordered_map>

namespace lasthit {

// Each output line takes the first equal program line after the previous match. For program A, B,
// B, C and output A, B, C the origins are 0, 1 and 3. A line without a match gets -1 and leaves
// the search position alone, so later lines can still match. The output must keep the program's
// order and exact text.
ProgramText::ProgramText(const std::vector<std::string>& programLines,
                         const std::vector<std::string>& outputLines) {
    std::size_t p = 0;
    for (const std::string& out : outputLines) {
        std::size_t match = p;
        while (match < programLines.size() && programLines[match] != out)
            ++match;
        if (match < programLines.size()) {
            lines_.push_back({out, static_cast<int>(match)});
            p = match + 1;
        } else {
            lines_.push_back({out, -1});
        }
    }
}

// Insertions and removals shift positions but not origins, so callers look a line up again after
// changing the text above it.
int ProgramText::Find(int origin) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].origin == origin)
            return static_cast<int>(i);
    return -1;
}

void ProgramText::Remove(int pos) {
    lines_.erase(lines_.begin() + pos);
}

void ProgramText::Insert(int pos, const std::string& text) {
    lines_.insert(lines_.begin() + pos, Line{text, -1});
}

void ProgramText::Replace(int pos, const std::string& text) {
    lines_[static_cast<std::size_t>(pos)].text = text;
}

std::vector<std::string> ProgramText::Texts() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const Line& l : lines_)
        out.push_back(l.text);
    return out;
}

namespace {

bool isLineBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

} // namespace

std::string RightTrimmed(const std::string& line) {
    std::size_t end = line.size();
    while (end > 0 && isLineBlank(line[end - 1]))
        --end;
    return line.substr(0, end);
}

// A line without "(" is taken whole, and a pure comment line gives an empty string. " X10Y20
// (LAST)" gives "X10Y20".
std::string CodeOf(const std::string& line) {
    std::string code = RightTrimmed(line.substr(0, line.find('(')));
    std::size_t start = 0;
    while (start < code.size() && isLineBlank(code[start]))
        ++start;
    return code.substr(start);
}

bool Holds(const std::string& line, const char* text) {
    return line.find(text) != std::string::npos;
}

bool CodeHolds(const std::string& line, const char* text) {
    return CodeOf(line).find(text) != std::string::npos;
}

// Replays the lines from the program start up to, but not including, the given one, because the
// offset stays in force until it is changed.
Point G93OffsetBefore(const std::vector<std::string>& programLines, int line) {
    Point origin;
    const int end = std::min(line, static_cast<int>(programLines.size()));
    for (int i = 0; i < end; ++i) {
        const std::string code = CodeOf(programLines[static_cast<std::size_t>(i)]);
        if (code.find("G92") != std::string::npos || IsGcodeBreakLine(code.c_str())) {
            origin = Point();
        } else if (code.find("G93") != std::string::npos) {
            // An axis the G93 line does not name keeps its earlier value: G93X100Y50 followed by
            // G93X20 gives (20, 50).
            if (code.find('X') != std::string::npos)
                origin.SetX(ReadWordValue(code, code.find('X')));
            if (code.find('Y') != std::string::npos)
                origin.SetY(ReadWordValue(code, code.find('Y')));
        }
    }
    return origin;
}

// An index outside the record's hits falls back to the block position. Otherwise the model value
// is scaled: 12.5 with a unit of 10 gives 125.
Point RecordInfo::Hit(int k) const {
    if (k < 0 || k >= record->GetHitPointCount())
        return Position();
    Point p;
    record->GetHitPoint(k, p);
    return Point(p.GetX() * unit, p.GetY() * unit);
}

Point RecordInfo::Position() const {
    const Point& p = record->GetPosition();
    // Only a single hit's position is scaled here; a pattern block's position is already in the
    // program's unit, and scaling it would move it tenfold in a metric program.
    const double f = record->GetPatternType() == kSingleHitBlock ? unit : 1.0;
    return Point(p.GetX() * f, p.GetY() * f);
}

RecordInfo DescribeRecord(const PunchGeo& record, const std::vector<std::string>& programLines,
                          double unit) {
    RecordInfo info;
    info.record = &record;
    const Tool* tool = record.GetTool();
    // A record without a tool of its own takes the station in force, and then never counts as
    // auto-index.
    info.station = tool ? tool->StationNo() : record.GetToolInForce();
    info.autoIndex = tool && tool->IsAITool();
    info.angle = record.GetAngle();
    info.g93 = G93OffsetBefore(programLines, record.GetLineIndex());
    info.unit = unit;
    return info;
}

namespace {

// A G70 or G72 line from `from` to `to` (both included) puts the tool where the next block
// starts.
bool positionRestated(const ProgramText& text, int from, int to) {
    for (int k = std::max(from, 0); k <= to && k < text.Size(); ++k)
        if (CodeHolds(text.At(k), "G70") || CodeHolds(text.At(k), "G72"))
            return true;
    return false;
}

std::string formatWord(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string formatStation(int station) {
    char text[32];
    std::snprintf(text, sizeof text, "T%d", station);
    return text;
}

} // namespace

// Gives the next block what it used to inherit from the one taken out: the tool position it starts
// from, and the T and C words that stay in force from line to line.
void RestateNextRecord(ProgramText& text, int from, const RecordInfo& next, const Point& g93,
                       bool carriedT, bool carriedC) {
    int pos = text.Find(next.record->GetLineIndex());
    if (pos < 0)
        return;
    if (!positionRestated(text, from, pos)) {
        const Point p = next.Position();
        char line[128];
        // Coordinates in the program are relative to the G93 offset: position (350, 80) with
        // offset (100, 0) is written as G72X250.000Y80.000.
        std::snprintf(line, sizeof line, "G72X%.3fY%.3f", p.GetX() - g93.GetX(),
                      p.GetY() - g93.GetY());
        // The insertion pushes the record's line down by one; the increment keeps pos on it for
        // the words added below.
        text.Insert(pos++, line);
    }
    std::string line = RightTrimmed(text.At(pos));
    bool changed = false;
    // Needed only when the removed line itself set the tool. Otherwise the earlier T is still in
    // force for the next block.
    if (carriedT && !CodeContainsLetter(line, 'T')) {
        line += formatStation(next.station);
        changed = true;
    }
    if (next.autoIndex && carriedC && !CodeContainsLetter(line, 'C')) {
        line += formatWord("C%.3f", next.angle);
        changed = true;
    }
    if (changed)
        text.Replace(pos, line);
}

} // namespace lasthit

using namespace lasthit;

namespace {

// Where the last-hit blocks go: after the last punch record, or, after another record, after an
// M13 or M500 line or before a G50 or G10 line that follows it (an index in the program lines).
int LastHitInsertionLine(const GcdGeoList& geoList, const std::vector<std::string>& programLines) {
    const GcodeGeo* last = geoList.GetLast();
    if (!last)
        return static_cast<int>(programLines.size());
    const int line = last->GetLineIndex();
    // Type 0 is a punch record, and the blocks go directly behind it. For other records the lines
    // that follow are searched, and the first one with a deciding code settles the place.
    if (last->GetType() == 0)
        return line + 1;
    for (int k = line + 1; k < static_cast<int>(programLines.size()); ++k) {
        const std::string code = CodeOf(programLines[static_cast<std::size_t>(k)]);
        if (code.empty())
            continue;
        if (startsWithNoCase(code, "M13") || startsWithNoCase(code, "M500"))
            return k + 1;
        if (startsWithNoCase(code, "G50") || startsWithNoCase(code, "G10"))
            return k;
    }
    return line + 1;
}

} // namespace

// Works in three steps: label the assigned hits, take each one out of its block while building its
// new line, then insert these lines together. Line indexes in the records refer to programLines,
// which stays unchanged; only ProgramText is edited, and Find translates between the two.
int RewriteReleaseHits(const GcdGeoList& geoList, const PartList& parts,
                       const std::vector<std::string>& programLines,
                       std::vector<std::string>& outputLines) {
    if (parts.GetHitTotal() == 0)
        return -1;
    // Taken from the first part for the whole program. The list cannot be empty here, since the
    // hit total is not 0.
    const double unit = ProgramUnitFactor(parts.GetAt(0)->GetUnitFlag());

    // Labels: the last part of the list that has hits "(LAST)", the ones before it (LAST2) ...
    std::vector<Element*> allHits;
    std::vector<std::string> labels;
    // Counts only parts with hits. With 2, 0 and 1 hits in three parts, the third gets "(LAST)",
    // the first "(LAST2)", and the second uses up no number.
    int met = 0;
    for (int p = parts.GetCount() - 1; p >= 0; --p) {
        const Part* part = parts.GetAt(p);
        if (part->GetHitCount() == 0)
            continue;
        char label[32];
        if (met == 0)
            std::snprintf(label, sizeof label, "(LAST)");
        else
            std::snprintf(label, sizeof label, "(LAST%d)", met + 1);
        ++met;
        for (Element* hit : part->GetHits()) {
            allHits.push_back(hit);
            labels.push_back(label);
        }
    }
    // Filled from the back so that an element listed twice ends up with its lowest index, that is,
    // its first entry.
    std::unordered_map<const Element*, std::size_t> labelOf;
    for (std::size_t k = allHits.size(); k-- > 0;)
        labelOf[allHits[k]] = k;
    // Each entry starts as its bare label and gets its hit text only when a block gives up the
    // hit.
    std::vector<std::string> entries = labels;

    const int insertion = LastHitInsertionLine(geoList, programLines);
    // The last-hit lines are written relative to the offset in force where they are inserted,
    // which may differ from the offset at the block they came from.
    const Point endOffset = G93OffsetBefore(programLines, insertion);
    ProgramText text(programLines, outputLines);
    bool rewritten = false;

    for (const auto& owned : geoList.GetRecords()) {
        if (owned->GetType() != 0)
            continue;
        const auto& record = static_cast<const PunchGeo&>(*owned);
        std::vector<int> taken;
        std::vector<const Element*> takenElements;
        int k = 0;
        for (const auto& e : record.GetElementList()->GetElements()) {
            // A marked hit counts only if a part owns it. The running index k is used later as the
            // hit index, and counting upward gives SplitHitRun the sorted list it requires.
            if ((e->GetSelect() || e->GetLastMark()) && labelOf.count(e.get())) {
                taken.push_back(k);
                takenElements.push_back(e.get());
            }
            ++k;
        }
        const int kind = record.GetPatternType();
        const bool handledKind = kind == kSingleHitBlock || kind == kLinePatternBlock ||
                                 kind == kLinePattern79Block || kind == kPitchPatternBlock;
        // A position of -1 means the record's line is no longer in the text, for instance because
        // it was a dummy-tool line; such a record is skipped.
        const int pos = text.Find(record.GetLineIndex());
        if (taken.empty() || !handledKind || pos < 0)
            continue;
        // Only a punch record that directly follows is repaired. With another kind of record in
        // between, next is null and nothing is restated.
        const GcodeGeo* nextRecord = geoList.GetNext(&record);
        const auto* next = nextRecord && nextRecord->GetType() == 0
                               ? static_cast<const PunchGeo*>(nextRecord)
                               : nullptr;
        const RecordInfo info = DescribeRecord(record, programLines, unit);
        // A copy, because the line is removed or replaced below while its T and C words are still
        // needed.
        const std::string blockLine = text.At(pos);
        const bool carriedT = CodeContainsLetter(blockLine, 'T');
        const bool carriedC = CodeContainsLetter(blockLine, 'C');

        if (kind == kSingleHitBlock) {
            // From here on pos names the line that followed the removed block, which is where the
            // search for a G70 or G72 begins.
            text.Remove(pos);
            if (next) {
                const RecordInfo nextInfo = DescribeRecord(*next, programLines, unit);
                // A pattern block starts from where the tool stands, which was the hit just
                // removed, so its start must be written out.
                if (next->GetPatternType() != kSingleHitBlock) {
                    RestateNextRecord(text, pos, nextInfo, nextInfo.g93, carriedT, carriedC);
                } else if (next->GetLineIndex() >= 0 &&
                           next->GetLineIndex() < static_cast<int>(programLines.size()) &&
                           !Holds(programLines[static_cast<std::size_t>(next->GetLineIndex())],
                                  "LAST")) {
                    // The next single hit may lean on words of the taken block: written whole.
                    const int nextPos = text.Find(next->GetLineIndex());
                    // A G70 or G72 in between already sets the position, and the line is then left
                    // alone. Otherwise it gets both coordinates and the tool, so it no longer
                    // depends on the removed line.
                    if (nextPos >= 0 && !positionRestated(text, pos, nextPos))
                        text.Replace(nextPos, BuildHitBlock(nextInfo.Hit(0), nextInfo.station,
                                                            nextInfo.autoIndex, nextInfo.angle,
                                                            nextInfo.g93, false));
                }
            }
        } else {
            bool endMoved = false;
            const int after = SplitHitRun(text, pos, info, taken, endMoved);
            // If the last hit of the run stays, the tool still ends in the same place and a
            // following pattern starts correctly without help.
            if (endMoved && next && next->GetPatternType() != kSingleHitBlock) {
                const RecordInfo nextInfo = DescribeRecord(*next, programLines, unit);
                RestateNextRecord(text, after, nextInfo, nextInfo.g93, carriedT, carriedC);
            }
        }
        rewritten = true;
        for (std::size_t t = 0; t < taken.size(); ++t) {
            const std::size_t entry = labelOf[takenElements[t]];
            // A hit at (350, 80) with station 5, no auto-index and a zero end offset becomes
            // "X350.000Y80.000T5(LAST)", whatever G93 applied at its old block.
            entries[entry] = BuildHitBlock(info.Hit(taken[t]), info.station, info.autoIndex,
                                           info.angle, endOffset, false) +
                             labels[entry];
        }
    }

    // The last-hit blocks before the line the insertion index names (that line wherever the
    // rewrite moved it; the end when it is gone or past the program).
    int at = text.Size();
    // The line at the insertion index may itself have been taken out. The search then moves on to
    // the next surviving program line: if 40 is gone and 41 remains, the entries go before 41.
    if (insertion < static_cast<int>(programLines.size()))
        for (int origin = insertion; origin < static_cast<int>(programLines.size()); ++origin)
            if (const int found = text.Find(origin); found >= 0) {
                at = found;
                break;
            }
    // Advancing the position keeps the entries in list order, so the hits labelled "(LAST)" come
    // first and those of earlier parts follow.
    for (const std::string& entry : entries)
        text.Insert(at++, entry);
    outputLines = text.Texts();
    return rewritten ? 1 : 0;
}

int WriteProgramLines(const std::string& path, const std::vector<std::string>& lines) {
    textfile::Replacement out;
    if (!out.begin(path, "w"))
        return -1;
    for (const std::string& line : lines) {
        // Trimming first also removes a carriage return or line end the line already carries, so
        // each line ends in exactly one line end.
        const std::string trimmed = RightTrimmed(line) + "\n";
        if (std::fputs(trimmed.c_str(), out.file()) < 0) {
            out.abandon();
            return -1;
        }
    }
    return out.commit() ? 0 : -1;
}

namespace {

// Null selects Add_Last_Laser_GCD when saving. The setting is shared by the whole process and
// lasts until it is set again.
LaserEndMarker gLaserEndMarker = nullptr;

} // namespace

void SetLaserEndMarker(LaserEndMarker marker) {
    gLaserEndMarker = marker;
}

// The order matters: the program is written first, and the block step then reopens that file,
// because it finds its tool in the "(LAST" lines just saved.
int SaveReleaseHitProgram(const std::vector<std::string>& programLines, const GcdGeoList& geoList,
                          const PartList& parts, const std::string& targetPath) {
    std::vector<std::string> output;
    // Drops a line with T299 anywhere in it, comments included. As the test depends on the text
    // alone, equal lines are kept or dropped together, which keeps the matching in ProgramText
    // correct. programLines itself stays complete, so the records' line indexes remain valid.
    for (const std::string& line : programLines)
        if (line.find("T299") == std::string::npos)
            output.push_back(line);
    const ProcessState& ps = CurrentProcessState();
    if (ps.deviceType != 7) {
        // Only -1 stops the save; a result of 0, where no block was changed, is still written out.
        if (RewriteReleaseHits(geoList, parts, programLines, output) == -1 || output.empty())
            return -1;
        if (WriteProgramLines(targetPath, output) == -1)
            return -1;
        if (ps.deviceType != 0 && ps.armPlaced && WritePartRemovalBlock(targetPath) == -1)
            return -1;
        return 0;
    }
    if (output.empty() || WriteProgramLines(targetPath, output) == -1)
        return -1;
    if (!ps.armPlaced)
        return 0;
    // Saved only when the last cut was marked and the block written.
    const LaserEndMarker mark = gLaserEndMarker ? gLaserEndMarker : Add_Last_Laser_GCD;
    // Any result other than 1 counts as failure, and the block is then not written. The block
    // comes after the mark so that its lines close the file.
    if (mark(targetPath.c_str()) != 1)
        return -1;
    return WritePartRemovalBlock(targetPath) == 0 ? 0 : -1;
}
