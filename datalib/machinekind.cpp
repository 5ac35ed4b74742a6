// Machine classification (machine type code 0-6, rectangular kind), the machine family lists of
// the program folder and the small machine-name tests.
#include "datalib/nsinternal.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <cctype>
#include <cerrno>
#include <cstring>

using nsdata::state;

namespace {

// The text of a name argument, up to a NUL. The callers pass 8-character fields that need not
// end in a NUL, so the text ends after 8 bytes, or after `length` when that is longer (a list line
// whose name runs to a "*" compares that many characters, whatever length the caller gave).
std::string_view nameText(const char* name, int length) {
    // A null name is treated as an empty one.
    if (!name)
        return {};
    const std::size_t bound = length > 8 ? static_cast<std::size_t>(length) : 8;
    return std::string_view(name, ::strnlen(name, bound));
}

char upperMachinekind(char c) {
    // toupper is undefined for negative values, which a plain char above 127 can have, so the
    // character goes through unsigned char.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// strncasecmp over n characters of a line and a name, the name ending at its text's end.
bool prefixEqualsNoCase(std::string_view line, std::string_view name, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // Past its end either text counts as NUL. "QY10" and "qy1" agree for n = 3 but not for n =
        // 4, and two texts that end together are equal however large n is.
        const char a = i < line.size() ? line[i] : '\0';
        const char b = i < name.size() ? name[i] : '\0';
        if (upperMachinekind(a) != upperMachinekind(b))
            return false;
        if (a == '\0')
            return true;
    }
    return true;
}

struct FamilyList {
    const char* file;
    const char* startLine;
    const char* endLine;
    bool starEndsName; // a "*" in a line ends the name compared
};

constexpr FamilyList kQyList{"QY_list.dat", "*QY MACHINE LIST", "*END QY MACHINE LIST", false};
// Here a "*" sets the length for its own line, overriding the caller's; the QY list compares the
// caller's length throughout.
constexpr FamilyList kKalderList{"Kalder_list.dat", "*KALDER MACHINE LIST",
                                 "*END KALDER MACHINE LIST", true};
constexpr FamilyList kCorvelList{"Corvel_list.dat", "*CORVEL MACHINE LIST",
                                 "*END CORVEL MACHINE LIST", true};

// Returns 0 both for a name that is not listed and, after a message, when the folder setting or
// the list file is missing. The caller cannot tell these apart.
int isListed(const FamilyList& list, const char* nameArg, int length) {
    std::string folder;
    if (!NstGetRegistryCharStrValueLMACHINE("File Path", "FMS_BIN", folder)) {
        disp_error("Cannot find FMS_BIN in registry");
        return 0;
    }
    // The folder text must already end in a backslash, as none is added.
    const std::string path = folder + list.file;
    FILE* stream = textfile::open(path, "r");
    if (!stream) {
        wfcermsg("Fail to open file for reading", path.c_str());
        return 0;
    }
    const std::string_view name = nameText(nameArg, length);
    const std::size_t callerLength = length > 0 ? static_cast<std::size_t>(length) : 0;
    bool inList = false;
    int found = 0;
    // Lines are read 256 bytes at a time, as the system reads them: a longer line is taken in
    // pieces.
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, stream)) {
        std::string_view line(buffer, std::strlen(buffer));
        // The newline goes first and then the carriage return, so that files with either line
        // ending match the start and end lines, which are compared whole.
        if (!line.empty() && line.back() == '\n')
            line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Lines beginning with "/" are skipped both before and inside the list.
        if (!line.empty() && line.front() == '/')
            continue;
        if (!inList) {
            // The start line only switches the list on; it is not itself compared as a name.
            inList = line == list.startLine;
            continue;
        }
        if (line == list.endLine)
            break;
        std::size_t n = callerLength;
        if (list.starEndsName) {
            // For a line "ABC*" n becomes 3, so "ABCD" is found. For a line "ABC" and a caller
            // length of 8, "ABCD" is not, because the fourth characters differ.
            const std::size_t star = line.find('*');
            if (star != std::string_view::npos)
                n = star;
        }
        if (prefixEqualsNoCase(line, name, n)) {
            found = 1;
            break;
        }
    }
    std::fclose(stream);
    return found;
}

bool startsWith(const char (&field)[8], const char* prefix) {
    // Only the prefix's length is compared, so the 8-character field needs no NUL at its end.
    return std::strncmp(field, prefix, std::strlen(prefix)) == 0;
}

// The error number is passed in because the callers close their file before reporting, and closing
// may change errno.
void reportProbeError(const char* text, int err) {
    std::fprintf(stderr, "%s: %s\n", text, nsdata::systemErrorText(err).c_str());
    std::fflush(stderr);
}

} // namespace

int NsIsQyMachine(const char* name, int length) {
    return isListed(kQyList, name, length);
}

int NsIsKalderMachine(const char* name, int length) {
    return isListed(kKalderList, name, length);
}

int NsIsCorvelMachine(const char* name, int length) {
    return isListed(kCorvelList, name, length);
}

bool NsNameEndsWithL(const char* name) {
    std::string_view text = name ? std::string_view(name, ::strnlen(name, 8)) : std::string_view();
    // The name ends at its first space, so a space-padded "AB10L   " gives true. A lower-case "l",
    // an empty name or one that begins with a space gives false.
    text = text.substr(0, text.find(' '));
    return !text.empty() && text.back() == 'L';
}

bool sIsReservedToolNo(int toolNo, const _machine& machine) {
    // With the flag set to 'Y', tool 900 is reserved and tool 899 is not; with any other flag no
    // number is.
    return machine.reserved_tools == 'Y' && toolNo >= 900;
}

bool NsIsFsController(const _machine& machine) {
    return std::strncmp(machine.controller, "FS", 2) == 0;
}

void NsClassifyMachine(std::uint8_t& nestType, std::uint8_t& machineType, std::uint8_t& rectKind,
                       const NsSetupRecord& config, const NsNstPrHead& head,
                       const _machine& machine) {
    // The order of the tests below decides the type: the controller comes first, then the model
    // prefixes, then the Corvel list, and the type letter only when nothing else matched.
    nestType = config.nest_type;
    const bool xj = startsWith(machine.model, "XJ");
    // This also stands as the result for a machine that none of the tests recognise.
    int type = kNsMachineXJ;
    if (NsIsFsController(machine)) {
        // NsIsCorvelMachine opens the list file at each call and may show a message, so it is
        // reached only where its answer matters.
        type = NsIsCorvelMachine(machine.model, 8) ? kNsMachineFSCorvel : kNsMachineFS;
    } else if (xj) {
        type = kNsMachineXJ;
    } else if (startsWith(machine.model, "VJ") || startsWith(machine.model, "JWN")) {
        type = kNsMachineLaser;
    } else if (startsWith(machine.model, "CRVXJ")) {
        // Tested ahead of the Corvel list, so a model with this prefix keeps its own type even if
        // it is listed there.
        type = kNsMachineCRVXJ;
    } else if (NsIsCorvelMachine(machine.model, 8)) {
        type = kNsMachineCorvel;
    } else if (machine.type_letter == 'L') {
        type = kNsMachineCorvel;
    } else if (machine.type_letter == 'Y' || machine.type_letter == 'P') {
        type = kNsMachinePlasma;
    }
    machineType = static_cast<std::uint8_t>(type);
    const std::int8_t blank = head.blank_nesting;
    // Blank nesting of 1 or an XJ model gives 1 whatever the type, even under an FS controller.
    // Otherwise nest type 2 or 3 gives 0, and other nest types give 1 only when the type came out
    // as kNsMachineXJ.
    if (blank == 1 || xj)
        rectKind = 1;
    else
        rectKind = (nestType != 2 && nestType != 3 && type == kNsMachineXJ) ? 1 : 0;
}

void NsGetCurMachineKind() {
    // Works on the records in memory, so the configuration and the current machine must have been
    // read before.
    nsdata::State& s = state();
    NsClassifyMachine(s.nestType, s.machineType, s.rectKind, s.config, s.machineHead,
                      s.machineRecord);
}

int NsProbeMachineKind(std::uint8_t& nestType, std::uint8_t& machineType, std::uint8_t& rectKind) {
    // Finds the folder from the settings and reads into locals, so it neither needs
    // NsReadConfiguration nor changes the library's current machine. On failure the three outputs
    // stay as they were.
    std::string folder;
    if (!NstGetRegistryCharStrValue("File Path", "FMS_DATA", folder))
        return 0;
    NsSetupRecord config;
    {
        FILE* stream = textfile::open(folder + "nstsetup.dat", "rb");
        if (!stream) {
            reportProbeError("nstsetup.dat file open error", errno);
            return 0;
        }
        const bool read = nsdata::readExact(stream, &config, sizeof config);
        // Saved before fclose, which may overwrite it.
        const int err = errno;
        std::fclose(stream);
        if (!read) {
            reportProbeError("nstsetup.dat file read error", err);
            return 0;
        }
    }
    NsNstPrHead head;
    _machine machine;
    {
        FILE* stream = textfile::open(folder + "nst.pr", "r+b");
        if (!stream) {
            reportProbeError("nst.pr file open error", errno);
            return 0;
        }
        // The head and the machine record are all the classification needs; the tools and offset
        // data after them are not read.
        const bool read = nsdata::readExact(stream, &head, sizeof head) &&
                          nsdata::readExact(stream, &machine, sizeof machine);
        const int err = errno;
        std::fclose(stream);
        if (!read) {
            reportProbeError("nst.pr file read error", err);
            return 0;
        }
    }
    NsClassifyMachine(nestType, machineType, rectKind, config, head, machine);
    return 1;
}
