// The laser build's set-up and report, and the BeamUnfold program: every part program of the
// list NSTSRLST.DAT converted into a laser source of the temporary folder.
#include "prestage/unfold/unfold.h"
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void showFileError(std::string_view path, int err) {
    const std::string text = std::string(path) + ": " + std::strerror(err);
    disp_error(text.c_str());
}

// The part name of the report: the part program being converted.
std::string& reportedPart() {
    static std::string part;
    return part;
}

std::string messageText(int number) {
    char text[512];
    NsGetMessageText(text, sizeof text, number);
    return text;
}

// FMS_TEMP of the settings, else the folder the system has always used.
std::string tempFolder() {
    const std::optional<std::string> temp = NstRegi_getenv("FMS_TEMP");
    return temp ? *temp : std::string("C:\\KTV9R\\FMS\\TEMP\\");
}

} // namespace

int UnfoldLaserSetUp(std::string_view toolFilePath) {
    UnfoldSetup& setup = Unfold().setup;
    setup = UnfoldSetup{};
    NsGmtHead head;
    _machine toolMachine;
    FILE* tool = textfile::open(toolFilePath, "rb");
    errno = 0;
    const bool read = tool && std::fread(&head, sizeof head, 1, tool) == 1 &&
                      std::fread(&toolMachine, sizeof toolMachine, 1, tool) == 1;
    const int err = errno ? errno : ENODATA;
    if (tool)
        std::fclose(tool);
    if (!read) {
        showFileError(toolFilePath, err);
        return kUnfoldToolFileFailed;
    }
    // The machine and its tools are the current machine's; the tool file gives its head and the
    // controller code its FS tests read.
    if (!NsReadCurMachine()) {
        NsFlushPendingError();
        return kUnfoldToolFileFailed;
    }
    setup.machine = NsCurMachineRecord();
    std::memcpy(setup.tools, NsCurToolTable(), sizeof setup.tools);
    setup.toolFileFs = std::memcmp(toolMachine.controller, "FS", 2) == 0;
    if (head.unit != setup.machine.unit[0])
        return kUnfoldUnitsDiffer;
    UnfoldSetKind(setup, head.multi_part_kind);
    setup.blockDelete = head.block_delete == 'Y';
    UnfoldFillSetup();
    return 0;
}

int UnfoldLaserReport(int result) {
    if (result == kUnfoldUnitsDiffer)
        disp_error("UNITS INCONSISTENT IN HEADER AND MACHINE");
    const std::string part = messageText(14);
    char text[2048];
    if (result > 0) {
        const UnfoldRecord& r = Unfold().record;
        // The error's text on its own line after the number, as the hit-list converter shows it.
        std::string meaning = UnfoldErrorText(result);
        if (!meaning.empty())
            meaning += '\n';
        std::snprintf(text, sizeof text, "%s %d\n%s%s %d\n%s %d\n%s %s\n", messageText(11).c_str(),
                      result, meaning.c_str(), messageText(12).c_str(), r.line1,
                      messageText(13).c_str(), r.line2, part.c_str(), reportedPart().c_str());
    } else {
        std::snprintf(text, sizeof text, "%s %s\n", part.c_str(), reportedPart().c_str());
    }
    disp_error(text);
    return 3;
}

int UnfoldLaserConvert(std::string_view programPath, std::string_view toolFilePath,
                       std::string_view sourcePath) {
    const UnfoldVariant& previous = UnfoldCurrentBuild();
    UnfoldUseBuild(UnfoldLaserBuild());
    reportedPart() = UnfoldProgramName(programPath);
    const int result = UnfoldConvertWithTools(programPath, toolFilePath, sourcePath, -1);
    UnfoldUseBuild(previous);
    return result;
}

int BeamUnfoldMain(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "/ver") == 0) {
        std::printf("%s  Version 0.34  03-17-1993\n", argv[0]);
        std::printf("All rights reserved.\n");
        return 1;
    }
    if (!notice::requireInstallation())
        return 3;
    NsReadConfiguration();
    const int machineKind = UnfoldMachineKindOption(argc, argv, 5);
    UnfoldUseBuild(UnfoldLaserBuild());

    NsFnConfRecord fnconf{};
    if (!Read_FNCONF(fnconf)) {
        disp_error("BeamUnfold - Fnconf.dat read error");
        return 3;
    }
    const std::string listPath = tempFolder() + "NSTSRLST.DAT";
    FILE* list = textfile::open(listPath, "rb");
    if (!list) {
        showFileError(listPath, errno);
        return 3;
    }
    // Unloaders 4 and 5 with the ZE-V part remover leave "(LAST)" marks alone.
    const int unloader = NsConfiguration().unloader;
    UnfoldLaserInput().scanLastPart = !((unloader == 4 || unloader == 5) && fnconf.kz_type == 2);

    int converted = 0;
    bool failed = false;
    std::string previous;
    NsSrcListRecord record;
    std::size_t got = 0;
    while ((got = std::fread(&record, 1, sizeof record, list)) == sizeof record) {
        const std::string path(record.source_path,
                               strnlen(record.source_path, sizeof record.source_path));
        // A part listed twice in a row is converted once.
        if (converted > 0 && path == previous)
            continue;
        previous = path;
        const std::string gcd = path + ".GCD";
        std::string source, unloading;
        NsMakeTempPathExt(path, "LRC", source);
        NsMakeTempPathExt(path, "QVT", unloading);
        UnfoldLaserInput().unloading = winpath::exists(unloading);
        reportedPart() = gcd;
        // A failed part does not stop the list, but the list then ends as failed.
        failed = UnfoldConvert(gcd, source, machineKind) != 1 || failed;
        ++converted;
    }
    // A list cut in the middle of a record has lost its last part: the run must not end as done.
    if (got != 0 || std::ferror(list)) {
        if (std::ferror(list))
            showFileError(listPath, errno ? errno : EIO);
        else
            disp_error((listPath + ": broken file (the last record ends early)").c_str());
        failed = true;
    }
    std::fclose(list);
    return converted > 0 && !failed ? 1 : 3;
}
