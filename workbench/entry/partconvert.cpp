// Conversion of foreign NC files, CAD part files and drawings into programs of the work NC folder,
// and the part converter the workbench installs.
#include "workbench/entry/partconvert.h"

#include "workbench/entry/entryedit.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/gmtfile.h"
#include "workbench/entry/ncimport.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/staging.h"

#include "workbench/chain/runservices.h"

#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "outside/autocamlib/autocamlib.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

bool laserMode() {
    return GetNestingMode() == 2;
}

// The file name after the last backslash (or colon) of a path.
std::string fileNameOf(std::string_view path) {
    const std::size_t cut = path.find_last_of("\\:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The file name with everything from its last dot replaced by `extension` (with its dot).
std::string replaceExtension(std::string name, std::string_view extension) {
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name + std::string(extension);
}

std::string workNcFile(std::string_view sourcePath, std::string_view extension) {
    return NcWorkFolder() + "\\" + replaceExtension(fileNameOf(sourcePath), extension);
}

} // namespace

// ---- NC files ----------------------------------------------------------------------------------

int ConvertNcToWorkFolder(const std::string& ncPath, std::string& machineFilePath) {
    if (ConvertNcFile(entry::currentMachineName(), NcWorkFolder(), ncPath) != 1)
        return 0;
    machineFilePath = workNcFile(ncPath, ToolFileExtension());
    return 1;
}

int ConvertNcForPreview(const std::string& ncPath, std::string& machineFilePath) {
    const std::string copy = NcWorkFolder() + "\\~preview" + WorkbenchEntrySettings().ncExtension;
    if (!entry::copyFile(ncPath, copy))
        return 0;
    winpath::makeWritable(copy);
    winpath::setModificationTime(
        copy, winpath::FileTime{static_cast<std::int64_t>(std::time(nullptr)), 0});
    if (ConvertNcFileForPreview(entry::currentMachineName(), NcWorkFolder(), copy) != 1)
        return 0;
    machineFilePath = workNcFile(copy, ToolFileExtension());
    return 1;
}

// ---- folder prefix -----------------------------------------------------------------------------

void PrefixOutputWithFolder(std::string& outputPath, std::string_view sourcePath) {
    const std::size_t first = sourcePath.find('\\');
    const std::size_t last = sourcePath.rfind('\\');
    if (first == std::string_view::npos || last <= first)
        return;
    const std::string folder(sourcePath.substr(first + 1, last - first - 1));
    if (folder.size() < 2)
        return;
    std::string shortForm;
    if (folder.size() < 10) {
        shortForm = folder;
        for (char& c : shortForm)
            if (c == '\\')
                c = '_';
    } else {
        std::size_t start = 0;
        while (start <= folder.size()) {
            std::size_t end = folder.find('\\', start);
            if (end == std::string::npos)
                end = folder.size();
            shortForm += folder.substr(start, std::min<std::size_t>(2, end - start));
            start = end + 1;
        }
    }
    if (shortForm.size() > 10)
        return;
    const std::size_t slash = outputPath.rfind('\\');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    outputPath =
        entry::upper(outputPath.substr(0, nameAt) + shortForm + "_" + outputPath.substr(nameAt));
}

// ---- tooling machine kind ----------------------------------------------------------------------

int GetToolingMachineKind(const std::string& parPath, int& kind) {
    FILE* f = textfile::open(parPath, "rb");
    if (!f) {
        entry::messagef("File Not Found \n%s ", parPath.c_str());
        return -1;
    }
    _machine machine{};
    const bool whole = std::fread(&machine, sizeof machine, 1, f) == 1;
    std::fclose(f);
    if (!whole)
        return -2;
    char bytes[sizeof machine];
    std::memcpy(bytes, &machine, sizeof machine);
    const std::string model(bytes + 8, 8);
    const std::string controller(bytes + 213, 8);
    auto begins = [](const std::string& text, std::string_view start) {
        return text.compare(0, start.size(), start) == 0;
    };
    const bool corvel = NsIsCorvelMachine(model.c_str(), 8) != 0;
    if (begins(controller, "FS"))
        kind = corvel ? 1 : 2;
    else if (begins(model, "XJ"))
        kind = 0;
    else if (begins(model, "VJ") || begins(model, "JWN"))
        kind = 2;
    else if (begins(model, "CRVXJ") || corvel)
        kind = 1;
    else
        kind = 0;
    return 0;
}

// ---- drawings ----------------------------------------------------------------------------------

int AutoToolDxfPart(const std::string& dxfPath, std::string& machineFilePath, int fillerFlag,
                    int index) {
    const bool laser = laserMode();
    std::string programPath = workNcFile(dxfPath, ProgramExtension());
    std::string toolPath = workNcFile(dxfPath, ToolFileExtension());
    PrefixOutputWithFolder(programPath, dxfPath);
    PrefixOutputWithFolder(toolPath, dxfPath);

    const std::string machine = entry::currentMachineName();
    const PartsData& first = RegularParts()[0];
    const std::string material = nsfield::str(first.record.material);
    const double thickness = first.record.thickness * 0.001;

    AutoToolingDxfParams params;
    // The tables stay zero when the tool parameter files lack the material.
    NsReadTlParameters(material, thickness, machine, laser ? 1 : 0, params.tableA, params.tableB,
                       params.tableC);

    std::string tcf;
    // No tooling file named is a tooling file that cannot be read.
    if (!NstRegistryGetTcfFilePath(tcf) || tcf.empty()) {
        if (!BatchNestingActive())
            entry::messagef("ATF setup file does not exist. \n%s ", tcf.c_str());
        return 0;
    }
    char shortName[16];
    std::snprintf(shortName, sizeof shortName, fillerFlag ? "~F%03d" : "~N%03d", index + 1);
    const std::string partPath = entry::upper(WorkBaseFolder() + "~SYS\\" + shortName + ".KRQ");
    std::string parPath;
    NsMakePermPath(machine + ".par", parPath);
    int kind = 0;
    if (GetToolingMachineKind(parPath, kind) != 0)
        kind = 0;

    params.laser = laser ? 1 : 0;
    params.machineKind = kind;
    params.material = material.c_str();
    params.thickness = thickness;
    params.dxfPath = dxfPath.c_str();
    params.programPath = programPath.c_str();
    params.word32 = 1;
    params.parPath = parPath.c_str();
    params.tcfPath = tcf.size() > 2 ? tcf.c_str() : nullptr;
    params.word596 = 1;
    params.partPath = partPath.c_str();

    if (DxfAnalyzerMode().active) {
        params.analyzerValue = DxfAnalyzerMode().value;
        std::string atp;
        NsMakeTempPath("ToolingPara.atp", atp);
        return WriteAutoToolingParaData(params, atp.c_str()) == 0 ? 1 : 0;
    }
    if (AutoToolingDxfPartExt(params) != 0)
        return 0;
    if (!entry::isReadable(programPath) || !entry::isReadable(toolPath))
        return 0;
    machineFilePath = toolPath;
    return 1;
}

int ConvertPrtToDxf(const std::string& prtPath, std::string& dxfPath, int fillerFlag, int index) {
    std::string target;
    if (DxfAnalyzerMode().active) {
        target = NcWorkFolder() + "\\" + replaceExtension(fileNameOf(prtPath), "") + ".dxf";
    } else {
        char name[32];
        std::snprintf(name, sizeof name, "\\~%d-%03d.dxf", fillerFlag, index + 1);
        target = NcWorkFolder() + name;
    }
    if (winpath::exists(target))
        winpath::removeFile(target);
    SpawnProgram3("CadFileConv", prtPath.c_str(), target.c_str(), "PD");
    if (!entry::hasReadWriteAccess(target))
        return 0;
    dxfPath = target;
    return 1;
}

// ---- the workbench's part converter -------------------------------------------------------------

int PartConverter::ConvertNcToWorkFolder(const std::string& ncPath, std::string& machineFilePath) {
    return ::ConvertNcToWorkFolder(ncPath, machineFilePath);
}

bool PartConverter::LoadGmtHead(const std::string& machineFilePath, PartInfo& info) {
    if (!::LoadGmtHead(machineFilePath))
        return false;
    const NsGmtHead& head = PartHeadBuffer();
    info.name = nsfield::str(head.part_number);
    info.material = nsfield::str(head.material);
    info.thickness = head.thickness;
    info.machine = nsfield::str(PartMachineBuffer().model);
    return true;
}

int PartConverter::ConvertPrtToDxf(const std::string& prtPath, std::string& dxfPath, int fillerFlag,
                                   int index) {
    return ::ConvertPrtToDxf(prtPath, dxfPath, fillerFlag, index);
}

int PartConverter::AutoToolDxfPart(const std::string& drawingPath, std::string& machineFilePath,
                                   int fillerFlag, int index) {
    return ::AutoToolDxfPart(drawingPath, machineFilePath, fillerFlag, index);
}
