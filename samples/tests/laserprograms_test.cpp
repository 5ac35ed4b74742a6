// The laser and combination part programs of the sample, read by the interpreter as the nesting
// run and the program check read them: no error, every contour a lead-in followed by a closed
// loop, the outer contour on the part's blank with its lead-in outside, every other loop inside;
// the punch hits of the combination programs read back by the converter.
#include "samples/tests/samplefixture.h"

#include "datalib/nsdata.h"
#include "ncshape/core/ncshapecore.h"
#include "samples/src/installscope.h"
#include "systemtests/ncvalidate/cuts.h"
#include "systemtests/ncvalidate/ncvalidate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using ncvalidate::Cut;
using ncvalidate::CutKind;

struct Box {
    double x0 = std::numeric_limits<double>::max(), y0 = x0;
    double x1 = -std::numeric_limits<double>::max(), y1 = x1;
    void add(double x, double y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool inside(const Box& outer, double margin) const {
        return x0 > outer.x0 + margin && y0 > outer.y0 + margin && x1 < outer.x1 - margin &&
               y1 < outer.y1 - margin;
    }
};

bool samePoint(double xa, double ya, double xb, double yb) {
    return std::fabs(xa - xb) < 0.002 && std::fabs(ya - yb) < 0.002;
}

// The box of a cut: an arc by points along it (a full circle when it ends where it starts).
void addCut(Box& box, const Cut& c) {
    box.add(c.x0, c.y0);
    box.add(c.x1, c.y1);
    if (c.kind != CutKind::Arc)
        return;
    const double r = std::hypot(c.x0 - c.cx, c.y0 - c.cy);
    const double a0 = std::atan2(c.y0 - c.cy, c.x0 - c.cx);
    double sweep = std::atan2(c.y1 - c.cy, c.x1 - c.cx) - a0;
    if (c.ccw && sweep <= 1e-9)
        sweep += 2 * M_PI;
    if (!c.ccw && sweep >= -1e-9)
        sweep -= 2 * M_PI;
    for (int k = 1; k < 256; ++k) {
        const double a = a0 + sweep * k / 256;
        box.add(c.cx + r * std::cos(a), c.cy + r * std::sin(a));
    }
}

// A contour: a lead-in line from the pierce point and the loop it leads into.
struct Contour {
    Cut leadIn;
    std::vector<Cut> loop;
    Box box; // of the loop
};

// The cuts in program order split where a cut does not start at the end of the one before (the
// shapes cut from one block stand apart; a move without the beam cuts nothing).
std::vector<Contour> contours(const std::vector<Cut>& cuts) {
    std::vector<std::vector<Cut>> chains;
    for (const Cut& c : cuts) {
        if (c.kind == CutKind::Shape || !c.beamOn)
            continue;
        if (chains.empty() ||
            !samePoint(chains.back().back().x1, chains.back().back().y1, c.x0, c.y0))
            chains.emplace_back();
        chains.back().push_back(c);
    }
    std::vector<Contour> out;
    for (const std::vector<Cut>& chain : chains) {
        Contour contour;
        contour.leadIn = chain.front();
        contour.loop.assign(chain.begin() + 1, chain.end());
        for (const Cut& c : contour.loop)
            addCut(contour.box, c);
        out.push_back(contour);
    }
    return out;
}

class SampleLaserPrograms : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(sampletest::builtSample().empty());
        root = sampletest::copyOfSample(folder);
        scope = std::make_unique<sample::InstallationScope>(root);
        ASSERT_TRUE(scope->ok()) << scope->error();
        // The folders of the installation (the converter's work source goes to FMS_TEMP).
        NsSetConfigErrorReturns(1);
        ASSERT_EQ(NsReadConfiguration(), 1);
        NcResetKeptState();
    }
    void TearDown() override {
        NcFreeRunBuffers();
        NcResetKeptState();
    }

    testsupport::TempFolder folder;
    std::string root;
    std::unique_ptr<sample::InstallationScope> scope;
};

// Every program's cuts: lead-in and closed loop per contour, all with the beam on; the largest
// loop is the part's outline on its blank (its lead-in starts outside it), every other loop lies
// inside it with its lead-in inside the loop's box (pierced in the scrap of the hole or window).
// The holes cut as shapes of patterns lie inside the outline. PLATE-A and PANEL-B-CB also move
// once with the beam off (M104 ... M103), which cuts nothing.
TEST_F(SampleLaserPrograms, EveryContourIsALeadInAndAClosedLoop) {
    const struct Row {
        const char* program;
        double blankX, blankY;
        std::size_t contours;                      // the outline and the holes, slots and windows
        double innerX0, innerY0, innerX1, innerY1; // the box of one inner loop (a window, a hole)
        std::size_t shapes; // cut as shapes: a hole arc of 3, a grid of 4 x 2, a circle of 7
                            // and two grids of 2 x 2
        std::size_t moves;  // moves without the beam
    } rows[] = {
        // Laser programs of M2 (laser mode's input folder).
        {"C:\\KTV9R\\LASER\\INP\\PLATE-A.LCD", 200, 120, 4 + 7 + 2 + 1, 96, 28, 104, 32,
         3 + 8 + 7 + 4 + 4, 1},
        {"C:\\KTV9R\\LASER\\INP\\BRACKET-L.LCD", 160, 120, 4 + 1, 21, 71, 29, 79, 0, 0},
        {"C:\\KTV9R\\LASER\\INP\\FLANGE-C.LCD", 160, 160, 4 + 8 + 1 + 1, 50, 50, 110, 110, 0, 0},
        {"C:\\KTV9R\\LASER\\INP\\LINK-E.LCD", 240, 80, 2 + 5 + 1, 30, 30, 50, 50, 0, 0},
        {"C:\\KTV9R\\LASER\\INP\\COVER-F.LCD", 250, 180, 4 + 5 + 1 + 1, 75, 80, 175, 140, 0, 0},
        // The laser sections of the combination programs of M3.
        {"C:\\KTV9R\\INP\\PANEL-B-CB.GCD", 300, 200, 1, 0, 0, 0, 0, 3 + 8 + 7 + 4 + 4, 1},
        {"C:\\KTV9R\\INP\\FLANGE-C-CB.GCD", 160, 160, 1 + 1, 50, 50, 110, 110, 0, 0},
        {"C:\\KTV9R\\INP\\COVER-F-CB.GCD", 250, 180, 1 + 1, 75, 80, 175, 140, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program);
        std::vector<Cut> cuts;
        std::string error;
        ASSERT_TRUE(ncvalidate::ProgramCuts(row.program, cuts, error)) << error;
        std::size_t moves = 0;
        for (const Cut& c : cuts)
            moves += c.beamOn ? 0 : 1;
        EXPECT_EQ(moves, row.moves);
        std::size_t shapes = 0;
        for (const Cut& c : cuts) {
            if (c.kind != CutKind::Shape)
                continue;
            ++shapes;
            EXPECT_TRUE(c.x0 > 1 && c.y0 > 1 && c.x0 < row.blankX - 1 && c.y0 < row.blankY - 1)
                << "a shape at (" << c.x0 << ", " << c.y0 << ")";
        }
        EXPECT_EQ(shapes, row.shapes);
        const std::vector<Contour> found = contours(cuts);
        ASSERT_EQ(found.size(), row.contours);
        const Contour* outer = &found.front();
        for (const Contour& c : found) {
            ASSERT_GE(c.loop.size(), 1u) << "a contour of one cut at line " << c.leadIn.line;
            EXPECT_EQ(c.leadIn.kind, CutKind::Line) << "line " << c.leadIn.line;
            EXPECT_TRUE(samePoint(c.loop.back().x1, c.loop.back().y1, c.leadIn.x1, c.leadIn.y1))
                << "the loop from line " << c.leadIn.line << " ends at (" << c.loop.back().x1
                << ", " << c.loop.back().y1 << ")";
            if ((c.box.x1 - c.box.x0) * (c.box.y1 - c.box.y0) >
                (outer->box.x1 - outer->box.x0) * (outer->box.y1 - outer->box.y0))
                outer = &c;
        }
        EXPECT_NEAR(outer->box.x0, 0, 0.01);
        EXPECT_NEAR(outer->box.y0, 0, 0.01);
        EXPECT_NEAR(outer->box.x1, row.blankX, 0.01);
        EXPECT_NEAR(outer->box.y1, row.blankY, 0.01);
        EXPECT_LT(outer->leadIn.y0, 0.0) << "the outline's pierce point lies outside the part";
        bool innerFound = row.contours == 1;
        for (const Contour& c : found) {
            if (&c == outer)
                continue;
            EXPECT_TRUE(c.box.inside(outer->box, 1.0)) << "line " << c.leadIn.line;
            Box pierce;
            pierce.add(c.leadIn.x0, c.leadIn.y0);
            EXPECT_TRUE(pierce.inside(c.box, 0.0)) << "line " << c.leadIn.line;
            if (std::fabs(c.box.x0 - row.innerX0) < 0.01 &&
                std::fabs(c.box.y0 - row.innerY0) < 0.01 &&
                std::fabs(c.box.x1 - row.innerX1) < 0.01 &&
                std::fabs(c.box.y1 - row.innerY1) < 0.01)
                innerFound = true;
        }
        EXPECT_TRUE(innerFound) << "no inner loop of (" << row.innerX0 << ", " << row.innerY0
                                << ")-(" << row.innerX1 << ", " << row.innerY1 << ")";
    }
}

// The punch part of each combination program: its hits as the converter reads them back.
TEST_F(SampleLaserPrograms, CombinationProgramsHoldTheirPunchHits) {
    const struct {
        const char* program;
        std::size_t hits;
    } rows[] = {
        {"C:\\KTV9R\\INP\\PANEL-B-CB.GCD", 4 + 8 * 5 + 2},
        {"C:\\KTV9R\\INP\\FLANGE-C-CB.GCD", 4 + 8},
        {"C:\\KTV9R\\INP\\COVER-F-CB.GCD", 4 + 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program);
        ncvalidate::ToolTable tools;
        std::vector<ncvalidate::Hit> hits;
        std::string error;
        ASSERT_TRUE(ncvalidate::ProgramHits(row.program, tools, hits, error)) << error;
        EXPECT_EQ(hits.size(), row.hits);
    }
}

} // namespace
