// The unloading-data merge: the part's lines moved back by its sheet offsets before the
// unloading data's own lines, the contour-off end line left out, the merged count, and the
// unloading data left as it was when there is nothing to merge or the merge fails.
#include "prestage/launcher/launcher.h"

#include "datalib/nsdata.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kPart = "C:\\KTV9R\\INP\\~SYS\\~N001";
const std::string kQvt = "C:\\KTV9R\\FMS\\TEMP\\~N001.QVT";
const std::string kWork = "C:\\KTV9R\\FMS\\TEMP\\_tempqvt.qvt";

// A part source as the converter writes it: hits, a punched line, the contour-off end line.
const char kPartSource[] = "pattern=2: 1=11000 2=20500 37=101\n"
                           "pattern=3: 1=1000 2=500 3=31000 4=10500 37=102\n"
                           "pattern=5: 38=\"X1000\"\n"
                           "pattern=48: 62=0\n";
const char kUnloading[] = "pattern=2: 1=5 2=6 37=900\n"
                          "pattern=2: 1=7 2=8 37=901\n";

class QvtMerge : public testing::Test {
  protected:
    void SetUp() override {
        NsResetLibraryState();
        fixtures::writeSetup(inst, fixtures::setupRecord());
        writeKzType(0);
        ASSERT_EQ(NsReadConfiguration(), 1);
    }
    void TearDown() override { NsResetLibraryState(); }
    void writeKzType(int type) {
        NsFnConfRecord fnconf = fixtures::fnConfRecord(1000);
        fnconf.kz_type = static_cast<std::uint8_t>(type);
        fixtures::writeFnConf(inst, fnconf);
    }
    std::string merged() { return fixtures::sourceText(inst.readFile(kQvt)); }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

TEST_F(QvtMerge, PartLinesMoveBackByTheSheetOffsetsAndComeFirst) {
    fixtures::writeSource(inst, kPart + ".trc", kPartSource);
    fixtures::writeSource(inst, kQvt, kUnloading);
    inst.writeFile(kPart + ".se", "3,4\r\n1000,500\r\n");
    EXPECT_EQ(QvtShiftSource(kPart, kPart + ".trc"), 0);
    // Five lines: the part's three (its end line dropped), then the unloading data's two.
    EXPECT_EQ(merged(), fixtures::sourceText(
                            fixtures::sourceBytes("blocks 1\nlines 0=5\n"
                                                  "pattern=2: 1=10000 2=20000 37=101\n"
                                                  "pattern=3: 1=0 2=0 3=30000 4=10000 37=102\n"
                                                  "pattern=5: 38=\"X1000\"\n"
                                                  "pattern=2: 1=5 2=6 37=900\n"
                                                  "pattern=2: 1=7 2=8 37=901\n")));
    EXPECT_FALSE(inst.fileExists(kWork));
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(QvtMerge, WithoutSheetOffsetsThePartLinesStayWhereTheyAre) {
    fixtures::writeSource(inst, kPart + ".trc", "pattern=2: 1=11000 2=20500 37=101\n");
    fixtures::writeSource(inst, kQvt, kUnloading);
    EXPECT_EQ(QvtShiftSource(kPart, kPart + ".trc"), 0);
    EXPECT_EQ(merged(),
              fixtures::sourceText(fixtures::sourceBytes("blocks 1\nlines 0=3\n"
                                                         "pattern=2: 1=11000 2=20500 37=101\n"
                                                         "pattern=2: 1=5 2=6 37=900\n"
                                                         "pattern=2: 1=7 2=8 37=901\n")));
}

TEST_F(QvtMerge, LaserSideRemoverWithEmptyUnloadingDataTakesThePartsLines) {
    writeKzType(2);
    fixtures::writeSource(inst, kPart + ".trc", kPartSource);
    fixtures::writeSource(inst, kQvt, "blocks 1\nlines 0=0\n");
    EXPECT_EQ(QvtShiftSource(kPart, kPart + ".trc"), 0);
    EXPECT_EQ(merged(), fixtures::sourceText(
                            fixtures::sourceBytes("blocks 1\nlines 0=3\n"
                                                  "pattern=2: 1=11000 2=20500 37=101\n"
                                                  "pattern=3: 1=1000 2=500 3=31000 4=10500 37=102\n"
                                                  "pattern=5: 38=\"X1000\"\n")));
}

TEST_F(QvtMerge, NothingToMergeOrAFailureLeavesTheUnloadingDataAsItWas) {
    fixtures::writeSource(inst, kPart + ".trc", kPartSource);
    // No unloading data, or an empty file: nothing is written and nothing is said.
    EXPECT_EQ(QvtShiftSource(kPart, kPart + ".trc"), 1);
    EXPECT_FALSE(inst.fileExists(kQvt));
    inst.writeFile(kQvt, "");
    EXPECT_EQ(QvtShiftSource(kPart, kPart + ".trc"), 1);
    EXPECT_EQ(inst.readFile(kQvt), "");
    EXPECT_FALSE(inst.fileExists(kWork));
    EXPECT_TRUE(sink.texts().empty());

    // A part source that cannot be opened: the message, and the unloading data unchanged.
    fixtures::writeSource(inst, kQvt, kUnloading);
    const std::string bytes = inst.readFile(kQvt);
    EXPECT_EQ(QvtShiftSource(kPart, kPart + ".missing"), 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"QVT file open error"});
    EXPECT_EQ(inst.readFile(kQvt), bytes);
    EXPECT_FALSE(inst.fileExists(kWork));
}

} // namespace
