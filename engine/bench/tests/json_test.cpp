// The JSON reader of the benchmark instances: values, escapes and numbers, and the faults it
// refuses with their place in the text.
#include "engine/bench/json.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

// Blanks before and after the outer object are part of the test: they must be skipped and not
// taken for text after the value.
TEST(Json, ReadsEveryKindOfValue) {
    json::Value v;
    std::string error;
    ASSERT_TRUE(json::Parse(R"( {"name": "shapes0", "items": [1, -2.5e2, 0.125, true, false, null,
                              {"a": []}], "empty": {}} )",
                            v, error))
        << error;
    ASSERT_TRUE(v.isObject());
    // find gives null for an absent name, so it is asserted before the pointer is used.
    ASSERT_NE(v.find("name"), nullptr);
    EXPECT_EQ(v.find("name")->text, "shapes0");
    const json::Value* items = v.find("items");
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->items.size(), 7u);
    EXPECT_EQ(items->items[0].number, 1.0);
    EXPECT_EQ(items->items[1].number, -250.0);
    EXPECT_EQ(items->items[2].number, 0.125);
    EXPECT_TRUE(items->items[3].boolean);
    // For false the kind is compared, since a false boolean alone would not tell it from another
    // kind of value.
    EXPECT_EQ(items->items[4].kind, json::Value::Kind::Bool);
    EXPECT_EQ(items->items[5].kind, json::Value::Kind::Null);
    EXPECT_TRUE(items->items[6].find("a")->isArray());
    EXPECT_TRUE(v.find("empty")->members.empty());
    EXPECT_EQ(v.find("missing"), nullptr);
    EXPECT_EQ(items->find("a"), nullptr); // an array has no members
}

// The surrogate pair d83d, de00 joins into the single code point 1F600 and becomes four UTF-8
// bytes, while 00e9 becomes two.
TEST(Json, Escapes) {
    json::Value v;
    std::string error;
    ASSERT_TRUE(json::Parse(R"("a\"b\\c\/d\n\t\u00e9\ud83d\ude00")", v, error)) << error;
    EXPECT_EQ(v.text, "a\"b\\c/d\n\t\xc3\xa9\xf0\x9f\x98\x80");
}

TEST(Json, NumbersIgnoreTheLocale) {
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    json::Value v;
    std::string error;
    const bool parsed = json::Parse("[40.004, 1e-3]", v, error);
    // Restored before any assertion, as a failing ASSERT leaves the function and later tests would
    // run with a decimal comma.
    std::setlocale(LC_NUMERIC, old.c_str());
    // Elsewhere a missing locale only weakens the test; under CI it fails.
    if (!comma && std::getenv("CI") != nullptr)
        FAIL() << "the comma-decimal locale de_DE.UTF-8 is missing";
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(v.items[0].number, 40.004);
    EXPECT_EQ(v.items[1].number, 0.001);
}

// Positions count from 1 and point at the offending character, or just past the end: "[1, 2" has
// five characters and reports column 6. In "[01]" the zero is already a whole number, so the 1
// after it is the fault. The 300 brackets are balanced and fail on depth alone.
TEST(Json, RefusesBrokenTexts) {
    struct Row {
        std::string text;
        std::string error;
    };
    const std::vector<Row> rows = {
        {"", "line 1, column 1: a value is missing"},
        {"{\"a\" 1}", "line 1, column 6: ':' is missing"},
        {"[1, 2", "line 1, column 6: ',' or ']' is missing"},
        {"{\"a\": 1,\n \"b\"}", "line 2, column 5: ':' is missing"},
        {"[01]", "',' or ']' is missing"},
        {"[1.]", "a number without digits after '.'"},
        {"-", "a number without digits"},
        {"\"abc", "a string is not closed"},
        {"\"a\nb\"", "a control character in a string"},
        {"\"\\x\"", "an unknown escape"},
        {"\"\\udc00\"", "a lone surrogate"},
        {"tru", "unknown word"},
        {"[1] 2", "text after the value"},
        {"1e999", "a number out of range"},
        {std::string(300, '[') + std::string(300, ']'), "values nested too deep"},
    };
    for (const Row& r : rows) {
        json::Value v;
        std::string error;
        EXPECT_FALSE(json::Parse(r.text, v, error)) << r.text;
        EXPECT_NE(error.find(r.error), std::string::npos) << r.text << " gave: " << error;
    }
}

} // namespace
