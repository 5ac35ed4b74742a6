// The last-hit program's reading of the part-removal parameter file: the keys, the tables and
// their counts, the limits that stop the reading, and the record in inch beside the global copy in
// millimetres.
#include "lastpunch/rewrite/kzpparams.h"

#include "lastpunch/tests/lasthittest.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/kzpfiles.h"
#include "testsupport/installation.h"

#include <cmath>
#include <cstdint>
#include <fstream>

namespace {

using fixtures::KzpCell;
using fixtures::kzpCell;
using lasthittest::LastHitTest;

class LastHitCoreKzpParameters110 : public LastHitTest {
  protected:
    std::string write(const std::string& text) {
        const std::string host = folder.path() + "/M1.KZP";
        std::ofstream(host, std::ios::binary) << text;
        return winpath::fromHost(host).value();
    }
    // A complete reading of the standard cell, so that the global copy holds it.
    void readStandardCell() {
        KzpParameters r;
        ASSERT_EQ(ReadKzpParameters(write(kzpCell().text()), r), 1);
        ASSERT_DOUBLE_EQ(GlobalKzpParameters().base.Xpickmin, 90);
    }
    testsupport::TempFolder folder;
};

TEST_F(LastHitCoreKzpParameters110,
       EveryKeyIsReadTheCallersRecordInInchTheGlobalCopyInMillimetres) {
    KzpCell cell;
    cell.Xpickmin = 254;
    cell.KzType = 2;
    cell.cups2 = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}};
    cell.groups = {{3, 4, 0}, {3, 4, 5}, {2.9999999, 1, 0}};
    KzpParameters r;
    ASSERT_EQ(ReadKzpParameters(write(kzpCell(cell).text()), r), 1);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_DOUBLE_EQ(r.base.Xpickmin, 10.0005);
    EXPECT_DOUBLE_EQ(GlobalKzpParameters().base.Xpickmin, 254);
    EXPECT_DOUBLE_EQ(r.base.X_Wait, 790 / 25.4 - 0.0005);
    EXPECT_EQ(r.kzType, 2);
    EXPECT_EQ(r.base.suctionCupCount, 6);
    EXPECT_DOUBLE_EQ(r.base.suctionCups[1].x, 130);
    EXPECT_DOUBLE_EQ(r.suctionCups2[5].radius, 18);
    EXPECT_EQ(r.base.armShapeCount, 6);
    EXPECT_DOUBLE_EQ(r.base.armShape[2].y, 100);
    ASSERT_EQ(r.groupCount, 3);
    using Group = std::array<std::int32_t, KzpParameters::kGroupInts>;
    EXPECT_EQ(r.groups[0], (Group{2, 3, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.groups[1], (Group{3, 3, 4, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.groups[2], (Group{2, 3, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CurrentKzpCounts().suctionCups, 6);
    EXPECT_EQ(CurrentKzpCounts().armShape, 6);
    EXPECT_EQ(CurrentKzpCounts().groups, 3);
}

// The unit and the device type beyond the int range are held at its ends; not-a-number is no
// number, and the file is refused.
TEST_F(LastHitCoreKzpParameters110, WholeNumbersBeyondTheIntRangeAreHeldAtItsEnds) {
    struct Case {
        double value;
        std::int32_t expected;
    };
    for (const Case& c : {Case{1e10, INT32_MAX}, Case{-1e12, INT32_MIN}}) {
        SCOPED_TRACE(c.value);
        KzpCell cell;
        cell.unit = c.value;
        cell.KzType = c.value;
        KzpParameters r;
        ASSERT_EQ(ReadKzpParameters(write(kzpCell(cell).text()), r), 1);
        EXPECT_EQ(r.base.unit, c.expected);
        EXPECT_EQ(r.kzType, c.expected);
    }
    KzpCell cell;
    cell.KzType = NAN;
    KzpParameters r;
    KzpStatus status = KzpStatus::Read;
    EXPECT_EQ(ReadKzpParameters(write(kzpCell(cell).text()), r, &status), 0);
    EXPECT_EQ(status, KzpStatus::Damaged);
}

TEST_F(LastHitCoreKzpParameters110, TheSecondCupTableSetsTheCountItHolds) {
    KzpCell cell;
    cell.cups2 = {{1, 2, 3}, {4, 5, 6}};
    KzpParameters r;
    ASSERT_EQ(ReadKzpParameters(write(kzpCell(cell).text()), r), 1);
    EXPECT_EQ(r.base.suctionCupCount, 2);
    EXPECT_EQ(CurrentKzpCounts().suctionCups, 2);
    EXPECT_DOUBLE_EQ(r.base.suctionCups[5].x, 450); // the first table stays whole
}

// Each of these ends the reading where it stands, and the reading fails as a damaged file: the
// record as far as it was read, no upgrade, no conversion, the global copy as it was.
TEST_F(LastHitCoreKzpParameters110, ACountOverItsLimitOrAMissingValueLineFailsTheReading) {
    struct Case {
        const char* name;
        std::string tail;
        std::vector<std::string> messages;
    } cases[] = {
        {"17 arm points",
         fixtures::KzpBuilder()
             .table("ArmShape:", std::vector<std::vector<double>>(17, {1, 1}))
             .text(),
         {"ArmShape:\tnumber must be less than 16 in .KZP "}},
        {"9 groups",
         fixtures::KzpBuilder()
             .table("SuctionCupGroup:", std::vector<std::vector<double>>(9, {1, 2, 0}))
             .text(),
         {"SuctionCupGroup:\tnumber must be less than 8 in .KZP "}},
        {"33 cups",
         fixtures::KzpBuilder()
             .table("SuctionCup:", std::vector<std::vector<double>>(33, {1, 1, 1}))
             .text(),
         {"SuctionCup:\tnumber must be less than 32 in .KZP "}},
        {"a key followed by blank and comment lines",
         fixtures::KzpBuilder().line("YB_Home:").blank().comment("1230").line("   ").text(),
         {}},
        {"a table shorter than its count",
         fixtures::KzpBuilder().table("SuctionCup:", {{1, 1, 1}}, 2).text(),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        readStandardCell();
        sink.clear();
        KzpCell cell;
        cell.Xpickmin = 254;
        KzpParameters r;
        KzpStatus status = KzpStatus::Read;
        ASSERT_EQ(ReadKzpParameters(write(kzpCell(cell).text() + c.tail), r, &status), 0);
        EXPECT_EQ(status, KzpStatus::Damaged);
        EXPECT_EQ(sink.texts(), c.messages);
        EXPECT_DOUBLE_EQ(r.base.Xpickmin, 254);                    // no conversion
        EXPECT_DOUBLE_EQ(r.base.version, 1.1);                     // as read
        EXPECT_DOUBLE_EQ(GlobalKzpParameters().base.Xpickmin, 90); // the former copy
    }
}

// The values the layout editor's reading refuses refuse the file here too, at the same line; a
// group of two cups may leave its third number out.
TEST_F(LastHitCoreKzpParameters110, ValuesTheFileMayNotHoldFailTheReading) {
    struct Case {
        const char* name;
        void (*change)(KzpCell&);
        KzpDamage damage;
    } cases[] = {
        {"a stacking table of -3400 mm",
         [](KzpCell& c) { c.XStackingTable = -3400; },
         {7, "\"-3400\" of \"XStackingTable:\" is outside its range, 0 to 9999 mm"}},
        {"version 9.99",
         [](KzpCell& c) { c.version = 9.99; },
         {3, "\"9.99\" of \"Version:\" is no version this reader knows (1.10 or older)"}},
        {"a group of one cup",
         [](KzpCell& c) { c.groups = {{1}}; },
         {52, "\"1\" of \"SuctionCupGroup:\" holds 1 value, not the 2 each of its lines takes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        readStandardCell();
        KzpCell cell;
        c.change(cell);
        KzpParameters r;
        KzpStatus status = KzpStatus::Read;
        KzpDamage damage;
        EXPECT_EQ(ReadKzpParameters(write(kzpCell(cell).text()), r, &status, &damage), 0);
        EXPECT_EQ(status, KzpStatus::Damaged);
        EXPECT_EQ(damage.line, c.damage.line);
        EXPECT_EQ(damage.why, c.damage.why);
        EXPECT_DOUBLE_EQ(GlobalKzpParameters().base.Xpickmin, 90);
    }
    KzpCell pair;
    pair.groups = {{1, 2}};
    KzpParameters r;
    ASSERT_EQ(ReadKzpParameters(write(kzpCell(pair).text()), r), 1);
    EXPECT_EQ(r.groups[0][0], 2);
}

// An empty file and one that names none of the keys are no parameter file: not the built-in
// values without a word.
TEST_F(LastHitCoreKzpParameters110, AFileWithoutTheKeysFailsTheReading) {
    for (const std::string& text :
         {std::string(), std::string("\n\n"), std::string("// only a comment\n"),
          std::string("PK\x03\x04 3400, 1395\n")}) {
        SCOPED_TRACE(text);
        readStandardCell();
        KzpParameters r;
        KzpStatus status = KzpStatus::Read;
        EXPECT_EQ(ReadKzpParameters(write(text), r, &status), 0);
        EXPECT_EQ(status, KzpStatus::Damaged);
        EXPECT_DOUBLE_EQ(GlobalKzpParameters().base.Xpickmin, 90);
    }
}

TEST_F(LastHitCoreKzpParameters110, ThirtyTwoCupsAreReadWhole) {
    KzpCell cell;
    cell.cups = std::vector<std::vector<double>>(32, {1, 2, 3});
    KzpParameters r;
    ASSERT_EQ(ReadKzpParameters(write(kzpCell(cell).text()), r), 1);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(r.base.suctionCupCount, 32);
    EXPECT_DOUBLE_EQ(GlobalKzpParameters().base.Xpickmin, 90);
}

TEST_F(LastHitCoreKzpParameters110,
       AnEmptyPathGivesAZeroRecordAndAnUnreadableFileZeroWithoutAMessage) {
    readStandardCell();
    KzpParameters r;
    r.kzType = 5;
    EXPECT_EQ(ReadKzpParameters("", r), 1);
    EXPECT_EQ(r.kzType, 0);
    EXPECT_DOUBLE_EQ(r.base.Xpickmin, 0);
    EXPECT_EQ(CurrentKzpCounts().suctionCups, 0);
    EXPECT_DOUBLE_EQ(GlobalKzpParameters().base.Xpickmin, 90);
    KzpStatus status = KzpStatus::Read;
    EXPECT_EQ(ReadKzpParameters(winpath::fromHost(folder.path() + "/NONE.KZP").value(), r, &status),
              0);
    EXPECT_EQ(status, KzpStatus::CannotOpen);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(LastHitCoreKzpParameters110, AnOlderFileIsUpgradedToMillimetresForTheGlobalCopy) {
    KzpCell cell;
    cell.version = 1.0;
    cell.Xpickmin = 2; // inch
    cell.X_Wait = 0;   // the default
    // The other lengths at their defaults too: the cell's millimetres would be inch here, beyond
    // every range.
    cell.XStackingTable = cell.YStackingTable = cell.Ymin = cell.Ypickmax = 0;
    cell.MinArmOpening = cell.YB_Home = 0;
    KzpParameters r;
    ASSERT_EQ(ReadKzpParameters(write(kzpCell(cell).text()), r), 1);
    EXPECT_NEAR(GlobalKzpParameters().base.Xpickmin, 50.8, 1e-9);
    EXPECT_DOUBLE_EQ(GlobalKzpParameters().base.X_Wait, 790);
    EXPECT_NEAR(r.base.Xpickmin, 2.0005, 1e-9);
}

} // namespace
