// The program names of a placed part (source files of data type 1, hit lists of data type 0, the
// second head's program, its .MIT companion, the unloader program), the part's entry and its
// NSTTMP.DAT record, and the size of a placement.
#include "postpro/zonepost/division.h"

#include "platform/nstnotice/nstnotice.h"

#include <cstring>

using namespace zonepost;

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The shape's rotation value (1/10000 radian) of a placement; 0 for a shape the part lacks.
std::int32_t shapeRotation(const cPart& part, int shape) {
    if (shape < 0 || shape >= part.head.shapes || !part.shapes)
        return 0;
    return part.shapes[shape].block.value3;
}

// A hit list name: the part's file name in FMS_TEMP with the letter and the two base-20 digits
// of the rotation. False with the message when a digit gives '/'.
bool hitListName(std::string& out, const std::string& name, char letter, std::int32_t rotation) {
    std::string code;
    sMake3CharCode(code, letter, rotation);
    // The code becomes the end of a file name, where a '/' would be read as a directory.
    if (code.find('/') != std::string::npos) {
        zpMessage("fndivprt - Part %s cannot be placed at %d degrees: its program name would "
                  "hold a '/'.",
                  name.c_str(), sRadToDegRounded(rotation));
        return false;
    }
    NsMakeTempPathExt(name, code.c_str(), out);
    return true;
}

} // namespace

const cPart* fnPartOf(int partIndex) {
    // 10003 and 3 give the same entry. Part -1 and 0 fail with a message, so callers that can meet
    // part -1 test for it first.
    const int index = partIndex > 10000 ? partIndex - 10000 : partIndex;
    if (index < 1 || index > dv.partCount) {
        zpMessage("fndivprt - Part index %d of the pattern is not in FNPARTS.DAT.", partIndex);
        return nullptr;
    }
    return &dv.parts[static_cast<std::size_t>(index - 1)];
}

bool fnPartFileName(const cPart& part, std::string& name) {
    const std::string full(nsfield::text(part.head.name));
    // The name becomes a file of FMS_TEMP or a program below FMS_INP: no element may lead out.
    std::size_t start = full.size() >= 2 && full[1] == ':' ? 2 : 0;
    bool up = false;
    for (std::size_t at = start; at <= full.size(); ++at) {
        // The loop runs one step past the last character so that the final element is checked too.
        // Only a whole element counts: "a\..\b" is refused, while "a..b" passes.
        if (at == full.size() || isSeparator(full[at])) {
            if (full.compare(start, at - start, "..") == 0 && at - start == 2)
                up = true;
            start = at + 1;
        }
    }
    std::size_t cut = full.find_last_of("\\/");
    // Without a separator a drive prefix is still cut off, so "C:PLATE" gives "PLATE".
    cut = cut == std::string::npos ? (full.size() >= 2 && full[1] == ':' ? 2 : 0) : cut + 1;
    name = full.substr(cut);
    if (name.empty() || name == "." || up) {
        zpMessage("fndivprt - The part name \"%s\" cannot name a program file.", full.c_str());
        return false;
    }
    return true;
}

bool fnMakeAngleSrcName(int punch, std::string& out, const std::string& partName,
                        std::int32_t rotation) {
    std::string name = partName;
    const std::size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos)
        name.erase(0, cut + 1);
    // The letter keeps the two heads' programs apart when part and rotation are the same.
    return hitListName(out, name, punch ? 'P' : 'L', rotation);
}

bool fnPartProgramName(const cPloc& record, int kind, std::string& out) {
    const cPart* part = fnPartOf(record.part);
    std::string name;
    if (!part || !fnPartFileName(*part, name))
        return false;
    const RunSettings& run = zp.run;
    switch (kind) {
    case 0:
        // The order of the tests matters: a number above 10000 wins over an array group, and a
        // group over the turned shape. Part ABC of pattern 12 becomes ABC.12.
        if (record.part > 10000) {
            NsMakeTempPath(name + "." + std::to_string(run.patNo), out);
            return true;
        }
        if (record.clId != 0 && run.dataType == 1) {
            MakeZcsName(out, name, record.clId, record.clCountX, record.clCountY, 1);
            return true;
        }
        if (run.dataType == 1) {
            // OSR for a turned shape, RSR for shape 0 (the helper's flag 0 gives OSR).
            NsMakeTempOsrRsrPath(out, name, record.shape != 0 ? 0 : 1);
            return true;
        }
        if (record.offsetFlag)
            return fnMakeAngleSrcName(1, out, name, record.rotation);
        // An array element with position flags has a separate hit list under 'C', since its lines
        // carry the flag item that fndivprt_normblk filters by.
        return hitListName(out, name, record.arrayFlags != 0 ? 'C' : 'P',
                           shapeRotation(*part, record.shape));
    case 1:
        if (record.offsetFlag)
            return fnMakeAngleSrcName(0, out, name, record.rotation);
        return hitListName(out, name, run.machineType == 3 ? 'T' : 'L',
                           shapeRotation(*part, record.shape));
    case 2: {
        std::string second;
        // The companion has the second head's name with another extension, so it fails whenever
        // that name cannot be made.
        if (!fnPartProgramName(record, 1, second))
            return false;
        NsSetExtension(out, second, ".MIT");
        return true;
    }
    // Both kinds add the same angle text to the name and differ only in directory and extension; a
    // placement without angle text keeps the plain name.
    case 3:
    case 4: {
        if (kind == 3)
            NsMakeTempPathExt(name, "QVT", out);
        else
            NsMakeInpPathExt(nsfield::text(part->head.name), "GCD", out);
        const std::string angle = fnPlacementAngleText(record);
        if (!angle.empty())
            NsAddNameSuffix(out, angle.c_str());
        return true;
    }
    case 5:
        return hitListName(out, name, 'U', shapeRotation(*part, record.shape));
    default:
        return false;
    }
}

std::string fnPlacementAngleText(const cPloc& record) {
    const cPart* part = fnPartOf(record.part);
    if (!part)
        return {};
    // A part of two shapes names its second one "180" when it is the half turn, else "90".
    const std::int32_t rotation = shapeRotation(*part, record.shape);
    std::string angle;
    // Half a turn is 31416 in these units, and the division by 100 gives 314, so small differences
    // in the last two digits do not matter.
    if (!sGetAngleText(part->head.shapes, record.shape, rotation / 100 == 314 ? 0 : 1, angle))
        angle.clear();
    return angle;
}

int fnPickAngle(const cPloc& record) {
    const cPart* part = fnPartOf(record.part);
    const std::string text = fnPlacementAngleText(record);
    const std::int32_t rotation = part ? shapeRotation(*part, record.shape) : 0;
    if (text == "90")
        return 90;
    // The rotation has the last word over the name: a shape named "180" that is not turned gives
    // 0, and one named "270" with a quarter turn (15708, or 157 after the division) gives 90.
    if (text == "180")
        return rotation != 0 ? 180 : 0;
    if (text == "270")
        return rotation / 100 == 157 ? 90 : 270;
    return 0;
}

void fnShapeSize(const NsFnLocRecord& record, int shape, std::int32_t& sizeX, std::int32_t& sizeY) {
    // The record's extents stay in force for data types other than 0, for part -1 and for a shape
    // the part lacks; only hit lists take the size from grid cells.
    sizeX = record.extentX;
    sizeY = record.extentY;
    if (zp.run.dataType != 0 || record.part == -1)
        return;
    NsShortPoint cells;
    if (record.freeAngle) {
        cells.x = record.gridSizeX;
        cells.y = record.gridSizeY;
    } else {
        const cPart* part = fnPartOf(record.part);
        if (!part || shape < 0 || shape >= part->head.shapes || !part->shapes)
            return;
        cells.x = part->shapes[shape].bound.head.width;
        cells.y = part->shapes[shape].bound.head.height;
    }
    NsMilliPoint size;
    sScalePointToMilli(size, cells);
    sizeX = size.x;
    sizeY = size.y;
}

void fnPlacementMargins(const cPloc& record, std::int32_t& left, std::int32_t& right) {
    left = right = 0;
    // Margins exist only for nest type 1 with data type 1; everywhere else the part's own edges
    // count.
    if (zp.run.nestType != 1 || zp.run.dataType != 1 || record.part == -1)
        return;
    if (record.clId != 0) {
        left = record.clValue[0];
        right = record.clValue[2];
    } else if (const NsTmpRecord* t = fnTmpRecordOf(record.part, record.shape)) {
        left = t->trim_x0;
        right = t->trim_x1;
        // The halves are cut to whole units, so a trim of 25 gives 12.
        if (zp.mach.setup.legacy_flags == 1) {
            left /= 2;
            right /= 2;
        }
    }
}

const NsTmpRecord* fnTmpRecordOf(int partIndex, int shape) {
    const int index = partIndex > 10000 ? partIndex - 10000 : partIndex;
    if (index < 1 || index > dv.partCount)
        return nullptr;
    const cPart& part = dv.parts[static_cast<std::size_t>(index - 1)];
    // The table holds shape 0 in its first half and the turned shapes in its second. With ten
    // records, shape 0 searches 0 to 4 and the others 5 to 9, where the part is found by both name
    // and number.
    const std::size_t half = zp.tmp.size() / 2;
    const std::size_t from = shape != 0 ? half : 0;
    const std::size_t to = shape != 0 ? zp.tmp.size() : half;
    for (std::size_t i = from; i < to; ++i) {
        const NsTmpRecord& t = zp.tmp[i];
        if (t.filler == part.head.name_last && t.order_number == part.head.number)
            return &t;
    }
    // Having no record is a normal result without a message, so callers must test for null.
    return nullptr;
}
