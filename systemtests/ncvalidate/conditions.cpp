// The rule that chooses a cut's cutting condition from the machine's tables, and the check of a
// program's cuts against it.
#include "systemtests/ncvalidate/cuts.h"

#include "datalib/nsformat.h"
#include "datalib/nsmachine.h"
#include "ncshape/core/ncshapecore.h"
#include "platform/nstsettings/nstsettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

namespace ncvalidate {
namespace {

constexpr double kRadiansPerMilliDegree = 0.000017453292522222225;

std::string trimmedField(const char* field, std::size_t width) {
    std::string text(field, strnlen(field, width));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The row of the table and the cutting size (thousandths of the unit) the generators choose a
// cut's condition by (a pattern's shapes by the shape they repeat, where the condition was written
// for the pattern or its shape); false for a cut they choose none for (a pattern after other cuts
// is cut under the condition in force).
bool rowAndSize(const Cut& c, const ConditionRule& rule, int& row, double& size) {
    // Source units: thousandths of a millimetre, ten-thousandths of an inch (then divided by 10).
    const double unit = rule.inch ? 10000.0 : 1000.0;
    const auto table = [&rule](double sourceSize) {
        return rule.inch ? std::trunc(std::trunc(sourceSize) / 10.0) : std::trunc(sourceSize);
    };
    if (c.kind == CutKind::Line) {
        row = 4;
        size = table(std::hypot(c.x1 - c.x0, c.y1 - c.y0) * unit);
        return true;
    }
    if (c.kind == CutKind::Arc) {
        row = 5;
        const double r = (std::hypot(c.x1 - c.cx, c.y1 - c.cy) * unit +
                          std::hypot(c.x0 - c.cx, c.y0 - c.cy) * unit + 1.0) *
                         0.5;
        size = table(r);
        return true;
    }
    if ((c.ofPattern && !c.passed->conditionWritten) || c.sizes.size() < 6)
        return false;
    const double i = c.sizes[0] * unit, j = c.sizes[1] * unit;
    switch (c.shapeClass) {
    case 111:
        row = c.sizes[2] != 0.0 ? 2 : 1;
        size = table(std::max(i, j));
        return true;
    case 112:
        row = 0;
        size = table(std::max(i, j));
        return true;
    case 113:
        row = 3;
        size = table(i);
        return true;
    case 114:
        row = 1;
        size = table(2.0 * i);
        return true;
    case 115:
    case 116: {
        // I is the arc's angle (thousandths of a degree in the source), R its radius.
        double angle = std::round(c.sizes[0] * 1000.0);
        if (c.shapeClass == 115 && rule.arcSlotTenths)
            angle = std::trunc(angle / 10.0);
        row = 0;
        size = table(angle * (c.sizes[3] * unit) * kRadiansPerMilliDegree);
        return true;
    }
    default:
        return false;
    }
}

// The condition a row gives a size, 0 where none fits (the generator then takes its default).
int conditionOf(const NsTl3Group& group, double size) {
    for (int k = 0; k < 6; ++k)
        if (group.values[k] >= size)
            return group.codes[k] >= 1 && group.codes[k] <= 10 ? group.codes[k] : 0;
    return 0;
}

} // namespace

ConditionRule ReadConditionRule(const std::string& programPath) {
    ConditionRule rule;
    NcToolFile file;
    if (!NcReadToolFile(NcMachineFilePath(programPath), file, [](const std::string&) {}))
        return rule;
    // Only an FS controller selects a cutting condition by its E word.
    rule.fs = NsIsFsController(file.machine);
    const NsGmtHead& head = file.head;
    rule.inch = head.unit == 'E';
    // The laser generator's tables lie under the "LASER" setting, the combination generator's
    // under "Save Punch KTV9R", each in its "\PARAM\" folder by the machine's name.
    std::string extension = programPath.substr(programPath.find_last_of('.') + 1);
    for (char& ch : extension)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const bool laser = extension == "LCD";
    rule.arcSlotTenths = laser;
    std::string folder = NstRegi_getenv(laser ? "LASER" : "Save Punch KTV9R").value_or("");
    if (folder.empty())
        return rule;
    if (folder.back() == '\\')
        folder.pop_back();
    const std::string machine = trimmedField(head.machine_name, sizeof head.machine_name);
    const std::string material =
        trimmedField(head.material, std::min<std::size_t>(10, sizeof head.material));
    if (machine.empty() || machine.find_first_of("\\/:") != std::string::npos)
        return rule;
    NsTl3Record record{};
    if (NsReadTl3Record(folder + "\\PARAM\\" + machine + ".TL3", material, head.thickness, record))
        rule.record = record;
    return rule;
}

std::vector<std::string> ConditionFaults(const std::vector<Cut>& cuts, const ConditionRule& rule,
                                         const std::vector<Cut>* expected,
                                         const std::vector<int>* matched) {
    std::vector<std::string> faults;
    if (!rule.fs)
        return faults;
    // Two readings of one cut differ by the rounding of its points to the interpreter's records
    // (0.01 mm, 0.001 inch): a size that close to one of the table's sizes may take either
    // condition.
    const double near = rule.inch ? 2.0 : 20.0;
    std::set<std::tuple<int, int>> named; // program line and condition asked
    for (std::size_t n = 0; n < cuts.size(); ++n) {
        const Cut& c = cuts[n];
        int row = 0;
        double size = 0.0;
        if (!c.beamOn || !rowAndSize(c, rule, row, size))
            continue;
        const NsTl3Group& group = rule.record.groups[row];
        std::set<int> fit;
        bool always = true;
        for (const double s : {size - near, size, size + near}) {
            const int condition = conditionOf(group, s);
            always = always && condition != 0;
            fit.insert(condition);
        }
        // Where no size of the row fits, the generator takes its default condition, which it
        // works out from the cuts before: not checked.
        if (!always)
            continue;
        const double given = c.passed->condition;
        if (!std::isnan(given) && fit.count(static_cast<int>(given)) != 0)
            continue;
        const int asked = conditionOf(group, size);
        if (!named.insert({c.line, asked}).second)
            continue;
        std::string of;
        if (expected && matched && n < matched->size() && (*matched)[n] >= 0)
            of = " of " + CutOrigin((*expected)[static_cast<std::size_t>((*matched)[n])]);
        faults.push_back(NsFormat("%s (program line %d)%s is cut under %s where the machine's "
                                  "table gives its size %.3f in row %d the condition E%d",
                                  CutText(c).c_str(), c.line, of.c_str(),
                                  std::isnan(given)
                                      ? "no cutting condition"
                                      : NsFormat("E%d", static_cast<int>(given)).c_str(),
                                  size / 1000.0, row, asked));
    }
    return faults;
}

} // namespace ncvalidate
