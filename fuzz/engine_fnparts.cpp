// Fuzzes the engine's own readers of the free-shape part files: FNPARTS.DAT into the part table of
// a job of one or two parts (then ordered and sized as the engine goes on), and FNPARTSR.DAT after
// a valid FNPARTS.DAT. The first byte picks the job and the file, the rest is the file.
#include "datalib/nsfield.h"
#include "engine/core/fnstate.h"
#include "engine/core/partfiles.h"
#include "engine/core/parttable.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The part names of the job; the seeds name the same parts.
constexpr const char* kNames[2] = {"C:\\JOB\\PART1", "C:\\JOB\\PART2"};

void setJob(int parts, bool filler) {
    Reset_fnstate();
    Reset_part_table();
    part_count = static_cast<int16_t>(parts);
    for (int i = 0; i < parts; ++i) {
        for (int r : {i, parts + i}) {
            nsfield::setText(parts_list[r].program_name, kNames[i]);
            parts_list[r].quantity = 3;
            parts_list[r].filler = filler && i == 1 ? 1 : 0;
            parts_list[r].top_limit = 100000;
            parts_list[r].bottom_limit = 1000;
        }
    }
}

template <class T> void put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A valid FNPARTS.DAT of the job: each part one 4 x 4 shape without cells or holes, an empty
// combination and arrays of shape 0.
std::string validFnParts(int parts) {
    std::string out;
    put<int32_t>(out, parts);
    for (int i = 0; i < parts; ++i) {
        char head[56] = {};
        const int16_t number = static_cast<int16_t>(i + 1);
        std::memcpy(head, &number, 2);
        std::memcpy(head + 2, kNames[i], std::strlen(kNames[i]));
        const int32_t quantity = 3;
        const uint32_t area = 16;
        const int16_t shapes = 1;
        std::memcpy(head + 44, &quantity, 4);
        std::memcpy(head + 48, &area, 4);
        std::memcpy(head + 54, &shapes, 2);
        out.append(head, sizeof head);
        for (int bound = 0; bound < 2; ++bound) {
            put<int16_t>(out, 4);  // width
            put<int16_t>(out, 4);  // height
            put<int32_t>(out, 16); // area
            put<uint16_t>(out, 0); // cells
            put<int16_t>(out, 0);
            put<int16_t>(out, 0);
            put<int16_t>(out, 0);
            if (bound == 0) {
                put<int32_t>(out, 0); // shape values 1-3
                put<int32_t>(out, 0);
                put<int32_t>(out, 0);
                put<int16_t>(out, 0);     // holes
                put<int16_t>(out, 10000); // fill ratio
            }
        }
        put<int16_t>(out, 0); // placements
        put<int16_t>(out, 0);
        for (int a = 0; a < 2; ++a) {
            const int16_t array[12] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
            out.append(reinterpret_cast<const char*>(array), sizeof array);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    const int parts = (in.selector & 1) ? 2 : 1;
    setJob(parts, (in.selector & 2) != 0);
    const std::string data(fuzzsupport::kData);
    if (in.selector & 4) {
        fuzzsupport::writeFile(data + "FNPARTS.DAT", validFnParts(parts));
        fuzzsupport::expect(Read_FNPARTS() == 1, "the valid FNPARTS.DAT of the job reads");
        fuzzsupport::writeFile(data + "FNPARTSR.DAT", in.data, in.size);
        if (Read_FPARTSR()) {
            Sort_parts();
            Set_variant_sizes();
        }
    } else {
        fuzzsupport::writeFile(data + "FNPARTS.DAT", in.data, in.size);
        if (Read_FNPARTS()) {
            Sort_parts();
            Set_variant_sizes();
        }
    }
    Reset_part_table();
    return 0;
}
