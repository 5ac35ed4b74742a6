// The validator reports each fault of a nest result: a sound result of FnPlace is taken apart one
// field at a time and every change must be named.
#include "datalib/nsdata.h"
#include "engine/testjob/jobbuilder.h"
#include "engine/validate/nestvalidate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Runs FnPlace on a job on a plain sheet; the tests then take the result apart.
struct ValidatorTest : testing::Test {
    testsupport::Installation inst;
    std::string data;
    std::string sound; // NSTLOC.DAT as FnPlace wrote it

    // A pattern of 10 x 10 squares on a plain 100 x 50 sheet and 5 x 5 squares around them.
    void SetUp() override {
        nest({enginejob::JobPart{"SQ10", 10, 10, 20}, enginejob::JobPart{"SQ5", 5, 5, 8}}, 100, 50);
    }

    void nest(const std::vector<enginejob::JobPart>& parts, double x, double y) {
        enginejob::Job job = enginejob::plainJob();
        job.parts = parts;
        fixtures::SheetDesc s;
        s.x = x;
        s.y = y;
        s.quantity = 1;
        s.trim = 0;
        job.sheets = {s};
        enginejob::writeJob(inst, job);
        const testsupport::RunResult run = enginejob::runFnPlace(inst);
        ASSERT_TRUE(run.clean()) << run.err;
        ASSERT_EQ(run.exitCode, 1);
        data = inst.folder("FMS_DATA");
        sound = inst.readFile(data + "NSTLOC.DAT");
    }

    nestvalidate::Report validate() {
        NsResetLibraryState();
        NsReadConfiguration();
        NsReadCurMachine();
        return nestvalidate::Validate_nest_result();
    }

    // Changes bytes of a file of FMS_DATA.
    void patch(const std::string& name, const std::function<void(std::string&)>& change) {
        std::string bytes = inst.readFile(data + name);
        change(bytes);
        inst.writeFile(data + name, bytes);
    }

    static void put32(std::string& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
    static void put16(std::string& b, size_t at, int16_t v) { std::memcpy(&b[at], &v, 2); }
    static int16_t get16(const std::string& b, size_t at) {
        int16_t v;
        std::memcpy(&v, &b[at], 2);
        return v;
    }

    testing::AssertionResult reports(const char* words) {
        const nestvalidate::Report r = validate();
        if (r.text().find(words) != std::string::npos)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no \"" << words << "\" in:\n" << r.text();
    }
};

TEST_F(ValidatorTest, SoundResult) {
    const nestvalidate::Report r = validate();
    EXPECT_TRUE(r.ok()) << r.text();
    ASSERT_EQ(r.patterns.size(), 1u);
    EXPECT_NE(nestvalidate::Describe(r).find("NCTDAT01"), std::string::npos);
}

TEST_F(ValidatorTest, Overlap) {
    // The second FNLOC record moved onto the first.
    patch("FNLOC.DAT", [](std::string& b) {
        put16(b, 4 + 124 + 6, get16(b, 4 + 6));
        put16(b, 4 + 124 + 8, get16(b, 4 + 8));
    });
    EXPECT_TRUE(reports("overlaps another part"));
}

TEST_F(ValidatorTest, OutsideTheSheet) {
    patch("FNLOC.DAT", [](std::string& b) { put16(b, 4 + 6, 95); });
    EXPECT_TRUE(reports("leaves the usable area"));
}

TEST_F(ValidatorTest, MoreCopiesThanTheQuantity) {
    patch("NSTPTRN.DAT", [](std::string& b) { put32(b, 4 + 20, 2); }); // two sheets of it
    EXPECT_TRUE(reports("copies nested, quantity"));
}

TEST_F(ValidatorTest, StoredYieldDiffers) {
    patch("NSTPTRN.DAT", [](std::string& b) { put32(b, 4 + 84, 12345); });
    EXPECT_TRUE(reports("yield 12345 stored"));
    patch("NSTPTRN.DAT", [](std::string& b) { put32(b, 4 + 36, 77); });
    EXPECT_TRUE(reports("net yield 77 stored"));
}

TEST_F(ValidatorTest, RecordCountsDiffer) {
    patch("NSTPTRN.DAT",
          [](std::string& b) { put16(b, 4 + 44, static_cast<int16_t>(get16(b, 4 + 44) + 1)); });
    EXPECT_TRUE(reports("locations, NSTLOC.DAT holds"));
    patch("NSTPTRN.DAT", [](std::string& b) { put16(b, 4 + 46, 5); });
    EXPECT_TRUE(reports("quantity records, NSTQNTY.DAT holds"));
    patch("FNLOC.DAT", [](std::string& b) { put32(b, 0, 1000); });
    EXPECT_TRUE(reports("FNLOC.DAT: count 1000"));
}

TEST_F(ValidatorTest, PatternNameWithoutTerminator) {
    patch("NSTPTRN.DAT", [](std::string& b) { std::memcpy(&b[4], "NCTDAT100", 9); });
    EXPECT_TRUE(reports("pattern 1: its name fills the NSTPTRN name field without a terminator"));
}

TEST_F(ValidatorTest, EmptyPatternNameOrMachine) {
    patch("NSTPTRN.DAT", [](std::string& b) { std::memset(&b[4], 0, 9); });
    EXPECT_TRUE(reports("pattern 1: its name is empty"));

    // The program judges no result without the machine it was nested for.
    inst.writeFile(data + "NST.PR", "");
    testsupport::RunOptions options;
    options.env = inst.environment();
    const testsupport::RunResult run =
        testsupport::runProgram(testsupport::builtProgram("nestvalidate"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("NST.PR cannot be read"), std::string::npos) << run.err;
}

TEST_F(ValidatorTest, LocationRecordMovedAwayFromItsPart) {
    // NSTLOC.DAT's second record (an SQ5 at 40 mm) 1 mm to the right of where FNLOC.DAT has it.
    patch("NSTLOC.DAT", [](std::string& b) {
        int32_t x;
        std::memcpy(&x, &b[4 + 64 + 4], 4);
        put32(b, 4 + 64 + 4, x + 1000);
    });
    EXPECT_TRUE(reports("pattern 1: NSTLOC record 2 (SQ5) at (41.000, 0.000) mm: FNLOC.DAT has no "
                        "copy of that part there"));
    // The same position under another part's number.
    inst.writeFile(data + "NSTLOC.DAT", sound);
    patch("NSTLOC.DAT",
          [](std::string& b) { put16(b, 4 + 64 + 2, get16(b, 4 + 64 + 2) == 1 ? 2 : 1); });
    EXPECT_TRUE(reports("pattern 1: NSTLOC record 2 (SQ"));
}

TEST_F(ValidatorTest, ProgramPrintsItsVerdict) {
    testsupport::RunOptions options;
    options.env = inst.environment();
    testsupport::RunResult run =
        testsupport::runProgram(testsupport::builtProgram("nestvalidate"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string verdict = "1 pattern, 28 copies, no fault\n";
    ASSERT_GE(run.out.size(), verdict.size());
    EXPECT_EQ(run.out.substr(run.out.size() - verdict.size()), verdict) << run.out;

    // With faults the verdict counts them; the faults go to standard error.
    patch("NSTLOC.DAT",
          [](std::string& b) { put16(b, 4 + 64 + 2, get16(b, 4 + 64 + 2) == 1 ? 2 : 1); });
    run = testsupport::runProgram(testsupport::builtProgram("nestvalidate"), options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("1 pattern, 28 copies, 1 fault\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("NSTLOC record 2"), std::string::npos) << run.err;
}

TEST_F(ValidatorTest, LocationsAndQuantitiesDisagree) {
    patch("NSTQNTY.DAT", [](std::string& b) { put32(b, 4 + 4, 3); });
    EXPECT_TRUE(reports("the locations hold"));
}

// Six frames that fill the sheet, and squares that go only into their holes: the engine lays the
// frames out as one array and the window fill puts the squares into the holes of its copies.
struct HoleFillTest : ValidatorTest {
    void SetUp() override {
        enginejob::JobPart frame{"FRAME", 40, 40, 6};
        frame.holeWidth = frame.holeHeight = 24;
        nest({frame, enginejob::JobPart{"SQ10", 10, 10, 16}}, 120, 80);
    }
};

TEST_F(HoleFillTest, PartsInTheHolesOfArrayCopies) {
    // The frames as one array entry, then the squares the window fill put into the holes of
    // several of its copies (not only the first).
    const std::string b = inst.readFile(data + "FNLOC.DAT");
    int32_t n = 0;
    std::memcpy(&n, b.data(), 4);
    ASSERT_GT(n, 5);
    int32_t type = 0;
    std::memcpy(&type, b.data() + 4 + 16, 4);
    EXPECT_TRUE(type == 2 || type == 3) << type;
    int16_t last[2];
    std::memcpy(last, b.data() + 4 + 124 * (n - 1) + 6, 4);
    EXPECT_GT(last[0] + last[1], 40) << "no square in a later copy";
    for (int i = 1; i < n; ++i)
        EXPECT_EQ(b[4 + 124 * i + 36], 1) << "record " << i + 1 << " is not a window fill";
    const nestvalidate::Report r = validate();
    EXPECT_TRUE(r.ok()) << r.text();
}

TEST_F(HoleFillTest, PartOnTheEdgeOfAHole) {
    // The last square three cells up: its top row lies on the outline of its hole.
    patch("FNLOC.DAT", [](std::string& b) {
        int32_t n;
        std::memcpy(&n, b.data(), 4);
        const size_t y = 4 + 124 * static_cast<size_t>(n - 1) + 8;
        put16(b, y, static_cast<int16_t>(get16(b, y) + 3));
    });
    EXPECT_TRUE(reports("overlaps another part, FNLOC record 1,"));
}

TEST_F(HoleFillTest, CopiesOfAnArrayOverlap) {
    // Half the column pitch of the frames' y array: every column lies half on the next.
    patch("FNPARTSR.DAT", [](std::string& b) {
        const size_t at = 4 + 224 + 6 * 8;
        double pitch;
        std::memcpy(&pitch, &b[at], 8);
        pitch /= 2;
        std::memcpy(&b[at], &pitch, 8);
    });
    EXPECT_TRUE(reports("(FRAME): its copies overlap"));
}

TEST_F(HoleFillTest, ArrayCountDiffersFromItsItems) {
    patch("FNLOC.DAT", [](std::string& b) { put32(b, 4 + 4 + 20, 5); });
    EXPECT_TRUE(reports("stands for 5 copies, 6 are laid out"));
}

} // namespace
