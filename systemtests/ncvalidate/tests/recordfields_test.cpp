// The one list of the interpreter's record fields (recordfields.h) places every field of every
// record layout its headers declare, once, as the layouts lay them out: a field the records gain
// is compared or left out with its reason before the comparison can pass it by.
#include "systemtests/ncvalidate/recordfields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using ncvalidate::RecordField;
using ncvalidate::RecordLayout;

std::string readSource(const std::string& path) {
    std::ifstream in(std::string(NST_SOURCE_DIR) + "/" + path);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The member declarations of a struct body, split at the commas between declarators (none stands
// inside template arguments or braces of these headers' members).
std::vector<std::string> declarators(const std::string& statement) {
    std::vector<std::string> out;
    std::string piece;
    int depth = 0;
    for (const char c : statement) {
        if (c == '<' || c == '{' || c == '(')
            ++depth;
        if (c == '>' || c == '}' || c == ')')
            --depth;
        if (c == ',' && depth == 0) {
            out.push_back(piece);
            piece.clear();
            continue;
        }
        piece.push_back(c);
    }
    out.push_back(piece);
    return out;
}

// The name a declarator declares: the last word before its array bounds or its initialiser.
std::string declaredName(std::string piece) {
    piece = piece.substr(0, piece.find_first_of("[={"));
    static const std::regex last(R"((\w+)\s*$)");
    std::smatch m;
    return std::regex_search(piece, m, last) ? m[1].str() : std::string();
}

// The structs a header declares and their data members, read from its text: each "struct Name {"
// up to its "};", every declarator of every member declaration (functions, static and type
// members left out).
std::map<std::string, std::vector<std::string>> declaredFields(const std::string& path) {
    std::map<std::string, std::vector<std::string>> out;
    std::istringstream in(readSource(path));
    static const std::regex opening(R"(^struct (\w+) \{)");
    std::string current, statement;
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find("//"));
        std::smatch m;
        if (current.empty()) {
            if (std::regex_search(line, m, opening)) {
                current = m[1].str();
                out[current];
                statement.clear();
            }
            continue;
        }
        if (line.rfind("};", 0) == 0) {
            current.clear();
            continue;
        }
        statement += line + " ";
        if (line.find(';') == std::string::npos)
            continue;
        const std::string s = statement;
        statement.clear();
        if (s.find('(') != std::string::npos || s.find("static ") != std::string::npos ||
            s.find("using ") != std::string::npos)
            continue;
        for (const std::string& piece : declarators(s.substr(0, s.rfind(';'))))
            if (const std::string name = declaredName(piece); !name.empty())
                out[current].push_back(name);
    }
    return out;
}

std::vector<RecordField> fieldsOf(const std::string& layout) {
    std::vector<RecordField> out;
    for (const RecordField& f : ncvalidate::RecordFields())
        if (layout == f.layout)
            out.push_back(f);
    return out;
}

// Every struct of the record header is a layout of the list (its other headers give one struct
// each), and each layout's declared members are the list's fields for it, each with its reason.
TEST(RecordFields, EveryDeclaredFieldIsComparedOrLeftOutWithItsReason) {
    std::map<std::string, std::map<std::string, std::vector<std::string>>> headers;
    for (const RecordLayout& layout : ncvalidate::RecordLayouts())
        if (!headers.count(layout.header))
            headers[layout.header] = declaredFields(layout.header);
    const auto& records = headers.at("ncshape/core/commandrecord.h");
    ASSERT_FALSE(records.empty());
    for (const auto& [name, fields] : records) {
        const auto& layouts = ncvalidate::RecordLayouts();
        EXPECT_TRUE(std::any_of(layouts.begin(), layouts.end(),
                                [&](const RecordLayout& l) { return name == l.name; }))
            << name << " of commandrecord.h: a record layout the list does not place";
    }
    for (const RecordLayout& layout : ncvalidate::RecordLayouts()) {
        SCOPED_TRACE(layout.name);
        const auto& declared = headers.at(layout.header);
        const auto it = declared.find(layout.name);
        ASSERT_NE(it, declared.end()) << layout.header;
        std::set<std::string> listed;
        for (const RecordField& f : fieldsOf(layout.name)) {
            EXPECT_TRUE(listed.insert(f.field).second) << f.field << " listed twice";
            EXPECT_FALSE(std::string(f.what).empty())
                << f.field << ": compared as what, or why not";
        }
        EXPECT_EQ(listed, std::set<std::string>(it->second.begin(), it->second.end()))
            << "each field of " << layout.name << " is compared or left out with its reason";
    }
}

// The listed fields lie end to end over each layout (a packed record without a gap, a plain one
// with the padding its alignment asks), so that none is hidden between two others.
TEST(RecordFields, TheFieldsCoverEachLayout) {
    for (const RecordLayout& layout : ncvalidate::RecordLayouts()) {
        SCOPED_TRACE(layout.name);
        std::vector<RecordField> fields = fieldsOf(layout.name);
        ASSERT_FALSE(fields.empty());
        std::sort(fields.begin(), fields.end(),
                  [](const RecordField& a, const RecordField& b) { return a.offset < b.offset; });
        const bool packed = layout.align == 1;
        const auto aligned = [packed](std::size_t at, std::size_t align) {
            return packed ? at : (at + align - 1) / align * align;
        };
        std::size_t at = 0;
        for (const RecordField& f : fields) {
            EXPECT_EQ(f.offset, aligned(at, f.align)) << f.field;
            at = f.offset + f.size;
        }
        EXPECT_EQ(aligned(at, layout.align), layout.size);
    }
}

} // namespace
