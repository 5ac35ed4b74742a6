// The interpreter and the converter read the words of a part program each in their own way: the
// interpreter character by character (stray punctuation passed over, 1.0 after error 3), the
// converter from its word table (a run of at most 12 digits, points and signs, the value kept
// after error 3). Where the two would read a word differently (stray punctuation in it, a number
// read only in part), the converter refuses the program, so no source differs from what the
// interpreter shows. One table shows both readings of the same words.
#include "ncshape/tests/fixture.h"

#include "prestage/unfold/unfoldsteps.h"

#include <cmath>

using nctest::NcTest;

namespace {

struct Reading {
    double value = 0;
    bool error3 = false;
    bool refused = false; // the converter refuses the program
};

Reading interpreterReading(const std::string& word, bool inch) {
    gNc.store.clear();
    gNc.error = false;
    gNc.inchNumbers = inch;
    gNc.block = word;
    gNc.cursor = 0;
    const float v = NcReadLength();
    return {v, gNc.error && gNc.store.last().errorNo == 3};
}

Reading converterReading(const std::string& word, bool inch) {
    UnfoldResetAll();
    Unfold().setup.inch = inch;
    std::string code, comment;
    UnfoldSplit(word, code, comment);
    UnfoldTokenize(code);
    if (Unfold().refused)
        return {std::nan(""), false, true};
    const UnfoldWord* x = UnfoldPresent('X');
    if (!x)
        return {std::nan(""), false};
    const double v = UnfoldLengthValue(*x);
    return {v, Unfold().status == 1 && Unfold().record.error == 3};
}

TEST_F(NcTest, InterpreterAndConverterReadingsOfOneWord) {
    ASSERT_EQ(run("G92X0.Y0.\n"), 0);
    struct Case {
        const char* word;
        bool inch;
        Reading interpreter;
        Reading converter;
    };
    const Case cases[] = {
        {"X1234", false, {12.34, false}, {12.34, false}},
        {"X1234", true, {1.234, false}, {1.234, false}},
        {"X12.34", true, {12.34, false}, {12.34, false}},
        {"X-1.5", false, {-1.5, false}, {-1.5, false}},
        {"X 7.", false, {7.0, false}, {7.0, false}}, // blanks: passed over / dropped
        {"X99999.99", false, {99999.99, false}, {99999.99, false}},
        // Stray punctuation: the interpreter passes it over; the converter's number would end
        // there, so it refuses the program.
        {"X1,5", false, {0.15, false}, {std::nan(""), false, true}},
        {"X1.2.3", false, {12.3, false}, {std::nan(""), false, true}},
        // Out of range: error 3 in both; the interpreter reads 1.0, the converter keeps the value.
        {"X100000.5", false, {1.0, true}, {100000.5, true}},
        {"X10000.", true, {1.0, true}, {10000.0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + (c.inch ? " inch" : " metric"));
        const Reading i = interpreterReading(c.word, c.inch);
        const Reading u = converterReading(c.word, c.inch);
        EXPECT_NEAR(i.value, c.interpreter.value, 1e-5 * std::max(1.0, std::fabs(i.value)));
        EXPECT_EQ(i.error3, c.interpreter.error3);
        EXPECT_EQ(u.refused, c.converter.refused);
        if (!c.converter.refused) {
            EXPECT_NEAR(u.value, c.converter.value, 1e-5 * std::max(1.0, std::fabs(u.value)));
        }
        EXPECT_EQ(u.error3, c.converter.error3);
    }
    UnfoldResetAll();
}

} // namespace
