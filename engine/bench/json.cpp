// The JSON reader: recursive descent over the text with line and column in its errors.
#include "engine/bench/json.h"

#include <charconv>
#include <string>
#include <system_error>

namespace json {

namespace {

// Turns JSON text into a tree of Value nodes and looks members up in it. Parse runs a Parser over
// the text, where value picks a branch from the first character and object and array call it again
// for what they hold. The routines share one read position that only moves forward, and each one
// starts on the first character of its construct. The first failure records its message and
// returns false up through every caller. Nesting is capped so that hostile or broken input cannot
// exhaust the call stack.
constexpr int kMaxDepth = 200;

// Holds a view of the text, not a copy, so the text must outlive the parser. An instance serves
// one document, since neither the position nor the error is ever reset.
class Parser {
  public:
    explicit Parser(std::string_view text) : s_(text) {}

    // Accepts exactly one value with optional whitespace around it; empty text fails with "a value
    // is missing".
    bool document(Value& out) {
        skip();
        if (!value(out, 0))
            return false;
        skip();
        if (pos_ != s_.size())
            return fail("text after the value");
        return true;
    }

    std::string error() const { return error_; }

  private:
    bool fail(const std::string& what) {
        if (!error_.empty())
            return false;
        int line = 1, column = 1;
        for (size_t i = 0; i < pos_ && i < s_.size(); ++i) {
            if (s_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        error_ =
            "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
        return false;
    }

    // May stop at the end of the text, so callers test pos_ before reading a character.
    void skip() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    // Checks only the word itself; in "truex" the x is left for the caller to reject. A word cut
    // short by the end of the text simply compares unequal.
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word)
            return fail("unknown word");
        pos_ += word.size();
        return true;
    }

    bool value(Value& out, int depth) {
        // The outermost value has depth 0, so 201 nested arrays still parse and a value inside the
        // innermost one fails.
        if (depth > kMaxDepth)
            return fail("values nested too deep");
        if (pos_ >= s_.size())
            return fail("a value is missing");
        const char c = s_[pos_];
        // Clears whatever the caller's Value held; the null branch adds nothing to this default
        // state, and string relies on the empty text because it appends.
        out = Value{};
        switch (c) {
        case '{':
            return object(out, depth);
        case '[':
            return array(out, depth);
        case '"':
            out.kind = Value::Kind::String;
            return string(out.text);
        case 't':
            out.kind = Value::Kind::Bool;
            out.boolean = true;
            return literal("true");
        case 'f':
            out.kind = Value::Kind::Bool;
            return literal("false");
        case 'n':
            return literal("null");
        default:
            if (c == '-' || (c >= '0' && c <= '9'))
                return number(out);
            return fail("unexpected character");
        }
    }

    bool object(Value& out, int depth) {
        out.kind = Value::Kind::Object;
        ++pos_; // {
        skip();
        if (pos_ < s_.size() && s_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            // A comma leads back here, so a name must follow it and {"a":1,} fails.
            skip();
            if (pos_ >= s_.size() || s_[pos_] != '"')
                return fail("a member name is missing");
            std::string name;
            if (!string(name))
                return false;
            skip();
            if (pos_ >= s_.size() || s_[pos_] != ':')
                return fail("':' is missing");
            ++pos_;
            skip();
            Value v;
            if (!value(v, depth + 1))
                return false;
            // Duplicate names are all kept in text order; find then returns the first.
            out.members.emplace_back(std::move(name), std::move(v));
            skip();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return fail("',' or '}' is missing");
        }
    }

    bool array(Value& out, int depth) {
        out.kind = Value::Kind::Array;
        ++pos_; // [
        skip();
        if (pos_ < s_.size() && s_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            skip();
            Value v;
            // After a comma this meets the ']' of [1,] and fails with "unexpected character".
            if (!value(v, depth + 1))
                return false;
            out.items.push_back(std::move(v));
            skip();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return fail("',' or ']' is missing");
        }
    }

    // Appends a code point as one to four UTF-8 bytes, the lead byte giving the length and each
    // later byte carrying six bits. 0xE9 becomes C3 A9.
    static void put_utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Reads four hex digits, most significant first, so 00E9 gives 0xE9. The caller has already
    // consumed the backslash and the u.
    bool hex4(unsigned& cp) {
        if (pos_ + 4 > s_.size())
            return fail("a \\u escape is cut short");
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = s_[pos_++];
            cp <<= 4;
            if (h >= '0' && h <= '9')
                cp |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                cp |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                cp |= static_cast<unsigned>(h - 'A' + 10);
            else
                return fail("a \\u escape holds a non-hex digit");
        }
        return true;
    }

    bool string(std::string& out) {
        ++pos_; // "
        for (;;) {
            if (pos_ >= s_.size())
                return fail("a string is not closed");
            const char c = s_[pos_++];
            if (c == '"')
                return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed and be
            // refused here; instead they are copied unchanged.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size())
                return fail("a string is not closed");
            const char e = s_[pos_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned cp = 0;
                if (!hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp < 0xDC00) { // a surrogate pair
                    unsigned low = 0;
                    if (s_.substr(pos_, 2) != "\\u")
                        return fail("a lone surrogate");
                    pos_ += 2;
                    if (!hex4(low) || low < 0xDC00 || low >= 0xE000)
                        return fail("a lone surrogate");
                    // Each half carries ten bits above 0x10000: D83D and DE00 give 0x10000 +
                    // 0xF400 + 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    return fail("a lone surrogate");
                }
                put_utf8(out, cp);
                break;
            }
            default:
                return fail("an unknown escape");
            }
        }
    }

    // Scans the JSON number grammar first, then converts exactly the scanned span, so forms that
    // from_chars alone would take, such as "inf" or "1.", never reach it.
    bool number(Value& out) {
        const size_t start = pos_;
        auto digits = [&] {
            const size_t from = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
                ++pos_;
            return pos_ > from;
        };
        if (s_[pos_] == '-')
            ++pos_;
        // A leading zero stands alone: "012" ends after the 0 and the caller rejects the 12.
        if (pos_ < s_.size() && s_[pos_] == '0')
            ++pos_;
        else if (!digits())
            return fail("a number without digits");
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (!digits())
                return fail("a number without digits after '.'");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-'))
                ++pos_;
            if (!digits())
                return fail("a number without exponent digits");
        }
        // from_chars reads the C form whatever the process's locale.
        out.kind = Value::Kind::Number;
        const char* first = s_.data() + start;
        const char* last = s_.data() + pos_;
        if (*first == '-' && last - first > 1) {
            const auto r = std::from_chars(first + 1, last, out.number);
            if (r.ec != std::errc() || r.ptr != last)
                return fail("a number out of range");
            out.number = -out.number;
            return true;
        }
        const auto r = std::from_chars(first, last, out.number);
        // A value too large to represent, such as 1e99999, is an error rather than infinity.
        if (r.ec != std::errc() || r.ptr != last)
            return fail("a number out of range");
        return true;
    }

    std::string_view s_;
    // Never exceeds s_.size(), which the substr calls need in order not to throw.
    size_t pos_ = 0;
    std::string error_;
};

} // namespace

// Linear search; the result points into members, so it is valid only while this Value lives and
// its members are unchanged. A value that is not an object gives nullptr, just like an absent
// name.
const Value* Value::find(std::string_view name) const {
    if (kind != Kind::Object)
        return nullptr;
    for (const auto& [key, value] : members)
        if (key == name)
            return &value;
    return nullptr;
}

// On failure out may hold the part parsed so far; on success error is left untouched.
bool Parse(std::string_view text, Value& out, std::string& error) {
    Parser parser(text);
    if (!parser.document(out)) {
        error = parser.error();
        return false;
    }
    return true;
}

} // namespace json
