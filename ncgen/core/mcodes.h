// The M-code state machine: the machine functions written before and after a punching statement,
// each only when the state it stands for changes; the feed blocks and the start block of Kalder
// machines. Every code is a block of its own.
#pragma once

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
// The block that switches the auto-index state off ("M691" on Kalder machines, else by the punch
// M-code family "M81", "M85" or "M83"), when it is on.
void put_auto_index_off();
