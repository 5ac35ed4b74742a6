// The interpreter's dispatch against what the round trip runs. The statements are taken from the
// interpreter's own tables (ncshape/gcodes.h: the G codes with a handler, the M codes it acts on,
// the command words of a block), in each section of a part program (the punched lines, the laser
// head's lines). Every one of them must be written by the generator's fixed seeds or be held by a
// refused row of statements.txt, and every one must stand in some row of statements.txt, so
// that no statement the controller reads goes through the converter untried.
#include "systemtests/roundtrip/partgen.h"

#include "ncshape/gcodes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

enum class Section { Punch, Laser };

const char* sectionName(Section s) {
    return s == Section::Punch ? "punched section" : "laser section";
}

const char* wordName(NcCommandWord w) {
    switch (w) {
    case NcCommandWord::T:
        return "T";
    case NcCommandWord::S:
        return "S";
    case NcCommandWord::ModalMove:
        return "a block without a G word";
    case NcCommandWord::C:
        return "C";
    case NcCommandWord::E:
        return "E";
    case NcCommandWord::U:
        return "U";
    case NcCommandWord::V:
        return "V";
    case NcCommandWord::W:
        return "W";
    case NcCommandWord::A:
        return "A";
    case NcCommandWord::B:
        return "B";
    case NcCommandWord::None:
    case NcCommandWord::G:
    case NcCommandWord::M:
        break;
    }
    return "";
}

std::string codeName(char letter, int code) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d", letter, code);
    return text;
}

// The highest G or M code the tables are asked about: the controller's codes have three digits.
constexpr int kHighestCode = 999;

// The statements of the dispatch, by name: each G code with a handler, each M code the
// interpreter acts on, each command word other than G and M.
std::vector<std::string> dispatchStatements() {
    std::vector<std::string> names;
    for (int code = 0; code <= kHighestCode; ++code)
        if (NcGCodeOf(code).handler != NcGHandler::Nothing)
            names.push_back(codeName('G', code));
    for (int code = 0; code <= kHighestCode; ++code)
        if (NcMCodeOf(code) != NcMAction::Nothing)
            names.push_back(codeName('M', code));
    std::set<NcCommandWord> words;
    for (char c = 'A'; c <= 'Z'; ++c) {
        const NcCommandWord w = NcCommandWordOf(c);
        if (*wordName(w) != '\0' && words.insert(w).second)
            names.push_back(wordName(w));
    }
    return names;
}

// A number's end as the tokenizer reads it: a letter, a parenthesis or the end of the block.
std::size_t numberEnd(const std::string& b, std::size_t i) {
    while (i < b.size() && !std::isalpha(static_cast<unsigned char>(b[i])) && b[i] != '(' &&
           b[i] != ')')
        ++i;
    return i;
}

int numberAt(const std::string& b, std::size_t from, std::size_t to) {
    int value = 0;
    for (std::size_t i = from; i < to && value < 100000; ++i)
        if (std::isdigit(static_cast<unsigned char>(b[i])))
            value = value * 10 + (b[i] - '0');
    return value;
}

// The statement a block gives, named as dispatchStatements() names it: its command word after
// the words the tokenizer passes over (blanks, comments, block delete, N, O). Empty for a block
// that commands nothing the dispatch knows.
std::string statementOf(const std::string& b) {
    std::size_t i = 0;
    for (;;) {
        if (i >= b.size())
            return "";
        const char c = b[i];
        if (c == ' ' || c == '\t' || c == '/') {
            ++i;
        } else if (c == '(') {
            const std::size_t close = b.find(')', i);
            if (close == std::string::npos)
                return "";
            i = close + 1;
        } else if (c == 'N' || c == 'O') {
            i = numberEnd(b, i + 1);
        } else {
            break;
        }
    }
    const NcCommandWord w = NcCommandWordOf(b[i]);
    if (w == NcCommandWord::G || w == NcCommandWord::M) {
        const int code = numberAt(b, i + 1, numberEnd(b, i + 1));
        const bool known = w == NcCommandWord::G ? NcGCodeOf(code).handler != NcGHandler::Nothing
                                                 : NcMCodeOf(code) != NcMAction::Nothing;
        return known ? codeName(b[i], code) : "";
    }
    return wordName(w);
}

using Held = std::map<Section, std::set<std::string>>;

// The statements of a row by section. A sub-program's lines count in the section that calls it.
void addStatements(const roundtrip::Row& row, Held& held) {
    for (const auto& [section, lines] :
         {std::pair{Section::Punch, &row.punch}, std::pair{Section::Laser, &row.laser}}) {
        bool calls = false;
        for (const std::string& l : *lines) {
            const std::string s = statementOf(l);
            calls = calls || s == "M96" || s == "M98";
            if (!s.empty())
                held[section].insert(s);
        }
        if (calls)
            for (const auto& sub : row.subprograms)
                for (const std::string& l : sub.second)
                    if (const std::string s = statementOf(l); !s.empty())
                        held[section].insert(s);
    }
}

std::vector<roundtrip::Row> tableRows() {
    const std::string path = std::string(NST_SOURCE_DIR) + "/systemtests/roundtrip/statements.txt";
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return roundtrip::ReadTable(in, path);
}

struct NotGeneratedYet {
    Section section;
    const char* statement;
    const char* reason;
};

// The statements the fixed seeds do not write yet, though the controller reads them in that
// section: each with what stands in the way. A statement the generator comes to write leaves
// the list (the test says so). None is left: every statement is written or refused.
const std::vector<NotGeneratedYet> kNotGeneratedYet = {};

// The interpreter's statements are found and named: a table that lost its entries would leave
// the tests below nothing to ask.
TEST(Dispatch, TheStatementsComeFromTheInterpretersTables) {
    const std::vector<std::string> names = dispatchStatements();
    const std::set<std::string> all(names.begin(), names.end());
    for (const char* name : {"G00", "G01", "G111", "G137", "G92", "M100", "M104", "M12", "M111",
                             "T", "a block without a G word", "E", "W", "B"})
        EXPECT_EQ(all.count(name), 1u) << name;
    EXPECT_EQ(all.count("G04"), 0u) << "a code without a handler";
    EXPECT_EQ(all.count("M05"), 0u);
    // A block's statement as the tokenizer finds it.
    const std::pair<const char*, const char*> blocks[] = {
        {"G01 X10.", "G01"},
        {"N10 G1X10.", "G01"},
        {"/ (a comment) G111 X1. I2.", "G111"},
        {"O1234 M104", "M104"},
        {"X10. Y5. T2", "a block without a G word"},
        {"G04 X1.", ""},
        {"(no close G01", ""},
        {"T3", "T"},
        {"M5", ""},
    };
    for (const auto& [block, statement] : blocks)
        EXPECT_EQ(statementOf(block), statement) << block;
}

// Every statement the interpreter reads, in each section, is written by the fixed seeds of the
// generator or refused by a row of the table; what neither does yet stands in kNotGeneratedYet
// with its reason.
TEST(Dispatch, EveryStatementTheInterpreterReadsIsGeneratedOrRefused) {
    Held generated, refused;
    for (std::uint64_t seed = 1; seed <= partgen::kFixedSeeds; ++seed)
        addStatements(partgen::Generate(seed), generated);
    for (const roundtrip::Row& row : tableRows())
        if (!row.refused.empty())
            addStatements(row, refused);
    const std::vector<std::string> names = dispatchStatements();
    const std::set<std::string> all(names.begin(), names.end());
    std::map<std::pair<Section, std::string>, const char*> listed;
    for (const NotGeneratedYet& n : kNotGeneratedYet) {
        EXPECT_EQ(all.count(n.statement), 1u)
            << "kNotGeneratedYet names " << n.statement << ", which the interpreter does not read";
        EXPECT_TRUE(listed.emplace(std::pair{n.section, std::string(n.statement)}, n.reason).second)
            << n.statement << " twice in kNotGeneratedYet";
    }
    for (const Section section : {Section::Punch, Section::Laser})
        for (const std::string& name : names) {
            const bool covered = generated[section].count(name) || refused[section].count(name);
            const auto l = listed.find({section, name});
            if (l == listed.end())
                EXPECT_TRUE(covered) << name << " in the " << sectionName(section)
                                     << ": neither the fixed seeds write it nor a refused row "
                                        "holds it";
            else
                EXPECT_FALSE(covered) << name << " in the " << sectionName(section)
                                      << " is written or refused now: take it off "
                                         "kNotGeneratedYet (\""
                                      << l->second << "\")";
        }
}

// Every statement the interpreter reads, in each section, stands in some row of the table: the
// round trip runs every row, so the converter either carries it as the controller reads it or
// refuses it, and drops nothing unseen.
TEST(Dispatch, TheConverterDropsNothing) {
    Held held;
    for (const roundtrip::Row& row : tableRows())
        addStatements(row, held);
    for (const Section section : {Section::Punch, Section::Laser})
        for (const std::string& name : dispatchStatements())
            EXPECT_TRUE(held[section].count(name))
                << name << " in the " << sectionName(section) << ": no row of statements.txt";
}

} // namespace
