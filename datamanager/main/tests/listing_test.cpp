// Tests of the STORAGE listing: every .SCH of the folder becomes a row with the thirteen columns
// of its head as written and as shown, oldest first after the start; the time study; the grid
// growing past its 25 numbered rows; the limit of 2048 files; a file too short for its head.
#include "datamanager/main/tests/planfixture.h"

#include <cstdio>

namespace {

using namespace plantest;
using nstplan::kColDate;
using nstplan::kColName;
using nstplan::kColNumber;
using nstplan::kColTime;
using nstplan::kColTimeStudy;

class ListingTest : public PlanTest {};

// Three patterns whose names and dates disagree: the list is oldest first, and the last day of
// one year sorts before the second day of the next (the date column is a date, not a text).
TEST_F(ListingTest, StoragePatternsAreListedOldestFirstWithTheirHeads) {
    fixtures::SchDesc a;
    a.shelf = 3;
    a.quantity = 5;
    a.thickness = 1.6;
    a.x = 2500;
    a.y = 1250;
    a.ratio = 75.5;
    a.grossRatio = 80.25;
    a.punchSeconds = 59;
    pattern(out, "a-new", a, utc(2000, 1, 2, 8, 0, 0));
    fixtures::SchDesc b = a;
    b.material = "SUS304";
    b.quantity = 2;
    pattern(out, "b-old", b, utc(1999, 12, 31, 23, 0, 5));
    pattern(out, "C-MID", a, utc(1999, 12, 31, 23, 30, 0));
    inst.writeFile(out + "\\NOTES.TXT", "not a pattern");

    auto d = start();
    EXPECT_EQ(d->state().listMode, nstplan::kStorageMode);
    EXPECT_EQ(d->state().storageFolder, out);
    ASSERT_EQ(d->state().listedCount, 3);
    EXPECT_EQ(column(kColNumber, 4), (std::vector<std::string>{"001", "002", "003", "004"}));
    EXPECT_EQ(column(kColName, 3), (std::vector<std::string>{"B-OLD", "C-MID", "A-NEW"}));
    EXPECT_EQ(column(kColDate, 3), (std::vector<std::string>{"12/31/99", "12/31/99", "01/02/00"}));
    EXPECT_EQ(column(kColTime, 3), (std::vector<std::string>{"23:00:05", "23:30:00", "08:00:00"}));
    nstplan::ListGrid& g = host.grid();
    EXPECT_EQ(g.rowData(1), "C:\\KTV9R\\OUT\\B-OLD");
    EXPECT_EQ(g.rowData(3), "C:\\KTV9R\\OUT\\A-NEW");
    EXPECT_EQ(g.rowData(4), "");
    EXPECT_TRUE(g.cellBold(3, kColNumber));
    // Numbers are written with "%d" and "%f" and shown through the column formats.
    const std::vector<std::string> written = {
        "003",         "A-NEW",    "3",         "5",         "SPCC",     "1.600000", "2500.000000",
        "1250.000000", "  0'59\"", "75.500000", "80.250000", "01/02/00", "08:00:00"};
    for (int c = 1; c < nstplan::kListColumns; ++c)
        EXPECT_EQ(g.text(3, c), written[c]) << "column " << c;
    EXPECT_EQ(d->ListedRows()[2], "003\tA-NEW\t3\t5\tSPCC\t1.600\t2500.000\t1250.000\t  0'59\"\t"
                                  "75.500\t80.250\t01/02/00\t08:00:00");
    EXPECT_EQ(g.text(1, nstplan::kColMaterial), "SUS304");
    // The folder is shown, the schedule name hidden; the first listed row is selected.
    EXPECT_EQ(host.texts[nstplan::kIdcFolder], out);
    EXPECT_FALSE(host.shown[nstplan::kIdcScheduleName]);
    EXPECT_EQ(host.mode, "STORAGE");
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(g.selectedRows(), std::vector<int>{1});
    EXPECT_TRUE(sink.texts().empty());
}

// The time study column: the shear time of a shear-line pattern, else the punching time, and
// both when the pattern has a shear time of its own.
TEST_F(ListingTest, TimeStudyText) {
    struct Case {
        int nct;
        int shear;
        bool shearPattern;
        const char* text;
    };
    const Case cases[] = {
        {59, 0, false, "  0'59\""},
        {3725, 0, false, " 62' 5\""},
        {0, 30, true, "  0'30\""},
        {1000, 30, true, "  0'30\""}, // a shear-line pattern shows its shear time only
        {600, 45, false, " 10' 0\" +  0'45\""},
        {65535, 0, false, "1092'15\""}, // the whole unsigned range of the punching time
    };
    auto d = std::make_unique<nstplan::MainDialogCore>(host, nstplan::StartOptions());
    d->SetUpGrid();
    int i = 0;
    for (const Case& c : cases) {
        fixtures::SchDesc desc;
        desc.punchSeconds = c.nct;
        desc.shearSeconds = c.shear;
        desc.shearPattern = c.shearPattern;
        const std::string name = "T" + std::to_string(++i);
        pattern(out, name, desc, utc(2001, 1, 1));
        ASSERT_TRUE(d->FillPatternRow(1, name, out));
        EXPECT_EQ(host.grid().text(1, kColTimeStudy), c.text) << c.nct << " " << c.shear;
    }
}

// Thirty patterns: the grid grows from 26 to 31 rows and every row is numbered; a folder without
// patterns keeps the 25 numbered rows and lists nothing.
TEST_F(ListingTest, TheGridGrowsWithTheListAndAnEmptyFolderListsNothing) {
    auto empty = start();
    EXPECT_EQ(empty->state().listedCount, 0);
    EXPECT_EQ(host.grid().rows(), 26);
    EXPECT_EQ(host.grid().text(25, kColNumber), "025");

    for (int i = 0; i < 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d", i);
        pattern(out, name, fixtures::SchDesc(), utc(2002, 3, 1) + i);
    }
    FakeHost other;
    nstplan::MainDialogCore d(other, {});
    d.OnInitDialog();
    EXPECT_EQ(d.state().listedCount, 30);
    EXPECT_EQ(other.grid().rows(), 31);
    EXPECT_EQ(other.grid().text(30, kColNumber), "030");
    EXPECT_EQ(other.grid().text(30, kColName), "P29");
}

// More than 2048 patterns: the first 2048 are listed and the message comes once.
TEST_F(ListingTest, NoMoreThan2048FilesAreListed) {
    for (int i = 0; i < 2049; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%04d", i);
        pattern(out, name, fixtures::SchDesc(), utc(2003, 1, 1) + i);
    }
    auto d = start();
    EXPECT_EQ(d->state().listedCount, 2048);
    EXPECT_EQ(host.grid().rows(), 2049);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Sorry !!\nNo more than 2048 files in folder "});
    EXPECT_EQ(host.grid().text(2048, kColName), "N2047");
}

// A .SCH shorter than its 80-byte head is no pattern: no row, no message, the listing goes on.
TEST_F(ListingTest, AFileShorterThanItsHeadGivesNoRow) {
    pattern(out, "GOOD1", fixtures::SchDesc(), utc(2004, 5, 1));
    fixtures::writeSch(inst, out, "SHORT", fixtures::schBytes(fixtures::SchDesc()).substr(0, 79),
                       utc(2004, 5, 2));
    fixtures::writeSch(inst, out, "EMPTY", "", utc(2004, 5, 3));
    pattern(out, "GOOD2", fixtures::SchDesc(), utc(2004, 5, 4));
    auto d = start();
    EXPECT_EQ(d->state().listedCount, 2);
    EXPECT_EQ(column(kColName, 3), (std::vector<std::string>{"GOOD1", "GOOD2", ""}));
    EXPECT_TRUE(sink.texts().empty());
}

} // namespace
