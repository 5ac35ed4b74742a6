// The per-tool sort settings of the path sorter as the workbench keeps them: for each slot
// 0-349 a tool number, its start quadrant ('0' automatic, '1'-'4' the corners) and its direction
// letter (' ' automatic, 'H', 'V', 'S'), read from and written to HITORDER.QUD.
#pragma once

#include "workbench/entry/gmtfile.h"

#include <cstdint>

constexpr int kHitOrderSlots = 350;

struct HitOrderSlots {
    std::int16_t tool[kHitOrderSlots]{};
    char quadrant[kHitOrderSlots]{};
    char direction[kHitOrderSlots]{};
};
HitOrderSlots& HitOrderSettings();
// Every slot back to no tool, quadrant '0' and direction ' '.
void ClearHitOrderSettings();

// The slot of a tool number: its last two digits, plus 200 for 500-599, 220 for 600-699, 250 for
// 700-899 and 100 for 900 and above; -1 for a number that is not above 0.
int HitOrderSlot(int tool);

// Reads HITORDER.QUD into the slots; a missing file leaves them as they are. A file whose count
// cannot be read is reported ("Read %s file record number error") and deleted. A record cut short
// is reported by its missing field and ends the reading: the tool number ("Read %s file turret
// number error", the slots' tool numbers cleared), the quadrant ("... quadrant number error",
// quadrants of slots 0-98 back to '0') or the direction ("... HVS number error", directions of
// slots 0-98 back to ' '). Records whose tool number is not above 0 are skipped. 1, or 0 after one
// of these messages.
int ReadHitOrderQud();

// Writes the tools of the used-tool list (at most 99) whose number is above 0, in list order,
// each with the quadrant and direction of its slot. The file is replaced whole: 0 after " Open
// QUADRANT file for write error" when it could not be written (the old file is then as it was);
// else 1.
int WriteHitOrderQud(const UsedToolTable& used);
