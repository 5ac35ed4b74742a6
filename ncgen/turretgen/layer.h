// TurretGen's word, block and M-code layer, installed in its variant record: the core's statement
// emitters and handlers write through it.
#pragma once

#include <cstdint>
#include <string>

// Appends the letter and the value (source 1 intA, 2 intB, else realX) to the block buffer. Kind 1
// is a length (thousandths in inch, hundredths in millimetres), 2 hundredths, 3 an angle folded
// into -360..360 in hundredths; any other kind is written "%.0f".
void turret_put_word(const char* letter, int intA, int intB, double realX, int source, int kind);
// The number of a word as turret_put_word appends it.
std::string turret_word_text(double value, int kind);
// Writes the block buffer as a line (the NC text, or the macro working file with its counting
// between "U" and "V" blocks) and clears it. A repeated short M block is dropped unless unloader
// mode 2 is on; with plasma post-only output, nothing but "%" blocks while plasma mode is on.
void turret_put_block();
// The M-codes before a punching statement (items 101, 211, 212).
void turret_put_mcodes_before(std::int32_t flags101, bool found211, std::int32_t value211,
                              bool found212, std::int32_t value212);
// The M-codes after a punching statement; a Kalder machine keeps S4 on.
void turret_put_mcodes_after(std::int32_t flags101, bool found75, std::int32_t value75);
