// The slot-cutting tables of tests: SLOT.KAL records and PITCH.KAL from their values.
#pragma once

#include "ncgen/core/toolgeom.h"
#include "testsupport/fixtures/machinefiles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace slottables {

// One material block of a SLOT.KAL record: its name, thicknesses, pitches and maximum lengths
// (thousandths).
struct SlotBlock {
    const char* material;
    std::vector<std::int32_t> thickness, pitch, maxLength;
};

// One SLOT.KAL record: the slot tool's name and up to five material blocks.
inline std::string slotRecord(const char* name, const std::vector<SlotBlock>& blocks) {
    SlotKalRecord record{};
    std::memcpy(record.slot_name, name, std::min<std::size_t>(4, std::strlen(name)));
    for (std::size_t b = 0; b < blocks.size() && b < 5; ++b) {
        SlotKalMaterial m{};
        std::memcpy(m.material, blocks[b].material,
                    std::min<std::size_t>(6, std::strlen(blocks[b].material)));
        for (std::size_t i = 0; i < blocks[b].thickness.size() && i < 15; ++i) {
            m.thickness[i] = blocks[b].thickness[i];
            m.pitch[i] = blocks[b].pitch[i];
            m.max_length[i] = blocks[b].maxLength[i];
        }
        std::memcpy(&record.materials[b], &m, sizeof m);
    }
    return fixtures::bytesOf(record);
}

// PITCH.KAL: up to 15 pitches (thousandths) with their speeds.
inline std::string pitchTable(const std::vector<std::pair<std::int32_t, std::int16_t>>& rows) {
    PitchKal table{};
    for (std::size_t i = 0; i < rows.size() && i < 15; ++i) {
        table.pitch[i] = rows[i].first;
        table.speed[i] = rows[i].second;
    }
    return fixtures::bytesOf(table);
}

} // namespace slottables
