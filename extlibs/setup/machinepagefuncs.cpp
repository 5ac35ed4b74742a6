// The machine pages' shared pieces: clamp checks, the NC file extension, the laser path layout
// code and the tooling file controls.
#include "extlibs/setup/machinepagefuncs.h"

#include "datalib/nsdata.h"
#include "extlibs/setup/confcopy.h"
#include "outside/autocamlib/autocamlib.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "outside/tcfroster/tcfroster.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace nstsetup {

// Holds the window-free rules of the machine pages: converting stored values to what the controls
// show, checking what was typed and writing it back. Clamps go through CheckClampTexts(), which
// turns texts into numbers, then CheckClampRules(), which tests their order, and then
// StoreClamps(). A refused check shows its message itself and returns the control that should get
// the focus. The extension lives in the host program's profile, while clamps, layout code and
// tooling path belong to ConfEdit.
const char kStrClampLocation[] =
    "Clamp location is incorrect.\nPlease check clamp location values.";
const char kStrClampsAllZero[] = "All of clamp locations are set to 0.\nAccept anyway?";
const char kStrClampValue[] = "Invalid clamp location value.\nPlease check clamp location value.";
const char kStrExtensionNotStored[] = "Fail to set NC file extension to the registry.";
const char kStrBadExtension[] =
    "Invalid file extension is entered.\nThis field must not contain a dot character or blank "
    "space.\nAnd GCD, GMT, LCD, or LMT  is not allowed.";
const char kStrTcfPickTitle[] = "Auto Tool Fit Setup File";
const char kStrManipulatorWithDevice[] = "Manipulator cannot be ON while Loader or Unloader is ON.";

namespace {

constexpr char kNcExtensionSection[] = "Configuration";
constexpr char kNcExtensionName[] = "NC file extension";

// At most 4 digits before the point, one point, digits and points only.
bool clampTextIsValid(const std::string& text) {
    // The position of the point equals the number of characters before it: "1234.5" has it at 4
    // and passes, "12345.6" has it at 5 and fails, and "12345" fails by its length.
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        if (text.size() > 4)
            return false;
    } else if (point > 4 || text.find('.', point + 1) != std::string::npos) {
        return false;
    }
    // Signs, letters and inner blanks end here, so a negative location cannot be entered. The
    // unsigned type keeps isdigit() within the values it is defined for.
    for (unsigned char c : text)
        if (!std::isdigit(c) && c != '.')
            return false;
    return true;
}

} // namespace

// ---- clamps ----

std::string ClampText(std::int32_t thousandths) {
    if (thousandths == 0)
        return {};
    char text[32];
    // Three decimals show every stored thousandth: 12500 gives "12.500".
    std::snprintf(text, sizeof text, "%-.3f", FromThousandths(thousandths));
    return text;
}

PageCheck CheckClampTexts(const std::array<std::string, 4>& texts, std::array<double, 4>& values) {
    std::array<double, 4> read{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string text = TrimBlanks(texts[i]);
        if (!clampTextIsValid(text)) {
            showBox(kStrClampValue);
            return PageCheck::refuse(kClampIds[i]);
        }
        // The text holds digits and at most one point: a lone "." reads as 0.
        read[i] = text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
    }
    // The results are handed over only after all four texts have passed, so a refusal leaves the
    // caller's values untouched.
    values = read;
    return PageCheck::accept();
}

// Equal neighbours count as out of order. For example, 1000, 2000, 0, 0 passes, and 1000, 1000, 0,
// 0 fails.
bool ClampsInOrder(const std::array<std::int32_t, 4>& c) {
    if (c[0] == 0 || c[1] == 0 || c[0] >= c[1])
        return false;
    if (c[2] != 0 && c[1] >= c[2])
        return false;
    if (c[3] != 0 && c[2] >= c[3])
        return false;
    // The test above lets 1000, 2000, 0, 3000 through, because 0 is less than 3000; this one
    // refuses clamp 4 without clamp 3.
    return !(c[3] > 0 && c[2] == 0);
}

PageCheck CheckClampRules(const std::array<double, 4>& values, bool qyMachine) {
    // The rules are tested in thousandths, the unit StoreClamps() writes, so they judge the values
    // that will be stored.
    std::array<std::int32_t, 4> c{};
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = ToThousandths(values[i]);
    if (c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 0) {
        // The QY test comes first, so the question is not even shown on such a machine.
        if (!qyMachine && AskString(16, kStrClampsAllZero, false) != notice::kIdYes)
            return PageCheck::refuse(kIdcClamp1);
        return PageCheck::accept();
    }
    if (!ClampsInOrder(c)) {
        showBox(kStrClampLocation);
        return PageCheck::refuse(kIdcClamp1);
    }
    return PageCheck::accept();
}

void StoreClamps(ConfEdit& e, const std::array<double, 4>& values) {
    e.nstSetup.clamp1 = ToThousandths(values[0]);
    e.nstSetup.clamp2 = ToThousandths(values[1]);
    e.nstSetup.clamp3 = ToThousandths(values[2]);
    e.fnConf.clamp4 = e.fnConf.clamp4_2 = ToThousandths(values[3]);
}

std::array<std::string, 4> ClampTexts(const ConfEdit& e) {
    return {ClampText(e.nstSetup.clamp1), ClampText(e.nstSetup.clamp2),
            ClampText(e.nstSetup.clamp3), ClampText(e.fnConf.clamp4)};
}

// ---- the NC file extension ----

std::string ReadNcFileExtension() {
    std::string value =
        nstsettings::getProfileString(HostProgramName(), kNcExtensionSection, kNcExtensionName, "");
    // The default applies only to an empty value. A stored lone "." is not empty and reads back as
    // an empty extension, which is what WriteNcFileExtension() stores for an empty text.
    if (value.empty())
        value = ".NC";
    if (value[0] == '.')
        value.erase(0, 1);
    return value;
}

PageCheck CheckNcFileExtension(const std::string& text) {
    bool ok = static_cast<int>(text.size()) <= kNcExtensionLimit &&
              text.find_first_of(". ") == std::string::npos;
    // Only the whole text counts, in any case: "gcd" is refused, and "GCX" passes.
    for (const char* reserved : {"GCD", "GMT", "LCD", "LMT"})
        if (strcasecmp(text.c_str(), reserved) == 0)
            ok = false;
    if (ok)
        return PageCheck::accept();
    showBox(kStrBadExtension);
    return PageCheck::refuse(kIdcNcExtension);
}

void WriteNcFileExtension(const std::string& text) {
    std::string value = "." + text;
    for (char& c : value)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!nstsettings::writeProfileString(HostProgramName(), kNcExtensionSection, kNcExtensionName,
                                         value))
        showBox(kStrExtensionNotStored);
}

// ---- the laser path layout ----

LaserPathLayout LaserPathLayout::fromCode(std::uint8_t code) {
    LaserPathLayout layout;
    // Code 33 reads as upper left from the 3, keep grid because 33 % 20 is 13, and vertical
    // because 33 is at least 20. Code 0 has no corner of its own and reads as upper right.
    switch (code % 10) {
    case 1:
        layout.corner = kIdcCornerLowLeft;
        break;
    case 2:
        layout.corner = kIdcCornerLowRight;
        break;
    case 3:
        layout.corner = kIdcCornerUpLeft;
        break;
    default:
        layout.corner = kIdcCornerUpRight;
        break;
    }
    layout.keepGrid = code % 20 >= 10 ? 1 : 0;
    layout.vertical = code >= 20 ? 1 : 0;
    return layout;
}

std::uint8_t LaserPathLayout::code() const {
    // The reverse of fromCode() for the codes it writes: upper left with both options gives 3 + 10
    // + 20 = 33. The largest result is 34, so the cast loses nothing. An odd stored code is not
    // kept: 0 comes back as 4.
    int value = corner == kIdcCornerLowLeft    ? 1
                : corner == kIdcCornerLowRight ? 2
                : corner == kIdcCornerUpLeft   ? 3
                                               : 4;
    if (keepGrid)
        value += 10;
    if (vertical)
        value += 20;
    return static_cast<std::uint8_t>(value);
}

// ---- the tooling file controls ----

void ToolingFileControls::init(const ConfEdit& e, ControlEnables& enables) {
    // A path of "." means that no file is set, so the edit shows nothing and the edit button has
    // no file to open.
    text = e.tcfPath == "." ? std::string() : e.tcfPath;
    if (text.empty())
        enables.disable(kIdcTcfEdit);
}

std::string ToolingFileControls::pickFolder(const ConfEdit& e) {
    const std::size_t slash = e.tcfPath.rfind('\\');
    // The missing backslash is ruled out before substr() uses the position. The folder is returned
    // without its last backslash: "C:\TOOLS\A.tcf" gives "C:\TOOLS".
    if (e.tcfPath.empty() || e.tcfPath == "." || slash == std::string::npos)
        return ".\\";
    return e.tcfPath.substr(0, slash);
}

void ToolingFileControls::chosen(ConfEdit& e, const std::string& path, ControlEnables& enables) {
    e.tcfPath = path;
    text = path;
    enables.enable(kIdcTcfEdit);
}

void ToolingFileControls::edit(const ConfEdit& e, int laser) {
    AutoToolingConfig(e.tcfPath.c_str(), laser);
}

void ToolingFileControls::editList(const ConfEdit& e) {
    // The machine being edited takes precedence over the one named in the loaded record.
    const std::string machine =
        e.editedMachine.empty() ? nsfield::str(e.machineRecord.machine_name) : e.editedMachine;
    std::string perm;
    if (!GetPermFolder(perm))
        return;
    // The parts are joined without a separator, so `perm` has to end with one. The temporary
    // string lives until the call returns.
    NsTcfRosterDlg((perm + machine + ".PAR").c_str(), nullptr);
}

} // namespace nstsetup
