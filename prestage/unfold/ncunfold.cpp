// The conversion entry, the error report and the NcUnfold program.
#include "prestage/unfold/unfold.h"
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "platform/nstnotice/nstnotice.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

void showSystemErrorNcunfold(std::string_view path, int err) {
    const std::string text = std::string(path) + ": " + std::strerror(err);
    disp_error(text.c_str());
}

// Ignores case. A text shorter than the prefix fails at its own terminating zero, so the loop does
// not read past its end; an empty prefix matches any text.
bool startsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (std::toupper(static_cast<unsigned char>(*text)) !=
            std::toupper(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

} // namespace

// Returns 3 whatever the result, so callers can pass it straight on as their failure value. A
// result that is neither positive nor the units mismatch shows no message here.
int UnfoldReport(int result) {
    if (result > 0) {
        const UnfoldRecord& r = Unfold().record;
        char text[96];
        std::snprintf(text, sizeof text, "Error %d  Line 1 %d  Line 2 %d", result, r.line1,
                      r.line2);
        // The number alone tells the operator nothing: the text of the error goes with it.
        const std::string meaning = UnfoldErrorText(result);
        // The joined string is a temporary that lives until the end of this statement, so its
        // c_str() stays valid during the call.
        disp_error(meaning.empty() ? text : (std::string(text) + "\n" + meaning).c_str());
    } else if (result == kUnfoldUnitsDiffer) {
        disp_error("UNITS INCONSISTENT IN HEADER AND MACHINE");
    }
    return 3;
}

int UnfoldConvert(std::string_view gcodePath, std::string_view sourcePath, int machineKind) {
    return UnfoldConvertWithTools(gcodePath, UnfoldToolFilePath(gcodePath), sourcePath,
                                  machineKind);
}

// Returns 1 on success, otherwise what the report function returns. The current build may supply
// its own set-up and report functions; a null entry falls back to the standard one.
int UnfoldConvertWithTools(std::string_view gcodePath, std::string_view toolFilePath,
                           std::string_view sourcePath, int machineKind) {
    const UnfoldVariant& build = UnfoldCurrentBuild();
    int (*report)(int) = build.report ? build.report : UnfoldReport;
    UnfoldResetAll();
    int result = (build.setUp ? build.setUp : UnfoldSetUp)(toolFilePath);
    if (result != 0)
        return report(result);
    UnfoldSetup& setup = Unfold().setup;
    // Applied after set-up so that the caller's kind wins over the one set-up left; -1 keeps that
    // one. The test for kind 6 below therefore sees the final kind.
    if (machineKind != -1)
        setup.kind = machineKind;
    if (setup.kind != 6)
        UnfoldReadSingleHits();
    result = UnfoldConvertFile(gcodePath, sourcePath);
    if (result == 0)
        return 1;
    if (result == kUnfoldSourceFailed)
        showSystemErrorNcunfold(sourcePath, Unfold().fileErrno);
    else if (result == kUnfoldGcodeFailed)
        showSystemErrorNcunfold(gcodePath, Unfold().fileErrno);
    return report(result);
}

// Returns -1 when no argument gives a kind from 0 to highest. The last valid one wins: with
// highest 6, "/M2 /m4 /M9" gives 4, because 9 is passed over.
int UnfoldMachineKindOption(int argc, const char* const* argv, int highest) {
    int machineKind = -1;
    for (int i = 0; i < argc; ++i) {
        int n = 0;
        if (startsWithNoCase(argv[i], "/M") && std::sscanf(argv[i] + 2, "%d", &n) == 1 && n >= 0 &&
            n <= highest)
            machineKind = n;
    }
    return machineKind;
}

// Turns the conversion's 1 into exit code 0 and anything else into 3; the version request exits
// with 1.
int NcUnfoldMain(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "/ver") == 0) {
        std::printf("%s  Version 0.29  04-16-1993\n", argv[0]);
        std::printf("All rights reserved.\n");
        return 1;
    }
    if (argc < 4) {
        disp_error("\n\n\aUsage: NcUnfold in_GCDname in_GMTname out_SRCname [options...]\n");
        return 3;
    }
    const int machineKind = UnfoldMachineKindOption(argc, argv);
    // A failed start is a failed conversion to the caller.
    if (!notice::requireInstallation())
        return 3;
    // Argument 2 (the tool file) is not read: the tool file is found beside the part program.
    return UnfoldConvert(argv[1], argv[3], machineKind) == 1 ? 0 : 3;
}
