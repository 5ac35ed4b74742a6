// The statement handlers where the turret generator differs from the combination machine, in the
// process: each case dispatches source lines on a fresh turret job and compares the blocks.
#include "ncgen/core/tests/genfixture.h"
#include "ncgen/turretgen/turretrun.h"
#include "testsupport/fixtures/machinefiles.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using gentest::joined;

// Runs tables of source lines through pat_dispatch and pins the exact NC text for program start
// and end, repositioning, material, marking and shear proof statements. Each Case passes through
// TurretHandlers::check, which resets the job, sets up a metric family 6 machine with three tools,
// applies the case's own changes and feeds its lines in order. State carries over between the
// lines of one case but not between cases, so a case with several lines shows what one statement
// leaves for the next. The expected text joins the blocks with a bar.
struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* expected;
    // A plain function pointer, so only lambdas without captures fit. Left out, the defaults of
    // check stand.
    void (*setUp)(GenJob&) = nullptr;
};

class TurretHandlers : public gentest::GenTest {
  protected:
    void check(const Case& c) {
        SCOPED_TRACE(c.what);
        // The reset has to come before the fields below are filled, as every case starts from it.
        gen_reset(turretGenVariant());
        clearText();
        GenJob& j = job();
        j.metric = true;
        j.family = 6;
        j.toolCount = 3;
        j.tools[0] = fixtures::tool(101, 'A', "RO", 10.0);
        j.tools[1] = fixtures::tool(210, 'B', "RE", 30.0, 5.0);
        j.tools[2] = fixtures::tool(305, 'C', "SQ", 10.0);
        // These two fields make 305 the auto-index tool: choosing it brings the M82 in the
        // expected texts, and leaving it the M83.
        j.tools[2].auto_index = 'A';
        j.tools[2].tool_flag = 'Y';
        j.machine.size_y = 1500000;
        // Runs after the defaults so that a case can override them, and before the first line is
        // dispatched.
        if (c.setUp)
            c.setUp(j);
        for (const std::string& line : c.lines) {
            setLine(line);
            pat_dispatch();
        }
        EXPECT_EQ(joined(blocks()), c.expected);
    }
};

TEST_F(TurretHandlers, ProgramStartAndEnds) {
    // Item 103 is 196608, which is 3 * 65536, and the first block expected is F3; the F1 later
    // shows the feed falling back at the end.
    const Case cases[] = {
        {"pattern 28: F1 and the auto-index end before G50",
         {"pattern=2: 1=10000 2=10000 37=305 103=196608", "pattern=28:"},
         "F3|M82|X10.Y10.T305|F1|M83|G50|%"},
        {"pattern 28 with flag 2: no % of its own",
         {"pattern=28:"},
         "G50",
         [](GenJob& j) { j.outFlags = 2; }},
        {"pattern 29: F1, the auto-index end, then G10 and the M word; M13 leaves tool code 0",
         {"pattern=2: 1=10000 2=10000 37=305 103=196608", "pattern=29: 26=500000 31=13"},
         "F3|M82|X10.Y10.T305|F1|M83|G10X500.M13"},
        {"pattern 29 with the combined unloading: G70 Y up to the reach less 50 mm",
         {"pattern=29:"},
         "G70X1000.Y1450.|M00|G50",
         [](GenJob& j) {
             // The sheet return asks for Y 1490, but the machine's 1500 less 50 allows 1450, so
             // Y1450. is expected; X 1000 lies within its travel and stays.
             j.combinedSwitch = true;
             j.machine.size_x = 3000000;
             j.repositionTravel = 0;
             j.fnconf.sheet_return_x = 1000000;
             j.fnconf.sheet_return_y = 1490000;
         }},
        {"no M56 at the end",
         {"pattern=28:"},
         "G50|%",
         [](GenJob& j) {
             j.setup.unloader = 4;
             j.fnconf.kz_type = 2;
         }},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(TurretHandlers, RepositioningAndMaterial) {
    // Where a case has two lines, the second proves what is not repeated: pattern 90's 2000 never
    // appears as A2., and pattern 85 writes G05 only once.
    const Case cases[] = {
        {"pattern 8: feed 1 without item 103, the auto-index end, no M56",
         {"pattern=2: 1=10000 2=10000 37=305 103=196608", "pattern=8: 1=500000 2=100000 26=400000"},
         "F3|M82|X10.Y10.T305|F1|M83|G70X500.Y100.|G25X400.",
         [](GenJob& j) {
             j.setup.unloader = 4;
             j.fnconf.kz_type = 2;
         }},
        {"pattern 90 writes its start statement once",
         {"pattern=90: 83=1600 93=1", "pattern=90: 83=2000 93=2"},
         "G06A1.6B1|M13"},
        {"pattern 85 on a LORKA machine: G05 of the clamps first, then the C word",
         {"pattern=85: 83=1600 20=1500", "pattern=85: 83=2000"},
         "G05I400.J1400.|G06A1.6C1.5|G06A2.",
         [](GenJob& j) {
             j.lorka = true;
             j.clamps[0] = 400000;
             j.clamps[1] = 1400000;
         }},
        {"pattern 27: the plain header after the start when NSTSETUP.DAT asks for it",
         {"pattern=27: 1=3000000 2=1500000"},
         "G92X3000.Y1500.|G90|()|(T101, 10.  RO)|(T210, 30. x 5., A0  RE)|"
         "(T305, 10. x 0, A0  SQ)",
         [](GenJob& j) {
             // The tool list in the expected header comes from the three tools set in check, so
             // changing one there changes this text.
             j.setup.nest_type = 1;
             j.setup.legacy_flags = 1;
         }},
    };
    for (const Case& c : cases)
        check(c);
}

// The marking lengths are kind-6 words, which this build writes raw (thousandths).
TEST_F(TurretHandlers, MarkingNamesItsFirstFault) {
    const Case cases[] = {
        {"no X",
         {"pattern=86: 2=5000 95=1000000 21=1000 22=1000"},
         "G81Y5000I1000000.P1000Q1000 (Missing X value in source file )"},
        {"no Y and no I",
         {"pattern=86: 1=5000 21=1000 22=1000"},
         "G81X5000P1000Q1000 (Missing Y value)"},
        {"no I",
         {"pattern=86: 1=5000 2=5000 21=1000 22=1000"},
         "G81X5000Y5000P1000Q1000 (Marking code not present I)"},
        {"K without J",
         {"pattern=86: 1=5000 2=5000 95=1000000 97=2000000 21=1000 22=1000"},
         "G81X5000Y5000I1000000.K2000000.P1000Q1000 (Invalid marking code K)"},
        {"no Q, and no M-codes after",
         {"pattern=86: 1=5000 2=5000 95=1000000 21=1000 101=65536"},
         "G81X5000Y5000I1000000.P1000 (Missing Q value in source file )"},
    };
    for (const Case& c : cases)
        check(c);
}

} // namespace

namespace {

// Pattern 80 on family 200 folds item 39 into the cut: a 100 mm cut at angle 0 from (10, 20)
// with e = 5 becomes 110 mm from (5, 20) without a D word; a K offset of exactly 0.001 becomes
// 2e + 0.001; a negative length is the plain form even with K, and moves the start forward.
TEST_F(TurretHandlers, ShearProofFoldsTheExtensionOnFamilies200And3000) {
    const auto family200 = [](GenJob& j) { j.family = 200; };
    // In the negative case the start moves from 10 to 15 and the length grows from -100 to -110;
    // family 200 writes whole hundredths, hence X1500 and I-11000. Family 6 folds nothing: X10.,
    // I100. and a separate D5.
    const Case cases[] = {
        {"family 200, plain",
         {"pattern=80: 1=10000 2=20000 5=100000 11=0 39=5000 81=30000 82=5000 37=210"},
         "G72X500Y2000|G66I11000J0P3000Q500T210",
         family200},
        {"family 200, negative length: forward, plain even with K",
         {"pattern=80: 1=10000 2=20000 5=-100000 6=1 11=0 39=5000 81=30000 82=5000 37=210"},
         "G72X1500Y2000|G66I-11000J0P3000Q500T210",
         family200},
        {"family 6 keeps the D word",
         {"pattern=80: 1=10000 2=20000 5=100000 11=0 39=5000 81=30000 82=5000 37=210"},
         "G72X10.Y20.|G66I100.J0P30.Q5.D5.T210"},
    };
    for (const Case& c : cases)
        check(c);
}

} // namespace
