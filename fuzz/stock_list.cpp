// Fuzzes the blank-sheet selection's stock list: the input is STOCKENROLL.DAT, loaded for one
// material and thickness; a list loaded is written back and must load again record for record.
#include "datalib/nsdata.h"
#include "extlibs/stockpick/stocklist.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    fuzzsupport::writeFile(std::string(fuzzsupport::kData) + "STOCKENROLL.DAT", input, length);
    stockpick::MachineFacts facts;
    facts.material = "SPCC";
    facts.thickness = 1000;
    facts.sizeY = 1525000;
    stockpick::StockList list;
    list.setAllocationLimit(100000);
    if (list.load(facts) != stockpick::StockList::Load::Loaded)
        return 0;
    fuzzsupport::expect(list.shown().size() <= list.recordCount(), "the rows are records");
    if (!list.write(stockpick::kCaption))
        return 0;
    stockpick::StockList again;
    fuzzsupport::expect(again.load(facts) == stockpick::StockList::Load::Loaded &&
                            again.recordCount() == list.recordCount(),
                        "a list written loads again whole");
    for (std::size_t i = 0; i < list.recordCount(); ++i)
        fuzzsupport::expect(std::memcmp(&again.record(i), &list.record(i), sizeof(NsStockRecord)) ==
                                0,
                            "every record reads back as written");
    return 0;
}
