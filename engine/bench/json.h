// A small JSON reader for the nesting instances of the benchmark: the whole text into a tree of
// values (objects keep their members in file order).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json {

class Value {
  public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<Value> items;                           // an array's values
    std::vector<std::pair<std::string, Value>> members; // an object's members

    bool isNumber() const { return kind == Kind::Number; }
    bool isString() const { return kind == Kind::String; }
    bool isArray() const { return kind == Kind::Array; }
    bool isObject() const { return kind == Kind::Object; }
    // The first member of that name, or nullptr (also when this is not an object).
    const Value* find(std::string_view name) const;
};

// Parses a whole text (white space around the value allowed, nothing else after it). False with
// `error` naming the line and column of the fault. Nesting deeper than 200 levels is refused.
bool Parse(std::string_view text, Value& out, std::string& error);

} // namespace json
