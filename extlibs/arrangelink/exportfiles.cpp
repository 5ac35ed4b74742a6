// The first three interface files: LeConfig.dat (system, machine and nesting parameters),
// LeBlankSheet.dat (the sheets the editor may use) and LeParts.dat (the parts of the run).
#include "extlibs/arrangelink/lecore.h"
#include "extlibs/arrangelink/lefile.h"

#include "datalib/nsformat.h"
#include "outside/autocamlib/autocamlib.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"

#include <algorithm>
#include <cstring>

using arrangelink::InterfaceFile;
using arrangelink::unit;

namespace {

// Any nonzero value counts as yes, not just 1.
const char* yesNo(int value) {
    return value ? "Yes" : "No";
}

const char* gcodeType(const LeNestData& d) {
    // Nest type 3 decides before the machine kind is looked at, so it gives COMBI even on a kind
    // the switch below would reject.
    if (d.nestType == 3)
        return "COMBI";
    switch (d.machineKind) {
    case 0:
    case 3:
        return "PUNCH";
    case 1:
        return "CORVEL";
    case 2:
        return "LASER";
    case 4:
        return "FSLASER";
    case 6:
        return "FSCORVEL";
    // An unknown kind is reported and leaves the value empty; the caller still writes the line and
    // goes on.
    default:
        disp_error("Fatal error: Invalid machine type");
        return "";
    }
}

// Every type other than 0 and 1 gives SHAPE, including type 3, which gcodeType writes as COMBI.
const char* nestingType(int nestType) {
    switch (nestType) {
    case 0:
        return "RECT";
    case 1:
        return "ZRN";
    default:
        return "SHAPE";
    }
}

// A text field of a record: up to its first NUL or its width.
std::string text(const char* field, std::size_t width) {
    return std::string(field, strnlen(field, width));
}

// "Clamps >" with the values up to the last nonzero one; empty when all are zero.
std::string clampsLine(const std::int32_t (&c)[4]) {
    // A zero before the last used clamp is kept, as the place in the list tells which clamp a
    // value belongs to: 100, 0, 300, 0 gives "Clamps >100.000,0.000,300.000".
    int last = -1;
    for (int i = 0; i < 4; ++i)
        if (c[i] != 0)
            last = i;
    if (last < 0)
        return {};
    std::string out = "Clamps >";
    for (int i = 0; i <= last; ++i)
        out += NsFormat(i ? ",%.3f" : "%.3f", unit(c[i]));
    return out;
}

std::string edgeTrimLine(const LeSheet& sheet, bool preCut, const std::string& tcfPath) {
    // Packed fields are read by value.
    const std::int32_t trim = sheet.trim;
    // std::max below takes its arguments by reference, which a packed field does not allow; the
    // local copies can be bound.
    const std::int32_t bottom = NsConfiguration().bottom_trim;
    double e1 = unit(trim);
    const double e2 = unit(trim), e3 = unit(trim);
    double e4 = unit(std::max(trim, bottom));
    // On a shuttle clamp machine the larger margin moves from the fourth value to the first, and
    // the dead zone takes the place of the sheet's trim in the comparison. With trim 5, bottom
    // trim 8 and dead zone 12 the line is 5,5,5,8 normally and 12,5,5,5 here.
    if (LeIsShuttleClampQy()) {
        const std::int32_t deadZone = NsCurMachineRecord().dead_zone_x;
        e1 = unit(std::max(bottom, deadZone));
        e4 = unit(trim);
    }
    if (preCut) {
        double a = 0.0, b = 0.0;
        // This must come after the shuttle case, since it starts from the e1 and e4 settled there.
        // Only result 1 replaces the first trim; after -1 the error is shown and the line keeps
        // the trims it had.
        const int r = GetPreCutInspectionRect(tcfPath.c_str(), a, b, e1, e4, 0);
        if (r == 1)
            e1 = a;
        else if (r == -1)
            disp_error("ArrangeLink CreateBlankSheet - GetPreCutInspectionRect failed");
    }
    return NsFormat("Edge trim >%.3f,%.3f,%.3f,%.3f", e1, e2, e3, e4);
}

int writeSheet(InterfaceFile& out, const LeSheet& sheet, int id, bool preCut,
               const std::string& tcfPath) {
    const LeNestData& d = LeData();
    const NsSetupRecord& config = NsConfiguration();
    out.line("");
    out.line("*SHEET");
    out.line(NsFormat("Sheet id >%d", id));
    out.line(NsFormat("Material >%s,%.3f", text(sheet.material, sizeof sheet.material).c_str(),
                      unit(sheet.thickness)));
    out.line(NsFormat("Quantity >%d", sheet.quantity));
    out.line(NsFormat("Size >%.3f,%.3f", unit(sheet.sheet_x), unit(sheet.sheet_y)));
    out.line(edgeTrimLine(sheet, preCut, tcfPath));
    std::int32_t clamps[4] = {config.clamp1, config.clamp2, config.clamp3,
                              LeFnConfValue(d.fnconf.clamp4, d.fnconf.clamp4_2)};
    // For nest type 1 the ZRN clamps replace the configured ones, unless the model passes the name
    // test. The fourth is set to 0, so clampsLine then lists three values at most.
    if (d.nestType == 1 && !NsNameEndsWithL(NsCurMachineRecord().model)) {
        clamps[0] = config.zrn_clamp_left;
        clamps[1] = config.zrn_clamp_second;
        clamps[2] = config.zrn_clamp_right;
        clamps[3] = 0;
    }
    // With no clamp in use the line is left out altogether, not written with zeros.
    const std::string clamp = clampsLine(clamps);
    if (!clamp.empty())
        out.line(clamp);
    if (d.nestType == 1) {
        const NsNstPrHead& head = NsCurMachineHead();
        out.line(NsFormat("ZRN growth >%.3f,%.3f", unit(head.growth_x), unit(head.growth_y)));
        out.line(NsFormat("ZRN clamp dead zone >%.3f,%.3f", unit(config.zrn_dead_zone_x),
                          unit(config.zrn_dead_zone_y)));
    }
    return out.ok();
}

// Elements 2 to 5 of c are two pairs, each written before its angle. The pitches are passed in
// because the X and Y arrays take them from different elements.
void arrayLine(InterfaceFile& out, const char* key, const cPart& part, const double (&c)[8],
               const cArray& array, double pitch, double rowPitch) {
    const int shapes[2] = {array.shapeA, array.shapeB};
    double a = 0.0, b = 0.0;
    // The flag chooses the angle step: for a part of two shapes, index 1 means 90 degrees with a
    // common line and 180 without.
    if (LeCommonLineFlag(part))
        GetAngleCommonLine(part.head.shapes, shapes, a, b);
    else
        GetAngle(part.head.shapes, shapes, a, b);
    out.line(NsFormat("%s >%.3f,%.3f,%.2f,%.3f,%.3f,%.2f,%.3f,%.3f", key, c[2], c[3], a, c[4], c[5],
                      b, pitch, rowPitch));
}

// The part number i counts from 1, as in the file, so the lists are read at i - 1. A return of 0
// makes LeWriteParts give up before its commit.
int writePart(InterfaceFile& out, int i) {
    const LeNestData& d = LeData();
    const NsTmpRecord& r = d.parts[i - 1];
    out.line("");
    out.line("*PARTS");
    out.line(NsFormat("Parts id >%d", i));
    out.line("Group id >1");
    std::string name;
    // A failed lookup is no error here: the name is emptied, so that nothing half filled is
    // written, and the part keeps its line.
    if (!GetLongNameByOrder(r.order_number, r.filler ? 1 : 0, name))
        name.clear();
    out.line("Parts name >" + name);
    const NsNstPrHead& head = NsCurMachineHead();
    out.line(NsFormat("Material >%s,%.3f", text(head.material, sizeof head.material).c_str(),
                      unit(head.thickness)));
    out.line(NsFormat("Quantity >%d", r.quantity));
    const cPart* part = nullptr;
    if (LeIsShapeNest()) {
        // Both counts are tested here because the extents are read further down with the same
        // index and no test of their own.
        if (i > d.fnPartCount || i > d.fnExtentCount) {
            disp_error(NsFormat("Fatal error: Part %d has no shape in FNPARTS.DAT", i).c_str());
            return 0;
        }
        part = &d.fnParts[i - 1];
        std::string rotation;
        GetRotation(part->head.shapes, LeCommonLineFlag(*part), r.rotation_option, rotation);
        out.line("Rotation >" + rotation);
    } else {
        // The list holds partCount records and then their turned counterparts: with 20 parts, part
        // 3 is at index 2 and its turned record at 22. A quantity there means the part may be
        // turned.
        const bool turned = d.parts[d.partCount + i - 1].quantity != 0;
        out.line(std::string("Rotation >") + (turned ? "90" : "No"));
    }
    out.line("Common line >No");
    if (d.nestType == 1) {
        out.line(NsFormat("ZRN size >%.3f,%.3f", unit(r.size_x), unit(r.size_y)));
        out.line(NsFormat("ZRN trim >%.3f,%.3f,%.3f,%.3f", unit(r.trim_x0), unit(r.trim_y1),
                          unit(r.trim_x1), unit(r.trim_y0)));
    }
    std::string nc;
    NsMakeInpPath(text(r.program_name, sizeof r.program_name), nc);
    nc += LeIsLaserKind(d.machineKind) ? ".LCD" : ".GCD";
    out.line("NC file >" + nc);
    if (part) {
        // The block starts as zeros, so a part without shapes gets offsets and an angle of 0.
        NsFnShapeBlock block{};
        if (part->head.shapes > 0 && part->shapes)
            block = part->shapes[0].block;
        // The stored values are whole ten-thousandths: 12345 is written as 1.2345.
        out.line(NsFormat("Shape offset >%.4f,%.4f", block.value1 * 0.0001, block.value2 * 0.0001));
        out.line(NsFormat("Shape offset angle >%.4f", block.value3 * 0.0001));
        const r_cPart& e = d.fnExtents[i - 1];
        // arrayLine takes references to arrays of eight doubles; the copies provide them properly
        // aligned, whatever the layout of the record.
        double cx[8], cy[8];
        std::memcpy(cx, e.arrayX, sizeof cx);
        std::memcpy(cy, e.arrayY, sizeof cy);
        // The last pitch is element 7 for X but element 6 for Y; the difference is intended by the
        // data, so do not align the two calls.
        arrayLine(out, "Array X", *part, cx, part->arrayX, cx[0], cx[7]);
        arrayLine(out, "Array Y", *part, cy, part->arrayY, cy[0], cy[6]);
    }
    out.line(std::string("Filler parts >") + yesNo(r.filler));
    out.line(NsFormat("Order number >%d", r.order_number));
    // KZ needs both: unloader 4 or 5 in the setup and the part's own unloader value. Either one
    // alone gives No.
    const int unloader = NsConfiguration().unloader;
    out.line(std::string("Unloader >") +
             ((unloader == 4 || unloader == 5) && r.unloader != 0 ? "KZ" : "No"));
    out.line(NsFormat("Priority >%d", r.priority));
    out.line(NsFormat("TopLimit >%.3f", unit(r.top_limit)));
    out.line(NsFormat("BottomLimit >%.3f", unit(r.bottom_limit)));
    return out.ok();
}

} // namespace

// The text goes out as it is, without a line end added. A missing file, a short write and an error
// already pending on the stream all count as failure.
int LeWriteLine(FILE* file, std::string_view text) {
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::ferror(file)) {
        disp_error("Fatal error: Fail to wirte interface text file");
        return 0;
    }
    return 1;
}

int LeWriteConfig() {
    const LeNestData& d = LeData();
    const NsSetupRecord& config = NsConfiguration();
    const _machine& m = NsCurMachineRecord();
    InterfaceFile out;
    if (!out.open("LeConfig.dat")) {
        disp_error("Fatal error: Fail to open interface text file");
        return 0;
    }
    out.line("*SYSTEM");
    out.line("System type >ORVANE");
    out.line(std::string("G-code type >") + gcodeType(d));
    out.line(std::string("Nesting type >") + nestingType(d.nestType));
    out.line("");
    out.line("*MACHINE");
    // Only the first letter is looked at: E means inches, and anything else, an empty field
    // included, means millimetres.
    out.line(std::string("Unit >") + (m.unit[0] == 'E' ? "INCH" : "MM"));
    // Kind 3 gets the dead zone line although its G-code type is PUNCH; kind 0, the other PUNCH
    // kind, does not.
    const int k = d.machineKind;
    if (k == 1 || k == 2 || k == 3 || k == 4 || k == 6)
        out.line(
            NsFormat("Laser clamp dead zone >%.4f,%.4f", unit(m.dead_zone_x), unit(m.dead_zone_y)));
    out.line(NsFormat("Table size >%.4f,%.4f", unit(m.size_x), unit(m.size_y)));
    const bool shuttle = LeIsShuttleClampQy();
    // The shuttle clamp exchanges the two sizes, just as edgeTrimLine moves the margin to the
    // first value on these machines. Both go by the same test, so change them together.
    const std::int32_t clamp1 = shuttle ? m.clamp_size2 : m.clamp_size1;
    const std::int32_t clamp2 = shuttle ? m.clamp_size1 : m.clamp_size2;
    out.line(NsFormat("Clamp size >%.4f,%.4f", unit(clamp1), unit(clamp2)));
    out.line(std::string("Shuttle clamp >") + (shuttle ? "Left" : "No"));
    out.line("");
    out.line("*PARAMETER");
    if (LeIsShapeNest())
        out.line(
            NsFormat("Minimum hole size >%.4f",
                     unit(LeFnConfValue(d.fnconf.window_min_hole, d.fnconf.window_min_hole_2))));
    out.line(NsFormat("Maximum microjoint value >%.4f", unit(d.fnconf.wire_joint_max)));
    out.line(
        NsFormat("Parts distance >%.4f,%.4f", unit(config.part_gap_x), unit(config.part_gap_y)));
    out.line(NsFormat("Max lines to connect >%d", d.fnconf.max_entities));
    out.line(std::string("Include grid pattern >") + yesNo(d.fnconf.grid_analysis));
    out.line(std::string("Ignore inside first >") + yesNo(d.fnconf.window_nest_later));
    // The results of the single lines are not looked at; the return value rests on the commit.
    return out.commit() ? 1 : 0;
}

int CreateBlankSheet() {
    const LeNestData& d = LeData();
    bool preCut = false;
    std::string tcfPath;
    // Stays empty unless the registry gives a path. A failed lookup is shown, but the sheets are
    // still written, with plain trims.
    if (d.machineKind == kNsMachineFS) {
        if (!NstRegistryGetTcfFilePath(tcfPath))
            disp_error("ArrangeLink CreateBlankSheet - Fail to get TCF file path from registry");
        // An empty path, like one beginning with '.', names no tooling file.
        else
            preCut = !tcfPath.empty() && tcfPath[0] != '.';
    }
    InterfaceFile out;
    if (!out.open("LeBlankSheet.dat"))
        return 0;
    // The header with the number stands before the sheets, so they are counted first. The writing
    // loop must use the same test, or number and blocks would differ.
    int counted = 0;
    for (const LeSheet& s : d.sheets)
        counted += LeSheetCounts(s) ? 1 : 0;
    out.line("*HEADER");
    out.line(NsFormat("Number of data >%d", counted));
    // The id is the place in the full list, not a running number, so it still leads back to its
    // sheet: if the second of three does not count, the header says 2 and the ids are 1 and 3.
    for (std::size_t i = 0; i < d.sheets.size() && out.ok(); ++i)
        if (LeSheetCounts(d.sheets[i]))
            writeSheet(out, d.sheets[i], static_cast<int>(i) + 1, preCut, tcfPath);
    return out.commit() ? 1 : 0;
}

int LeWriteParts() {
    const LeNestData& d = LeData();
    InterfaceFile out;
    if (!out.open("LeParts.dat"))
        return 0;
    out.line("*HEADER");
    out.line(NsFormat("Number of data >%d", d.partCount));
    // Only the first partCount records become parts; the turned records behind them show up just
    // in the Rotation line.
    for (int i = 1; i <= d.partCount && out.ok(); ++i)
        if (!writePart(out, i))
            return 0;
    return out.commit() ? 1 : 0;
}

void GetRotation(int singleCount, int commonLine, int rotationOption, std::string& text) {
    // Laser kinds know three answers and ignore the common line flag. Any count other than 1 is
    // accepted here without an error.
    if (LeIsLaserKind(LeData().machineKind)) {
        if (singleCount == 1)
            text = "No";
        else
            text = rotationOption == 2 ? "180" : "Free";
        return;
    }
    // A common line part of two shapes is treated like one of four, because its shapes are 90
    // degrees apart, as in GetAngleCommonLine. With option 3 it gets "90". A larger count is
    // reported, but still goes through the switch.
    if (commonLine) {
        if (singleCount == 2)
            singleCount = 4;
        else if (singleCount > 2)
            disp_error("Fatal error: GetRotation - Invalid singlecount for punch common line part "
                       "detected");
    }
    switch (singleCount) {
    case 1:
        text = "No";
        break;
    case 2:
        text = rotationOption == 1 ? "Free" : rotationOption == 3 ? "90" : "180";
        break;
    case 4:
        text = rotationOption == 4 ? "90_ONLY" : rotationOption == 5 ? "90_180" : "90";
        break;
    case 8:
        text = "Free";
        break;
    default:
        disp_error("Fatal error: GetRotation - Invalid singlecount detected");
        // The text is set even after an error, so the caller's Rotation line never carries an old
        // value.
        text = "No";
        break;
    }
}

void GetAngle(int singleCount, const int shapeIndex[2], double& angleA, double& angleB) {
    // After an invalid count the angles are 0, not whatever the caller held.
    angleA = angleB = 0.0;
    // The step is a full turn divided by the count: with eight shapes it is 45, so index 3 gives
    // 135 degrees. The indices themselves are not checked.
    double step = 0.0;
    switch (singleCount) {
    case 1:
        return;
    case 2:
        step = 180.0;
        break;
    case 4:
        step = 90.0;
        break;
    case 8:
        step = 45.0;
        break;
    default:
        disp_error("Fatal error: GetAngle - Invalid singlecount detected");
        return;
    }
    angleA = shapeIndex[0] * step;
    angleB = shapeIndex[1] * step;
}

// The step is 90 degrees whether the count is 1 or 2, so the indices 0, 1 and 2 stand for 0, 90
// and 180.
void GetAngleCommonLine(int singleCount, const int shapeIndex[2], double& angleA, double& angleB) {
    angleA = angleB = 0.0;
    if (singleCount >= 3) {
        disp_error("Fatal error: GetAngleCommonLine - Invalid singlecount detected");
        return;
    }
    // One index above 2 is enough to leave both angles at 0.
    if (shapeIndex[0] > 2 || shapeIndex[1] > 2) {
        disp_error("Fatal error: GetAngleCommonLine - Invalid shape index detected");
        return;
    }
    angleA = shapeIndex[0] * 90.0;
    angleB = shapeIndex[1] * 90.0;
}
