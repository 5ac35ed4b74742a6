// The round trip of every statement in statements.txt: each row's part program through its
// roads (roundtrip.h), its cuts and hits against the generated program's. A row that a generator
// cannot write must be refused with a message and leave no program; a row marked open shows a
// known fault and must still differ on one of its roads, until the fault is mended.
#include "systemtests/roundtrip/roundtrip.h"

#include "ncgen/tests/genjob.h"
#include "samples/src/installscope.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using roundtrip::Road;
using roundtrip::Row;

// ROUNDTRIP_TABLE names another table to run in its place (a few rows while one is looked into).
std::vector<Row> readTable() {
    const char* other = std::getenv("ROUNDTRIP_TABLE");
    const std::string path =
        other ? std::string(other)
              : std::string(NST_SOURCE_DIR) + "/systemtests/roundtrip/statements.txt";
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return roundtrip::ReadTable(in, path);
}

class RoundTrip : public ::testing::Test {
  protected:
    // Runs a row on one road; failures name the row.
    void run(const Row& row, Road road) {
        SCOPED_TRACE(std::string("statements.txt:") + std::to_string(row.line) + " " + row.name +
                     ", " + roundtrip::RoadName(road) + (row.inch ? ", inch" : ", mm"));
        const roundtrip::Verdict v = runner_.run(row, road);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(v.refused, !row.refused.empty());
        EXPECT_FALSE(v.controllerRefused) << v.controllerError;
        EXPECT_TRUE(v.differences.empty()) << roundtrip::DifferenceText(row, road, v);
    }

    roundtrip::Runner runner_;
};

// Every row of the table on each of its roads.
TEST_F(RoundTrip, EveryStatementSurvivesTheRoad) {
    const std::vector<Row> rows = readTable();
    ASSERT_FALSE(rows.empty());
    for (const Row& row : rows) {
        if (!row.open.empty())
            continue;
        for (const Road road : row.roads)
            run(row, road);
    }
}

// A row marked open shows a fault not mended yet: it must still differ on one of its roads (a
// row that no longer differs is mended, and loses its mark).
TEST_F(RoundTrip, TheOpenRowsStillShowTheirFault) {
    for (const Row& row : readTable()) {
        if (row.open.empty())
            continue;
        bool differs = false;
        for (const Road road : row.roads) {
            const roundtrip::Verdict v = runner_.run(row, road);
            ASSERT_FALSE(HasFatalFailure());
            differs = differs || !v.differences.empty();
        }
        EXPECT_TRUE(differs) << "statements.txt:" << row.line << " " << row.name
                             << ": no road differs any more; take `open` off the row";
    }
}

// ncvalidate --program with a part program in place of a source: the generated program against
// the part program it was made from (placed at the sheet's zero point), its punch hits and cuts
// both read through the interpreter; a hit the program leaves out is named.
TEST_F(RoundTrip, TheCommandLineChecksAProgramAgainstItsPartProgram) {
    Row row;
    row.name = "a program against its part program";
    row.punch = {"G90 X15. Y15. T1", "X185. Y15.", "X40. Y40. T2", "G36 I10. P3 J8. K2"};
    row.laser = {"G00 X100. Y152.", "G01 Y150.", "G01 X0.",  "G01 Y0.",
                 "G01 X200.",       "G01 Y150.", "G01 X100."};
    run(row, Road::Combination);
    if (HasFailure())
        return;
    testsupport::Installation& inst = runner_.installation(Road::Combination, false);
    sample::InstallationScope scope(inst.root());
    ASSERT_TRUE(scope.ok()) << scope.error();
    const std::string program = genjob::kJob + std::string(".GCD");
    auto ncvalidate = [&] {
        testsupport::RunOptions o;
        o.env = inst.environment();
        o.args = {"--program", program, "--source", "C:\\KTV9R\\INP\\ROUNDTRIP.GCD"};
        o.timeoutSeconds = 120;
        return testsupport::runProgram(testsupport::builtProgram("ncvalidate"), o);
    };
    testsupport::RunResult r = ncvalidate();
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("6 cuts, 6 asked for, 14 hits, 14 asked for (mm)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("1 program, no fault"), std::string::npos) << r.out;

    // The second corner hole left out.
    std::string text = inst.readFile(program);
    const std::size_t hole = text.find("\r\nX185.\r\n");
    ASSERT_NE(hole, std::string::npos) << text;
    inst.writeFile(program, text.erase(hole, 7));
    r = ncvalidate();
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("missing hit at (185.000, 15.000) of part program line 5 with tool 1 "
                         "(shape 1, 10.000 x 10.000 at 0.000)"),
              std::string::npos)
        << r.err;
}

} // namespace
