// Stand-in of the maker's growth compensation table dialog of the ZRN line (the NstGrowthData
// library): says it is not available here and returns.
#pragma once

namespace ui {
class Window;
}

// Shows the growth compensation values; returns when the user closes it. The ZRN page passes no
// parent and uses no result.
int NstGrowthData(ui::Window* parent);

inline constexpr char kGrowthDataNotAvailable[] =
    "Growth Compensation Values is not available here.";
