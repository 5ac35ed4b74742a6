// NC words and blocks: the number formats of the words, the block writer with its suppression of
// repeated M blocks and its size counting in the macro working file, and the plain text writers.
//
// The NC text is written in text mode (LF becomes CR LF on disk): one block a line.
#pragma once

#include <cstdio>
#include <string>

// Word kinds of put_word_c.
enum WordKind : int {
    kWordRaw = 0,     // "%.0f" of the value (the laser feed format while that flag is set)
    kWordLength = 1,  // the job unit: 0.001 inch, 0.01 metric (0.001 on CRV245 machines)
    kWordHundred = 2, // 0.01
    kWordAngle = 3,   // degrees, folded into the open range -360..360, 0.01
    kWordSource = 4,  // ten-thousandths of an inch or thousandths of a millimetre, then as 1
    kWordMilli2 = 5,  // thousandths, to 0.01
    kWordMilli3 = 6,  // thousandths, to 0.001 (metric too)
};

// Appends the letter and the value: source 1 takes intA, 2 intB, anything else realX.
void put_word_c(const char* letter, int intA, int intB, double realX, int source, int kind);
// The value of a word of a kind that is scaled (kinds 1-6) in the job unit, rounded as it is
// written; a value beyond what the converter reads back (99999.99, or 9999.999 for a length of an
// inch job) ends the run with exit code 3 after a message naming the pattern and the word, so
// that no controller gets a word it cannot read. Raw words pass unchecked.
void check_word_range(const char* letter, double value, int kind);
// The text of a word's number alone (what put_word_c appends after the letter).
std::string word_text(double value, int kind);
// The number a word of a source value (kWordSource) stands for as written, in the job unit.
double source_word_value(double value);
// Whether an arc written by its radius (`signedRadius` in source units, negative the longer way
// round) from (sx, sy) to (ex, ey) gives the controller back the centre (cx, cy) it cuts about:
// it works the centre out again from the written words, in single precision, and records it.
bool radius_gives_centre(double sx, double sy, double ex, double ey, double cx, double cy,
                         double signedRadius, bool ccw);
// Rounds half away from zero to 1 / scale (half is 0.5 / scale) and truncates toward zero;
// values beyond the integer range keep the range's end (no NC word is that long).
long long round_half_away(double value, double half, double scale);
// "%.0f" of a value.
std::string printed(const char* format, double value);
// "%.3f" or "%.2f" of a value, its trailing zeros and a leading zero removed, "-" before a
// negative one; the decimal point stays: 12.5 "12.5", 12 "12.", 0.25 ".25".
std::string decimal_form(double value, int decimals);
// Writes a text to an output stream; a failed write ends the run with "<path>\n file write error".
void write_or_fail(FILE* stream, const std::string& text, const std::string& path);
// Appends text to the block buffer as it stands.
void put_text(const char* text);
// Ends the block: writes it (or counts it into the macro working file), remembers it, clears it.
void put_block_c();
// The block writers' shared steps: a finished block written to the NC text (true; its first 4
// characters become the last block head) or, while a macro is written, to the working file
// (false); a block's share of the running storage while counting: one block, and the length of
// its counted part plus 2 on family 6, else the capital letters in it.
bool write_block(const std::string& block);
void count_block(const std::string& counted);
// Writes the buffer and a line end to the NC output as it is (no skip mark, no suppression, no
// counting) and clears it.
void put_line();
// Writes a text to the NC output unchanged.
void print_text(const char* text);
// The block "G04" X<dwell x 0.001> (dwell in thousandths of a second).
void put_g04(int dwell);
// A block of one fixed code ("M13"): the buffer holds only it.
void put_code_block(const char* code);
