// A small part table for the placement tests: parts made of outlines, their part records and
// real array data, and checks of the placements in the nest table.
#pragma once

#include "engine/core/nstengine.h"
#include "shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace enginetest {

struct PlacementFixture : testing::Test {
    void SetUp() override {
        Reset_run_state();
        grid_nest_area_call = Grid_nest_area;
        min_area = 0xFFFFFFFFu;
    }
    void TearDown() override {
        Reset_run_state();
        grid_nest_area_call = Grid_nest_area;
    }

    // A sheet of 0..x1 x 0..y1 without dead zone, every part in the one group.
    static void open_sheet(int32_t x1, int32_t y1) {
        sheet_x0 = sheet_y0 = zone_y = 0;
        sheet_x1 = zone_x = x1;
        sheet_y1 = y1;
        group_list[0] = 0;
        group_count = 1;
    }

    // Adds a part of one shape (with holes) and its two part records; returns its index. Call
    // finish_parts() when all are added.
    int add_part(const aBound& outer, int32_t quantity, std::vector<aBound> holes = {},
                 uint8_t filler = 0) {
        aShape shape(0, 0, 0, static_cast<int16_t>(holes.size()), holes.data(), 10000, outer);
        const int index = static_cast<int>(Fparts.size());
        aPart p(static_cast<int16_t>(index + 1), ("P" + std::to_string(index)).c_str(), filler,
                quantity, static_cast<uint32_t>(outer.area), 1, &shape, aCombiShape{}, aArray{},
                aArray{}, 0);
        Fparts.push_back(p);
        Fpartsr.push_back(r_aPart{});
        min_area = std::min(min_area, static_cast<uint32_t>(outer.area));
        return index;
    }

    void finish_parts() {
        part_count = static_cast<int16_t>(Fparts.size());
        regular_count = 0;
        for (int i = 0; i < part_count; ++i) {
            NsTmpRecord& r = parts_list[i];
            std::memset(&r, 0, sizeof r);
            std::memcpy(r.program_name, Fparts[i].name, sizeof r.program_name);
            r.size_x = Fparts[i].shape(0).width;
            r.size_y = Fparts[i].shape(0).height;
            r.quantity = Fparts[i].quantity;
            r.filler = Fparts[i].filler;
            r.top_limit = 1 << 30;
            quantity_left[i] = Fparts[i].quantity;
            if (Fparts[i].filler == 0)
                ++regular_count;
            std::memset(&parts_list[i + part_count], 0, sizeof(NsTmpRecord));
        }
    }
};

// A w x h rectangle outline whose area is w * h.
inline aBound rect(int w, int h) {
    aBound b = rect_bound(w, h);
    b.area = w * h;
    return b;
}

// A filled square outline of side n whose area is n * n.
inline aBound square(int n) {
    return rect(n, n);
}

// The material cells of every nest entry counted per cell of a w x h frame; false (with a
// message) when two entries share a cell or an entry leaves the frame.
inline testing::AssertionResult no_overlap(int w, int h, int from = 0) {
    std::vector<int> count(static_cast<size_t>(w * h), 0);
    for (int i = from; i < nest_count; ++i) {
        const aNestPart& e = FnestParts[i];
        const aGrid& g = Fparts[static_cast<size_t>(e.part)].shape(e.shape).bound_grid();
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x) {
                if (g.bit(x, y))
                    continue;
                const int X = e.pos.x + x, Y = e.pos.y + y;
                if (X < 0 || Y < 0 || X >= w || Y >= h)
                    return testing::AssertionFailure() << "entry " << i << " leaves the frame";
                if (++count[static_cast<size_t>(Y * w + X)] > 1)
                    return testing::AssertionFailure()
                           << "entry " << i << " overlaps at (" << X << ", " << Y << ")";
            }
    }
    return testing::AssertionSuccess();
}

} // namespace enginetest
