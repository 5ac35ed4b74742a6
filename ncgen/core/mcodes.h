// The M-code state machine: the machine functions written before and after a punching statement,
// each only when the state it stands for changes; the feed blocks and the start block of Kalder
// machines. Every code is a block of its own.
#pragma once

#include "datalib/nsdata.h"

#include <cstdint>

// The codes before a statement, from its item 101 and items 211 and 212 (with their found flags).
void put_mcodes(std::int32_t flags101, bool found211, std::int32_t value211, bool found212,
                std::int32_t value212);
// The codes after a statement, from item 101 and the dwell of item 75.
void put_mcodes_after_c(std::int32_t flags101, bool found75, std::int32_t value75);
// "F" with the value (1 when 0) when it differs from the feed number.
void put_feed(std::int32_t value102);
// The same with the high 16 bits of item 103 (1 when the value is not above 65535).
void put_feed_hi(std::int32_t value103);
// "G06" A<thickness> B<material code>, then "M13"; the last statement kind becomes 6.
void put_kalder_start(bool thicknessGiven, std::int32_t thickness, bool codeGiven,
                      std::int32_t code);
// "G05" with I and J of the head's first two clamp positions (I when the first is not 0, J
// when the second is not 0 too): the start of LORKA machines.
void put_g05_clamps();
// The block that switches the auto-index state off ("M691" on Kalder machines, else by the punch
// M-code family "M81", "M85" or "M83"), when it is on.
void put_auto_index_off();

// The steps of the state machine a build with codes of its own composes (put_mcodes in order):
// S1 ("M08"/"M09"), the stops "M00"/"M01" and S2 ("M80"/"M81") of item 101;
void mcodes_front(std::int32_t flags101);
// S3: bit 30 writes `on30`, the sign bit `on31`, each when the state changes;
void mcodes_s3(std::int32_t flags101, const char* on30, const char* on31);
// S4, the M12 state;
void mcodes_s4(std::int32_t flags101);
// the tool record of the statement's station (item 37, else the current station);
const _tools& mcodes_tool();
// a Kalder machine's states of item 211: auto-index, index step, S5, S6, (S8 "M696"/"M697" on
// bit 11,) S7;
void mcodes_index_states(std::int32_t value211, const _tools& tool, bool withS8);
// the auto-index state following the tool record;
void mcodes_auto_index_by_tool(const _tools& tool);
// the tool's own M code.
void mcodes_tool_code(const _tools& tool, bool found211, std::int32_t value211, bool found212,
                      std::int32_t value212);
// The codes after a statement; `m13Step`: S4 on with bit 10 writes "M13".
void mcodes_after(std::int32_t flags101, bool found75, std::int32_t value75, bool m13Step);
