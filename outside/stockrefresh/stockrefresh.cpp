// Stand-in of the parts storage update: no database, every part served.
#include "outside/stockrefresh/stockrefresh.h"

namespace {

StockRefreshSource& refreshSource() {
    static StockRefreshSource installed = nullptr;
    return installed;
}

} // namespace

int Stock_Refresh(int count, _SU_PartsList* list) {
    if (refreshSource())
        return refreshSource()(count, list);
    for (int i = 0; i < count; ++i)
        list[i].result = 0;
    return 1;
}

StockRefreshSource SetStockRefreshSource(StockRefreshSource source) {
    StockRefreshSource previous = refreshSource();
    refreshSource() = source;
    return previous;
}
