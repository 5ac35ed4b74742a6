// The JRW cell's parameter file: read, written, and its two units kept in step.
#include "outside/cellparam/jrwparams.h"

#include "datalib/nsformat.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace cellparam {

namespace {

// Loads the cell's parameters as inch and metric pairs, lets a caller edit one unit, and stores
// both again. ReadJrwParameters splits the lines into tokens and fills a local record that reaches
// the caller only when the checks pass. ValuesOf hands out one unit's side; SetValues takes it
// back and converts just the values that differ. WriteJrwParameters prints both sides in the order
// the reader expects, so the two must change together.
constexpr double kMillimetresPerInch = 25.4;
constexpr double kKilogramsPerPound = 0.45359237;

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    // A blank text has to leave here, because substr throws when its start is npos.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::vector<std::string> tokensOf(const std::string& line) {
    std::vector<std::string> tokens;
    std::string token;
    // The added blank flushes the last token. Separators in a row give no empty token, so "120.0,
    // 60.0" yields two tokens.
    for (char c : line + " ") {
        if (c == ',' || c == ' ' || c == '\t' || c == '\r') {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    return tokens;
}

// A number in the C locale, the whole token.
bool realOf(const std::string& token, double& value) {
    // For an empty string strtod leaves `end` on the terminator, so the test below would accept it
    // as 0.
    if (token.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    // "20.0x" stops at the x and is refused; isfinite refuses "inf", "nan" and an overflow such as
    // "1e999".
    return *end == '\0' && std::isfinite(value);
}

bool changed(double before, double after) {
    return std::fabs(before - after) > 1e-9;
}

// The value of unit `metric` set, and the other unit's converted when it changed.
void setPair(double (&pair)[2], int metric, double value, double factor) {
    const int unit = metric ? 1 : 0;
    // Without this return, storing an untouched 2000 kg would turn a 4400 lb line into 4409.245.
    if (!changed(pair[unit], value))
        return;
    pair[unit] = value;
    // The factor is metric units per inch-line unit: 100 inches become 2540 mm, and 762 mm become
    // 30 inches.
    pair[1 - unit] = metric ? value / factor : value * factor;
}

} // namespace

bool ReadJrwParameters(const std::string& path, JrwParameters& out, std::string& error) {
    FILE* f = textfile::open(path, "r");
    if (!f) {
        error = "File open error\n" + path;
        return false;
    }
    std::vector<std::string> lines;
    std::string line;
    while (textfile::readLineWithoutLf(f, line))
        if (!trimmed(line).empty())
            lines.push_back(trimmed(line));
    std::fclose(f);

    JrwParameters p;
    // Lines 1-6: (table X, table Y) inch and metric, stack height inch and metric, pallet load
    // inch and metric; line 7 the count of the material lines.
    double* const values[6][2] = {{&p.tableX[0], &p.tableY[0]}, {&p.tableX[1], &p.tableY[1]},
                                  {&p.stackHeight[0], nullptr}, {&p.stackHeight[1], nullptr},
                                  {&p.palletLoad[0], nullptr},  {&p.palletLoad[1], nullptr}};
    // Takes the index from 0 and reports it from 1, counting only the lines that are not blank.
    const auto bad = [&](std::size_t n) {
        error = NsFormat("Invalid value in line %d of the JRW parameter file\n%s",
                         static_cast<int>(n + 1), path.c_str());
        return false;
    };
    for (std::size_t n = 0; n < 6; ++n) {
        if (n >= lines.size())
            return bad(n);
        // Tokens beyond those the table above asks for are ignored.
        const std::vector<std::string> tokens = tokensOf(lines[n]);
        for (int k = 0; k < 2; ++k)
            if (values[n][k] && (static_cast<int>(tokens.size()) <= k ||
                                 !realOf(tokens[static_cast<std::size_t>(k)], *values[n][k])))
                return bad(n);
    }
    double count = 0;
    const std::vector<std::string> countTokens =
        lines.size() > 6 ? tokensOf(lines[6]) : std::vector<std::string>{};
    if (countTokens.empty() || !realOf(countTokens[0], count) || count < 0 ||
        count != std::floor(count) || lines.size() < 7 + static_cast<std::size_t>(count))
        return bad(6);
    // The size check above keeps this range inside `lines`; lines after the counted ones are
    // dropped.
    p.materials.assign(lines.begin() + 7, lines.begin() + 7 + static_cast<std::ptrdiff_t>(count));
    // Assigned last, so a refused file leaves the caller's record as it was.
    out = p;
    return true;
}

bool WriteJrwParameters(const std::string& path, const JrwParameters& p, std::string& error) {
    textfile::Replacement file;
    // Once a step fails, `ok` skips the later prints, so `f` is not used after a failed begin.
    bool ok = file.begin(path, "w");
    FILE* f = file.file();
    for (int unit = 0; ok && unit < 2; ++unit)
        ok = std::fprintf(f, "%s, %s\n", FormatValue(p.tableX[unit]).c_str(),
                          FormatValue(p.tableY[unit]).c_str()) >= 0;
    for (const double* pair : {p.stackHeight, p.palletLoad})
        for (int unit = 0; ok && unit < 2; ++unit)
            ok = std::fprintf(f, "%s\n", FormatValue(pair[unit]).c_str()) >= 0;
    ok = ok && std::fprintf(f, "%d\n", static_cast<int>(p.materials.size())) >= 0;
    for (const std::string& material : p.materials)
        ok = ok && std::fprintf(f, "%s\n", material.c_str()) >= 0;
    // Commits only after every print succeeded.
    if (ok && file.commit())
        return true;
    error = "Fail to write file " + path + "\n" + std::strerror(errno);
    return false;
}

UnitValues ValuesOf(const JrwParameters& p, int metric) {
    const int unit = metric ? 1 : 0;
    // Filled by position, so the order must match the fields of UnitValues.
    return UnitValues{p.tableX[unit], p.tableY[unit], p.stackHeight[unit], p.palletLoad[unit]};
}

void SetValues(JrwParameters& p, int metric, const UnitValues& v) {
    setPair(p.tableX, metric, v.tableX, kMillimetresPerInch);
    setPair(p.tableY, metric, v.tableY, kMillimetresPerInch);
    setPair(p.stackHeight, metric, v.stackHeight, kMillimetresPerInch);
    setPair(p.palletLoad, metric, v.palletLoad, kKilogramsPerPound);
}

std::string FormatValue(double value) {
    std::string text = NsFormat("%.3f", value);
    // Keeps one digit after the point: "120.000" becomes "120.0".
    while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.')
        text.pop_back();
    return text;
}

} // namespace cellparam
