// Tool geometry and the slot tables.
#include "ncgen/core/toolgeom.h"

#include "ncgen/core/job.h"
#include "ncgen/core/source.h"
#include "ncgen/core/textutil.h"
#include "ncgen/core/tools.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Computes tool sizes, clearances and end points for the cut statements, and looks up slot pitch,
// slot length and speed in two binary tables. tool_select stores the current tool and its
// auto-index flag in the shared job; tool_size_dir, tool_clearance and read_slot_kal read them
// from there, so the selection has to come first. The point functions shift the caller's x and y
// in place by steps of a distance at an angle. Angles are in degrees, and stored sizes and table
// values are in thousandths. The table readers take the nearest entry and end the run through
// gen_fail when a file cannot be read.
constexpr double kDegToRad = 3.141592654 * 0.005555555555555556;

// Closes the file on every way out, including the exception that ends a run. A null file is
// accepted, so the open can be checked after this object exists.
struct FileCloser {
    FILE* file;
    ~FileCloser() {
        if (file)
            std::fclose(file);
    }
};

// A fixed text cut after its last character above a blank.
std::string cutText(const char* field, std::size_t width) {
    // A field that fills its width has no terminating zero, so the search for the end is bounded
    // by the width.
    return ncgen::cutAfterLastVisible(std::string_view(field, ::strnlen(field, width)));
}

// The first index of the value nearest to the target.
int nearestIndex(const std::int32_t* values, int count, double target) {
    // The strict comparison keeps the earlier entry on a tie: 1500 between 1000 and 2000 yields
    // the index of 1000. The count must be at least 1.
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (std::fabs(values[i] - target) < std::fabs(values[best] - target))
            best = i;
    return best;
}

// Compares plain numbers without wrapping at 360, which is why the caller tries several equivalent
// angles.
bool within(double a, double b) {
    return std::fabs(a - b) <= 0.03;
}

// Brings an angle into the range from 0 up to but not including 360: -30 becomes 330 and 360
// becomes 0.
double into360(double angle) {
    while (angle < 0.0)
        angle += 360.0;
    while (angle >= 360.0)
        angle -= 360.0;
    return angle;
}

const _tools& currentTool() {
    const GenJob& job = gen_job();
    return job.tools[job.curTool];
}

// The sum is formed in double and rounded to float at each step, so chained moves work from the
// rounded point.
void move(float& x, float& y, double distance, double angle) {
    double s = 0.0, c = 0.0;
    gen_sincos(angle, s, c);
    x = static_cast<float>(x + distance * c);
    y = static_cast<float>(y + distance * s);
}

} // namespace

void gen_sincos(double degrees, double& sine, double& cosine) {
    // Zero is answered exactly. Other right angles carry a tiny remainder from the rounded pi in
    // kDegToRad: the cosine of 90 comes out near -2e-10.
    if (degrees == 0.0) {
        sine = 0.0;
        cosine = 1.0;
        return;
    }
    sine = std::sin(degrees * kDegToRad);
    cosine = std::cos(degrees * kDegToRad);
}

// Looks the station up in the job's tool table, taking the current station when none is given, and
// stores the result for the functions that work on the current tool.
void tool_select(bool given, int station) {
    GenJob& job = gen_job();
    const int wanted = given ? station : job.curStation;
    const int index = tool_index(job.tools, wanted, kGenToolTable);
    // Another tool's record would punch the holes with that tool: a station that no record
    // carries ends the run. Station 0 (no tool yet) keeps the first record.
    if (index < 0 && wanted != 0) {
        char text[120];
        std::snprintf(text, sizeof text,
                      "Pattern %d: the machine/tool file has no tool at station %d.",
                      static_cast<int>(nssource::patternCode(job.line)), wanted);
        gen_fail_text(text);
    }
    job.curTool = index < 0 ? 0 : index;
    // When station 0 falls back to the first record, the flag is cleared, so that record is not
    // treated as auto-index even if it is marked so.
    job.curToolAi = index < 0 ? 0 : job.tools[index].auto_index;
}

double dist2d(double x0, double y0, double x1, double y1) {
    return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
}

double line_angle(double x0, double y0, double x1, double y1) {
    const double u = x1 - x0;
    const double v = y1 - y0;
    // Vertical lines are settled before the division. Two equal points also end here and give 90.
    if (std::fabs(u) < 1e-30)
        return v < 0.0 ? 270.0 : 90.0;
    const double a = std::atan(v / u) * 57.29577950560105;
    // The arctangent covers only -90 to 90, so a line to the left needs half a turn more: (-1,-1)
    // gives 45 and becomes 225.
    if (u < 0.0)
        return a + 180.0;
    return v < 0.0 ? a + 360.0 : a;
}

// Finds how much of the tool lies along the given direction and how much across it. An auto-index
// tool with a given angle is first turned to the nearest quarter turn from the direction; the
// change stays in the local copy of the angle.
void tool_size_dir(double toolAngle, double direction, bool angleGiven, float& along,
                   float& across) {
    const GenJob& job = gen_job();
    const _tools& tool = currentTool();
    if (job.curToolAi == 'A' && angleGiven) {
        // The limits 45, 135 and 225 belong to the lower quarter. A tool at 100 on a line at 0
        // gives 100 and is taken at 90; a difference of 190 passes the first three tests and is
        // taken at 180.
        const double d = into360(toolAngle - direction);
        if (d <= 45.0 || d > 315.0)
            toolAngle = direction;
        else if (d <= 135.0)
            toolAngle = direction + 90.0;
        else if (d > 225.0)
            toolAngle = direction + 270.0;
        else
            toolAngle = direction + 180.0;
        toolAngle = into360(toolAngle);
    }
    const float first = static_cast<float>(tool.size_x * 0.001);
    const float second = static_cast<float>(tool.size_y * 0.001);
    const bool round = tool_shape_is(tool, "RO");
    // The four comparisons cover a quarter turn to either side and its equivalents across the 360
    // border: a tool at 270 on a line at 0 matches through 270 - 270. Round tools have no
    // direction and skip this.
    if (!round && (within(direction, toolAngle + 90.0) || within(direction, toolAngle + 270.0) ||
                   within(direction, toolAngle - 90.0) || within(direction, toolAngle - 270.0))) {
        across = first;
        // Special and square tools show their first size along the line even when turned. The
        // variant may still have a special tool use its second size across, provided that size is
        // set.
        along = (tool_shape_is(tool, "SP") || tool_shape_is(tool, "SQ")) ? first : second;
        if (job.variant->specialToolSecondAcross && tool_shape_is(tool, "SP") && tool.size_y != 0)
            across = second;
        return;
    }
    along = first;
    across = second;
    if (round || tool_shape_is(tool, "SQ") || (tool_shape_is(tool, "SP") && tool.size_y == 0))
        across = first;
}

// A given value is used as it stands, even below the sheet thickness; only computed clearances are
// raised to it. A square or rectangle on pattern 3 ignores the value and uses 95 percent of the
// size along the line.
float tool_clearance(bool given, std::int32_t value, float along, float across) {
    const GenJob& job = gen_job();
    const _tools& tool = currentTool();
    const int pattern = nssource::patternCode(job.line);
    if (given) {
        if (pattern == 3 && (tool_shape_is(tool, "SQ") || tool_shape_is(tool, "RE")))
            return static_cast<float>(along * 0.95);
        return static_cast<float>(value * 0.001);
    }
    double clearance = 0.25 * along;
    if (tool_shape_is(tool, "OB"))
        clearance = (along - across) * 0.95;
    else if (tool_shape_is(tool, "RE"))
        clearance = (pattern == 13 || pattern == 30) ? 0.95 * across : 0.95 * along;
    else if (tool_shape_is(tool, "SQ") && pattern == 13)
        clearance = 0.95 * along;
    // This also catches an obround lying across the line: 4 along and 10 across gives -5.7, which
    // is replaced by the thickness.
    if (clearance < job.thickness)
        clearance = job.thickness;
    return static_cast<float>(clearance);
}

// Pushes both ends outward by the amount, so the angle must be that of the line from the first
// point to the second. The length is measured on the resulting points: 10 with 1500 at each end
// gives 13.
float extend_line(bool given, std::int32_t amount, double angle, float& x0, float& y0, float& x1,
                  float& y1) {
    if (given) {
        const double e = amount * 0.001;
        move(x0, y0, e, angle + 180.0);
        move(x1, y1, e, angle);
    }
    return static_cast<float>(dist2d(x0, y0, x1, y1));
}

void polar_pt(float& x, float& y, double r, double angle) {
    move(x, y, r, angle);
}

// The sign of i picks the direction along j, and the sign of p the side for the half q step. With
// i 100, j 0, p 10 and q 6 the point moves by (95, 3).
void calc_g66_end(float& x, float& y, double i, double j, double p, double q, double offset) {
    const double u = i >= 0.0 ? j : j + 180.0;
    move(x, y, std::fabs(i) - std::fabs(p) / 2.0, u);
    move(x, y, std::fabs(q) / 2.0, p >= 0.0 ? j + 90.0 : j - 90.0);
    // A positive offset shortens the way along the line and a negative one lengthens it: in the
    // example above, 2 gives x = 93 and -2 gives x = 97.
    if (offset > 0.0)
        move(x, y, std::fabs(offset), u - 180.0);
    else if (offset < 0.0)
        move(x, y, std::fabs(offset), u);
}

// Here i contributes only its sign, while the signs of i and p together decide towards which
// corner the half sizes are laid off.
void calc_rect_corner(float& x, float& y, double i, double j, double p, double q) {
    move(x, y, std::fabs(p) / 2.0, i >= 0.0 ? j : j + 180.0);
    move(x, y, std::fabs(q) / 2.0, p >= 0.0 ? j + 90.0 : j - 90.0);
}

void calc_g67_end(float& x, float& y, double i, double j, double p, double q) {
    // The sides are parallel to the axes, so the half sizes are added directly, towards the signs
    // of i and j.
    x = static_cast<float>(i >= 0.0 ? x + std::fabs(p) / 2.0 : x - std::fabs(p) / 2.0);
    y = static_cast<float>(j >= 0.0 ? y + std::fabs(q) / 2.0 : y - std::fabs(q) / 2.0);
}

// A positive w reaches beyond the radius and a negative one inside it: r 10 with w 2 gives 11,
// with w -2 gives 9.
void calc_arc_pt(float& x, float& y, double r, double angle, double w) {
    move(x, y, r + w / 2.0, angle);
}

void calc_perp_pt(float& x, float& y, double i, double j, double w) {
    if (i < 0.0)
        j += 180.0;
    move(x, y, std::fabs(w) / 2.0, w >= 0.0 ? j + 90.0 : j - 90.0);
}

// Walks up to 20 records of 934 bytes: a 4-byte slot name and five blocks of 186 bytes, each with
// a 6-byte material and three tables of 15 four-byte numbers for thickness, pitch and maximum
// length. The first record is read whatever its name and supplies the values that stay if no slot
// matches; a later matching record overwrites them.
void read_slot_kal(float& pitchOut, float& maxLengthOut) {
    const GenJob& job = gen_job();
    std::string path;
    job.variant->permPath("SLOT.KAL", path);
    FileCloser file{textfile::open(path, "rb")};
    if (!file.file)
        gen_fail(path, " file open error\n");
    FILE* f = file.file;
    const std::string slot = cutText(currentTool().slot_text, 4);
    const std::string material =
        cutText(job.material.c_str(), std::min<std::size_t>(6, job.material.size()));
    // Rounding to whole thousandths removes float noise before the comparison with the table's
    // integers.
    const double thickness = std::floor(job.thickness * 1000.0 + 0.5);
    std::int32_t pitch = 0;
    std::int32_t maxLength = 0;
    for (int record = 0; record < 20; ++record) {
        char name[4];
        if (std::fread(name, 1, sizeof name, f) != sizeof name)
            gen_fail(path, " file read error ... slot name\n");
        const bool slotMatch = !slot.empty() && ncgen::equalNoCase(cutText(name, 4), slot);
        // The 930 bytes skipped are the five blocks of 186, which puts the file at the next slot
        // name.
        if (record > 0 && !slotMatch) {
            if (std::fseek(f, 930, SEEK_CUR) != 0)
                gen_fail(path, " file seek error (slot)\n");
            continue;
        }
        bool materialMatch = false;
        // Without a full match the loop must pass all five blocks, because that alone brings the
        // file to the next record.
        for (int block = 0; block < 5 && !(slotMatch && materialMatch); ++block) {
            char materialName[6];
            if (std::fread(materialName, 1, sizeof materialName, f) != sizeof materialName)
                gen_fail(path, " file read error ... material\n");
            const bool match =
                !material.empty() && ncgen::equalNoCase(cutText(materialName, 6), material);
            // The first block is read even without a match, as the record's default. For the
            // others the 180 bytes skipped are the three tables of 60.
            if (block > 0 && !match) {
                if (std::fseek(f, 180, SEEK_CUR) != 0)
                    gen_fail(path, " file seek error (material)\n");
                continue;
            }
            std::int32_t thicknesses[15];
            if (std::fread(thicknesses, 1, sizeof thicknesses, f) != sizeof thicknesses)
                gen_fail(path, " file read error ... thick\n");
            const int index = nearestIndex(thicknesses, 15, thickness);
            if (std::fseek(f, 4L * index, SEEK_CUR) != 0)
                gen_fail(path, " file seek error (pitch)\n");
            if (std::fread(&pitch, 1, sizeof pitch, f) != sizeof pitch)
                gen_fail(path, " file read error ... pitch\n");
            // After the pitch at the chosen index, 56 bytes lead to the same index in the next
            // table: for index 2, 8 + 4 + 56 = 68, which is 60 + 8. The last seek covers the rest
            // of that table, so the next read starts at a block or record boundary.
            if (std::fseek(f, 56L, SEEK_CUR) != 0)
                gen_fail(path, " file seek error (pitch-maxln)\n");
            if (std::fread(&maxLength, 1, sizeof maxLength, f) != sizeof maxLength)
                gen_fail(path, " file read error ... maxln\n");
            if (std::fseek(f, 56L - 4L * index, SEEK_CUR) != 0)
                gen_fail(path, " file seek error (maxln)\n");
            materialMatch = materialMatch || match;
        }
        // Stopping here means that records after the match are not needed, and a file with fewer
        // than 20 is accepted once a match is found.
        if (slotMatch && materialMatch)
            break;
    }
    pitchOut = static_cast<float>(pitch * 0.001);
    maxLengthOut = static_cast<float>(maxLength * 0.001);
}

int read_pitch_kal(double pitch) {
    const GenJob& job = gen_job();
    std::string path;
    job.variant->permPath("PITCH.KAL", path);
    FileCloser file{textfile::open(path, "rb")};
    if (!file.file)
        gen_fail(path, " file open error\n");
    std::int32_t pitches[15];
    if (std::fread(pitches, 1, sizeof pitches, file.file) != sizeof pitches)
        gen_fail(path, " file read error ... pitch\n");
    const int index = nearestIndex(pitches, 15, pitch * 1000.0);
    // Seeking beyond the end of a short file succeeds, so a cut speed table shows up as a failed
    // read below.
    if (std::fseek(file.file, static_cast<long>(offsetof(PitchKal, speed)) + 2L * index,
                   SEEK_SET) != 0)
        gen_fail(path, " file seek error\n");
    std::int16_t speed = 0;
    if (std::fread(&speed, 1, sizeof speed, file.file) != sizeof speed)
        gen_fail(path, " file read error ... speed\n");
    return speed;
}
