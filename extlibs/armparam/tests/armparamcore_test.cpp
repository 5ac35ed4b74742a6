// The .kzp file of the arm parameter library: reading old and new versions, the value format,
// the name rule, and a whole written file against its golden.
#include "extlibs/armparam/armparamcore.h"

#include "testsupport/fixtures/kzpfiles.h"
#include "testsupport/golden.h"
#include "testsupport/installation.h"
#include "unloadlayout/core/kzpfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

namespace golden = testsupport::golden;

class ArmParamCoreTest : public testing::Test {
  protected:
    testsupport::Installation inst;
    const std::string path = "C:\\JOBS\\M1.kzp";
};

TEST_F(ArmParamCoreTest, AnOldFileIsReadInMillimetres) {
    fixtures::KzpBuilder b;
    b.value("Version:", 1.0)
        .value("XStackingTable:", 100)
        .value("YStackingTable:", 50)
        .value("Xpickmin:", 2)
        .value("Ymin:", 1)
        .value("Ypickmax:", 0)
        .value("MinArmOpening:", 0)
        .value("X_Wait:", 31.1)
        .value("YB_Home:", 40)
        .value("Xhome:", 1)
        .value("Xstack:", 1);
    inst.writeFile(path, b.text());
    ArmParamRecord r;
    ASSERT_EQ(KzpRead(path, r), 1);
    EXPECT_EQ(KzpFormatValue(r.XStackingTable), "2540.0");
    EXPECT_EQ(KzpFormatValue(r.YStackingTable), "1270.0");
    EXPECT_EQ(KzpFormatValue(r.Ypickmax), "1229.0"); // zero: the default
    EXPECT_EQ(KzpFormatValue(r.MinArmOpening), "200.0");
    EXPECT_EQ(KzpFormatValue(r.X_Wait), "789.94");
    EXPECT_EQ(r.Xhome, 6500.0);
    EXPECT_EQ(r.Xstack, 3286.0);
    EXPECT_DOUBLE_EQ(r.YBinit, r.MinArmOpening + r.Ymin);
    EXPECT_DOUBLE_EQ(r.version, 1.1);
}

TEST_F(ArmParamCoreTest, ACurrentFileIsReadAsItStandsWithItsType) {
    fixtures::KzpCell cell;
    cell.KzType = 2;
    cell.Xhome = 6000;
    inst.writeFile(path, fixtures::kzpCell(cell).text());
    ArmParamRecord r;
    r.KzType = -1;
    ASSERT_EQ(KzpRead(path, r), 1);
    EXPECT_EQ(r.Xhome, 6000.0);
    EXPECT_EQ(r.XStackingTable, 3400.0);
    EXPECT_EQ(r.KzType, 2);

    // A key whose value line is missing ends the read with 0; a missing file too.
    inst.writeFile(path, "Version:\n1.10\nXhome:\n// no value\n");
    EXPECT_EQ(KzpRead(path, r), 0);
    EXPECT_EQ(KzpRead("C:\\JOBS\\NONE.kzp", r), 0);
}

// The unit and the device type beyond the int range are held at its ends; not-a-number is no
// number, and the file is not read.
TEST_F(ArmParamCoreTest, WholeNumbersBeyondTheIntRangeAreHeldAtItsEnds) {
    struct Case {
        double value;
        std::int32_t expected;
    };
    for (const Case& c : {Case{1e10, INT32_MAX}, Case{-1e12, INT32_MIN}}) {
        SCOPED_TRACE(c.value);
        fixtures::KzpCell cell;
        cell.unit = c.value;
        cell.KzType = c.value;
        inst.writeFile(path, fixtures::kzpCell(cell).text());
        ArmParamRecord r;
        ASSERT_EQ(KzpRead(path, r), 1);
        EXPECT_EQ(r.unit, c.expected);
        EXPECT_EQ(r.KzType, c.expected);
    }
    fixtures::KzpCell cell;
    cell.KzType = NAN;
    inst.writeFile(path, fixtures::kzpCell(cell).text());
    ArmParamRecord r;
    EXPECT_EQ(KzpRead(path, r), 0);
}

TEST_F(ArmParamCoreTest, ValuesAreWrittenWithTheirDigitsOnly) {
    const std::pair<double, const char*> rows[] = {
        {790, "790.0"}, {12.125, "12.125"}, {0.1, "0.1"},       {1395, "1395.0"},
        {2.25, "2.25"}, {0, "0.0"},         {3286.5, "3286.5"},
    };
    for (const auto& [value, text] : rows)
        EXPECT_EQ(KzpFormatValue(value), text) << value;
}

TEST_F(ArmParamCoreTest, TheParameterFileOfAPath) {
    const std::pair<const char*, const char*> rows[] = {
        {"C:\\JOBS\\plate7.mrp", "C:\\JOBS\\plate7.kzp"},
        {"C:\\JOBS\\plate7", "C:\\JOBS\\plate7.kzp"},
        {"C:\\JOBS.24\\plate7", "C:\\JOBS.24\\plate7.kzp"},
        {"C:\\JOBS\\sheet1.MRP", "C:\\JOBS\\sheet1.kzp"},
        {"C:M1.KZP", "C:M1.kzp"},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(KzpParameterPath(in), out) << in;
}

TEST_F(ArmParamCoreTest, WritingKeepsTheSuctionCupsOrGivesTheDefaultBlock) {
    inst.writeFile("C:\\JOBS\\README", "");
    ArmParamRecord r;
    KzpDefaultRecord(r);
    KzpDeriveInitial(r);
    // No old file: the default block; the written file against its golden.
    ASSERT_EQ(KzpWrite(path, r), 1);
    const std::vector<golden::Case> all =
        golden::cases(NST_SOURCE_DIR "/extlibs/armparam/tests/golden", {"expected.kzp"});
    ASSERT_EQ(all.size(), 1u);
    ASSERT_TRUE(golden::complete(all[0]));
    EXPECT_TRUE(golden::matches(all[0], "expected.kzp", inst.readFile(path)));
    EXPECT_FALSE(inst.fileExists(path + ".txt"));

    // An old file's block from its "SuctionCup:" line on, as it stands.
    inst.writeFile(path,
                   "Xhome:\r\n1\r\n  SuctionCup: 2 cups\r\n1,2,3\r\n4,5,6\r\nKzType:\r\n2\r\n");
    r.Xhome = 7000;
    ASSERT_EQ(KzpWrite(path, r), 1);
    const std::string text = inst.readFile(path);
    EXPECT_NE(text.find("Xhome:\t\t// X Home \r\n7000.0\r\n"), std::string::npos);
    const std::string tail = "\r\n\r\n  SuctionCup: 2 cups\r\n1,2,3\r\n4,5,6\r\nKzType:\r\n2\r\n";
    // An old block without an arm shape gets the default one after it: a file of 1.10 ends with
    // its arm shape, and one without it is read as cut short.
    const std::size_t arm = text.find("ArmShape:\t// ArmShape Information (mm ONLY)");
    ASSERT_NE(arm, std::string::npos);
    EXPECT_EQ(text.substr(arm - tail.size(), tail.size()), tail);
    KzpRecord written;
    EXPECT_TRUE(KzpReadFile(path, written));
    EXPECT_EQ(written.armShapeCount, 6);

    // A file without the block gets the default one.
    inst.writeFile(path, "Xhome:\r\n1\r\n");
    ASSERT_EQ(KzpWrite(path, r), 1);
    EXPECT_NE(inst.readFile(path).find("ArmShape:\t// ArmShape Information (mm ONLY)"),
              std::string::npos);
    EXPECT_FALSE(inst.fileExists(path + ".txt"));
}

TEST_F(ArmParamCoreTest, AFileThatCannotBeWrittenStaysAsItWas) {
    inst.writeFile(path, "old");
    ArmParamRecord r;
    EXPECT_EQ(KzpWrite("C:\\NOFOLDER\\M1.kzp", r), 0);
    EXPECT_EQ(inst.readFile(path), "old");
}

} // namespace
