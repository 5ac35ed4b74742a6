// The word tables of the laser shape and hole-pattern statements of an FS controller: for each
// statement code, its words in block order, each with the source item it carries, its form and
// the rule that lets it out. The tables are data so that each build keeps its own word rules and
// one writer puts them into the block.
#pragma once

#include <cstdint>

// How a word's value is written.
enum class LaserWordForm : std::uint8_t {
    Length,     // a source-unit length (ten-thousandths of an inch, thousandths of a millimetre)
    Hundredths, // thousandths written to 0.01
    Integer,    // the value unchanged
    LessOne,    // the value less one, unchanged (a count written as the number of steps)
    Zero,       // always 0
    MCode,      // "M0" + value below 10, "M" + value from 10 (the letter is not used)
    Corner,     // "R" with a positive value, else "C" with the negated value
    CornerOrRound, // "C" with the negated value when negative, else "R" (0 too)
};

// When a word is written.
enum class LaserWordRule : std::uint8_t {
    Present,
    Always,        // also when the item is absent (its value then reads 0)
    NonZero,       // present and not 0
    NotNone,       // present and not -9990000 (the source's "no value")
    NotMinusOne,   // present and not -1
    DiffersFromI,  // present and not equal to item 309
    DiffersFromAngleI, // present and not the J the controller takes without one: |I| (item 309,
                       // degrees) as the unit's length, where I goes out whole to 0.01
    NonZeroCorner, // present and not 0 (a corner of 0 writes neither R nor C)
    CountAlways,   // always; an absent count is 1 (the controller keeps a count left out)
};

struct LaserWord {
    std::int16_t item;
    const char* letter;
    LaserWordForm form;
    LaserWordRule rule;
};

struct LaserWordTable {
    const LaserWord* words;
    int count;
};

// The words of a table whose rules let them out, appended to the block being built.
void put_laser_words(const LaserWordTable& table);

// Whether a hole-pattern line (pattern 308) is a circle of shapes "G126" rather than an arc
// "G129": the statement the line names (item 334: 0 the circle, else the arc). A line without it
// is a circle when its K steps of P thousandths of a degree make a whole turn.
bool laser_hole_circle();

// The source's "no value" of a length item.
constexpr std::int32_t kLaserNoValue = -9990000;

// The word tables of ComboGen's laser table B.
extern const LaserWordTable kFsWordsG111; // also "G112"
extern const LaserWordTable kFsWordsG113;
extern const LaserWordTable kFsWordsG114;
extern const LaserWordTable kFsWordsG115;
extern const LaserWordTable kFsWordsG116;
extern const LaserWordTable kFsWordsG126;
extern const LaserWordTable kFsWordsG129;
extern const LaserWordTable kFsWordsG128;
extern const LaserWordTable kFsWordsG136; // also "G137"
