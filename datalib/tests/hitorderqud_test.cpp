// Tests of HITORDER.QUD: reading whole and cut files, writing, the workbench's path of the file
// and the installation's KTV9R_PMET folder in which the path sort program finds it.
#include "datalib/tests/fixture.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"

using datalibtest::bytesOf;
using datalibtest::DataLibTest;

namespace {

// Builds the expected file image: the two-byte count, then the records as they lie in memory. The
// count is passed apart from the records so that a test can state one that does not match them,
// such as -2 with one record.
std::string qudBytes(std::int16_t count, const std::vector<NsHitOrderQudRecord>& records) {
    std::string out = bytesOf(count);
    for (const NsHitOrderQudRecord& r : records)
        out += bytesOf(r);
    return out;
}

class HitOrderQudTest : public DataLibTest {
  protected:
    // Asks the library for the path on each call, so a test that changes the KTV9R setting sees
    // the new path at once.
    std::string path() const {
        std::string p;
        NsMakeHitOrderQudPath(p);
        return p;
    }
};

// Tool 101 is listed twice, with quadrant 1 'H' and later with quadrant 4 'V'; the search must
// return the earlier record. The negative number -7 checks that tool numbers are read back with
// their sign.
TEST_F(HitOrderQudTest, WrittenRecordsReadBackAndTheFirstOfAToolCounts) {
    const std::vector<NsHitOrderQudRecord> records = {
        {101, 1, 'H'}, {102, 0, ' '}, {101, 4, 'V'}, {-7, 3, 'S'}};
    ASSERT_EQ(NsWriteHitOrderQud(path(), records.data(), 4), 1);
    EXPECT_EQ(inst.readFile(path()), qudBytes(4, records));

    NsHitOrderQud qud;
    ASSERT_EQ(NsReadHitOrderQud(path(), qud), 1);
    EXPECT_TRUE(qud.opened && qud.countRead);
    ASSERT_EQ(qud.records.size(), 4u);
    const NsHitOrderQudRecord* first = NsFindHitOrderQud(qud, 101);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->quadrant, 1);
    EXPECT_EQ(first->hvs, 'H');
    ASSERT_NE(NsFindHitOrderQud(qud, -7), nullptr);
    EXPECT_EQ(NsFindHitOrderQud(qud, 103), nullptr);

    // With a count of 0 the record pointer may be null. The write replaces the four records,
    // leaving just the two bytes of the count.
    ASSERT_EQ(NsWriteHitOrderQud(path(), nullptr, 0), 1);
    EXPECT_EQ(inst.readFile(path()), qudBytes(0, {}));
}

TEST_F(HitOrderQudTest, ShortAndMissingFilesSayWhatWasRead) {
    const std::string full = qudBytes(3, {{1, 1, 'H'}, {2, 2, 'V'}, {3, 3, 'S'}});
    struct Case {
        const char* what;
        std::string bytes;
        bool countRead;
        std::size_t records;
        int missingField;
        int result;
    };
    // A record takes four bytes: tool number 2, quadrant 1, direction 1. With the count in front,
    // record 1 ends at byte 6, so a cut at 7 splits the second tool number, 8 loses the quadrant
    // and 9 the direction. missingField gives that field as 0, 1 or 2, and -1 where no record was
    // cut. A negative count reads as a complete file without records.
    const Case cases[] = {
        {"empty file", "", false, 0, -1, 0},
        {"one byte of the count", full.substr(0, 1), false, 0, -1, 0},
        {"count only", full.substr(0, 2), true, 0, 0, 0},
        {"cut in the second tool number", full.substr(0, 7), true, 1, 0, 0},
        {"cut before the second quadrant", full.substr(0, 8), true, 1, 1, 0},
        {"cut before the second direction", full.substr(0, 9), true, 1, 2, 0},
        {"whole", full, true, 3, -1, 1},
        {"bytes beyond the count", full + "xyz", true, 3, -1, 1},
        {"negative count", qudBytes(-2, {{1, 1, 'H'}}), true, 0, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.writeFile(path(), c.bytes);
        NsHitOrderQud qud;
        EXPECT_EQ(NsReadHitOrderQud(path(), qud), c.result);
        EXPECT_TRUE(qud.opened);
        EXPECT_EQ(qud.countRead, c.countRead);
        EXPECT_EQ(qud.records.size(), c.records);
        EXPECT_EQ(qud.missingField, c.missingField);
    }
    // A missing file and an empty one both give 0; only the opened flag tells them apart.
    ASSERT_TRUE(winpath::removeFile(path()));
    NsHitOrderQud qud;
    EXPECT_EQ(NsReadHitOrderQud(path(), qud), 0);
    EXPECT_FALSE(qud.opened);
}

TEST_F(HitOrderQudTest, WorkbenchPathFollowsKtv9rWithOneBackslash) {
    EXPECT_EQ(path(), "C:\\KTV9R\\PMET\\HITORDER.QUD");
    // The user's setting goes before the machine's, and its trailing backslash must not be
    // doubled. With both removed the path falls back to C:\KTV9R.
    inst.setUser("File Path", "KTV9R", "D:\\SHOP\\");
    EXPECT_EQ(path(), "D:\\SHOP\\PMET\\HITORDER.QUD");
    ASSERT_TRUE(nstsettings::remove(nstsettings::Layer::User, "File Path", "KTV9R"));
    ASSERT_TRUE(nstsettings::remove(nstsettings::Layer::Machine, "File Path", "KTV9R"));
    EXPECT_EQ(path(), "C:\\KTV9R\\PMET\\HITORDER.QUD");
}

// The workbench writes the file under KTV9R + "PMET\", the path sort program reads it from the
// folder KTV9R_PMET: in the punch and in the laser folder set they are one folder.
TEST_F(HitOrderQudTest, Ktv9rPmetNamesTheFolderTheWorkbenchWrites) {
    // Punch has to come first, because the change to the laser folders is not undone within the
    // loop.
    for (const bool laser : {false, true}) {
        SCOPED_TRACE(laser ? "laser" : "punch");
        if (laser) {
            ASSERT_TRUE(NstRegistryChangePathToLaser());
        }
        const std::optional<std::string> pmet = NstRegi_getenv("KTV9R_PMET");
        ASSERT_TRUE(pmet);
        ASSERT_EQ(pmet->back(), '\\');
        const std::optional<std::string> folder = winpath::toHost(*pmet);
        ASSERT_TRUE(folder) << *pmet;
        // Cutting the 12 characters of the file name leaves the folder with its trailing
        // backslash, the same form as KTV9R_PMET. The comparison is made on host paths, so it is
        // about the folder and not its spelling.
        const std::optional<std::string> written =
            winpath::toHost(path().substr(0, path().size() - std::string("HITORDER.QUD").size()));
        ASSERT_TRUE(written);
        EXPECT_EQ(*folder, *written);
    }
}

} // namespace
