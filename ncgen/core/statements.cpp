// The statements of the punch controller and their position updates.
#include "ncgen/core/statements.h"

#include "ncgen/core/job.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/source.h"
#include "ncgen/core/toolgeom.h"
#include "ncgen/core/tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

void length(const char* letter, double value) {
    put_word_c(letter, 0, 0, value, 0, kWordLength);
}

void angle(const char* letter, double value) {
    put_word_c(letter, 0, 0, value, 0, kWordAngle);
}

// Whole numbers travel in the second argument with 1 as the fifth; length() and angle() pass a
// real value in the fourth with 0 there.
void integer(const char* letter, int value) {
    put_word_c(letter, value, 0, 0.0, 1, kWordRaw);
}

// Moves the current position by a distance at an angle.
void advance(double distance, double degrees) {
    GenJob& job = gen_job();
    polar_pt(job.curX, job.curY, distance, degrees);
}

void setPosition(double x, double y) {
    GenJob& job = gen_job();
    job.curX = static_cast<float>(x);
    job.curY = static_cast<float>(y);
}

// The position after an arc of holes: the last hole at angle e from the current point.
void lastHole(double radius, double e) {
    advance(radius, e);
}

// Expects the current position at the arc's centre. Two places are kept: the head on the arc
// itself, which put_g72_from_head compares later, and the position half a tool further out. From
// 0,0 with radius 50, start 0, sweep 90 and tool size 10, the head is at 0,50 and the position at
// 0,55.
void nibblingArcEnd(double radius, double start, double sweep, double toolSize) {
    GenJob& job = gen_job();
    float x = job.curX, y = job.curY;
    polar_pt(x, y, radius, start + sweep);
    job.headX = x, job.headY = y;
    advance(radius + toolSize / 2.0, start + sweep);
}

void nibblingLineEnd(double length, double j, double p) {
    GenJob& job = gen_job();
    float x = job.curX, y = job.curY;
    // A negative length runs the line backwards, so the angle turns by 180 and the distance is
    // taken without its sign.
    polar_pt(x, y, std::fabs(length), length >= 0.0 ? j : j + 180.0);
    job.headX = x, job.headY = y;
    advance(std::fabs(length), length >= 0.0 ? j : j + 180.0);
    // The side step follows the sign of P and the angle as given, not the reversed one. With
    // length 100, angle 0 and P 10 from 0,0 the position becomes 100,5; with P -10 it becomes
    // 100,-5. The head stays on the line at 100,0.
    advance(std::fabs(p) / 2.0, p >= 0.0 ? j + 90.0 : j - 90.0);
}

void shift(const char* code, double x, int kind) {
    GenJob& job = gen_job();
    // The F4 block must come out before the shift's own words enter the buffer. job.feed remembers
    // it, so a second shift in a row does not repeat it.
    if (job.unloaderMode2 && job.feed != 4) {
        put_code_block("F4");
        job.feed = 4;
    }
    put_text(code);
    length("X", x);
    // X is a distance here, not a coordinate: it is added to the position, and Y stays.
    job.curX = static_cast<float>(job.curX + x);
    job.lastKind = kind;
}

// The nibbling and punching arcs (G68, G78): radius, start angle, sweep, tool size, pitch and
// the punching statement's D; the tool stands at the end of the arc, half the tool outside it.
void nibblingArc(const char* code, double radius, double start, double sweep, double toolSize,
                 double pitch, const double* d, int kind) {
    put_text(code);
    length("I", radius);
    angle("J", start);
    put_word_c("K", 0, 0, sweep, 0, kWordHundred);
    length("P", toolSize);
    length("Q", pitch);
    // A null D means the statement has no such word (G68); a D of 0 from G78 is still written.
    if (d)
        length("D", *d);
    nibblingArcEnd(radius, start, sweep, toolSize);
    gen_job().lastKind = kind;
}

// The nibbling and punching lines (G69, G79): length, angle, P, Q and the punching D.
void nibblingLine(const char* code, double lengthValue, double angleDeg, double p, double q,
                  const double* d, int kind) {
    put_text(code);
    length("I", lengthValue);
    angle("J", angleDeg);
    length("P", p);
    length("Q", q);
    if (d)
        length("D", *d);
    nibblingLineEnd(lengthValue, angleDeg, p);
    gen_job().lastKind = kind;
}

// A statement that moves the tool to X, Y.
void pointStatement(const char* code, double x, double y, int kind) {
    put_text(code);
    length("X", x);
    length("Y", y);
    // The position keeps x and y unrounded, unlike put_g70 and put_xy, which store the value
    // rounded to 0.001.
    setPosition(x, y);
    gen_job().lastKind = kind;
}

// A statement of two whole numbers that leaves the tool where it is.
void twoNumbers(const char* code, const char* first, int a, const char* second, int b, int kind) {
    put_text(code);
    integer(first, a);
    integer(second, b);
    gen_job().lastKind = kind;
}

} // namespace

float round_milli(double value) {
    // Truncation goes towards zero, so the half step is added with the sign of the value: 1.2346
    // becomes 1235.1, then 1235 and 1.235, and -1.2346 gives -1.235.
    const double scaled = value >= 0.0 ? (value + 0.0005) * 1000.0 : (value - 0.0005) * 1000.0;
    return static_cast<float>(std::trunc(scaled) * 0.001);
}

void put_g15(bool xGiven, std::int32_t xMilli, bool mGiven, std::int32_t m) {
    put_text("G15");
    if (xGiven)
        length("X", xMilli * 0.001);
    if (mGiven)
        integer("M", m);
    gen_job().lastKind = 15;
}

void put_g16(double x, double y, bool iGiven, std::int32_t iMilli, bool jGiven, std::int32_t jMilli,
             bool pGiven, std::int32_t pMilli, bool mGiven, std::int32_t m) {
    GenJob& job = gen_job();
    const float rx = round_milli(x);
    const float ry = round_milli(y);
    put_text("G16");
    length("X", rx);
    length("Y", ry);
    // I, J and P replace the coordinate rather than add to it, and P is looked at last so that it
    // wins over I. With X 10, I 15000 and P 20000 the position ends at X 20.
    float px = rx;
    float py = ry;
    if (iGiven) {
        length("I", iMilli * 0.001);
        px = static_cast<float>(iMilli * 0.001);
    }
    if (jGiven) {
        length("J", jMilli * 0.001);
        py = static_cast<float>(jMilli * 0.001);
    }
    if (pGiven) {
        length("P", pMilli * 0.001);
        px = static_cast<float>(pMilli * 0.001);
    }
    if (mGiven)
        integer("M", m);
    job.curX = px;
    job.curY = py;
    job.lastKind = 16;
}

void put_g25(double x) {
    shift("G25", x, 25);
}

void put_g27(double x) {
    shift("G27", x, 27);
}

void put_g26(double radius, double startAngle, int count) {
    GenJob& job = gen_job();
    // The centre of the circle is kept as the head's place before the position moves to the last
    // hole. put_g72_from_head relies on it to leave out a G72 back to the same centre.
    job.headX = job.curX, job.headY = job.curY;
    put_text("G26");
    length("I", radius);
    angle("J", startAngle);
    integer("K", count);
    // The last of the holes lies one step short of a full turn: 4 holes give 3 * 360 / 4 = 270
    // degrees. A count of 1 or less gives 0, which also keeps a count of 0 out of the division.
    const double d = count > 1 ? (count - 1) * 360.0 / count : 0.0;
    // A negative start angle runs the circle the other way: with 4 holes, a start of 30 ends at
    // 300 and a start of -30 at -300.
    lastHole(radius, startAngle < 0.0 ? startAngle - d : startAngle + d);
    gen_job().lastKind = 26;
}

void put_g28(double pitch, double angleDeg, int count) {
    const int k = std::abs(count);
    put_text("G28");
    length("I", pitch);
    angle("J", angleDeg);
    integer("K", k);
    // K counts steps, not holes, so the tool ends K whole pitches away: pitch 10 and count -3
    // write K3 and move 30. The sign of the count has no effect.
    advance(k * pitch, angleDeg);
    gen_job().lastKind = 28;
}

void put_g29(double radius, double startAngle, double step, int count) {
    put_text("G29");
    length("I", radius);
    angle("J", startAngle);
    put_word_c("P", 0, 0, step, 0, kWordHundred);
    integer("K", count);
    // Here K counts the holes, so there is one step fewer: 5 holes of step 15 from angle 10 end at
    // 70, and from angle -10 at -70.
    const double d = (count - 1) * step;
    lastHole(radius, startAngle < 0.0 ? startAngle - d : startAngle + d);
    gen_job().lastKind = 29;
}

void put_g36_g37(char letter, double pitchX, int countX, double pitchY, int countY) {
    GenJob& job = gen_job();
    const bool rows = letter == 'H';
    put_text(rows ? "G36" : "G37");
    length("I", pitchX);
    integer("P", countX);
    length("J", pitchY);
    integer("K", countY);
    if (rows) {
        // The counts are steps, and the rows are run to and fro. With 4 steps in X, 2 in Y and
        // pitch 10 there are three rows, and the last ends at X+40, Y+20. With 1 step in Y the
        // second row comes back to the starting X.
        if (countY % 2 == 0)
            job.curX = static_cast<float>(job.curX + countX * pitchX);
        job.curY = static_cast<float>(job.curY + countY * pitchY);
    } else {
        job.curX = static_cast<float>(job.curX + countX * pitchX);
        // The same rule with columns: an even number of X steps means an odd number of columns, so
        // the last one ends at the far Y.
        if (countX % 2 == 0)
            job.curY = static_cast<float>(job.curY + countY * pitchY);
    }
    job.lastKind = rows ? 36 : 37;
}

void put_g66(double i, double j, double p, double q, bool offsetGiven, std::int32_t offsetMilli) {
    GenJob& job = gen_job();
    put_text("G66");
    length("I", i);
    angle("J", j);
    length("P", p);
    length("Q", q);
    // An offset of 0 counts as none: no D is written, and the end position is worked out with 0.
    const bool withOffset = offsetGiven && offsetMilli != 0;
    if (withOffset)
        length("D", offsetMilli * 0.001);
    calc_g66_end(job.curX, job.curY, i, j, p, q, withOffset ? offsetMilli * 0.001 : 0.0);
    job.lastKind = 66;
}

void put_g66_offset(double i, double j, double p, double q, double k) {
    GenJob& job = gen_job();
    // K is written without a minus: its sign moves to P and Q. With k -5, p 10 and q 5 the words
    // are P-10, Q-5 and K5. The position below is worked out from the values as given.
    const double sign = k < 0.0 ? -1.0 : 1.0;
    put_text("G66");
    length("I", i);
    angle("J", j);
    length("P", sign * p);
    length("Q", sign * q);
    length("K", sign * k);
    job.lastKind = 66;
    // Q is the divisor below. With q 0 the statement is still written and recorded, but the
    // position stays where it was.
    if (q == 0.0)
        return;
    // The steps across the width, each 0.95 of Q, with a started step counted as a whole one. For
    // k 20 and q 5 this is 15 / 4.75 = 3.16, so n is 4.
    const double r = (k - std::fabs(q)) / (std::fabs(q) * 0.95);
    int n = static_cast<int>(r);
    if (r != n)
        ++n;
    advance(k - std::fabs(q) / 2.0, p >= 0.0 ? j + 90.0 : j - 90.0);
    // The parity of n picks the end of the line at which the tool stops, half of P inside it. With
    // i 100 and p 10, n = 4 gives 5 along the line and n = 5 gives 95.
    const double along = (n % 2 != 0) ? std::fabs(i) - std::fabs(p) / 2.0 : std::fabs(p) / 2.0;
    advance(along, i >= 0.0 ? j : j + 180.0);
}

void put_g67(double i, double j, double p, double q) {
    GenJob& job = gen_job();
    put_text("G67");
    length("I", i);
    // J is a length in this statement, where G66 has an angle in J.
    length("J", j);
    length("P", p);
    length("Q", q);
    calc_g67_end(job.curX, job.curY, i, j, p, q);
    job.lastKind = 67;
}

void put_g68(double radius, double startAngle, double sweep, double toolSize, double pitch) {
    nibblingArc("G68", radius, startAngle, sweep, toolSize, pitch, nullptr, 68);
}

void put_g69(double lengthValue, double angleDeg, double p, double q) {
    nibblingLine("G69", lengthValue, angleDeg, p, q, nullptr, 69);
}

void put_g70(double x, double y) {
    GenJob& job = gen_job();
    const float rx = round_milli(x);
    const float ry = round_milli(y);
    // An X/Y block counts as a preceding move too, except on variants with this flag set whose
    // family is not 6; there only a G70 does.
    const bool kind90 = !(job.variant->g70Kind70OnlyOffFamily6 && job.family != 6);
    const bool afterMove = job.lastKind == 70 || (kind90 && job.lastKind == 90);
    put_text("G70");
    // After such a move a coordinate that has not changed is left out, so a G70 to the same place
    // is written without X and Y. The exact comparison works because put_g70 and put_xy store the
    // rounded value they compare with.
    if (!afterMove || rx != job.curX)
        length("X", rx);
    if (!afterMove || ry != job.curY)
        length("Y", ry);
    job.curX = rx;
    job.curY = ry;
    job.lastKind = 70;
}

void put_g72(double x, double y) {
    pointStatement("G72", x, y, 72);
}

void put_g72_from_head(double x, double y) {
    GenJob& job = gen_job();
    const int k = job.lastKind;
    // After these kinds the position is not the head's place (it is half a tool aside, or on the
    // last hole of a G26), so the stored head is compared. After the kinds of hits the position
    // itself serves.
    const bool afterPath = k == 26 || k == 68 || k == 69 || k == 78 || k == 79;
    const bool afterHits = k == 28 || k == 29 || k == 36 || k == 37;
    const float headX = afterPath ? static_cast<float>(job.headX) : job.curX;
    const float headY = afterPath ? static_cast<float>(job.headY) : job.curY;
    // A head at 50.0004 for a target of 50 is within 0.002 and needs no G72. After any other kind
    // of statement the G72 is written even when the place is the same.
    if (!(afterPath || afterHits) || std::fabs(headX - x) > 0.002 || std::fabs(headY - y) > 0.002) {
        put_g72(x, y);
        return;
    }
    // Nothing is written here, and lastKind keeps the pattern's value, so another call straight
    // after compares with the same head again.
    job.curX = headX;
    job.curY = headY;
}

void put_g73(int q, int w) {
    twoNumbers("G73", "Q", q, "W", w, 73);
}

void put_g74(double x, double y) {
    pointStatement("G74", x, y, 74);
}

// W comes before Q here and in put_g76, but after it in put_g73. Both are int, so swapped
// arguments compile without a warning.
void put_g75(int w, int q) {
    twoNumbers("G75", "W", w, "Q", q, 75);
}

void put_g76(int w, int q) {
    twoNumbers("G76", "W", w, "Q", q, 76);
}

void put_g78(double i, double j, double k, double p, double q, double d) {
    nibblingArc("G78", i, j, k, p, q, &d, 78);
}

void put_g79(double i, double j, double p, double q, double d) {
    nibblingLine("G79", i, j, p, q, &d, 79);
}

void put_xy(double x, double y) {
    GenJob& job = gen_job();
    const float rx = round_milli(x);
    const float ry = round_milli(y);
    bool writeX = true;
    bool writeY = true;
    // Only straight after another X/Y block may an unchanged coordinate be left out: from 10,20 to
    // 10,30 just Y is written.
    if (job.lastKind == 90) {
        writeX = rx != job.curX;
        writeY = ry != job.curY;
        // This block has no code word of its own, so a move to the same place writes both words;
        // otherwise the block would be empty.
        if (!writeX && !writeY)
            writeX = writeY = true;
    }
    if (writeX)
        length("X", rx);
    if (writeY)
        length("Y", ry);
    job.curX = rx;
    job.curY = ry;
    job.lastKind = 90;
}

void put_g92_c(bool xGiven, std::int32_t xMilli, bool yGiven, std::int32_t yMilli) {
    GenJob& job = gen_job();
    put_text("G92");
    if (xGiven)
        length("X", xMilli * 0.001);
    if (yGiven)
        length("Y", yMilli * 0.001);
    // G92 must end as its own block before the others start. The kind recorded is 92 although G90
    // waits in the buffer, so a following put_xy writes both X and Y.
    put_block_c();
    if (job.byte99Mode2)
        put_code_block("/M33");
    put_text("G90");
    job.lastKind = 92;
}

void put_g93(std::int32_t xMilli, std::int32_t yMilli) {
    put_text("G93");
    length("X", xMilli * 0.001);
    length("Y", yMilli * 0.001);
    gen_job().lastKind = 93;
}

void put_g98(std::int32_t xMilli, std::int32_t yMilli, std::int32_t iMilli, std::int32_t jMilli,
             int countX, int countY) {
    put_text("G98");
    length("X", xMilli * 0.001);
    length("Y", yMilli * 0.001);
    length("I", iMilli * 0.001);
    length("J", jMilli * 0.001);
    // P and K hold the steps between the parts, one fewer than the counts: 3 columns and 1 row
    // give P2 and K0.
    integer("P", countX - 1);
    integer("K", countY - 1);
    gen_job().lastKind = 98;
    gen_job().g98Written = true;
}

void put_g98_clear() {
    GenJob& job = gen_job();
    // Writes a whole block by itself, with nothing left waiting, and does not change lastKind. The
    // flag g98Written is set here as well as in put_g98.
    put_code_block("G98X0Y0");
    job.multipleX = 0;
    job.multipleY = 0;
    job.g98Written = true;
}

void put_tool_words(bool stationGiven, int station, bool angleGiven, std::int32_t toolAngle) {
    GenJob& job = gen_job();
    // Without a station most often nothing is written, not even an angle; variants with this flag
    // use the current station instead.
    if (!stationGiven) {
        if (!job.variant->toolWordsCurrentStation)
            return;
        station = job.curStation;
    }
    // T is written when the station changes, and with unloader mode 2 also after a G70 although
    // the station is the same.
    if (station != job.curStation || (job.lastKind == 70 && job.unloaderMode2)) {
        integer("T", station);
        const int index = tool_index(job.tools, station, kGenToolTable);
        // A station whose index is outside 0 to 98 does not become the current one. The angle
        // below is then judged by the tool of the station before, and the mark is used up at the
        // end of this method.
        if (index >= 0 && index <= 98)
            job.curStation = station;
        else
            job.abnormalTool = true;
    }
    const _tools& tool = station_record(job.curStation);
    if (angleGiven && tool.auto_index == 'A') {
        // The angle is brought to the smallest equal turn of the tool's shape. One turn is added
        // to a negative angle, so -90000 becomes 270000. A square repeats every 90 degrees and
        // gets 0.
        std::int32_t a = toolAngle;
        if (a < 0)
            a += 360000;
        if (tool_shape_is(tool, "SQ") && a >= 90000)
            a %= 90000;
        // Shapes TR, SP and SD keep the full turn, except an SP named SHR. The others repeat after
        // half a turn: 270000 becomes 90000.
        const bool turnsHalf = !(tool_shape_is(tool, "TR") || tool_shape_is(tool, "SP") ||
                                 tool_shape_is(tool, "SD")) ||
                               (tool_shape_is(tool, "SP") && tool_sp_name_is(tool, "SHR"));
        if (turnsHalf && a >= 180000)
            a %= 180000;
        // A round tool gets no C word, but its angle is still recorded as the current one.
        if (!tool_shape_is(tool, "RO"))
            put_word_c("C", 0, 0, a * 0.001, 0, kWordHundred);
        job.curAngle = a;
    }
    if (job.abnormalTool) {
        if (!job.crvxj && job.variant->abnormalToolComment)
            put_text(" (ERR: abnormal tool number entered)");
        job.abnormalTool = false;
    }
}

void put_block_tool_mark() {
    GenJob& job = gen_job();
    std::int32_t value = 0;
    bool found = false;
    src_get_item(104, value, found);
    std::string text;
    // A mark begins only when no block tool is active. While one is, a further number in item 104
    // writes nothing, and only the absence of the item ends it.
    if (found && value >= 3000 && value <= 3099 && job.blockTool == 0) {
        int blockTool = value;
        // The last two digits pick the first tool that shares them: 3005 finds tool 205 and writes
        // "(UM205)". With no such tool the item's own value is used.
        for (const _tools& tool : job.tools)
            if (tool.tool_no > 0 && tool.tool_no % 100 == value % 3000) {
                blockTool = tool.tool_no;
                break;
            }
        job.blockTool = blockTool;
        text = "(UM" + std::to_string(blockTool);
    } else if (!found && job.blockTool != 0) {
        text = "(VM" + std::to_string(job.blockTool);
        job.blockTool = 0;
    } else {
        return;
    }
    // The number starts after the three characters "(UM" or "(VM". From 1000 up the remark is
    // added, so 3005 without a matching tool gives "(UM3005 : bad block tool #)".
    const int number = std::stoi(text.substr(3));
    if (number >= 1000)
        text += " : bad block tool #";
    text += ")";
    // The buffer is replaced, not added to, so this must be called between blocks; words still
    // waiting would be lost.
    job.block = text;
    put_block_c();
}

namespace {

// The "M56" block of an unloader of mode 4 or 5 with KZ type 2.
void unloaderEndBlock() {
    const GenJob& job = gen_job();
    if (job.variant->endM56 && (job.setup.unloader == 4 || job.setup.unloader == 5) &&
        job.fnconf.kz_type == 2)
        put_code_block("M56");
}

void kalderEndBlocks() {
    if (!gen_job().kalder)
        return;
    put_code_block("M13");
    put_code_block("M692");
}

} // namespace

void put_program_end(bool xGiven, std::int32_t xMilli) {
    GenJob& job = gen_job();
    kalderEndBlocks();
    unloaderEndBlock();
    if (job.combinedSwitch) {
        const std::int32_t travel = job.repositionTravel;
        std::int64_t x = job.fnconf.sheet_return_x;
        // The return position is held between the travel and the travel plus the machine's X size.
        // The upper limit comes last and wins if the two cross. The sum is made in 64 bits so that
        // it cannot overflow. A return of 5000 with a travel of 100000 writes X100.
        x = std::max<std::int64_t>(x, travel);
        x = std::min<std::int64_t>(x, static_cast<std::int64_t>(travel) + job.machine.size_x);
        std::int64_t y = job.fnconf.sheet_return_y;
        // The lower limit is in thousandths of the job unit: 40 mm, or 1.575 inch. The upper one
        // is the machine's Y size less the variant's margin for that unit.
        y = std::max<std::int64_t>(y, job.metric ? 40000 : 1575);
        y = std::min<std::int64_t>(y, static_cast<std::int64_t>(job.machine.size_y) -
                                          job.variant->endYMargin[job.metric ? 1 : 0]);
        put_text("G70");
        length("X", static_cast<double>(x) * 0.001);
        length("Y", static_cast<double>(y) * 0.001);
        put_block_c();
        put_code_block("M00");
        // On this path the G50 is a finished block and nothing waits in the buffer; the given X is
        // not used.
        put_code_block("G50");
        job.lastKind = 50;
        return;
    }
    put_text("G10");
    if (xGiven)
        length("X", xMilli * 0.001);
    if (job.unloaderMode2)
        length("Y", job.head.sheet_y * 0.001);
    job.lastKind = 10;
}

void put_g50() {
    GenJob& job = gen_job();
    kalderEndBlocks();
    job.laser.lastExplicitE = -1;
    // The laser table is left first, before the torch and unloader blocks, and the position starts
    // again at 0,0. While the shutter is pending, neither the two blocks nor the change of state
    // happens.
    if (job.laserTable && !job.laserShutterPending) {
        put_code_block("M104");
        put_code_block("M101");
        job.curX = 0.0f;
        job.curY = 0.0f;
        job.laserTable = false;
    }
    // The plasma torch goes off before the end.
    if (job.torch) {
        put_code_block("M71");
        job.torch = false;
    }
    unloaderEndBlock();
    put_text("G50");
    job.lastKind = 50;
}
