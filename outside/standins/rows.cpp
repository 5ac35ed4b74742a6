// The table of the outside programs the multi-call stand-in answers for. Adding a program is one
// line here; the installation builders link every name into FMS_BIN.
#include "outside/standins/rows.h"

#include "platform/nstnotice/nstnotice.h"

#include <cctype>
#include <filesystem>

namespace standins {

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"NsStage", 1},
        {"NsPlace", 3},
        {"BlankRun", 3},
        {"BlankFinish", 3},
        {"FnSketch", 0},
        {"NsSketch", 0},
        {"ArrangeDesk", 0},
        // The unloading layout viewer the data manager starts on a schedule's .ULV.
        {"TrayViewer", 0},
        {"FnPathOrder", 1, FnPathOrderAction},
        // The split of common-line sources longer than the X travel (ZonePost's common-line step).
        {"PunchSplit", 3, PunchSplitAction},
        // The launcher's outside programs: the tool preparation and the joint step have nothing
        // to do; the pre-preprocessors answer 1, done with nothing to prepare; the common-cut
        // preparation is not here: it says so, and the run goes on without common cuts.
        {"FnToolPrep", 0},
        {"PreStage", 1},
        {"FsPreStage", 1},
        {"FPreStageA", 1},
        {"PreStageA", 1},
        {"FnCutMake", 1, FnCutMakeAction},
        {"FnJoint", 0},
        // The outside source tools of the program rotation of NcShapeLib.
        {"GeoToSrc", 1, GeoToSrcAction},
        {"TurnSrc", 1, TurnSrcAction},
        // The sheet hand-over of QX machines after the turret generator: its exit code ends the
        // generator's run, and 1 keeps the generator's result.
        {"SHEETOUT", 1},
        // The path sort programs of the layout post-processor other than HitOrder.
        {"ToolOrder", 1, ToolOrderAction},
        {"HitMapper", 1, HitMapperAction},
        // The CAD part converter (PRT to DXF) of the workbench: it writes no drawing, so the
        // workbench reports the part as not converted.
        {"CadFileConv", 0},
        // The TELM turret program of "Create Turret by Parts": the turret stays as it is.
        {"TelmCreateTurret", 0},
        // The maker's programs of the workbench's tool modes (channel 1 of the execution chain)
        // and the parts-bench program: none of them is here; each mode ends when its program does.
        {"StockEnroll", 0},
        {"ShelfKeep", 0},
        {"MachSetup", 0},
        {"ZCP", 0},
        {"TelmAtf", 0},
        {"DxfToSpoTool", 0},
        {"CadGlance", 0},
        {"PartsBench", 0},
    };
    return table;
}

namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

const Row* findRow(std::string_view programName) {
    std::string_view name = programName;
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (name.size() > 4 && sameName(name.substr(name.size() - 4), ".exe"))
        name.remove_suffix(4);
    for (const Row& row : rows())
        if (sameName(row.name, name))
            return &row;
    return nullptr;
}

int PunchSplitAction(const std::vector<std::string>&) {
    disp_error("PunchSplit is not available here.");
    return 3;
}

int FnCutMakeAction(const std::vector<std::string>&) {
    disp_error("Common-cut preparation is not available here.");
    return 1;
}

const std::vector<Alias>& aliases() {
    static const std::vector<Alias> table = {{"SrcUnfold", "NcUnfold"}};
    return table;
}

bool linkRows(const std::string& folder, const std::string& program, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = fs::absolute(program, ec);
    for (const Alias& alias : aliases()) {
        const fs::path built = target.parent_path() / alias.program;
        if (!fs::exists(built, ec))
            continue;
        const fs::path link = fs::path(folder) / alias.name;
        fs::remove(link, ec);
        fs::create_symlink(built, link, ec);
        if (ec) {
            error = "cannot link " + built.string() + " as " + link.string() + ": " + ec.message();
            return false;
        }
    }
    for (const Row& row : rows()) {
        const fs::path link = fs::path(folder) / row.name;
        fs::remove(link, ec);
        fs::create_symlink(target, link, ec);
        if (ec) {
            error = "cannot link " + target.string() + " as " + link.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

} // namespace standins
