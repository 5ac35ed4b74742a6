// The raster grid: storage, fill and copy, and the word-wide row operations.
#include "engine/core/grid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

// Rounds up and saturates: 2.3 gives 3, -2.3 gives -2, NaN gives 0. The range tests come first
// because converting a double outside the int32_t range is undefined.
int ceil_to_int(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // The cast cuts towards zero, which is already the ceiling for negative values; only a
    // positive remainder needs the step up. whole is below the maximum here, so the increment
    // cannot overflow.
    int32_t whole = static_cast<int32_t>(value);
    if (value - whole > 0.0)
        ++whole;
    return whole;
}

namespace {

using Word = aGrid::Word;

// The mask of bits lo..hi (0 <= lo <= hi <= 63) of a word.
inline Word bits_between(int32_t lo, int32_t hi) {
    // hi == 63 is handled apart because a shift by 64 is undefined. For lo 2 and hi 4, upper is
    // 11111 in binary and removing the low two bits leaves 11100.
    Word upper = hi == 63 ? ~Word{0} : ((Word{1} << (hi + 1)) - 1);
    return upper & ~((Word{1} << lo) - 1);
}

} // namespace

// Negative sizes count as 0, and a grid with an empty side gets no storage. The row operations
// below test for null storage, so such a grid can still be queried.
aGrid::aGrid(int32_t width, int32_t height)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height) {
    if (width_ > 0 && height_ > 0) {
        rowWords_ = (width_ + kWordBits - 1) / kWordBits;
        size_t words = static_cast<size_t>(rowWords_) * static_cast<size_t>(height_);
        // The trailing parentheses zero the words, so a new grid starts with every cell occupied;
        // fill(1) makes it free.
        bits_ = new (std::nothrow) Word[words]();
        if (bits_ == nullptr)
            fnerror("Cannot allocate memory aGrid", 0);
    }
}

aGrid::~aGrid() {
    release();
}

aGrid::aGrid(aGrid&& other) noexcept
    : width_(other.width_), height_(other.height_), rowWords_(other.rowWords_), bits_(other.bits_) {
    // The source must give up its pointer, or both destructors would delete the same words.
    other.width_ = other.height_ = other.rowWords_ = 0;
    other.bits_ = nullptr;
}

aGrid& aGrid::operator=(aGrid&& other) noexcept {
    if (this != &other) {
        release();
        width_ = other.width_;
        height_ = other.height_;
        rowWords_ = other.rowWords_;
        bits_ = other.bits_;
        other.width_ = other.height_ = other.rowWords_ = 0;
        other.bits_ = nullptr;
    }
    return *this;
}

// Leaves the sizes as they were, so a caller that goes on using the grid has to set them together
// with the new storage.
void aGrid::release() {
    delete[] bits_;
    bits_ = nullptr;
}

// Mask of the bits of a row's last word that are real columns. Width 130 takes 3 words, of which
// the last uses 130 - 128 = 2 bits, so the mask is 11 in binary. A full last word is treated apart
// to avoid a shift by 64.
aGrid::Word aGrid::last_mask() const {
    int32_t used = width_ - (rowWords_ - 1) * kWordBits;
    return used == kWordBits ? ~Word{0} : ((Word{1} << used) - 1);
}

// 1 makes every cell free, any other value makes every cell occupied. Returns 0, or -1 when the
// grid has no storage.
int aGrid::fill(int value) {
    if (bits_ == nullptr)
        return -1;
    size_t words = static_cast<size_t>(rowWords_) * static_cast<size_t>(height_);
    if (value != 1) {
        std::memset(bits_, 0, words * sizeof(Word));
        return 0;
    }
    std::memset(bits_, 0xFF, words * sizeof(Word));
    // The bits past the width must stay 0: count_free_all and row_profile read whole words and
    // would take them for free cells.
    Word last = last_mask();
    if (last != ~Word{0})
        for (int32_t y = 0; y < height_; ++y)
            row(y)[rowWords_ - 1] = last;
    return 0;
}

// Old storage is released before the new is allocated, and the words are copied as they are,
// unused tail bits included. A source without storage passes on its sizes and leaves this grid
// without storage.
void aGrid::copy_from(const aGrid& other) {
    if (this == &other)
        return;
    release();
    width_ = other.width_;
    height_ = other.height_;
    rowWords_ = other.rowWords_;
    if (other.bits_ != nullptr) {
        size_t words = static_cast<size_t>(rowWords_) * static_cast<size_t>(height_);
        bits_ = new (std::nothrow) Word[words];
        if (bits_ == nullptr)
            fnerror("Copy one grid to another aGrid allocate error ", 0);
        std::memcpy(bits_, other.bits_, words * sizeof(Word));
    }
}

// Counts free cells in columns x0 to x1, both included. The range is clipped to the grid, so cells
// outside count as not free.
int32_t aGrid::count_free(int32_t y, int32_t x0, int32_t x1) const {
    if (bits_ == nullptr || y < 0 || y >= height_)
        return 0;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_ - 1);
    if (x0 > x1)
        return 0;
    const Word* r = row(y);
    int32_t w0 = x0 >> 6, w1 = x1 >> 6;
    if (w0 == w1)
        return std::popcount(r[w0] & bits_between(x0 & 63, x1 & 63));
    // Partial first word, whole words between, partial last word. For columns 60 to 130 that is 4
    // + 64 + 3 = 71 cells.
    int32_t n = std::popcount(r[w0] & bits_between(x0 & 63, 63));
    for (int32_t w = w0 + 1; w < w1; ++w)
        n += std::popcount(r[w]);
    return n + std::popcount(r[w1] & bits_between(0, x1 & 63));
}

// Unlike count_free this does not clip: a range that reaches outside the grid is not free. An
// empty range is free, even on a row that does not exist, because that test comes first.
bool aGrid::all_free(int32_t y, int32_t x0, int32_t x1) const {
    if (x0 > x1)
        return true;
    if (bits_ == nullptr || y < 0 || y >= height_ || x0 < 0 || x1 >= width_)
        return false;
    const Word* r = row(y);
    int32_t w0 = x0 >> 6, w1 = x1 >> 6;
    if (w0 == w1) {
        Word m = bits_between(x0 & 63, x1 & 63);
        return (r[w0] & m) == m;
    }
    Word m = bits_between(x0 & 63, 63);
    if ((r[w0] & m) != m)
        return false;
    for (int32_t w = w0 + 1; w < w1; ++w)
        if (r[w] != ~Word{0})
            return false;
    m = bits_between(0, x1 & 63);
    return (r[w1] & m) == m;
}

// Clips like count_free, so an empty range or one wholly outside gives false. It stops at the
// first word with a free bit.
bool aGrid::any_free(int32_t y, int32_t x0, int32_t x1) const {
    if (bits_ == nullptr || y < 0 || y >= height_)
        return false;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_ - 1);
    if (x0 > x1)
        return false;
    const Word* r = row(y);
    int32_t w0 = x0 >> 6, w1 = x1 >> 6;
    if (w0 == w1)
        return (r[w0] & bits_between(x0 & 63, x1 & 63)) != 0;
    if (r[w0] & bits_between(x0 & 63, 63))
        return true;
    for (int32_t w = w0 + 1; w < w1; ++w)
        if (r[w])
            return true;
    return (r[w1] & bits_between(0, x1 & 63)) != 0;
}

// Clipping x1 to the last column also keeps the unused tail bits at 0, which the whole-word counts
// depend on.
void aGrid::set_range(int32_t y, int32_t x0, int32_t x1, bool value) {
    if (bits_ == nullptr || y < 0 || y >= height_)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_ - 1);
    if (x0 > x1)
        return;
    Word* r = row(y);
    int32_t w0 = x0 >> 6, w1 = x1 >> 6;
    for (int32_t w = w0; w <= w1; ++w) {
        // Only the first and last words are trimmed; when both are the same word, the one mask is
        // cut at both ends.
        Word m = bits_between(w == w0 ? (x0 & 63) : 0, w == w1 ? (x1 & 63) : 63);
        if (value)
            r[w] |= m;
        else
            r[w] &= ~m;
    }
}

// Finds the number of free cells and the longest unbroken free run of a row in one pass, carrying
// an open run from word to word. In a free row of 70 cells the first word leaves run at 64 and the
// second adds its 6 low bits, giving 70.
void aGrid::row_profile(int32_t y, int32_t& freeCells, int32_t& longestRun) const {
    freeCells = 0;
    longestRun = 0;
    if (bits_ == nullptr || y < 0 || y >= height_)
        return;
    const Word* r = row(y);
    int32_t run = 0; // the free run still open at the end of the previous word
    for (int32_t w = 0; w < rowWords_; ++w) {
        Word v = r[w];
        freeCells += std::popcount(v);
        if (v == ~Word{0}) {
            run += kWordBits;
            continue;
        }
        if (v == 0) {
            longestRun = std::max(longestRun, run);
            run = 0;
            continue;
        }
        // The run from the previous word continues through the low free bits of this one.
        int32_t low = std::countr_one(v);
        // This closes the carried run. low is below 64 here, as a full word was handled above, so
        // the shift is defined.
        longestRun = std::max(longestRun, run + low);
        v >>= low;
        int32_t consumed = low;
        // Runs wholly inside the word.
        while (consumed < kWordBits) {
            int32_t zeros = std::countr_zero(v);
            // Nothing but occupied cells is left. The shifts bring in zeros from above, so the
            // count may exceed the bits that remain, hence the comparison with >=.
            if (zeros >= kWordBits - consumed) {
                consumed = kWordBits;
                run = 0;
                break;
            }
            v >>= zeros;
            consumed += zeros;
            int32_t ones = std::countr_one(v);
            // The run touches the top bit and may go on in the next word, so it is carried in run
            // instead of being measured now.
            if (consumed + ones >= kWordBits) {
                run = kWordBits - consumed; // open at the word's end
                consumed = kWordBits;
                break;
            }
            longestRun = std::max(longestRun, ones);
            v >>= ones;
            consumed += ones;
        }
    }
    // A run that reaches the end of the last word has not been compared yet.
    longestRun = std::max(longestRun, run);
}

int64_t aGrid::count_free_all() const {
    if (bits_ == nullptr)
        return 0;
    int64_t n = 0;
    size_t words = static_cast<size_t>(rowWords_) * static_cast<size_t>(height_);
    for (size_t i = 0; i < words; ++i)
        n += std::popcount(bits_[i]);
    return n;
}

// Reads 64 bits starting at any bit position of a row, with zeros for positions before or after
// the source. This lets apply_bits work on whole target words whatever the alignment.
aGrid::Word aGrid::load_bits(const Word* src, int32_t srcWords, int64_t pos) {
    if (pos <= -kWordBits)
        return 0;
    // Bit 0 of the source has to land at bit -pos of the result; pos is between -63 and -1 here,
    // so the shift is valid.
    if (pos < 0)
        return load_bits(src, srcWords, 0) << (-pos);
    int64_t w = pos >> 6;
    int32_t s = static_cast<int32_t>(pos & 63);
    if (w >= srcWords)
        return 0;
    Word v = src[w] >> s;
    // Position 70 takes the upper 58 bits of word 1 and fills the top 6 from word 2. With s = 0
    // the word is complete, and a shift by 64 would be undefined.
    if (s != 0 && w + 1 < srcWords)
        v |= src[w + 1] << (kWordBits - s);
    return v;
}

// Lays source bits sx0 to sx1 on row y from column tx0: op 1 sets the target bits where a taken
// bit is 1, any other op clears them, and bits not taken leave the target alone. invert takes the
// zero bits instead. The return value counts the taken bits of the whole source range, including
// those that fall outside the grid.
int32_t aGrid::apply_bits(int32_t y, int32_t tx0, const Word* src, int32_t srcWords, int32_t sx0,
                          int32_t sx1, bool invert, int op) {
    if (sx0 > sx1)
        return 0;
    int32_t counted = 0;
    // Count the taken source bits over the whole source range.
    for (int64_t p = sx0; p <= sx1; p += kWordBits) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(kWordBits, sx1 - p + 1));
        Word v = load_bits(src, srcWords, p);
        if (invert)
            v = ~v;
        // Applied after the inversion, which would otherwise turn the bits beyond sx1 into ones
        // and count them.
        if (n < kWordBits)
            v &= (Word{1} << n) - 1;
        counted += std::popcount(v);
    }
    if (bits_ == nullptr || y < 0 || y >= height_)
        return counted;
    // Target columns that exist.
    int64_t tEnd = static_cast<int64_t>(tx0) + (sx1 - sx0);
    int64_t t0 = std::max<int64_t>(tx0, 0);
    int64_t t1 = std::min<int64_t>(tEnd, width_ - 1);
    if (t0 > t1)
        return counted;
    Word* r = row(y);
    // With tx0 = -3 and source bits 0 to 9, the target columns are 0 to 6 and delta is 3, so
    // column 0 takes source bit 3.
    int64_t delta = static_cast<int64_t>(sx0) - tx0; // source position = target column + delta
    for (int64_t w = t0 >> 6; w <= (t1 >> 6); ++w) {
        int32_t lo = w == (t0 >> 6) ? static_cast<int32_t>(t0 & 63) : 0;
        int32_t hi = w == (t1 >> 6) ? static_cast<int32_t>(t1 & 63) : 63;
        // The position can be negative for the first word when tx0 is not on a word border;
        // load_bits supplies zeros there and the mask below removes them, also after inversion.
        Word v = load_bits(src, srcWords, w * kWordBits + delta);
        if (invert)
            v = ~v;
        v &= bits_between(lo, hi);
        if (op == 1)
            r[w] |= v;
        else
            r[w] &= ~v;
    }
    return counted;
}

// Replaces any earlier storage with a new grid, so all cells start occupied. The cast assigns the
// aGrid base alone; width and height are the sizes of this grid itself and are not divided by the
// scale.
void aScaledGrid::init(int32_t width, int32_t height, int32_t scale) {
    static_cast<aGrid&>(*this) = aGrid(width, height);
    // A scale below 1 would divide by zero; the engine's coarse scale is at least 1.
    scale_ = scale < 1 ? 1 : scale;
}
