// Tests of the list's order and selection: header clicks sort a column (the order depends on the
// column, the mode and the click before), the rows are numbered again, equal dates sort by time,
// and only listed rows can be selected (the right button selects the row under the mouse).
#include "datamanager/main/tests/planfixture.h"

namespace {

using namespace plantest;
using nstplan::kColName;

class SortingTest : public PlanTest {
  protected:
    // Three patterns: names, ratios and quantities in different orders, dated in name order.
    void SetUp() override {
        PlanTest::SetUp();
        const struct {
            const char* name;
            double ratio;
            int quantity;
        } patterns[] = {{"A", 9.5, 12}, {"B", 75.25, 3}, {"C", 10.0, 100}};
        int i = 0;
        for (const auto& p : patterns) {
            fixtures::SchDesc desc;
            desc.ratio = p.ratio;
            desc.quantity = p.quantity;
            pattern(out, p.name, desc, utc(2009, 6, 1, 8) + 60 * i++);
        }
    }
};

TEST_F(SortingTest, HeaderClicksSortTheColumn) {
    struct Click {
        int col;
        std::vector<std::string> names;
        int order;
    };
    struct Case {
        const char* what;
        bool schedule;
        std::vector<Click> clicks;
    };
    const Case cases[] = {
        {"Ratio % right after a STORAGE listing: descending, then ascending",
         false,
         {{nstplan::kColRatio, {"B", "C", "A"}, 2}, {nstplan::kColRatio, {"A", "C", "B"}, 1}}},
        {"Quantity first: ascending, as numbers",
         false,
         {{nstplan::kColQuantity, {"B", "A", "C"}, 1},
          {nstplan::kColQuantity, {"C", "A", "B"}, 2}}},
        {"another column after a sort: ascending",
         false,
         {{nstplan::kColQuantity, {"B", "A", "C"}, 1}, {nstplan::kColRatio, {"A", "C", "B"}, 1}}},
        {"SCHEDULE mode: ascending from the first click",
         true,
         {{nstplan::kColRatio, {"A", "C", "B"}, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost h;
        nstplan::MainDialogCore d(h, {});
        d.OnInitDialog();
        ASSERT_EQ(d.state().listedCount, 3);
        d.state().listMode = c.schedule ? nstplan::kScheduleMode : nstplan::kStorageMode;
        for (const Click& click : c.clicks) {
            d.OnGridMouseDown(1, 0, click.col);
            std::vector<std::string> names;
            for (int r = 1; r <= 3; ++r)
                names.push_back(h.grid().text(r, kColName));
            EXPECT_EQ(names, click.names);
            EXPECT_EQ(d.state().sortColumn, click.col);
            EXPECT_EQ(d.state().sortOrder, click.order);
        }
        // Every row numbered again, the first row current.
        EXPECT_EQ(h.grid().text(1, nstplan::kColNumber), "001");
        EXPECT_EQ(h.grid().text(25, nstplan::kColNumber), "025");
        EXPECT_EQ(h.grid().row(), 1);
        EXPECT_EQ(h.grid().rowData(1), "C:\\KTV9R\\OUT\\" + h.grid().text(1, kColName));
    }
}

// A new listing forgets the sort; fewer than two patterns do not sort; equal dates sort by time.
TEST_F(SortingTest, ListingForgetsTheSortAndEqualDatesSortByTime) {
    auto d = start();
    EXPECT_EQ(column(kColName, 3), (std::vector<std::string>{"A", "B", "C"}));
    d->OnGridMouseDown(1, 0, nstplan::kColRatio);
    d->OnGridMouseDown(1, 0, nstplan::kColRatio);
    EXPECT_EQ(d->state().sortOrder, 1);
    // The newest pattern becomes the oldest by its time of day.
    fixtures::writeSch(inst, out, "D", fixtures::schBytes(fixtures::SchDesc()), utc(2009, 6, 1, 7));
    d->state().listMode = nstplan::kScheduleMode;
    d->OnModeChange("STORAGE");
    EXPECT_EQ(d->state().sortColumn, 0);
    EXPECT_EQ(column(kColName, 4), (std::vector<std::string>{"D", "A", "B", "C"}));
    d->OnGridMouseDown(1, 0, nstplan::kColRatio);
    EXPECT_EQ(d->state().sortOrder, 2);

    FakeHost one;
    nstplan::MainDialogCore single(one, {});
    single.SetUpGrid();
    ASSERT_TRUE(single.FillPatternRow(1, "A", out));
    single.state().listedCount = 1;
    single.OnGridMouseDown(1, 0, kColName);
    EXPECT_EQ(single.state().sortColumn, 0);
}

// Only listed rows can be selected: rows below the list (and the header) drop out of every
// selection; the right button selects the row under the mouse, and the context menu comes only
// over a selected row.
TEST_F(SortingTest, OnlyListedRowsCanBeSelected) {
    auto d = start();
    nstplan::ListGrid& g = host.grid();
    g.select(2, 1, 6, 12);
    d->OnSelChange();
    EXPECT_EQ(g.selectedRows(), (std::vector<int>{2, 3}));
    d->OnGridMouseDown(2, 5, 3);
    d->OnSelChange();
    EXPECT_TRUE(g.selectedRows().empty());
    EXPECT_FALSE(d->ContextMenuWanted(5));
    d->OnGridMouseDown(2, 3, 3);
    d->OnSelChange();
    EXPECT_EQ(g.selectedRows(), std::vector<int>{3});
    EXPECT_EQ(g.row(), 3);
    EXPECT_TRUE(d->ContextMenuWanted(3));
    EXPECT_FALSE(d->ContextMenuWanted(2));
    EXPECT_FALSE(d->ContextMenuWanted(0));
}

} // namespace
