// The true part outlines: the sample programs' outlines as the interpreter and the layout
// documents' part geometry give them, in any order, and the frames of the turned shapes built from
// them.
#include "outside/corestage/corestage.h"

#include "samples/src/installscope.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using corestage::Outline;
using corestage::ProgramOutlineResult;

// The sample installation, built once for the test program.
const std::string& sampleRoot() {
    static testsupport::TempFolder folder;
    static const std::string root = [] {
        const std::string r = folder.path() + "/sample";
        testsupport::RunOptions options;
        options.args = {r};
        const testsupport::RunResult run =
            testsupport::runProgram(testsupport::builtProgram("nstsample"), options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return r;
    }();
    return root;
}

const std::string kInpPartoutline = "C:\\KTV9R\\INP\\";

// Square millimetres of square ten-thousandths.
double squareMillimetres(double area) {
    return area / (corestage::kLengthPerUnit * corestage::kLengthPerUnit);
}

struct SampleOutline {
    const char* name;
    double area;      // the outer ring, mm^2
    double tolerance; // relative, above the area
    double below;     // relative, below it
    size_t holes;
};

// The outer rings as the drawings give them; LINK-E's nibbled ends leave scallops outside its
// round ends.
const SampleOutline kSamples[] = {
    {"PLATE-A", 24000, 0.001, 0.001, 13},  {"PANEL-B", 60000, 0.001, 0.001, 46},
    {"BRACKET-L", 11500, 0.001, 0.001, 4}, {"FLANGE-C", 25600, 0.001, 0.001, 13},
    {"COVER-F", 45000, 0.001, 0.001, 10},  {"LINK-E", 17826.5, 0.02, 0.0, 7},
};

TEST(SampleOutlines, EachProgramGivesItsPartsOutlineWithItsHoles) {
    sample::InstallationScope scope(sampleRoot());
    ASSERT_TRUE(scope.ok()) << scope.error();
    for (const SampleOutline& s : kSamples) {
        SCOPED_TRACE(s.name);
        Outline outline;
        std::string reason;
        ASSERT_EQ(corestage::ReadProgramOutline(kInpPartoutline + s.name + ".GCD", outline, reason),
                  ProgramOutlineResult::Outline)
            << reason;
        const double area = squareMillimetres(corestage::RingArea(outline.outer));
        EXPECT_GE(area, s.area * (1 - s.below - 0.001));
        EXPECT_LE(area, s.area * (1 + s.tolerance));
        EXPECT_EQ(outline.holes.size(), s.holes);
    }
}

// BRACKET-L's blank is 160 x 120; its outline is the L of 11500 mm^2 in the blank's lower left.
TEST(SampleOutlines, TheBracketIsAnLNotItsBlank) {
    sample::InstallationScope scope(sampleRoot());
    ASSERT_TRUE(scope.ok()) << scope.error();
    Outline outline;
    std::string reason;
    ASSERT_EQ(corestage::ReadProgramOutline(kInpPartoutline + "BRACKET-L.GCD", outline, reason),
              ProgramOutlineResult::Outline);
    const corestage::Box box = corestage::OutlineBox(outline);
    EXPECT_NEAR(box.x0 / corestage::kLengthPerUnit, 0, 0.01);
    EXPECT_NEAR(box.y0 / corestage::kLengthPerUnit, 0, 0.01);
    EXPECT_NEAR(box.x1 / corestage::kLengthPerUnit, 160, 0.01);
    EXPECT_NEAR(box.y1 / corestage::kLengthPerUnit, 120, 0.01);
    EXPECT_LT(squareMillimetres(corestage::RingArea(outline.outer)), 160 * 120 / 1.5);
}

TEST(SampleOutlines, TheOrderOfTheProgramsChangesNothing) {
    sample::InstallationScope scope(sampleRoot());
    ASSERT_TRUE(scope.ok()) << scope.error();
    auto readAll = [](bool reversed) {
        std::vector<Outline> outlines(std::size(kSamples));
        for (size_t k = 0; k < outlines.size(); ++k) {
            const size_t i = reversed ? outlines.size() - 1 - k : k;
            std::string reason;
            EXPECT_EQ(corestage::ReadProgramOutline(kInpPartoutline + kSamples[i].name + ".GCD",
                                                    outlines[i], reason),
                      ProgramOutlineResult::Outline);
        }
        return outlines;
    };
    const std::vector<Outline> forward = readAll(false);
    const std::vector<Outline> backward = readAll(true);
    for (size_t i = 0; i < forward.size(); ++i) {
        SCOPED_TRACE(kSamples[i].name);
        ASSERT_EQ(forward[i].outer.size(), backward[i].outer.size());
        for (size_t p = 0; p < forward[i].outer.size(); ++p) {
            EXPECT_EQ(forward[i].outer[p].x, backward[i].outer[p].x);
            EXPECT_EQ(forward[i].outer[p].y, backward[i].outer[p].y);
        }
        EXPECT_EQ(forward[i].holes.size(), backward[i].holes.size());
    }
}

} // namespace
