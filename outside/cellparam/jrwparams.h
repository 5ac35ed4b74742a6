// The JRW cell's parameter file JRWPARAM.DAT as the parameter dialog reads and writes it: each
// value twice, an inch line then a metric line (table X and Y, stack height, pallet load), the
// count of the material lines and a line per material with its specific gravity. Lines are
// read as the layout editor reads them: empty lines skipped, values separated by commas or
// blanks.
#pragma once

#include <string>
#include <vector>

namespace cellparam {

// Index 0 the inch line's value (inches, pounds), 1 the metric line's (millimetres, kilograms).
struct JrwParameters {
    double tableX[2] = {};
    double tableY[2] = {};
    double stackHeight[2] = {};
    double palletLoad[2] = {};
    // The material lines as read (blanks at both ends taken off).
    std::vector<std::string> materials;
};

// The values of one unit as the dialog edits them.
struct UnitValues {
    double tableX = 0;
    double tableY = 0;
    double stackHeight = 0;
    double palletLoad = 0;
};

// Reads the file; false with `error` the message ("File open error\n<path>", or the line that
// holds no number or too few material lines).
bool ReadJrwParameters(const std::string& path, JrwParameters& out, std::string& error);
// Writes the file whole (text, replaced at once); false with `error` the message.
bool WriteJrwParameters(const std::string& path, const JrwParameters& parameters,
                        std::string& error);

UnitValues ValuesOf(const JrwParameters& parameters, int metric);
// Takes the values of one unit; each value that changed also changes the other unit's line,
// converted (25.4 millimetres an inch, 0.45359237 kilograms a pound), so the two lines agree. A
// value left as it was keeps the other line as it is.
void SetValues(JrwParameters& parameters, int metric, const UnitValues& values);

// A value as the file holds it: at most three decimals, at least one ("120.0", "1995.806").
std::string FormatValue(double value);

} // namespace cellparam
