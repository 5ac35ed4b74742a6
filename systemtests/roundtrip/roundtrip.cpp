// The round trip's machinery: the roads' machines, the sources a generator reads, the run of one
// part program on one road and its comparison.
#include "systemtests/roundtrip/roundtrip.h"

#include "datalib/nsdata.h"
#include "ncgen/tests/genjob.h"
#include "ncshape/core/ncshapecore.h"
#include "prestage/unfold/unfold.h"
#include "samples/src/installscope.h"
#include "systemtests/ncvalidate/interpreted.h"
#include "systemtests/ncvalidate/moves.h"
#include "systemtests/ncvalidate/recordfields.h"
#include "testsupport/fixtures/interpreterfiles.h"
#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <optional>
#include <sstream>

namespace roundtrip {

namespace {

using ncvalidate::Cut;
using ncvalidate::CutKind;
using ncvalidate::Hit;
using ncvalidate::InterpretedProgram;

std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(" \t\r"));
    text.erase(text.find_last_not_of(" \t\r") + 1);
    return text;
}

// statements.txt (see README.md beside it). A fault in the table fails the test with its line.
} // namespace

const char* RoadName(Road road) {
    return road == Road::Laser         ? "laser (BeamGen)"
           : road == Road::Combination ? "combination (ComboGen)"
                                       : "punch (TurretGen)";
}

std::vector<Row> ReadTable(std::istream& in, const std::string& path) {
    std::vector<Row> rows;
    std::vector<std::string>* section = nullptr;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        const std::string line = trimmed(text);
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        std::string rest;
        std::getline(words, rest);
        rest = trimmed(rest);
        if (key == "case") {
            rows.emplace_back();
            rows.back().name = rest;
            rows.back().line = number;
            section = nullptr;
            continue;
        }
        if (rows.empty()) {
            ADD_FAILURE() << path << ":" << number << ": a row before the first case";
            break;
        }
        Row& row = rows.back();
        if (key == "roads") {
            row.roads.clear();
            std::istringstream names(rest);
            for (std::string name; names >> name;) {
                if (name == "laser")
                    row.roads.push_back(Road::Laser);
                else if (name == "combination")
                    row.roads.push_back(Road::Combination);
                else if (name == "punch")
                    row.roads.push_back(Road::Punch);
                else
                    ADD_FAILURE() << path << ":" << number << ": no road " << name;
            }
        } else if (key == "unit") {
            EXPECT_TRUE(rest == "mm" || rest == "inch") << path << ":" << number;
            row.inch = rest == "inch";
        } else if (key == "at") {
            std::istringstream values(rest);
            EXPECT_TRUE(values >> row.atX >> row.atY) << path << ":" << number;
        } else if (key == "copies") {
            row.copies = std::stoi(rest);
        } else if (key == "open") {
            row.open = rest;
        } else if (key == "refused") {
            row.refused = rest;
        } else if (key == "condition") {
            row.condition = rest;
        } else if (key == "gmt") {
            row.gmt.push_back(rest);
        } else if (key == "settings") {
            row.settings.push_back(rest);
        } else if (key == "punch") {
            section = &row.punch;
        } else if (key == "laser") {
            section = &row.laser;
        } else if (key == "subprogram") {
            row.subprograms.emplace_back(rest, std::vector<std::string>{});
            section = &row.subprograms.back().second;
        } else if (section) {
            section->push_back(line);
        } else {
            ADD_FAILURE() << path << ":" << number << ": " << line;
        }
    }
    return rows;
}

// ---- the machines
// --------------------------------------------------------------------------------

// The laser machine of BeamGen and the combination machine of ComboGen, both of the FS family,
namespace {

constexpr double kMillimetreTolerance = 0.0005;
constexpr double kMillimetresPerInch = 25.4;

// and the turret punch of TurretGen, with their tool files; the laser machine reads its
// conditions from its source (no tables), the combination machine from its tables. The laser
// machine stores a macro between U and V without running it (multi-part kind 2), as BeamGen
// writes its stored macros.
std::string gmtOf(Road road, bool inch) {
    std::string text = inch ? "unit ENGL\nmachine_unit ENGL\nthickness 0.08\nblank 100 50\n"
                            : "unit METR\nmachine_unit METR\nthickness 2\nblank 2500 1250\n";
    text += "material SPCC\nmachine_name FS3015\nmacro_memory 8000\n";
    if (road == Road::Laser)
        return text + "model FS3015\ncontroller FS16\ndigits 3\nmulti_part_kind 2\n" +
               (inch ? "reach 120 60\n" : "reach 3050 1550\n");
    text +=
        road == Road::Punch ? "model TP3015\ncontroller 0\n" : "model FS3015\ncontroller FS3015\n";
    return text +
           (inch ? "tool 1 A RO 0.4\ntool 2 B SQ 0.2\ntool 3 C RE 0.4 0.16\ntool 4 A OB 0.4 0.2\n"
                 : "tool 1 A RO 10\ntool 2 B SQ 5\ntool 3 C RE 10 4\ntool 4 A OB 10 5\n");
}

// The combination machine's condition tables: a condition for every size of every shape row.
std::string settingsOf(Road road, bool inch) {
    if (road == Road::Laser)
        return "fnconf use_cut_condition 1\nfnconf use_cut_condition_2 1\n";
    if (road == Road::Punch)
        return "";
    const std::string thickness = inch ? "0.08" : "2";
    std::string text = inch ? "tb2 0.02 0.12 0 1 0 120\n" : "tb2 0.5 3 0 1 0 120\n";
    text += "tl1 SPCC " + thickness + " MILD STEEL\n";
    for (int row = 0; row <= 5; ++row)
        text += "tl3 SPCC " + thickness + " " + std::to_string(row) + " 9999 " +
                std::to_string(row + 1) + "\n";
    return text;
}

constexpr char kMachineName[] = "FS3015";

// The machine record's name (the base name of its machine file) in a file that holds the record
// at `at`.
std::string named(std::string bytes, std::size_t at) {
    char name[8] = {};
    std::memcpy(name, kMachineName, sizeof kMachineName - 1);
    if (bytes.size() >= at + sizeof name)
        std::memcpy(bytes.data() + at, name, sizeof name);
    return bytes;
}

} // namespace

// One road's installation: the generator's job C:\JOBS\P01 with its machine as the current one
// and its machine file, the interpreter's set-up files, and the part program of the row being run
// with the job's tool file. A row's own description and set-up lines come after the road's.
struct Machine {
    Road road;
    bool inch;
    genjob::Job job;
    std::string toolFileBytes;

    Machine(Road r, bool i, const std::string& gmt, const std::string& settings)
        : road(r), inch(i), job(r == Road::Laser ? genjob::kLaserFiles : genjob::kPunchFiles) {
        std::string error;
        EXPECT_TRUE(job.prepare("pattern=28:\n", gmtOf(road, inch) + gmt,
                                settingsOf(road, inch) + settings, error))
            << error;
        testsupport::Installation& inst = job.installation();
        fixtures::writeInterpreterFiles(inst);
        // The punch build of the converter reads the machine file the tool file names.
        inst.setMachine("File Path", "KTV9R_PERM", "\\KTV9R\\PERM\\");
        const std::string nstPr = inst.readFile(inst.folder("FMS_DATA") + "NST.PR");
        inst.writeFile(std::string("C:\\KTV9R\\PERM\\") + kMachineName + ".PAR",
                       named(nstPr.substr(sizeof(NsNstPrHead)), 0));
        toolFileBytes =
            named(inst.readFile(genjob::kJob + std::string(toolFile())), sizeof(NsGmtHead));
    }
    const char* program() const { return road == Road::Laser ? ".LCD" : ".GCD"; }
    const char* toolFile() const { return road == Road::Laser ? ".LMT" : ".GMT"; }
    std::string generator() const {
        return road == Road::Laser         ? "BeamGen"
               : road == Road::Combination ? "ComboGen"
                                           : "TurretGen";
    }
};

namespace {

// ---- sources
// -------------------------------------------------------------------------------------

using Line = std::string;

struct Source {
    std::vector<std::vector<Line>> blocks = std::vector<std::vector<Line>>(1);
};

bool readSource(const std::string& bytes, Source& out) {
    NsSourceHead head{};
    if (bytes.size() < sizeof head)
        return false;
    std::memcpy(&head, bytes.data(), sizeof head);
    out.blocks.assign(100, {});
    std::size_t at = sizeof head;
    for (int b = 0; b < 100; ++b)
        for (int n = 0; n < head.line_count[b]; ++n) {
            if (at >= bytes.size())
                return false;
            const std::size_t length = static_cast<unsigned char>(bytes[at]);
            if (length < static_cast<std::size_t>(kNsSourceLineMin) || at + length > bytes.size())
                return false;
            out.blocks[static_cast<std::size_t>(b)].push_back(bytes.substr(at, length));
            at += length;
        }
    return true;
}

std::string sourceBytes(const Source& source) {
    NsSourceHead head{};
    std::string lines;
    for (std::size_t b = 0; b < source.blocks.size(); ++b) {
        head.line_count[b] = static_cast<std::uint16_t>(source.blocks[b].size());
        if (!source.blocks[b].empty())
            ++head.block_count;
        for (const Line& l : source.blocks[b])
            lines += l;
    }
    return std::string(reinterpret_cast<const char*>(&head), sizeof head) + lines;
}

int patternOf(const Line& line) {
    return nssource::patternCode(reinterpret_cast<const unsigned char*>(line.data()));
}

Line lineOf(int pattern, const std::vector<std::pair<int, std::int32_t>>& items) {
    Line line(4, '\0');
    line[0] = static_cast<char>(4 + 6 * items.size());
    const auto code = static_cast<std::int16_t>(pattern);
    std::memcpy(line.data() + 2, &code, 2);
    for (const auto& [item, value] : items) {
        const auto c = static_cast<std::int16_t>(item);
        line.append(reinterpret_cast<const char*>(&c), 2);
        line.append(reinterpret_cast<const char*>(&value), 4);
    }
    return line;
}

// A line moved to the place as the layout post-processor moves a part's lines: every length of
// an inch laser source counts ten-thousandths, its punching lines' (a G70 or G74 of the laser
// head) as its laser items'.
Line placed(Line line, std::int32_t dx, std::int32_t dy, bool inch, bool laserSource) {
    auto* bytes = reinterpret_cast<unsigned char*>(line.data());
    const std::int32_t scale = inch && laserSource ? 10 : 1;
    if (patternOf(line) >= 300)
        sShiftSourceCodeExt(bytes, scale * dx, scale * dy);
    else
        sShiftSourceCode(bytes, scale * dx, scale * dy);
    return line;
}

// The lines of a converted part that a generator's source takes: not the part's reference (27),
// its head switches (48) nor its end (28).
std::vector<Line> partLines(const Source& source) {
    std::vector<Line> out;
    for (const Line& l : source.blocks[0]) {
        const int pattern = patternOf(l);
        if (pattern != 27 && pattern != 28 && pattern != 48)
            out.push_back(l);
    }
    return out;
}

// ---- the round trip
// ------------------------------------------------------------------------------

std::int32_t thousandths(double v) {
    return static_cast<std::int32_t>(std::llround(v * 1000.0));
}

// Each place of the row: the first at (atX, atY), the others 300 mm (12 inches) apart in X.
std::vector<std::pair<double, double>> placesOf(const Row& row) {
    std::vector<std::pair<double, double>> out;
    for (int k = 0; k < row.copies; ++k)
        out.emplace_back(row.atX + k * (row.inch ? 12.0 : 300.0), row.atY);
    return out;
}

// The generator's source: the sheet (ComboGen), the punched lines, the laser head's lines, each
// part's lines moved to its place, or stored once as macro 1 and called at every place.
std::string jobSource(const Row& row, Road road, const Source& laser, const Source* punch) {
    Source out;
    out.blocks.resize(row.copies > 1 ? 100 : 1);
    std::vector<Line>& main = out.blocks[0];
    const bool inch = row.inch;
    const auto places = placesOf(row);
    if (road != Road::Laser) {
        main.push_back(
            lineOf(27, {{1, thousandths(inch ? 100 : 2500)}, {2, thousandths(inch ? 50 : 1250)}}));
        for (const auto& [x, y] : places)
            for (const Line& l : partLines(*punch))
                if (patternOf(l) < 300 && patternOf(l) != 15)
                    main.push_back(placed(l, thousandths(x), thousandths(y), inch, false));
        if (road == Road::Punch) {
            main.push_back(lineOf(28, {}));
            return sourceBytes(out);
        }
        main.push_back(lineOf(48, {{62, 1}}));
    }
    const std::vector<Line> lines = partLines(laser);
    if (row.copies > 1) {
        out.blocks[1] = lines;
        const std::int32_t scale = inch ? 10 : 1;
        for (const auto& [x, y] : places)
            main.push_back(lineOf(
                336, {{307, thousandths(x) * scale}, {308, thousandths(y) * scale}, {325, 1}}));
    } else {
        for (const Line& l : lines)
            main.push_back(
                placed(l, thousandths(places[0].first), thousandths(places[0].second), inch, true));
    }
    if (road == Road::Combination)
        main.push_back(lineOf(48, {{62, 0}}));
    main.push_back(lineOf(28, {}));
    return sourceBytes(out);
}

std::string describeHit(const Hit& h, const ncvalidate::ToolTable& tools) {
    const auto t = tools.find(h.tool);
    std::ostringstream text;
    text.precision(4);
    text << std::fixed << "hit at (" << h.x << ", " << h.y << ") turned " << h.angle;
    if (t != tools.end())
        text << " with shape " << int{t->second.shape} << " " << t->second.size_x << " x "
             << t->second.size_y << " at station " << t->second.station;
    return text.str() + " (line " + std::to_string(h.line) + ")";
}

// One hit: its place, the tool's whole state (SameToolState) and its turn up to the tool's
// symmetry, as ncvalidate compares it (the generators write a symmetric tool's turn within its
// half or quarter turn).
bool sameHit(const Hit& a, const InterpretedProgram& pa, const Hit& b, const InterpretedProgram& pb,
             double tolerance) {
    if (std::fabs(a.x - b.x) > tolerance || std::fabs(a.y - b.y) > tolerance ||
        !ncvalidate::SameToolState(pa.toolStates.at(a.tool), pb.toolStates.at(b.tool)))
        return false;
    const auto tool = pa.tools.find(a.tool);
    if (tool == pa.tools.end())
        return std::fabs(std::remainder(a.angle - b.angle, 360.0)) <= 0.005;
    return ncvalidate::SameTurn(tool->second, a.angle, b.angle, 0.005);
}

// Each hit the part asks for once, and no other. A hit on a rounding tie may stand at either of
// its roundings (`otherRoundings`: each a list of the expected hits, one per hit). `matched`
// receives for each actual hit the expected one it was paired with, -1 for none.
std::vector<std::string> compareHits(const InterpretedProgram& expected,
                                     const std::vector<std::vector<Hit>>& otherRoundings,
                                     const InterpretedProgram& actual, double tolerance,
                                     std::vector<int>& matched) {
    std::vector<std::string> faults;
    std::vector<bool> taken(actual.hits.size(), false);
    matched.assign(actual.hits.size(), -1);
    for (std::size_t k = 0; k < expected.hits.size(); ++k) {
        const Hit& e = expected.hits[k];
        const auto same = [&](const Hit& a) {
            if (sameHit(e, expected, a, actual, tolerance))
                return true;
            for (const std::vector<Hit>& other : otherRoundings)
                if (sameHit(other[k], expected, a, actual, tolerance))
                    return true;
            return false;
        };
        bool found = false;
        for (std::size_t i = 0; i < actual.hits.size() && !found; ++i)
            if (!taken[i] && same(actual.hits[i])) {
                taken[i] = found = true;
                matched[i] = static_cast<int>(k);
            }
        if (!found)
            faults.push_back("missing " + describeHit(e, expected.tools));
    }
    for (std::size_t i = 0; i < actual.hits.size(); ++i)
        if (!taken[i])
            faults.push_back(describeHit(actual.hits[i], actual.tools) +
                             " where the part has none");
    return faults;
}

// Whether the road's generator takes its laser conditions from the machine's tables: the
// condition-number switch of the job's set-up for the row's unit (on for the laser machine, off
// for the combination machine), as a row's own set-up line sets it.
bool conditionsFromTables(const Row& row, Road road) {
    bool tables = road != Road::Laser;
    const std::string key = row.inch ? "use_cut_condition" : "use_cut_condition_2";
    for (const std::string& l : row.settings) {
        std::istringstream words(l);
        std::string record, field;
        int value = 0;
        if (words >> record >> field >> value && record == "fnconf" && field == key)
            tables = value == 0;
    }
    return tables;
}

// The part program's cuts, hits and moves at each place, each place a copy of its own.
InterpretedProgram placedPart(const InterpretedProgram& part, const Row& row,
                              std::vector<int>& hitCopies) {
    InterpretedProgram out;
    out.tools = part.tools;
    out.toolStates = part.toolStates;
    out.inch = part.inch;
    hitCopies.clear();
    int copy = 0;
    for (const auto& [x, y] : placesOf(row)) {
        const int cutsBefore = static_cast<int>(out.cuts.size());
        for (Cut c : part.cuts) {
            c.x0 += x, c.y0 += y, c.x1 += x, c.y1 += y, c.cx += x, c.cy += y;
            c.copyIndex = copy;
            out.cuts.push_back(c);
        }
        for (Hit h : part.hits) {
            h.x += x, h.y += y;
            out.hits.push_back(h);
            hitCopies.push_back(copy);
        }
        for (ncvalidate::Move m : part.moves) {
            m.x += x, m.y += y, m.nextX += x, m.nextY += y;
            if (m.nextCut >= 0)
                m.nextCut += cutsBefore;
            m.copyIndex = copy;
            out.moves.push_back(m);
        }
        ++copy;
    }
    return out;
}

// The lines every part program begins with: the sheet and absolute positions.
std::string programHead(const Row& row) {
    return row.inch ? "G92 X10. Y8.\nG90\n" : "G92 X250. Y200.\nG90\n";
}

// A length word of a block as the controller reads it: with a point in the unit, without one in
// the unit's last digits (hundredths of a millimetre, thousandths of an inch).
double lengthOf(const std::string& word, bool inch) {
    const double v = std::strtod(word.c_str(), nullptr);
    return word.find('.') != std::string::npos ? v : v / (inch ? 1000.0 : 100.0);
}

// The part's own layouts (G98) moved by (dx, dy): the sheet offset a G98 gives is where its
// parts stand on the sheet, not a move from the part's zero point, so that a part placed by a
// sheet offset of its own keeps its place only with its G98's X and Y moved too (a word left
// out keeps the place the offset before it gave). Comments are passed over.
std::string layoutsMoved(const std::string& text, double dx, double dy, bool inch) {
    std::istringstream in(text);
    std::string out;
    for (std::string l; std::getline(in, l);) {
        const std::string code = l.substr(0, l.find_first_of(" (", 0));
        if (code == "G98") {
            std::string moved;
            bool comment = false;
            for (std::size_t i = 0; i < l.size();) {
                const char c = l[i];
                comment = c == '(' || (comment && c != ')');
                if (comment || (c != 'X' && c != 'Y')) {
                    moved += l[i++];
                    continue;
                }
                const std::size_t end = l.find_first_not_of("+-.0123456789", i + 1);
                const std::string word = l.substr(i + 1, end - i - 1);
                std::ostringstream value;
                value << std::fixed << std::setprecision(6)
                      << lengthOf(word, inch) + (c == 'X' ? dx : dy);
                moved += c + value.str();
                i = end == std::string::npos ? l.size() : end;
            }
            l = moved;
        }
        out += l + "\n";
    }
    return out;
}

// The part program read where each copy stands, moved on by `shift` in X and Y: a G98 sheet
// offset at the place moves its zero point there, and the part's own layouts move with it.
// Nothing for a row the controller refuses so.
std::optional<InterpretedProgram> partWhereItStands(testsupport::Installation& inst, Machine& m,
                                                    const Row& row, Road road, double shift) {
    const std::string text = PartProgram(row, road);
    // The sub-programs' lines are read from their own files, unmoved.
    for (const auto& subprogram : row.subprograms)
        for (const std::string& l : subprogram.second)
            if (l.compare(0, 3, "G98") == 0)
                return std::nullopt;
    const std::string header = programHead(row);
    const std::size_t at = text.find(header);
    if (at == std::string::npos)
        return std::nullopt;
    const std::string path = "C:\\KTV9R\\INP\\ROUNDPLACED";
    inst.writeFile(path + m.toolFile(), m.toolFileBytes);
    InterpretedProgram out;
    for (const auto& [x, y] : placesOf(row)) {
        std::ostringstream offset;
        offset << std::fixed << std::setprecision(6) << "G98 X" << x + shift << " Y" << y + shift
               << "\n";
        std::string placed = layoutsMoved(text, x + shift, y + shift, row.inch);
        placed.insert(at + header.size(), offset.str());
        inst.writeFile(path + m.program(), placed);
        InterpretedProgram one;
        std::string error;
        NcResetKeptState();
        if (!ncvalidate::InterpretProgram(path + m.program(), one, error))
            return std::nullopt;
        out.cuts.insert(out.cuts.end(), one.cuts.begin(), one.cuts.end());
        out.hits.insert(out.hits.end(), one.hits.begin(), one.hits.end());
    }
    return out;
}

// The part at its places as the controller may also round it. The controller holds a hole of a
// pattern, or the point where a pattern left the head, in single precision and rounds it to its
// resolution; where the exact point lies on a rounding tie, it rounds it one way or the other
// depending on the numbers it was worked out from (the part's own zero point, its place on the
// sheet, the digits of the generated program). The part is read again where it stands and a
// hundredth of a resolution step either side of it (far beyond the single precision's noise, far
// below a fault's shift): a point on a tie rounds one way and the other in these readings, a point
// elsewhere alike. A coordinate of a reading one step from the one at the
// zero point, and no farther, is the same point at its other rounding; beyond that step (a sheet
// offset changes where a pattern without its point stands) or with other counts, each keeps its
// own position. Only positions are taken: the line numbers count the sheet offset's line.
class OtherRoundings {
  public:
    OtherRoundings(const InterpretedProgram& expected, testsupport::Installation& inst, Machine& m,
                   const Row& row, Road road)
        : step_(row.inch ? 0.001 : 0.01) {
        for (const double shift : {0.0, -step_ / 100, step_ / 100})
            if (const auto reading = partWhereItStands(inst, m, row, road, shift))
                programs_.push_back(atOtherRounding(expected, *reading, shift));
        for (const InterpretedProgram& p : programs_)
            hits_.push_back(p.hits);
    }
    const std::vector<InterpretedProgram>& programs() const { return programs_; }
    const std::vector<std::vector<Hit>>& hits() const { return hits_; }

  private:
    InterpretedProgram atOtherRounding(const InterpretedProgram& expected,
                                       const InterpretedProgram& w, double shift) const {
        InterpretedProgram out = expected;
        const auto take = [&](double& x, double& y, double otherX, double otherY) {
            // A shifted reading's rounded point, taken back by the shift, is still a point of the
            // resolution's grid: the shift is below half a step.
            otherX = std::round((otherX - shift) / step_) * step_;
            otherY = std::round((otherY - shift) / step_) * step_;
            const double within = step_ * 1.001;
            if (std::fabs(otherX - x) <= within && std::fabs(otherY - y) <= within)
                x = otherX, y = otherY;
        };
        if (w.hits.size() == out.hits.size())
            for (std::size_t i = 0; i < w.hits.size(); ++i)
                if (w.hits[i].tool == out.hits[i].tool)
                    take(out.hits[i].x, out.hits[i].y, w.hits[i].x, w.hits[i].y);
        if (w.cuts.size() == out.cuts.size())
            for (std::size_t i = 0; i < w.cuts.size(); ++i) {
                Cut& c = out.cuts[i];
                const Cut& o = w.cuts[i];
                if (o.kind != c.kind)
                    continue;
                take(c.x0, c.y0, o.x0, o.y0);
                take(c.x1, c.y1, o.x1, o.y1);
                take(c.cx, c.cy, o.cx, o.cy);
            }
        if (w.moves.size() == out.moves.size())
            for (std::size_t i = 0; i < w.moves.size(); ++i)
                if (w.moves[i].cls == out.moves[i].cls)
                    take(out.moves[i].x, out.moves[i].y, w.moves[i].x, w.moves[i].y);
        return out;
    }
    double step_;
    std::vector<InterpretedProgram> programs_;
    std::vector<std::vector<Hit>> hits_;
};

} // namespace

SubprogramFiles::SubprogramFiles(testsupport::Installation& inst, const Row& row) : inst_(inst) {
    for (const auto& [number, lines] : row.subprograms) {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\n";
        paths_.push_back(NcInputFolder() + "SUBPROGS\\O" + number + ".GCD");
        inst_.writeFile(paths_.back(), text);
    }
}

SubprogramFiles::~SubprogramFiles() {
    std::error_code ignored;
    for (const std::string& p : paths_)
        std::filesystem::remove(inst_.host(p), ignored);
}

std::vector<std::string> CompareWithPart(const InterpretedProgram& expected,
                                         const std::vector<int>& hitCopies,
                                         const std::vector<InterpretedProgram>& otherRoundings,
                                         const InterpretedProgram& generated, double tolerance,
                                         const ncvalidate::ConditionRule* rule) {
    const double anywhere = std::numeric_limits<double>::max();
    const auto compareCuts = [&](const std::vector<Cut>& cuts, std::vector<int>& matched) {
        std::vector<std::string> f =
            ncvalidate::CompareCuts(cuts, generated.cuts, tolerance, anywhere, anywhere, &matched);
        // The part stands anywhere on an endless sheet: a pattern that runs back below the
        // sheet's zero point is no fault of the road (the nest's sheet is ncvalidate's to check).
        f.erase(std::remove_if(f.begin(), f.end(),
                               [](const std::string& t) {
                                   return t.find("is outside the sheet") != std::string::npos;
                               }),
                f.end());
        return f;
    };
    ncvalidate::Pairing pairing;
    std::vector<std::string> faults = compareCuts(expected.cuts, pairing.cuts);
    for (const InterpretedProgram& p : otherRoundings) {
        std::vector<int> matched;
        if (!faults.empty() && compareCuts(p.cuts, matched).empty()) {
            faults.clear();
            pairing.cuts = std::move(matched);
        }
    }
    if (rule) {
        const std::vector<std::string> conditions =
            ncvalidate::ConditionFaults(generated.cuts, *rule);
        faults.insert(faults.end(), conditions.begin(), conditions.end());
    }
    std::vector<std::vector<Hit>> otherHits;
    for (const InterpretedProgram& p : otherRoundings)
        otherHits.push_back(p.hits);
    const std::vector<std::string> hitFaults =
        compareHits(expected, otherHits, generated, tolerance, pairing.hits);
    faults.insert(faults.end(), hitFaults.begin(), hitFaults.end());
    ncvalidate::ExpectedMoves asked;
    asked.moves = &expected.moves;
    asked.cuts = &expected.cuts;
    asked.hits = &expected.hits;
    asked.hitCopies = hitCopies;
    for (const InterpretedProgram& p : otherRoundings)
        asked.otherRoundings.push_back(&p.moves);
    const std::vector<std::string> moveFaults = ncvalidate::CompareMoves(
        asked, generated.moves, generated.cuts, generated.hits, pairing, tolerance);
    faults.insert(faults.end(), moveFaults.begin(), moveFaults.end());
    return faults;
}

// The part program of a row; on the turret punch its punched lines alone.
std::string PartProgram(const Row& row, Road road) {
    std::string text = "(ROUND TRIP " + row.name + ")\n";
    text += programHead(row);
    for (const std::string& l : row.punch)
        text += l + "\n";
    if (road == Road::Punch)
        return text + "G50\n";
    text += "M100\n";
    if (row.condition != "none")
        text += "E" + row.condition + "\n";
    for (const std::string& l : row.laser)
        text += l + "\n";
    return text + "M101\nG50\n";
}

std::string DifferenceText(const Row& row, Road road, const Verdict& verdict) {
    std::string text;
    for (const std::string& d : verdict.differences)
        text += d + "\n";
    text += "the part program:\n" + PartProgram(row, road);
    if (!verdict.program.empty())
        text += "the generated program:\n" + verdict.program;
    return text;
}

Runner::Runner() = default;
Runner::~Runner() = default;

Machine& Runner::machine(Road road, bool inch, const std::vector<std::string>& gmt,
                         const std::vector<std::string>& settings) {
    std::string gmtText, settingsText;
    for (const std::string& l : gmt)
        gmtText += l + "\n";
    for (const std::string& l : settings)
        settingsText += l + "\n";
    std::unique_ptr<Machine>& m = machines_[{road, inch, gmtText, settingsText}];
    if (!m)
        m = std::make_unique<Machine>(road, inch, gmtText, settingsText);
    return *m;
}

testsupport::Installation& Runner::installation(Road road, bool inch) {
    return machine(road, inch, {}, {}).job.installation();
}

testsupport::Installation& Runner::installation(const Row& row, Road road) {
    return machine(road, row.inch, row.gmt, row.settings).job.installation();
}

Verdict Runner::run(const Row& row, Road road) {
    Verdict verdict;
    runInto(row, road, verdict);
    NcFreeRunBuffers();
    NcResetKeptState();
    return verdict;
}

void Runner::runInto(const Row& row, Road road, Verdict& verdict) {
    auto differ = [&verdict](const std::string& text) { verdict.differences.push_back(text); };
    Machine& m = machine(road, row.inch, row.gmt, row.settings);
    testsupport::Installation& inst = m.job.installation();
    // The process's drive map and settings are those of one installation at a time.
    sample::InstallationScope scope(inst.root());
    ASSERT_TRUE(scope.ok()) << scope.error();
    const std::string part = "C:\\KTV9R\\INP\\ROUNDTRIP";
    inst.writeFile(part + m.program(), PartProgram(row, road));
    inst.writeFile(part + m.toolFile(), m.toolFileBytes);
    const SubprogramFiles subprograms(inst, row);

    std::string laserBytes, punchBytes;
    InterpretedProgram own;
    std::string ownError;
    bool interpreted = false;
    {
        NsSetConfigErrorReturns(1);
        ASSERT_EQ(NsReadConfiguration(), 1);
        ASSERT_TRUE(NsReadCurMachine());
        const std::string laserPath = inst.folder("FMS_TEMP") + "ROUNDTRIP.LRC";
        const std::string punchPath = inst.folder("FMS_TEMP") + "ROUNDTRIP.SRC";
        sink_.clear();
        // The punch road has the punch build alone.
        const bool converted =
            (road == Road::Punch ||
             UnfoldLaserConvert(part + m.program(), part + m.toolFile(), laserPath) == 1) &&
            (road == Road::Laser || UnfoldConvert(part + m.program(), punchPath, -1) == 1);
        std::string messages;
        for (const std::string& t : sink_.texts())
            messages += t + "\n";
        NcResetKeptState();
        interpreted = ncvalidate::InterpretProgram(part + m.program(), own, ownError);
        // A statement the road cannot carry may be refused by the converter already, with a
        // message; the generator then has no source to write from.
        if (!converted) {
            if (std::getenv("ROUNDTRIP_SHOW"))
                std::printf("%s: the converter refused it\n%s", row.name.c_str(), messages.c_str());
            if (!row.refused.empty() && messages.find(row.refused) != std::string::npos)
                verdict.refused = true;
            else if (!interpreted)
                verdict.controllerRefused = true, verdict.controllerError = ownError;
            else
                differ("the converter refused the part" +
                       (row.refused.empty() ? std::string()
                                            : " without naming \"" + row.refused + "\"") +
                       ":\n" + messages);
            return;
        }
        if (road != Road::Punch)
            laserBytes = inst.readFile(laserPath);
        if (road != Road::Laser)
            punchBytes = inst.readFile(punchPath);
        if (interpreted) {
            ASSERT_EQ(own.inch, row.inch);
            // A part that cuts and punches nothing would prove nothing.
            if (ncvalidate::CutCount(own.cuts) == 0 && own.hits.empty())
                return differ("the part cuts and punches nothing: it proves nothing");
        }
    }
    if (std::getenv("ROUNDTRIP_SHOW"))
        std::printf("%s: the part program\n%s%s: the %s source\n%s", row.name.c_str(),
                    PartProgram(row, road).c_str(), row.name.c_str(),
                    road == Road::Punch ? "punch" : "laser",
                    fixtures::sourceText(road == Road::Punch ? punchBytes : laserBytes).c_str());
    Source laser, punch;
    if ((road != Road::Punch && !readSource(laserBytes, laser)) ||
        (road != Road::Laser && !readSource(punchBytes, punch)))
        return differ("the converter's source cannot be read");

    const std::string program = genjob::kJob + std::string(m.program());
    inst.writeFile(genjob::kJob + std::string(m.job.files().source),
                   jobSource(row, road, laser, &punch));
    const std::string earlier = "EARLIER\r\n";
    if (inst.fileExists(program))
        inst.writeFile(program, earlier);
    const genjob::Result r = m.job.run(m.generator(), "/nest %JOB% 1");
    if (!r.run.clean())
        return differ(m.generator() + " did not end by itself (exit " +
                      std::to_string(r.run.exitCode) + ", signal " + std::to_string(r.run.signal) +
                      "):\n" + r.run.err + r.run.sanitizerLog);
    const bool wrote = r.run.exitCode == 1 && r.gcd != earlier;
    if (!row.refused.empty()) {
        if (r.run.exitCode == 1)
            verdict.program = r.gcd, differ(m.generator() + " wrote a program the row refuses");
        else if (r.run.err.find(row.refused) == std::string::npos)
            differ(m.generator() + "'s refusal does not name \"" + row.refused + "\":\n" +
                   r.run.err);
        else if (r.gcd != earlier)
            differ(m.generator() + " refused the row but left a program");
        else
            verdict.refused = true;
        return;
    }
    if (!interpreted) {
        if (!wrote && r.gcd == earlier)
            verdict.controllerRefused = true, verdict.controllerError = ownError;
        else
            verdict.program = r.gcd, differ("the controller refuses the part program (" + ownError +
                                            "), but " + m.generator() + " wrote a program");
        return;
    }
    if (r.run.exitCode != 1)
        return differ(m.generator() + " refused the part (exit " + std::to_string(r.run.exitCode) +
                      "):\n" + r.run.err);
    verdict.program = r.gcd;
    if (!r.run.err.empty())
        differ(m.generator() + " wrote on its error output:\n" + r.run.err);

    InterpretedProgram generated;
    {
        NcResetKeptState();
        std::string error;
        if (!ncvalidate::InterpretProgram(program, generated, error))
            return differ("the interpreter stops on the generated program: " + error);
    }
    const double tolerance = kMillimetreTolerance / (row.inch ? kMillimetresPerInch : 1.0);
    std::vector<int> hitCopies;
    InterpretedProgram expected = placedPart(own, row, hitCopies);
    const bool tables = conditionsFromTables(row, road);
    if (tables)
        ncvalidate::ConditionsFromTables(expected.cuts);
    const OtherRoundings other(expected, inst, m, row, road);
    const ncvalidate::ConditionRule rule =
        tables ? ncvalidate::ReadConditionRule(program) : ncvalidate::ConditionRule{};
    const std::vector<std::string> faults = CompareWithPart(
        expected, hitCopies, other.programs(), generated, tolerance, tables ? &rule : nullptr);
    verdict.differences.insert(verdict.differences.end(), faults.begin(), faults.end());
    verdict.cuts = ncvalidate::CutCount(expected.cuts);
    verdict.hits = expected.hits.size();
    if (ncvalidate::CutCount(generated.cuts) != verdict.cuts)
        differ(std::to_string(ncvalidate::CutCount(generated.cuts)) +
               " cuts where the part makes " + std::to_string(verdict.cuts));
    if (generated.hits.size() != verdict.hits)
        differ(std::to_string(generated.hits.size()) + " hits where the part punches " +
               std::to_string(verdict.hits));
    if (std::getenv("ROUNDTRIP_SHOW"))
        std::printf("%s: %zu cuts, %zu hits, %zu bytes\n%s\n", row.name.c_str(), verdict.cuts,
                    verdict.hits, r.gcd.size(), r.gcd.c_str());
}

} // namespace roundtrip
