// The last-hit program's reading of the part-removal parameter file (.KZP): the keys of the
// shared reader (unloadlayout/core/kzpfile.h) and those only this program reads (the second cup
// table of device type 7, the groups of cups, the device type), with the shared value reader,
// upgrade and inch conversion.
#pragma once

#include "unloadlayout/core/kzpfile.h"

#include <array>
#include <cstdint>
#include <string>

struct KzpParameters {
    static constexpr int kMaxGroups = 8;
    static constexpr int kGroupInts = 9;

    // Version to YBinit, the cups of "SuctionCup:" (x, y, diameter), the arm shape.
    KzpRecord base;
    // "SuctionCup2:": device type 7's cups of arm B.
    std::array<KzpSuctionCup, KzpRecord::kMaxSuctionCups> suctionCups2{};
    // "SuctionCupGroup:": per group the member count (2 or 3), the three cup numbers, then zeros.
    std::int32_t groupCount = 0;
    std::array<std::array<std::int32_t, kGroupInts>, kMaxGroups> groups{};
    // "KzType:"
    std::int32_t kzType = 0;
};

// The counts the suction-cup model reads, set to 0 when a reading starts and updated as their
// keys are read ("SuctionCup2:" sets the cup count as "SuctionCup:" does).
struct KzpCounts {
    int suctionCups = 0;
    int groups = 0;
    int armShape = 0;
};
const KzpCounts& CurrentKzpCounts();

// The record of the last complete reading in millimetres (after the upgrade, before the inch
// conversion); a failed reading or an empty path leaves it as it was.
const KzpParameters& GlobalKzpParameters();

// Reads the file into the record (zeroed first); after a complete reading the caller's record
// holds inch values. 1 when the path is empty or the file was read to its end; 0 when the file
// cannot be opened or is damaged (`status`, when given, says which, `damage` where and why; no
// message but a count over its limit's): reading that stops early (a count over its limit, a
// missing value or table line, a value that is no number), a file of version 1.10 or later that
// ends before its arm shape and a file naming none of the keys are damage, as for the shared
// reader (kzpfile.h).
int ReadKzpParameters(const std::string& path, KzpParameters& record, KzpStatus* status = nullptr,
                      KzpDamage* damage = nullptr);

// Back to the start state (tests).
void ResetKzpParameters();
