// Every record proved compared by changing it. The interpreter's records of generated programs
// that hold every record class (programs of fixed generator seeds on their roads, and a program
// of each of the sample's three jobs) are changed one field at a time between the reading pass
// and the execution loop (a position by one step of the resolution and by a large step, the
// class, a count, the tool, an angle, the beam, the side), records are passed over, doubled and
// added elsewhere, and the words the interpreter reads beside its records (the condition, the D
// word, the side of a line, the tool's whole state, ...) are changed where it gives them. Wherever
// the changed program's cuts, hits and moves differ from the program's own in a way the comparison
// compares (recordfields.h: RecordFields, RecordClasses), the round trip's comparison
// (CompareWithPart, with ncvalidate's CompareCuts, ConditionFaults and CompareMoves) must report a
// fault; where they do not, none. A field listed as compared that no change of it shows, or a
// record class the list does not place, fails, named.
#include "systemtests/roundtrip/partgen.h"
#include "systemtests/roundtrip/roundtrip.h"

#include "datalib/nsdata.h"
#include "ncgen/tests/genjob.h"
#include "ncshape/core/ncshapecore.h"
#include "samples/src/installscope.h"
#include "systemtests/ncvalidate/moves.h"
#include "systemtests/ncvalidate/recordfields.h"
#include "systemtests/tests/sampleruns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

using ncvalidate::Cut;
using ncvalidate::CutKind;
using ncvalidate::Hit;
using ncvalidate::InterpretedProgram;
using ncvalidate::Move;
using ncvalidate::RecordField;
using ncvalidate::RecordUse;
using roundtrip::Road;

// ---- the store between the reading pass and the execution loop

std::vector<CommandRecord>* gCapturedStore = nullptr;
std::function<void(std::vector<CommandRecord>&)> gStoreChange;

void changeStore() {
    std::vector<CommandRecord> records;
    for (int i = 0; i < gNc.store.size(); ++i)
        records.push_back(gNc.store.at(i));
    if (gCapturedStore)
        *gCapturedStore = records;
    if (!gStoreChange)
        return;
    gStoreChange(records);
    gNc.store.clear();
    for (const CommandRecord& r : records)
        gNc.store.append() = r;
}

// One program of the corpus, in its installation.
struct Subject {
    std::string name;
    testsupport::Installation* inst = nullptr;
    std::string path; // Windows path, its machine/tool file beside it
    double tolerance = 0.0;
    InterpretedProgram own;
    std::vector<CommandRecord> records; // as the reading pass leaves them
};

// The program read through the interpreter with its store changed so (none: as it stands); the
// process's installation is the subject's.
bool interpret(const Subject& s, const std::function<void(std::vector<CommandRecord>&)>& change,
               InterpretedProgram& out, std::vector<CommandRecord>* records = nullptr) {
    NcResetKeptState();
    gStoreChange = change;
    gCapturedStore = records;
    NcSetStoreHook(changeStore);
    std::string error;
    const bool read = ncvalidate::InterpretProgram(s.path, out, error);
    NcSetStoreHook(nullptr);
    gStoreChange = nullptr;
    gCapturedStore = nullptr;
    NcFreeRunBuffers();
    return read;
}

// ---- what the comparison compares, read straight from two programs' results

std::string fixed(double v) {
    if (std::isnan(v))
        return "-";
    std::ostringstream text;
    text.precision(4);
    text << std::fixed << (std::fabs(v) < 5e-5 ? 0.0 : v);
    return text.str();
}

// A cut under the beam as the comparison takes it: geometry, beam, side, pierce and the words.
std::string cutKey(const Cut& c) {
    std::ostringstream k;
    k << int(c.kind) << " " << fixed(c.x0) << " " << fixed(c.y0);
    if (c.kind != CutKind::Shape)
        k << " " << fixed(c.x1) << " " << fixed(c.y1);
    if (c.kind == CutKind::Arc)
        k << " " << fixed(c.cx) << " " << fixed(c.cy) << " " << c.ccw;
    if (c.kind == CutKind::Shape) {
        k << " " << c.shapeClass << " " << fixed(std::remainder(c.angle, 360.0));
        // A slot's and a double D's R cuts nothing (LaserShapeParams.r).
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            if (i != 2 || (c.shapeClass != 112 && c.shapeClass != 113))
                k << " " << fixed(c.sizes[i]);
    }
    const ncvalidate::PassedWords& w = c.passed;
    k << " side " << c.side << " pierce " << c.pierce << " E " << fixed(w.condition) << " D "
      << fixed(w.compD) << " F " << fixed(w.feed) << " A " << fixed(w.a);
    for (const double s : w.setUp)
        k << " " << fixed(s);
    k << " dwells";
    for (const double d : w.dwells)
        k << " " << fixed(d);
    return k.str();
}

// A hit: its place, the tool's whole state and its turn within the tool's symmetry.
std::string hitKey(const Hit& h, const InterpretedProgram& p) {
    const ToolState& t = p.toolStates.at(h.tool);
    const double period = ncvalidate::TurnPeriod(p.tools.at(h.tool));
    const double turn = period == 0.0 ? 0.0 : std::fabs(std::remainder(h.angle, period));
    std::ostringstream k;
    k << fixed(h.x) << " " << fixed(h.y) << " " << t.shape << " " << t.station << " " << t.dim1
      << " " << t.dim2 << " " << t.dim3 << " " << t.dim4 << " "
      << std::string(t.spName, strnlen(t.spName, sizeof t.spName)) << " "
      << fixed(std::fabs(turn - period) < 0.005 ? 0.0 : turn);
    return k.str();
}

std::multiset<std::string> cutsOf(const InterpretedProgram& p) {
    std::multiset<std::string> out;
    for (const Cut& c : p.cuts)
        if (c.beamOn)
            out.insert(cutKey(c));
    return out;
}

std::multiset<std::string> hitsOf(const InterpretedProgram& p) {
    std::multiset<std::string> out;
    for (const Hit& h : p.hits)
        out.insert(hitKey(h, p));
    return out;
}

// The repositionings, each with the hits and cuts before it.
std::vector<std::string> repositioningOf(const InterpretedProgram& p) {
    std::vector<std::string> out;
    for (const Move& m : p.moves)
        if (ncvalidate::RepositionClass(m.cls))
            out.push_back(ncvalidate::MoveText(m) + " after " + std::to_string(m.order));
    return out;
}

// Where a program's head stops in its laser head's section before each cut: the moves that lead
// to it and the ends of the lines without the beam before it.
std::set<std::string> stopsBefore(const InterpretedProgram& p, std::size_t cut) {
    std::set<std::string> out;
    for (const Move& m : p.moves)
        if (ncvalidate::LeadingMove(m) && m.nextCut == static_cast<int>(cut))
            out.insert(fixed(m.x) + " " + fixed(m.y));
    for (std::size_t j = cut; j > 0 && !p.cuts[j - 1].beamOn; --j)
        out.insert(fixed(p.cuts[j - 1].x1) + " " + fixed(p.cuts[j - 1].y1));
    return out;
}

// How the changed program differs from the program's own in what the comparison compares; empty
// when in nothing.
std::string differs(const InterpretedProgram& own, const InterpretedProgram& changed) {
    if (cutsOf(own) != cutsOf(changed))
        return "its cuts";
    if (hitsOf(own) != hitsOf(changed))
        return "its hits";
    if (repositioningOf(own) != repositioningOf(changed))
        return "its repositioning";
    // A move of the laser head's section goes where the record after it stands or where the
    // program's own head stops before the same cut (the first of its cuts alike).
    for (const Move& m : changed.moves) {
        if (!ncvalidate::LeadingMove(m) || m.nextCut < 0)
            continue;
        if (fixed(m.x) == fixed(m.nextX) && fixed(m.y) == fixed(m.nextY))
            continue;
        const std::string next = cutKey(changed.cuts[static_cast<std::size_t>(m.nextCut)]);
        bool stops = false;
        for (std::size_t j = 0; j < own.cuts.size() && !stops; ++j)
            stops = cutKey(own.cuts[j]) == next &&
                    stopsBefore(own, j).count(fixed(m.x) + " " + fixed(m.y)) != 0;
        if (!stops)
            return "where its laser head goes: " + ncvalidate::MoveText(m);
    }
    return {};
}

// ---- the changes

constexpr int kLargeStep = 5000; // record units: 50 mm, 5 inches

struct Change {
    std::string what;
    std::string field; // "Layout.field" it proves, when it shows; empty: a record added or the like
    std::function<void(std::vector<CommandRecord>&)> apply;
    bool small = true; // a step of the resolution, or no step at all (not a large step, no record
                       // added): the changes the sample's long programs are read again for
};

// The record classes a class becomes by its change, each of the same parameter layout.
int otherClass(int cls) {
    static const std::map<int, int> kOther = {
        {0, 1},     {1, 0},     {2, 3},     {3, 2},     {11, 12},   {12, 13},
        {13, 11},   {14, 13},   {111, 112}, {112, 113}, {113, 111}, {114, 115},
        {115, 116}, {116, 115}, {25, 27},   {27, 25},   {70, 74},   {74, 70},
        {22, 79},   {79, 69},   {69, 79},   {36, 37},   {37, 36},   {136, 137},
        {137, 136}, {68, 78},   {78, 68},   {16, 101},  {101, 16}};
    const auto it = kOther.find(cls);
    return it == kOther.end() ? -1 : it->second;
}

// The layouts of a record's class (commandrecord.h's, as RecordLayouts names their classes).
std::vector<std::string> layoutsOf(int cls) {
    std::vector<std::string> out;
    for (const ncvalidate::RecordLayout& l : ncvalidate::RecordLayouts()) {
        std::istringstream words(l.classes);
        for (std::string w; words >> w;)
            if (w == std::to_string(cls))
                out.push_back(l.name);
    }
    return out;
}

// A numeric field moved by a step: its bytes in the record (a parameter field counts from the
// parameter area).
template <class T> void moveBy(CommandRecord& r, std::size_t at, double step) {
    T v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&r) + at, sizeof v);
    v = static_cast<T>(v + step);
    std::memcpy(reinterpret_cast<unsigned char*>(&r) + at, &v, sizeof v);
}

bool floatField(const RecordField& f) {
    return std::string(f.field) == "angle" &&
           (std::string(f.layout) == "GridParams" || std::string(f.layout) == "SquareNibbleParams");
}

std::vector<Change> changesOf(const CommandRecord& record, std::size_t index) {
    std::vector<Change> out;
    auto at = [index](auto&& f) {
        return [index, f](std::vector<CommandRecord>& records) { f(records[index]); };
    };
    // The execution loop ends at the first end record (the program's G50 or the store's own): a
    // record added goes before it.
    auto beforeEnd = [](std::vector<CommandRecord>& records, const CommandRecord& r) {
        const auto end = std::find_if(records.begin(), records.end(),
                                      [](const CommandRecord& e) { return e.cls == 50; });
        records.insert(end, r);
    };
    std::vector<std::string> layouts = layoutsOf(record.cls);
    layouts.insert(layouts.begin(), "CommandRecord");
    for (const RecordField& f : ncvalidate::RecordFields()) {
        if (std::find(layouts.begin(), layouts.end(), f.layout) == layouts.end())
            continue;
        const std::string name = std::string(f.layout) + "." + f.field;
        const bool params = std::string(f.layout) != "CommandRecord";
        const std::size_t offset = (params ? offsetof(CommandRecord, params) : 0) + f.offset;
        // The numbering and the error words of a record no execution reads: no change of them
        // could show (the whole record is what is passed over, doubled or added).
        if (name == "CommandRecord.params" || std::string(f.field).rfind("reserved", 0) == 0 ||
            name == "CommandRecord.line" || name == "CommandRecord.storedLine" ||
            name == "CommandRecord.errorNo")
            continue;
        if (name == "CommandRecord.cls") {
            if (const int to = otherClass(record.cls); to >= 0)
                out.push_back(
                    {"its class " + std::to_string(record.cls) + " made " + std::to_string(to),
                     name, at([to](CommandRecord& r) { r.cls = static_cast<std::int16_t>(to); })});
            continue;
        }
        if (name == "CommandRecord.skip") {
            out.push_back({"passed over", name, at([](CommandRecord& r) { r.skip = 1; })});
            continue;
        }
        if (f.size == 2) {
            std::int16_t v;
            std::memcpy(&v, reinterpret_cast<const unsigned char*>(&record) + offset, 2);
            if (v < 32000)
                out.push_back({name + " one more", name, at([offset](CommandRecord& r) {
                                   moveBy<std::int16_t>(r, offset, 1);
                               })});
            if (v != 0)
                out.push_back({name + " cleared", name, at([offset, v](CommandRecord& r) {
                                   moveBy<std::int16_t>(r, offset, -v);
                               })});
        } else if (f.size == 8) {
            for (const double step : {1.0, double(kLargeStep)})
                out.push_back(
                    {name + " moved by " + fixed(step), name,
                     at([offset, step](CommandRecord& r) { moveBy<double>(r, offset, step); }),
                     step == 1.0});
        } else if (f.size == 4 && floatField(f)) {
            for (const double step : {0.01, 30.0})
                out.push_back(
                    {name + " turned by " + fixed(step), name,
                     at([offset, step](CommandRecord& r) { moveBy<float>(r, offset, step); }),
                     step == 0.01});
        } else if (f.size == 4) {
            for (const int step : {1, kLargeStep})
                out.push_back({name + " moved by " + std::to_string(step), name,
                               at([offset, step](CommandRecord& r) {
                                   moveBy<std::int32_t>(r, offset, step);
                               }),
                               step == 1});
        }
    }
    out.push_back({"doubled", "",
                   [index, beforeEnd](std::vector<CommandRecord>& records) {
                       beforeEnd(records, records[index]);
                   },
                   false});
    out.push_back({"added elsewhere", "",
                   [index, beforeEnd](std::vector<CommandRecord>& records) {
                       CommandRecord r = records[index];
                       r.x += kLargeStep;
                       r.y += kLargeStep;
                       beforeEnd(records, r);
                   },
                   false});
    return out;
}

// The words the interpreter reads beside its records, changed in its results: a cut's condition,
// D word, feed, set-up, A, dwells, side and pierce; a hit's turn and its tool's whole state.
struct ResultChange {
    std::string what;
    std::string field;
    std::function<void(InterpretedProgram&)> apply;
};

std::vector<ResultChange> resultChangesOf(const InterpretedProgram& p) {
    std::vector<ResultChange> out;
    // Not the program's first laser statement: dwells before it may come from a copy before.
    const auto cut = std::find_if(p.cuts.begin(), p.cuts.end(), [](const Cut& c) {
        return c.beamOn && !c.passed.first && !std::isnan(c.passed.condition);
    });
    if (cut != p.cuts.end()) {
        const std::size_t i = static_cast<std::size_t>(cut - p.cuts.begin());
        auto on = [i](auto&& f) { return [i, f](InterpretedProgram& q) { f(q.cuts[i]); }; };
        out.push_back({"a cut's condition one more", "PassedWords.condition",
                       on([](Cut& c) { c.passed.condition += 1; })});
        out.push_back({"a cut's side turned", "Cut.side",
                       on([](Cut& c) { c.side = c.side == 0 ? 1 : -c.side; })});
        out.push_back(
            {"a cut's pierce turned", "Cut.pierce", on([](Cut& c) { c.pierce = !c.pierce; })});
        out.push_back({"a cut with a dwell more", "PassedWords.dwells",
                       on([](Cut& c) { c.passed.dwells.push_back(1.5); })});
        if (!std::isnan(cut->passed.compD))
            out.push_back({"a cut's D word one more", "PassedWords.compD",
                           on([](Cut& c) { c.passed.compD += 1; })});
        if (!std::isnan(cut->passed.feed))
            out.push_back({"a cut's feed faster", "PassedWords.feed",
                           on([](Cut& c) { c.passed.feed += 100; })});
    }
    // A hit of a tool that is not round, whose turn shows.
    const auto hit = std::find_if(p.hits.begin(), p.hits.end(), [&p](const Hit& h) {
        const int shape = p.tools.at(h.tool).shape;
        return shape != 1 && shape != 8;
    });
    if (hit != p.hits.end()) {
        const std::size_t i = static_cast<std::size_t>(hit - p.hits.begin());
        out.push_back({"a hit turned", "ToolState.angle",
                       [i](InterpretedProgram& q) { q.hits[i].angle += 45.0; }});
        const int tool = hit->tool;
        auto state = [tool](auto&& f) {
            return [tool, f](InterpretedProgram& q) { f(q.toolStates.at(tool)); };
        };
        out.push_back({"the tool's shape", "ToolState.shape",
                       state([](ToolState& t) { t.shape = t.shape == 0 ? 1 : 0; })});
        out.push_back(
            {"the tool's station", "ToolState.station", state([](ToolState& t) { ++t.station; })});
        out.push_back(
            {"the tool's first size", "ToolState.dim1", state([](ToolState& t) { ++t.dim1; })});
        out.push_back(
            {"the tool's second size", "ToolState.dim2", state([](ToolState& t) { ++t.dim2; })});
        out.push_back(
            {"the tool's third size", "ToolState.dim3", state([](ToolState& t) { ++t.dim3; })});
        out.push_back(
            {"the tool's fourth size", "ToolState.dim4", state([](ToolState& t) { ++t.dim4; })});
        out.push_back({"the special tool's name", "ToolState.spName",
                       state([](ToolState& t) { t.spName[0] = t.spName[0] == 'Z' ? 'Y' : 'Z'; })});
    }
    return out;
}

// ---- the corpus

// Generator seeds whose programs on their roads hold every record class the comparison asks for
// (one with an auto-index tool turned by C), and rows of statements.txt that hold what no
// generated program holds yet; a class none holds any more fails the test, named.
const std::uint64_t kSeeds[] = {44, 69, 79, 85, 97, 104, 111, 343};
const char* const kRows[] = {"a shear-proof line with its width across",
                             "a single D by a negative J, and a pattern of it"};

// Record classes the comparison asks for that no generated program holds, and why. A class of
// this list that a program of the test holds fails too: the list only shrinks.
const std::map<std::pair<int, bool>, const char*> kNotGenerated = {
    {{22, false}, "G22, a line nibbled to its end point, which the roads refuse"},
    {{74, true},
     "the generators write a G74 of the laser head's section as G70 (combination machine) or "
     "G00 (laser machine)"},
};

class RecordChange : public ::testing::Test {
  protected:
    // A generated program copied out of the job it was written in, under a name of its own.
    void addGenerated(const roundtrip::Row& row, const std::string& name) {
        for (const Road road : row.roads) {
            const roundtrip::Verdict v = runner_.run(row, road);
            if (v.refused || v.controllerRefused || v.program.empty() || !v.differences.empty())
                continue;
            testsupport::Installation& inst = runner_.installation(row, road);
            sample::InstallationScope scope(inst.root());
            ASSERT_TRUE(scope.ok()) << scope.error();
            const bool laser = road == Road::Laser;
            const std::string from = std::string(genjob::kJob) + (laser ? ".LCD" : ".GCD");
            const std::string base = "C:\\JOBS\\RC" + std::to_string(subjects_.size());
            const std::string to = base + (laser ? ".LCD" : ".GCD");
            inst.writeFile(to, inst.readFile(from));
            inst.writeFile(NcMachineFilePath(to), inst.readFile(NcMachineFilePath(from)));
            Subject s;
            s.name = name + ", " + roundtrip::RoadName(road);
            s.inst = &inst;
            s.path = to;
            s.tolerance = row.inch ? 0.0005 / 25.4 : 0.0005;
            subjects_.push_back(std::move(s));
        }
    }
    // The shortest program of a sample job's run.
    void addSampleJob(const std::string& job) {
        runs_.push_back(sampleruns::runSampleJob(job));
        sampleruns::SampleRun& run = runs_.back();
        ASSERT_EQ(run.result.exitCode, 0) << run.result.out << run.result.err;
        Subject shortest;
        std::size_t length = 0;
        for (const sampleruns::RunPattern& p : sampleruns::patternsOf(*run.inst)) {
            if (!p.marked)
                continue;
            sample::InstallationScope scope(run.inst->root());
            ASSERT_TRUE(scope.ok()) << scope.error();
            const std::string path =
                p.base + (run.inst->fileExists(p.base + ".LCD") ? ".LCD" : ".GCD");
            const std::size_t size = run.inst->readFile(path).size();
            if (length != 0 && size >= length)
                continue;
            length = size;
            shortest.name = job + " " + p.name;
            shortest.inst = run.inst.get();
            shortest.path = path;
            shortest.tolerance = 0.0005;
        }
        ASSERT_NE(length, 0u) << job << ": no program";
        subjects_.push_back(std::move(shortest));
    }

    roundtrip::Runner runner_;
    std::vector<sampleruns::SampleRun> runs_;
    std::vector<Subject> subjects_;
};

std::vector<std::string> comparisonFaults(const Subject& s, const InterpretedProgram& changed) {
    return roundtrip::CompareWithPart(s.own, {}, {}, changed, s.tolerance, nullptr);
}

TEST_F(RecordChange, EveryRecordIsComparedWhereItsChangeShows) {
    // Pattern words on a tie left out: a tied word sends a nibbling path hit by hit, and the
    // seeds were chosen for the record classes their patterns hold.
    partgen::Forms forms;
    forms.ties = false;
    for (const std::uint64_t seed : kSeeds)
        addGenerated(partgen::Generate(seed, forms), "seed " + std::to_string(seed));
    {
        const std::string path =
            std::string(NST_SOURCE_DIR) + "/systemtests/roundtrip/statements.txt";
        std::ifstream in(path);
        for (const roundtrip::Row& row : roundtrip::ReadTable(in, path))
            if (std::find(std::begin(kRows), std::end(kRows), row.name) != std::end(kRows))
                addGenerated(row, "statements.txt:" + std::to_string(row.line));
    }
    for (const char* job : {"JOB1.mrp", "JOB2.mrp", "JOB3.mrp"})
        addSampleJob(job);
    ASSERT_FALSE(HasFatalFailure());

    // Each program read as it stands, its records kept.
    std::map<std::pair<int, bool>, std::vector<std::pair<std::size_t, std::size_t>>> byClass;
    for (std::size_t k = 0; k < subjects_.size(); ++k) {
        Subject& s = subjects_[k];
        sample::InstallationScope scope(s.inst->root());
        ASSERT_TRUE(scope.ok()) << scope.error();
        ASSERT_EQ(NsReadConfiguration(), 1);
        ASSERT_TRUE(interpret(s, nullptr, s.own, &s.records)) << s.name;
        EXPECT_TRUE(comparisonFaults(s, s.own).empty()) << s.name << ": against itself";
        for (std::size_t i = 0; i < s.records.size(); ++i) {
            const CommandRecord& r = s.records[i];
            if (r.cls == 50 || r.errorNo > 0)
                continue;
            const bool laserHead = r.tool == -2;
            EXPECT_NE(ncvalidate::RecordClassOf(r.cls, laserHead), nullptr)
                << "record class " << r.cls << (laserHead ? " in the laser head's section" : "")
                << " (" << s.name << ", line " << r.line << "): RecordClasses() places it nowhere";
            byClass[{r.cls, laserHead}].emplace_back(k, i);
        }
    }

    // Of each class in each section, the record of a generated program that gives most words
    // (one of an auto-index tool turned by C too) and one of a sample job's.
    std::set<std::string> shown;
    for (auto& [key, records] : byClass) {
        const auto words = [this](const std::pair<std::size_t, std::size_t>& at) {
            const CommandRecord& r = subjects_[at.first].records[at.second];
            return std::count_if(std::begin(r.params), std::end(r.params),
                                 [](std::uint8_t b) { return b != 0; });
        };
        std::stable_sort(records.begin(), records.end(),
                         [&](const auto& a, const auto& b) { return words(a) > words(b); });
        std::set<std::pair<bool, bool>> taken;
        for (const auto& [k, i] : records) {
            const Subject& s = subjects_[k];
            const bool sample = s.name.rfind("JOB", 0) == 0;
            const bool turned =
                !sample && (static_cast<std::uint16_t>(s.records[i].index) & 0x7fff) != 0;
            if (!taken.insert({sample, turned}).second)
                continue;
            sample::InstallationScope scope(s.inst->root());
            ASSERT_TRUE(scope.ok()) << scope.error();
            ASSERT_EQ(NsReadConfiguration(), 1);
            const CommandRecord& record = s.records[i];
            // A sample job's long program is read again for the changes by a step of the
            // records whose class the comparison compares.
            const ncvalidate::RecordClass* use = ncvalidate::RecordClassOf(key.first, key.second);
            if (sample && (!use || use->use == RecordUse::LeftOut))
                continue;
            for (const Change& c : changesOf(record, i)) {
                if (sample && !c.small)
                    continue;
                InterpretedProgram changed;
                if (!interpret(s, c.apply, changed))
                    continue; // the interpreter stops on the changed records: no program to compare
                const std::string why = differs(s.own, changed);
                const std::vector<std::string> faults = comparisonFaults(s, changed);
                const std::string where = s.name + ", record of class " +
                                          std::to_string(record.cls) + " on line " +
                                          std::to_string(record.line) + ", " + c.what;
                if (!why.empty()) {
                    EXPECT_FALSE(faults.empty())
                        << where << ": changes " << why << ", and the comparison reports nothing";
                    if (!c.field.empty())
                        shown.insert(c.field);
                } else {
                    EXPECT_TRUE(faults.empty())
                        << where << ": changes nothing the comparison compares, which reports "
                        << faults.front();
                }
            }
        }
    }
    // The words beside the records, changed in the first program that gives each.
    for (const Subject& s : subjects_) {
        for (const ResultChange& c : resultChangesOf(s.own)) {
            InterpretedProgram changed = s.own;
            c.apply(changed);
            const std::string why = differs(s.own, changed);
            if (why.empty())
                continue;
            shown.insert(c.field);
            EXPECT_FALSE(comparisonFaults(s, changed).empty())
                << s.name << ", " << c.what << ": changes " << why
                << ", and the comparison reports nothing";
        }
    }

    // Every field the list compares showed in some change; every class it compares was there.
    for (const RecordField& f : ncvalidate::RecordFields()) {
        const std::string name = std::string(f.layout) + "." + f.field;
        if (f.use == ncvalidate::FieldUse::Compared && name != "CommandRecord.params") {
            EXPECT_TRUE(shown.count(name))
                << name << " is listed compared (" << f.what
                << "), but no change of it in the programs showed in what they cut, punch or move";
        }
    }
    for (const ncvalidate::RecordClass& c : ncvalidate::RecordClasses()) {
        if (c.use == RecordUse::LeftOut)
            continue;
        std::istringstream words(c.classes);
        for (int n; words >> n;) {
            for (const bool laserHead : {false, true}) {
                if ((c.section == ncvalidate::Section::Punched && laserHead) ||
                    (c.section == ncvalidate::Section::LaserHead && !laserHead))
                    continue;
                const bool held = byClass.count({n, laserHead}) != 0;
                const auto why = kNotGenerated.find({n, laserHead});
                if (why != kNotGenerated.end()) {
                    EXPECT_FALSE(held) << "record class " << n << " is held now: take it off "
                                       << "the list of those no generated program holds";
                    continue;
                }
                // A class of either section needs one.
                if (c.section == ncvalidate::Section::Any &&
                    (byClass.count({n, !laserHead}) != 0 || laserHead))
                    continue;
                EXPECT_TRUE(held) << "record class " << n
                                  << (laserHead ? " in the laser head's section" : "")
                                  << " is compared (" << c.what
                                  << "), but no program of the test holds one";
            }
        }
    }
}

} // namespace
