// The cutter compensation a road hands the machine: every row of statements.txt whose laser lines
// turn a side on (G41, G42) runs its roads, and the generated program's cuts, read by the
// interpreter, must each be made on the side and with the D word the part program's own cut is
// made with. It reads them apart from the comparison, cut by cut, so that a fault of the
// comparison's own reading does not hide one of the generators.
#include "systemtests/roundtrip/roundtrip.h"

#include "ncgen/tests/genjob.h"
#include "ncshape/core/commandrecord.h"
#include "ncshape/core/ncshapecore.h"
#include "samples/src/installscope.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using roundtrip::Road;
using roundtrip::Row;

// A cut and the compensation it is made with: the side (41, 42, 0 for none) and the D word in
// force (0 when none was given).
struct SideOfCut {
    char kind; // 'L' line, 'A' arc, 'S' shape, 'P' a pattern's shapes
    int side;
    int d;
    int line; // in its program, for the messages
    bool operator==(const SideOfCut& o) const {
        return kind == o.kind && side == o.side && d == o.d;
    }
};

std::string text(const std::vector<SideOfCut>& cuts) {
    std::ostringstream out;
    for (const SideOfCut& c : cuts)
        out << "  " << c.kind << " side " << c.side << " D " << c.d << " (line " << c.line << ")\n";
    return out.str();
}

// What each record was made under: the side the reading left when the block that made it ended
// (the innermost block, for a replayed one) and the D word of the last G41 or G42 that gave one.
struct Reading {
    std::map<int, std::pair<int, int>> underRecord;
    int d = 0;
    std::vector<SideOfCut> cuts;
};
Reading gReading;

// The number after a letter of a block, comments left out; false when the block has none.
bool wordOf(std::string_view block, char letter, double& value) {
    bool comment = false;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const char c = block[i];
        if (comment || c == '(') {
            comment = c != ')';
            continue;
        }
        if (c != letter)
            continue;
        value = std::strtod(std::string(block.substr(i + 1)).c_str(), nullptr);
        return true;
    }
    return false;
}

bool turnsSideOn(std::string_view block) {
    for (const char* code : {"G41", "G42"})
        for (std::size_t at = block.find(code); at != std::string_view::npos;
             at = block.find(code, at + 1))
            if (at + 3 >= block.size() || !std::isdigit(static_cast<unsigned char>(block[at + 3])))
                return true;
    return false;
}

void readBlock(const NcBlockSeen& block) {
    Reading& r = gReading;
    double d = 0.0;
    if (turnsSideOn(block.text) && wordOf(block.text, 'D', d))
        r.d = static_cast<int>(d);
    const int side = gNc.compLeft ? 41 : gNc.compRight ? 42 : 0;
    for (int i = block.firstRecord; i < gNc.store.size(); ++i)
        r.underRecord.emplace(i, std::make_pair(side, r.d));
}

int sideCode(std::int16_t side) {
    return side == 1 ? 41 : side == -1 ? 42 : 0;
}

bool isShape(int cls) {
    return (cls >= 11 && cls <= 14) || (cls >= 111 && cls <= 116);
}

// The side a shape record holds (the shapes of G11-G113 carry their own; G114-G116 none, so the
// one in force when it was made).
std::pair<int, int> sideOfShape(int index) {
    const CommandRecord& r = gNc.store.at(index);
    std::pair<int, int> under = gReading.underRecord[index];
    if (r.cls <= 113)
        under.first = sideCode(paramsOf<LaserShapeParams>(r).side);
    return under;
}

void readCut(const CommandRecord& r, const ToolState&, const PrimNode*) {
    const int index = gNc.exec.recordIndex;
    const int cls = r.cls;
    const auto add = [&](char kind, std::pair<int, int> side) {
        gReading.cuts.push_back({kind, side.first, side.second, r.line});
    };
    if (cls == 1 && paramsOf<LaserMoveParams>(r).cutState == 1) {
        add('L', gReading.underRecord[index]);
    } else if ((cls == 2 || cls == 3) && paramsOf<LaserArcParams>(r).cutState == 1) {
        add('A', gReading.underRecord[index]);
    } else if (isShape(cls)) {
        add('S', sideOfShape(index));
    } else if (cls == 126 || cls == 128 || cls == 129 || cls == 136 || cls == 137) {
        // A pattern's shapes are its defining shape's, side and all.
        for (int i = index - 1; i >= 0; --i)
            if (const int c = gNc.store.at(i).cls; c == 14 || (c >= 111 && c <= 116)) {
                add('P', sideOfShape(i));
                break;
            }
    }
}

// The cuts of a program with their sides; false with the interpreter's failure.
bool sidesOf(const std::string& program, std::vector<SideOfCut>& cuts, std::string& error) {
    gReading = Reading{};
    NcResetKeptState();
    NcFreeRunBuffers();
    NcSetBlockHook(readBlock);
    NcSetRecordHook(readCut);
    const int result = NcInterpretProgram(program);
    NcSetBlockHook(nullptr);
    NcSetRecordHook(nullptr);
    NcFreeRunBuffers();
    if (result < 0) {
        error = program + ": the interpreter stops on it";
        return false;
    }
    cuts = gReading.cuts;
    return true;
}

// The rows that turn a side on in the laser head's section or in a sub-program, on the roads' own
// machines.
std::vector<Row> rowsWithASide() {
    const std::string path = std::string(NST_SOURCE_DIR) + "/systemtests/roundtrip/statements.txt";
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<Row> out;
    for (const Row& row : roundtrip::ReadTable(in, path)) {
        bool side = false;
        for (const std::string& l : row.laser)
            side = side || turnsSideOn(l);
        for (const auto& subprogram : row.subprograms)
            for (const std::string& l : subprogram.second)
                side = side || turnsSideOn(l);
        if (side && row.refused.empty() && row.open.empty() && row.copies == 1 && row.gmt.empty() &&
            row.settings.empty())
            out.push_back(row);
    }
    return out;
}

TEST(RoundTripCompensation, EveryCutIsMadeOnThePartsSideWithItsDWord) {
    const std::vector<Row> rows = rowsWithASide();
    ASSERT_FALSE(rows.empty()) << "no row of statements.txt turns a side on";
    roundtrip::Runner runner;
    for (const Row& row : rows)
        for (const Road road : row.roads) {
            if (road == Road::Punch)
                continue;
            SCOPED_TRACE(std::string("statements.txt:") + std::to_string(row.line) + " " +
                         row.name + ", " + roundtrip::RoadName(road));
            const roundtrip::Verdict v = runner.run(row, road);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(v.differences.empty()) << roundtrip::DifferenceText(row, road, v);
            testsupport::Installation& inst = runner.installation(road, row.inch);
            sample::InstallationScope scope(inst.root());
            ASSERT_TRUE(scope.ok()) << scope.error();
            // The run took its sub-programs away with it; this reading needs them again.
            const roundtrip::SubprogramFiles subprograms(inst, row);
            const char* extension = road == Road::Laser ? ".LCD" : ".GCD";
            std::vector<SideOfCut> asked, made;
            std::string error;
            ASSERT_TRUE(sidesOf(std::string("C:\\KTV9R\\INP\\ROUNDTRIP") + extension, asked, error))
                << error;
            ASSERT_TRUE(sidesOf(genjob::kJob + std::string(extension), made, error)) << error;
            EXPECT_EQ(made, asked) << "the part program cuts:\n"
                                   << text(asked) << "the generated program:\n"
                                   << text(made) << roundtrip::DifferenceText(row, road, v);
        }
}

} // namespace
