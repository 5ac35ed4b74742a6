// The word tables of the laser shape and hole-pattern statements and their writer.
#include "ncgen/core/laserwords.h"

#include "ncgen/core/frame.h"
#include "ncgen/core/job.h"
#include "ncgen/core/ncwords.h"

#include <cstdlib>

namespace {

using F = LaserWordForm;
using R = LaserWordRule;

template <std::size_t N> constexpr LaserWordTable wordTable(const LaserWord (&words)[N]) {
    return {words, static_cast<int>(N)};
}

bool wordWanted(const LaserWord& word, const SrcItem& item) {
    switch (word.rule) {
    case R::Always:
    case R::CountAlways:
        return true;
    case R::Present:
        return item.found;
    case R::NonZero:
    case R::NonZeroCorner:
        return item.found && item.value != 0;
    case R::NotNone:
        return item.found && item.value != kLaserNoValue;
    case R::NotMinusOne:
        return item.found && item.value != -1;
    case R::DiffersFromI:
        return item.found && item.value != src_item(309).value;
    case R::DiffersFromAngleI: {
        // I is in thousandths of a degree, J in the source's unit: in an inch job a J equal to
        // I's number is ten times the item.
        const long long i = std::llabs(src_item(309).value);
        return item.found && (i % 10 != 0 || item.value != i * (gen_job().metric ? 1 : 10));
    }
    }
    return false;
}

void putLaserWord(const LaserWord& word, std::int32_t value) {
    // Values are taken as reals: a negated or decreased item never overflows.
    const double v = value;
    switch (word.form) {
    case F::Length:
        return put_word_c(word.letter, 0, 0, v, 0, kWordSource);
    case F::Hundredths:
        return put_word_c(word.letter, 0, 0, v, 0, kWordMilli2);
    case F::Integer:
        return put_word_c(word.letter, 0, 0, v, 0, kWordRaw);
    case F::LessOne:
        return put_word_c(word.letter, 0, 0, v - 1.0, 0, kWordRaw);
    case F::Zero:
        return put_word_c(word.letter, 0, 0, 0.0, 0, kWordRaw);
    case F::MCode:
        return put_word_c(value < 10 ? "M0" : "M", 0, 0, v, 0, kWordRaw);
    case F::Corner:
        if (value > 0)
            return put_word_c("R", 0, 0, v, 0, kWordSource);
        return put_word_c("C", 0, 0, -v, 0, kWordSource);
    case F::CornerOrRound:
        if (value < 0)
            return put_word_c("C", 0, 0, -v, 0, kWordSource);
        return put_word_c("R", 0, 0, v, 0, kWordSource);
    }
}

// Shapes G111 to G113: X Y I J Q K R/C H M A. H goes out beside a chamfer too: the controller
// cuts the micro-joint on every corner form, and without it the slug falls.
const LaserWord kG111[] = {
    {307, "X", F::Length, R::Present}, {308, "Y", F::Length, R::Present},
    {309, "I", F::Length, R::Present}, {310, "J", F::Length, R::DiffersFromI},
    {312, "Q", F::Length, R::NotNone}, {311, "K", F::Hundredths, R::NonZero},
    {313, "R", F::Corner, R::Present}, {314, "H", F::Length, R::Present},
    {302, "M", F::MCode, R::Present},  {349, "A", F::Integer, R::NotMinusOne},
};

// G113: as G111, but J whenever present: the controller takes no double D without its flats
// (it defaults J to I only for G111 and G112).
const LaserWord kG113[] = {
    {307, "X", F::Length, R::Present}, {308, "Y", F::Length, R::Present},
    {309, "I", F::Length, R::Present}, {310, "J", F::Length, R::Present},
    {312, "Q", F::Length, R::NotNone}, {311, "K", F::Hundredths, R::NonZero},
    {313, "R", F::Corner, R::Present}, {314, "H", F::Length, R::Present},
    {302, "M", F::MCode, R::Present},  {349, "A", F::Integer, R::NotMinusOne},
};

// G114: X Y I J K Q R/C H M A; J is a count.
const LaserWord kG114[] = {
    {307, "X", F::Length, R::Present},       {308, "Y", F::Length, R::Present},
    {309, "I", F::Length, R::Present},       {310, "J", F::Integer, R::Present},
    {311, "K", F::Hundredths, R::NonZero},   {312, "Q", F::Length, R::NotNone},
    {313, "R", F::Corner, R::NonZeroCorner}, {314, "H", F::Length, R::NonZero},
    {302, "M", F::MCode, R::Present},        {349, "A", F::Integer, R::NotMinusOne},
};

// G115: X Y I J K Q H R M A; I is an angle, R the radius, A always 0. K goes out when not 0, as
// on G114 and G116: a negative turn is a turn.
const LaserWord kG115[] = {
    {307, "X", F::Length, R::Present},     {308, "Y", F::Length, R::Present},
    {309, "I", F::Hundredths, R::Present}, {310, "J", F::Length, R::Present},
    {311, "K", F::Hundredths, R::NonZero}, {312, "Q", F::Length, R::NotNone},
    {314, "H", F::Length, R::NonZero},     {315, "R", F::Length, R::Present},
    {302, "M", F::MCode, R::Present},      {349, "A", F::Zero, R::NotMinusOne},
};

// G116: as G115, but K when not 0 and Q whenever present.
const LaserWord kG116[] = {
    {307, "X", F::Length, R::Present},     {308, "Y", F::Length, R::Present},
    {309, "I", F::Hundredths, R::Present}, {310, "J", F::Length, R::Present},
    {311, "K", F::Hundredths, R::NonZero}, {312, "Q", F::Length, R::Present},
    {314, "H", F::Length, R::NonZero},     {315, "R", F::Length, R::Present},
    {302, "M", F::MCode, R::Present},      {349, "A", F::Zero, R::NotMinusOne},
};

// Hole circle G126 and hole arc G129: X Y I J (P) K; the arc's step angle P also when absent.
const LaserWord kG126[] = {
    {330, "X", F::Length, R::Present},  {331, "Y", F::Length, R::Present},
    {315, "I", F::Length, R::Present},  {316, "J", F::Hundredths, R::Present},
    {317, "K", F::Integer, R::Present},
};
const LaserWord kG129[] = {
    {330, "X", F::Length, R::Present},    {331, "Y", F::Length, R::Present},
    {315, "I", F::Length, R::Present},    {316, "J", F::Hundredths, R::Present},
    {318, "P", F::Hundredths, R::Always}, {317, "K", F::Integer, R::Present},
};

// Hole line G128: X Y I J K; hole grid G136/G137: X Y I J P K Q. Counts go out as steps. The
// counts and the grid's angle Q go out also when absent (one position, angle 0): the controller
// keeps a pattern word a block leaves out, and the angle of a grid just before with the same
// pitches.
const LaserWord kG128[] = {
    {307, "X", F::Length, R::Present},      {308, "Y", F::Length, R::Present},
    {320, "I", F::Length, R::Present},      {311, "J", F::Hundredths, R::Present},
    {317, "K", F::LessOne, R::CountAlways},
};
const LaserWord kG136[] = {
    {307, "X", F::Length, R::Present},      {308, "Y", F::Length, R::Present},
    {320, "I", F::Length, R::Present},      {321, "J", F::Length, R::Present},
    {317, "P", F::LessOne, R::CountAlways}, {319, "K", F::LessOne, R::CountAlways},
    {311, "Q", F::Hundredths, R::Always},
};

} // namespace

const LaserWordTable kFsWordsG111 = wordTable(kG111);
const LaserWordTable kFsWordsG113 = wordTable(kG113);
const LaserWordTable kFsWordsG114 = wordTable(kG114);
const LaserWordTable kFsWordsG115 = wordTable(kG115);
const LaserWordTable kFsWordsG116 = wordTable(kG116);
const LaserWordTable kFsWordsG126 = wordTable(kG126);
const LaserWordTable kFsWordsG129 = wordTable(kG129);
const LaserWordTable kFsWordsG128 = wordTable(kG128);
const LaserWordTable kFsWordsG136 = wordTable(kG136);

bool laser_hole_circle() {
    const SrcItem statement = src_item(334);
    if (statement.found)
        return statement.value == 0;
    const std::int64_t turn = static_cast<std::int64_t>(src_item(318).value) * src_item(317).value;
    return turn == 360000;
}

void put_laser_words(const LaserWordTable& table) {
    for (int i = 0; i < table.count; ++i) {
        const LaserWord& word = table.words[i];
        const SrcItem item = src_item(word.item);
        if (wordWanted(word, item))
            putLaserWord(word, item.found || word.rule != R::CountAlways ? item.value : 1);
    }
}
