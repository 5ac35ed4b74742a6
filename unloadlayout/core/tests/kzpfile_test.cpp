// The part-removal parameter file: reading both versions into inch, the value lines, the counts
// that stop the reading, and the upgrade and conversion on their own.
#include "unloadlayout/core/kzpfile.h"

#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/kzpfiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

using testsupport::RecordingSink;

// A file of the given text in a temporary folder, named as Windows text.
class KzpFile : public ::testing::Test {
  protected:
    std::string write(const std::string& text, const std::string& name = "M1.KZP") {
        const std::string host = folder_.path() + "/" + name;
        std::ofstream(host, std::ios::binary) << text;
        return winpath::fromHost(host).value();
    }
    testsupport::TempFolder folder_;
};

// The arm parameter editor's layout of a 1.10 file (millimetres), with the initial locations it
// writes: the reader derives them again, so 999 must never survive.
const char* const kKzp110 = "//Velmor part remover parameters\n"
                            "Version:\n1.10\n"
                            "//Unit:\n//0\n"
                            "XStackingTable:\n2540\n"
                            "YStackingTable:\n1270.0\n"
                            "Xpickmin:\n25.4\n"
                            "Ymin:\n50.8\n"
                            "Ypickmax:\n1000\n"
                            "MinArmOpening:\n254\n"
                            "X_Wait:\n254\n"
                            "YB_Home:\n1016\n"
                            "Xhome:\n5080\n"
                            "Xstack:\n2540\n"
                            "Xinit:\n999\n"
                            "YAinit:\n999\n"
                            "YBinit:\n999\n"
                            "SuctionCup:\n2\n10, 20, 5\n-10, 20.5, 6\n"
                            "ArmShape:\n3\n0,0\n100,0\n100,50\n";

TEST_F(KzpFile, Version110IsReadInMillimetresAndHeldInInch) {
    RecordingSink sink;
    KzpRecord r;
    ASSERT_TRUE(KzpReadFile(write(kKzp110), r));
    EXPECT_TRUE(sink.records().empty());
    EXPECT_DOUBLE_EQ(r.version, 1.1);
    EXPECT_DOUBLE_EQ(r.XStackingTable, 100.0);
    EXPECT_DOUBLE_EQ(r.YStackingTable, 50.0);
    EXPECT_DOUBLE_EQ(r.Xpickmin, 1.0005);
    EXPECT_DOUBLE_EQ(r.Ymin, 2.0005);
    EXPECT_DOUBLE_EQ(r.Ypickmax, 1000 / 25.4 - 0.0005);
    EXPECT_DOUBLE_EQ(r.MinArmOpening, 10.0005);
    EXPECT_DOUBLE_EQ(r.X_Wait, 9.9995);
    EXPECT_DOUBLE_EQ(r.YB_Home, 39.9995);
    EXPECT_DOUBLE_EQ(r.Xhome, 200.0);
    EXPECT_DOUBLE_EQ(r.Xstack, 100.0);
    // The file's initial locations have no effect.
    EXPECT_DOUBLE_EQ(r.Xinit, 1.0005);
    EXPECT_DOUBLE_EQ(r.YAinit, 2.0005);
    EXPECT_DOUBLE_EQ(r.YBinit, 12.001);
    // Cups and arm shape stay in millimetres.
    ASSERT_EQ(r.suctionCupCount, 2);
    EXPECT_DOUBLE_EQ(r.suctionCups[1].x, -10);
    EXPECT_DOUBLE_EQ(r.suctionCups[1].y, 20.5);
    EXPECT_DOUBLE_EQ(r.suctionCups[1].radius, 6);
    ASSERT_EQ(r.armShapeCount, 3);
    EXPECT_DOUBLE_EQ(r.armShape[2].x, 100);
    EXPECT_DOUBLE_EQ(r.armShape[2].y, 50);
}

TEST_F(KzpFile, Version100IsUpgradedFromInchThenHeldInInch) {
    RecordingSink sink;
    KzpRecord r;
    ASSERT_TRUE(KzpReadFile(write("Version:\n1.00\n"
                                  "XStackingTable:\n0\n"
                                  "Xpickmin:\n2.5\n"
                                  "X_Wait:\n10\n"
                                  "Xhome:\n10\n"),
                            r));
    EXPECT_DOUBLE_EQ(r.version, 1.1);
    EXPECT_EQ(r.unit, 0);
    // 0 takes the default of 3400 mm.
    EXPECT_DOUBLE_EQ(r.XStackingTable, 3400 / 25.4);
    EXPECT_NEAR(r.Xpickmin, 2.5005, 1e-12);
    EXPECT_NEAR(r.X_Wait, 9.9995, 1e-12);
    // Values the file leaves at 0 take their defaults; X home always does.
    EXPECT_DOUBLE_EQ(r.Ymin, 3 / 25.4 + 0.0005);
    EXPECT_DOUBLE_EQ(r.Xhome, 6500 / 25.4);
    EXPECT_DOUBLE_EQ(r.Xstack, 3286 / 25.4);
    EXPECT_DOUBLE_EQ(r.YBinit, r.MinArmOpening + r.Ymin);
}

TEST_F(KzpFile, ValuesComeFromTheNextLineWithAPrintableCharacter) {
    const std::string path = write("XStackingTable:   // the table\n"
                                   "// a comment line\n"
                                   "   \t\n"
                                   "40, 7 // and a comment after the values\n"
                                   "5,6,7,8\n");
    FILE* f = std::fopen((folder_.path() + "/M1.KZP").c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string line;
    double a = -1, b = -1, c = -1;
    // The key line itself holds a printable text, but no number.
    ASSERT_FALSE(KzpReadValues(f, line, a, b, c));
    EXPECT_EQ(line, "XStackingTable:   ");
    ASSERT_TRUE(KzpReadValues(f, line, a, b, c));
    EXPECT_EQ(line, "40, 7 ");
    EXPECT_DOUBLE_EQ(a, 40);
    EXPECT_DOUBLE_EQ(b, 7);
    EXPECT_DOUBLE_EQ(c, 0);
    ASSERT_TRUE(KzpReadValues(f, line, a, b, c));
    EXPECT_DOUBLE_EQ(c, 7);
    EXPECT_FALSE(KzpReadValues(f, line, a, b, c));
    EXPECT_EQ(line, "");
    EXPECT_DOUBLE_EQ(a, 0);
    std::fclose(f);

    // Through the reader: only the first value counts for a length key.
    KzpRecord r;
    r.version = 1.1;
    ASSERT_TRUE(KzpReadFile(path, r));
    EXPECT_DOUBLE_EQ(r.XStackingTable, 40 / 25.4);
}

// Reading that ends early is a damaged file: the reader says so and where, and what it read
// stays unconverted (the caller uses none of it).
TEST_F(KzpFile, AnEarlyEndFailsTheReading) {
    struct Case {
        const char* name;
        std::string tail;
        const char* message; // empty: none
        KzpDamage damage;
    };
    const Case cases[] = {
        {"33 cups",
         "SuctionCup:\n33\n",
         "SuctionCup:\tnumber must be less than 32 in .KZP ",
         {6, "the count 33 is above its limit"}},
        {"40 cups",
         "SuctionCup:\n40\n1,2,3\n",
         "SuctionCup:\tnumber must be less than 32 in .KZP ",
         {6, "the count 40 is above its limit"}},
        {"17 arm points",
         "ArmShape:\n17\n",
         "ArmShape:\tnumber must be less than 16 in .KZP ",
         {6, "the count 17 is above its limit"}},
        {"missing value line",
         "YB_Home:\n// nothing follows\n",
         "",
         {6, "the file ends before the values of \"YB_Home:\": it is cut short"}},
        {"missing cup line",
         "SuctionCup:\n2\n1,2,3\n",
         "",
         {7, "the file ends before the values of \"SuctionCup:\": it is cut short"}},
        // A key right after a key: the second is no value of the first.
        {"a key without its value",
         "Ymin:\nYpickmax:\n1229\n",
         "",
         {6, "\"Ypickmax:\" of \"Ymin:\" is no number"}},
        {"a value that is no number", "Ymin:\nabc\n", "", {6, "\"abc\" of \"Ymin:\" is no number"}},
        {"not a number", "Ymin:\nnan\n", "", {6, "\"nan\" of \"Ymin:\" is no number"}},
        {"infinity", "Ymin:\n-inf // far\n", "", {6, "\"-inf \" of \"Ymin:\" is no number"}},
        {"a number and more", "Ymin:\n3.0mm\n", "", {6, "\"3.0mm\" of \"Ymin:\" is no number"}},
        {"an empty field of a cup",
         "SuctionCup:\n1\n1,,3\n",
         "",
         {7, "\"1,,3\" of \"SuctionCup:\" is no number"}},
        {"an arm point that is no number",
         "SuctionCup:\n0\nArmShape:\n1\n0, x\n",
         "",
         {9, "\"0, x\" of \"ArmShape:\" is no number"}},
        // Cut between sections, or inside a number before the arm shape: the file ends before the
        // section its editor writes last.
        {"cut between sections",
         "YBinit:\n203.0\n",
         "",
         {6, "the file ends before its \"ArmShape:\" section: it is cut short"}},
        {"cut inside a number",
         "YBinit:\n20",
         "",
         {6, "the file ends before its \"ArmShape:\" section: it is cut short"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        KzpRecord r;
        KzpStatus status = KzpStatus::Read;
        KzpDamage damage;
        ASSERT_FALSE(
            KzpReadFile(write(std::string("Version:\n1.10\nXStackingTable:\n2540\n") + c.tail), r,
                        &status, &damage));
        EXPECT_EQ(status, KzpStatus::Damaged);
        EXPECT_EQ(damage.line, c.damage.line);
        EXPECT_EQ(damage.why, c.damage.why);
        if (*c.message) {
            ASSERT_EQ(sink.texts().size(), 1u);
            EXPECT_EQ(sink.texts()[0], c.message);
        } else {
            EXPECT_TRUE(sink.texts().empty());
        }
        // Neither upgraded nor converted: millimetres of version 1.10.
        EXPECT_DOUBLE_EQ(r.XStackingTable, 2540);
        EXPECT_DOUBLE_EQ(r.version, 1.1);
    }
    EXPECT_EQ(KzpDamageText({6, "why"}), "Line 6: why.");
    // 32 cups are accepted, and a file of 1.10 ends with its arm shape, here of no points.
    RecordingSink sink;
    std::string cups = "Version:\n1.10\nSuctionCup:\n32\n";
    for (int i = 0; i < 32; ++i)
        cups += std::to_string(i) + ",1,2\n";
    KzpRecord r;
    ASSERT_TRUE(KzpReadFile(write(cups + "ArmShape:\n0\n"), r));
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_EQ(r.suctionCupCount, 32);
    EXPECT_DOUBLE_EQ(r.suctionCups[31].x, 31);
    // A number cut inside the arm shape's last point cannot be told from a whole one.
    const std::string kzp = fixtures::kzpCell().text(fixtures::LineEnd::Lf);
    fixtures::KzpCell noGroups;
    noGroups.groups.clear();
    const std::string cell = fixtures::kzpCell(noGroups).text(fixtures::LineEnd::Lf);
    ASSERT_TRUE(KzpReadFile(write(cell.substr(0, cell.size() - 2)), r));
    EXPECT_DOUBLE_EQ(r.armShape[5].y, 4);
    ASSERT_TRUE(KzpReadFile(write(kzp), r));
}

// The whole numbers of a file (the unit, the version in hundredths) are held at the ends of the
// int range: a far-off value is read, never cast out of range (not-a-number is no number).
TEST_F(KzpFile, WholeNumbersBeyondTheIntRangeAreHeldAtItsEnds) {
    struct Case {
        double unit;
        std::int32_t expected;
    };
    for (const Case& c : {Case{1e10, INT32_MAX}, Case{-1e12, INT32_MIN}, Case{1.9, 1}}) {
        SCOPED_TRACE(c.unit);
        fixtures::KzpCell cell;
        cell.unit = c.unit;
        KzpRecord r;
        ASSERT_TRUE(KzpReadFile(write(fixtures::kzpCell(cell).text()), r));
        EXPECT_EQ(r.unit, c.expected);
    }
}

// Values the file may not hold refuse it at their line: a version the reader does not know, a
// length beyond what the arm parameter editor takes (0 to 9999 mm), a count that is no whole
// number, a table line short of its values (read as 0). The refusal comes before the upgrade and
// the conversion.
TEST_F(KzpFile, ValuesTheFileMayNotHoldRefuseItAtTheirLine) {
    using fixtures::KzpCell;
    struct Case {
        const char* name;
        std::string text;
        KzpDamage damage;
    };
    const auto cell = [](void (*change)(KzpCell&)) {
        KzpCell c;
        change(c);
        return fixtures::kzpCell(c).text();
    };
    const Case cases[] = {
        {"a stacking table of -3400 mm",
         cell([](KzpCell& c) { c.XStackingTable = -3400; }),
         {7, "\"-3400\" of \"XStackingTable:\" is outside its range, 0 to 9999 mm"}},
        {"a stacking table of 10000 mm",
         cell([](KzpCell& c) { c.YStackingTable = 10000; }),
         {9, "\"10000\" of \"YStackingTable:\" is outside its range, 0 to 9999 mm"}},
        {"an arm opening of 1e308 mm",
         cell([](KzpCell& c) { c.MinArmOpening = 1e308; }),
         {17, "\"1e+308\" of \"MinArmOpening:\" is outside its range, 0 to 9999 mm"}},
        {"an X stack below 0",
         cell([](KzpCell& c) { c.Xstack = -1; }),
         {25, "\"-1\" of \"Xstack:\" is outside its range, 0 to 9999 mm"}},
        {"an inch table of 400 inch",
         "Version:\n1.00\nXStackingTable:\n400\n",
         {4, "\"400\" of \"XStackingTable:\" is outside its range, 0 to 393.66 inch"}},
        {"version 9.99",
         cell([](KzpCell& c) { c.version = 9.99; }),
         {3, "\"9.99\" of \"Version:\" is no version this reader knows (1.10 or older)"}},
        {"version 1e10",
         cell([](KzpCell& c) { c.version = 1e10; }),
         {3, "\"10000000000.00\" of \"Version:\" is no version this reader knows (1.10 or "
             "older)"}},
        {"version 0",
         cell([](KzpCell& c) { c.version = 0; }),
         {3, "\"0.00\" of \"Version:\" is no version this reader knows (1.10 or older)"}},
        {"a cup of two values",
         cell([](KzpCell& c) {
             c.cups = {{30, 34}};
         }),
         {36, "\"30, 34\" of \"SuctionCup:\" holds 2 values, not the 3 each of its lines takes"}},
        {"an arm point of one value",
         cell([](KzpCell& c) {
             c.armShape = {{0, 0}, {5}};
         }),
         {45, "\"5\" of \"ArmShape:\" holds 1 value, not the 2 each of its lines takes"}},
        {"a count below 0",
         "Version:\n1.10\nSuctionCup:\n-3\n1, 2, 3\nArmShape:\n0\n",
         {4, "the count \"-3\" of \"SuctionCup:\" is no whole number from 0 up"}},
        {"a count with a fraction",
         "Version:\n1.10\nArmShape:\n2.5\n1, 2\n3, 4\n",
         {4, "the count \"2.5\" of \"ArmShape:\" is no whole number from 0 up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        KzpRecord r;
        KzpStatus status = KzpStatus::Read;
        KzpDamage damage;
        EXPECT_FALSE(KzpReadFile(write(c.text), r, &status, &damage));
        EXPECT_EQ(status, KzpStatus::Damaged);
        EXPECT_EQ(damage.line, c.damage.line);
        EXPECT_EQ(damage.why, c.damage.why);
        EXPECT_TRUE(sink.texts().empty());
    }
    // The ends of the ranges are taken, and so is a whole count read a millionth short.
    KzpCell edges;
    edges.XStackingTable = 9999;
    edges.Ymin = 0;
    edges.cups = {{1, 2, 3}, {4, 5, 6}};
    KzpRecord r;
    ASSERT_TRUE(KzpReadFile(write(fixtures::kzpCell(edges).text()), r));
    EXPECT_DOUBLE_EQ(r.XStackingTable, 9999 / 25.4);
    ASSERT_TRUE(KzpReadFile(write("Version:\n1.10\nArmShape:\n1.9999999\n1, 2\n3, 4\n"), r));
    EXPECT_EQ(r.armShapeCount, 2);
}

TEST_F(KzpFile, AFileThatCannotBeOpenedIsReportedToTheCaller) {
    RecordingSink sink;
    KzpRecord r;
    r.Ymin = 7;
    KzpStatus status = KzpStatus::Read;
    EXPECT_FALSE(KzpReadFile(winpath::fromHost(folder_.path() + "/NONE.KZP").value(), r, &status));
    EXPECT_EQ(status, KzpStatus::CannotOpen);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_DOUBLE_EQ(r.Ymin, 7);
}

// An empty file, blank lines, comments or foreign bytes name no key: no parameter file, not the
// built-in values without a word.
TEST_F(KzpFile, AFileWithoutAnyKeyIsDamaged) {
    for (const std::string& text :
         {std::string(), std::string("\r\n\r\n"), std::string("// Version:\n// 1.10\n"),
          std::string("\x7f"
                      "ELF\x02\x01\0\0 3400, 1395",
                      19)}) {
        SCOPED_TRACE(text);
        RecordingSink sink;
        KzpRecord r;
        KzpStatus status = KzpStatus::Read;
        EXPECT_FALSE(KzpReadFile(write(text), r, &status));
        EXPECT_EQ(status, KzpStatus::Damaged);
        EXPECT_TRUE(sink.records().empty());
    }
}

TEST_F(KzpFile, UpgradeAndConversionLeaveTheOtherVersionAlone) {
    KzpRecord r;
    r.version = 1.1;
    r.XStackingTable = 5;
    KzpUpgradeRecord(r);
    EXPECT_DOUBLE_EQ(r.XStackingTable, 5);
    EXPECT_DOUBLE_EQ(r.Xhome, 0);

    r.version = 1.0;
    KzpRecordToInch(r);
    EXPECT_DOUBLE_EQ(r.XStackingTable, 5);
    EXPECT_DOUBLE_EQ(r.version, 1.0);

    EXPECT_DOUBLE_EQ(KzpRoundValue(1.123456789), 1.12345679 + 1e-15);
    EXPECT_DOUBLE_EQ(KzpRoundValue(254.00000000001), 254 + 1e-15);
}

} // namespace
