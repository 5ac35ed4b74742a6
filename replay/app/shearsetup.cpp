// The shear program's setup head (.ZMS) and the work machine/tool file built from it.
#include "replay/app/prepare.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Turns a shear setup text into a head record, then into a work tool file. ReadShearSetupHead
// upper-cases each line and takes its first two words as key and value, so the setup may be
// written in either case. WriteShearWorkGmt lays the sheet, clamp positions and limits of that
// head over a copy of the current machine's record, which therefore has to be loaded first. The
// thickness comes from the current machine, not from the setup.
std::string upperCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool holds(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Cuts toward zero instead of rounding: 1000 with 1 / 25.4 gives 39.37 and so 39.
std::int32_t scaledTruncated(std::int32_t v, double factor) {
    return static_cast<std::int32_t>(v * factor);
}

} // namespace

// Sets xw only to true, so the caller must give it a starting value. The head is reset even when
// the file cannot be opened.
bool ReadShearSetupHead(const std::string& path, ShearSetupHead& head, bool& xw) {
    head = ShearSetupHead{};
    FILE* file = textfile::open(path, "rt");
    if (!file)
        return false;
    head.read = true;
    // The keys in the order they are tested: a line's first word names the first key it holds.
    struct Key {
        const char* name;
        std::int32_t* value;
    };
    // Keys match as substrings, so BLADE_Y_M and BLADE_Y_S must stand before BLADE_Y; otherwise
    // their values would land in bladeY.
    const Key numbers[] = {
        {"TABLE_X", &head.tableX},    {"TABLE_Y", &head.tableY},    {"PX_LIMIT", &head.pxLimit},
        {"PY_LIMIT", &head.pyLimit},  {"NX_LIMIT", &head.nxLimit},  {"NY_LIMIT", &head.nyLimit},
        {"SHEET_X", &head.sheetX},    {"SHEET_Y", &head.sheetY},    {"BLADE_Y_M", &head.bladeYM},
        {"BLADE_Y_S", &head.bladeYS}, {"BLADE_X", &head.bladeX},    {"BLADE_Y", &head.bladeY},
        {"SLIT_X", &head.slitX},      {"CLAMP_1", &head.clamps[0]}, {"CLAMP_2", &head.clamps[1]},
        {"CLAMP_3", &head.clamps[2]}, {"CLAMP_4", &head.clamps[3]},
    };
    std::string line;
    while (textfile::readLine(file, line)) {
        std::istringstream words(upperCase(line));
        std::string key, value;
        if (!(words >> key))
            continue;
        words >> value;
        if (holds(key, "VERSION")) {
            head.version = value;
        } else if (holds(key, "NEST_TYPE")) {
            head.nestType = value;
            if (holds(value, "NCT_XW"))
                xw = true;
            // An unknown type is reported but stays stored, and reading goes on.
            bool known = false;
            for (const char* type : {"ZRN", "NCT_ZRN", "KL", "BLANK", "NCT_LSHEAR", "NCT_XW"})
                known = known || holds(value, type);
            if (!known)
                disp_error("Error:\nNEST_TYPE");
        } else if (holds(key, "INCH_MM")) {
            head.inchMm = value.substr(0, 4);
        } else {
            for (const Key& k : numbers)
                if (holds(key, k.name)) {
                    *k.value = std::atoi(value.c_str());
                    break;
                }
        }
    }
    std::fclose(file);
    return true;
}

int WriteShearWorkGmt(const std::string& path, const ShearSetupHead& setup) {
    NsGmtHead head{};
    head.sheet_x = setup.sheetX;
    head.sheet_y = setup.sheetY;
    head.thickness = NsCurMachineHead().thickness;
    for (int i = 0; i < 4; ++i)
        head.clamp_x[i] = setup.clamps[static_cast<std::size_t>(i)];
    _machine machine = NsCurMachineRecord();
    for (int k = 0; k < 3; ++k) {
        machine.x_high[k] = setup.pxLimit;
        machine.x_low[k] = setup.nxLimit;
        machine.y_high[k] = setup.pyLimit;
        machine.y_low[k] = setup.nyLimit;
    }
    // The unit: the machine's when the setup's text names it ("I" also for an "E" machine) or
    // gives none; otherwise the setup's, with the clamp sizes converted and the dead zones cleared.
    const char machineLetter = machine.unit[0];
    const char first = setup.inchMm.empty() ? machineLetter : setup.inchMm[0];
    char letter = machineLetter;
    // A setup of "INCH" on an "M" machine gives factor 1 / 25.4 and the letter E; "MM" on an "E"
    // machine gives 25.4 and M. The limits and sheet size are the setup's own and are not scaled.
    if (first != machineLetter && !(first == 'I' && machineLetter == 'E')) {
        const double factor = first == 'M' ? 25.4 : 1 / 25.4;
        letter = first == 'M' ? 'M' : 'E';
        machine.clamp_size1 = scaledTruncated(machine.clamp_size1, factor);
        machine.clamp_size2 = scaledTruncated(machine.clamp_size2, factor);
        // Clears 80 bytes, 286 to 365, by offset, so a change to the layout of _machine must
        // change these numbers too.
        std::memset(reinterpret_cast<unsigned char*>(&machine) + 286, 0, 366 - 286);
    }
    head.unit = letter;
    return NsWriteGmtFull(path, &head, &machine, nullptr, nullptr, nullptr, nullptr, nullptr);
}
