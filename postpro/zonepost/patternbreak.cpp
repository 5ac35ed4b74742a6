// The pattern break: the dispatch by pattern number, the walks over a pattern's hits, the run
// lines, and the handlers of point and line patterns.
#include "postpro/zonepost/breakwalk.h"

#include "platform/nstnotice/nstnotice.h"

#include <cmath>

using namespace zonepost;

namespace zonepost::brk {

// Splits a pattern line into lines that each belong to one zone and one clamp class, or stores it
// unchanged when no split is needed. sBreakPattern sets up this shared state and picks a handler,
// which lays out the hits and passes them to walkHits or walkArea. These first try to fit the
// whole pattern into a zone, then evaluate it hit by hit and hand each stretch without a change to
// a run store. The items behind NsSourceItems must already hold the same line, because handlers
// and run stores read them throughout.
Pattern current;

namespace {

constexpr double kDegree = M_PI / 180.0;

double thickness() {
    return zp.mach.thickness;
}

Hit pointAt(double x, double y) {
    Hit h;
    h.x = static_cast<float>(x);
    h.y = static_cast<float>(y);
    return h;
}

// The count starts at 0 because the walking loop counts the starting hit itself.
void startRun(Run& run, const Hit& hit, const HitAttr& attr) {
    run.start = hit;
    run.last = hit;
    run.count = 0;
    run.zone = attr.zone;
    run.clamp = attr.clampClass;
}

// A new zone shows in the flag set by the last evaluation, a new class by comparison with the run,
// so this must follow evaluate for the same hit.
bool changed(const HitAttr& attr, const Run& run) {
    return attr.zoneChanged != 0 || attr.clampClass != run.clamp;
}

// The same attr goes in again for each hit of a walk, so hits have to be evaluated in their order
// along the pattern.
int evaluate(HitAttr& attr, const Hit& hit) {
    return sUpdateAttr(attr, hit.x, hit.y, current.tool);
}

} // namespace

// Cuts a row wherever zone or class changes: five hits with a change at the third give runs of 2
// and 3. An empty row stores nothing; a nonzero answer from the store ends the walk and is
// returned.
int storeRuns(const std::vector<Hit>& row, const RunStore& store) {
    if (row.empty())
        return 0;
    HitAttr attr;
    sInitHitAttr(attr);
    if (evaluate(attr, row[0]) != 0)
        return -1;
    Run run;
    startRun(run, row[0], attr);
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Hit 0 was evaluated above to start the run.
        if (i > 0 && evaluate(attr, row[i]) != 0)
            return -1;
        if (changed(attr, run)) {
            if (const int r = store(run))
                return r;
            startRun(run, row[i], attr);
        }
        ++run.count;
        run.last = row[i];
    }
    // No change closes the last run, so it is stored here.
    return store(run);
}

namespace {

// A point pattern at items (code x, code y).
int breakPoint(int xCode, int yCode) {
    return storePoint(realItem(xCode), realItem(yCode));
}

// Pattern 3: a line between two points, punched along its length.
int breakLine() {
    const double sx = realItem(1), sy = realItem(2);
    const double ex = realItem(3), ey = realItem(4);
    const double length = sHypot(ex - sx, ey - sy);
    const double a = sAngleOf(ex - sx, ey - sy);
    NsPoint size;
    // The tool is measured at its angle relative to the line, which makes size.x its extent along
    // the line and size.y across it.
    sToolSizeAt(size, current.tool, realItem(15) - a);
    double punch = realItem(19);
    if (punch == 0.0)
        punch = size.x;
    const double extension = realItem(39);
    int n = 0;
    const double pitch = sPitchLengthNum(n, length, punch, extension);
    // The pitch is split along the line's direction; a line of length 0 gets a step of 0 instead
    // of a division by zero.
    const double stepX = length != 0.0 ? std::fabs(pitch) / length * (ex - sx) : 0.0;
    const double stepY = length != 0.0 ? std::fabs(pitch) / length * (ey - sy) : 0.0;
    const double half = std::fabs(punch) / 2.0;
    const int side = valueItem(36);
    // 'L' shifts the hits half the tool's width towards a + 90 degrees, a value other than 'C' or
    // 'L' the opposite way. At angle 0 with size.y 10, 'L' puts them 5 above the line.
    const double offset = side == 'C' ? 0.0 : (side == 'L' ? size.y / 2.0 : -size.y / 2.0);
    const double ca = std::cos(a * kDegree), sa = std::sin(a * kDegree);
    const double pa = std::cos((a + 90.0) * kDegree), pb = std::sin((a + 90.0) * kDegree);
    // The tool's edge, not its centre, meets the line's end: with length 100 and punch 20 the hits
    // run from 10 to 90, and an extension of 5 widens that to 5 and 95.
    const Hit first = pointAt(sx + (half - extension) * ca + offset * pa,
                              sy + (half - extension) * sa + offset * pb);
    const Hit last = pointAt(sx + (length + extension - half) * ca + offset * pa,
                             sy + (length + extension - half) * sa + offset * pb);
    std::vector<Hit> hits{first};
    for (int i = 1; i < n; ++i) {
        const Hit& p = hits.back();
        hits.push_back(pointAt(p.x + stepX, p.y + stepY));
    }
    // n counts the gaps, so there are n + 1 hits. The last is set from the line's end rather than
    // stepped to, which keeps the float rounding of the steps out of it.
    if (n >= 1)
        hits.push_back(last);
    return walkHits(hits, boxOf({first, last}),
                    [](const Run& run) { return sStoreLineRun(run, thickness(), 0); });
}

// Pattern 18: holes along a line.
int breakHolesOnLine() {
    const double sx = realItem(1), sy = realItem(2);
    const double ex = realItem(3), ey = realItem(4);
    const int n = valueItem(16);
    int holes = n;
    // Item 16 counts holes with both ends included, so 4 holes on a length of 120 lie 40 apart.
    // With item 30 it counts gaps of 30: 'Y' gives five holes from 0 to 120, another value four
    // from 30 to 120.
    int steps = n - 1;
    bool skipStart = false;
    if (presentItem(30)) {
        if (valueItem(30) == 'Y') {
            holes = n + 1;
            steps = n;
        } else {
            steps = n;
            skipStart = true;
        }
    }
    const double dx = steps != 0 ? (ex - sx) / steps : 0.0;
    const double dy = steps != 0 ? (ey - sy) / steps : 0.0;
    std::vector<Hit> hits;
    Hit p = pointAt(sx, sy);
    if (skipStart)
        p = pointAt(p.x + dx, p.y + dy);
    for (int i = 0; i < holes; ++i) {
        hits.push_back(p);
        p = pointAt(p.x + dx, p.y + dy);
    }
    // A hole count of 0 or less leaves no hits; the line is then stored by its start point.
    if (hits.empty())
        return storePoint(sx, sy);
    // Mode -1 keeps runs of two or more holes as pattern 18, however long they are.
    return walkHits(hits, boxOf({hits.front(), pointAt(ex, ey)}),
                    [](const Run& run) { return sStoreLineRun(run, thickness(), -1); });
}

// The direction and length of patterns 81, 82 and 92: a negative length turns the line round.
void lengthAndAngle(double& length, double& angle) {
    length = std::fabs(realItem(5));
    angle = realItem(11);
    if (realItem(5) < 0.0)
        angle += 180.0;
}

// Patterns 81 and 82: nibbling and punching lines.
int breakNibbleLine(int pattern) {
    double length, a;
    lengthAndAngle(length, a);
    int n = 0;
    // The call also sets n, the number of gaps, and its result replaces the programmed pitch.
    const double pitch = sPitchAdjustNum(n, length, realItem(19));
    if (pitch == 0.0)
        return -1; // a pitch of 0 (shown): no hit could be placed
    const double sx = realItem(1), sy = realItem(2);
    // Half of item 84 moves the hits sideways towards a + 90 degrees; a negative value moves them
    // to the other side.
    const double side = realItem(84) / 2.0;
    const double ca = std::cos(a * kDegree), sa = std::sin(a * kDegree);
    const double pa = std::cos((a + 90.0) * kDegree), pb = std::sin((a + 90.0) * kDegree);
    const Hit first = pointAt(sx + side * pa, sy + side * pb);
    const Hit last = pointAt(sx + length * ca + side * pa, sy + length * sa + side * pb);
    std::vector<Hit> hits{first};
    for (int i = 1; i < n; ++i) {
        const Hit& p = hits.back();
        hits.push_back(pointAt(p.x + pitch * ca, p.y + pitch * sa));
    }
    if (n >= 1)
        hits.push_back(last);
    // Pattern 81 runs use mode 1 and so never turn into 82; pattern 82 runs do once their pitch
    // reaches item 83.
    const double bound = pattern == 81 ? thickness() : realItem(83);
    const int mode = pattern == 81 ? 1 : 0;
    return walkHits(hits, boxOf({first, last}),
                    [bound, mode](const Run& run) { return sStoreLineRun(run, bound, mode); });
}

// Pattern 92: the hits step by the pitch itself; the last one lies at the line's end.
int breakLine92() {
    double length, a;
    lengthAndAngle(length, a);
    int n = 0;
    if (sPitchAdjustNum(n, length, realItem(19)) == 0.0)
        return -1;
    // Just n is taken from the adjustment. With length 100, pitch 30 and n 4 the hits lie at 0,
    // 30, 60, 90 and 100, so the last gap can differ from the others.
    const double pitch = realItem(19);
    const double sx = realItem(1), sy = realItem(2);
    const double ca = std::cos(a * kDegree), sa = std::sin(a * kDegree);
    const Hit first = pointAt(sx, sy);
    const Hit last = pointAt(sx + length * ca, sy + length * sa);
    std::vector<Hit> hits{first};
    for (int i = 1; i < n; ++i) {
        const Hit& p = hits.back();
        hits.push_back(pointAt(p.x + pitch * ca, p.y + pitch * sa));
    }
    if (n >= 1)
        hits.push_back(last);
    return walkHits(hits, boxOf({first, last}),
                    [](const Run& run) { return sStoreLine92Run(run); });
}

// Patterns without a position: the zone and class of the line stored last in the step.
int breakPositionFree() {
    StepState& s = zp.steps;
    const int step = s.currentStep;
    // Steps outside this range have no remembered zone, so the line goes to zone 1, class 0.
    if (step < 1 || step > kMaxBreakStep)
        return sStoreSourceCode(current.line, 1, 0);
    // Zone 0 means that nothing is remembered for the step yet; the default is kept for the lines
    // that follow.
    if (s.lastZone[step] == 0) {
        s.lastZone[step] = 1;
        s.lastClass[step] = 0;
    }
    return sStoreSourceCode(current.line, s.lastZone[step], s.lastClass[step]);
}

} // namespace

// Copies the items a split line must keep from its source, each one just if the source has it.
void addCarried(SourceLine& line, bool with104) {
    for (int code = 101; code <= 104; ++code)
        if ((code != 104 || with104) && presentItem(code))
            line.add(code, valueItem(code));
    if (presentItem(211))
        line.add(211, valueItem(211));
}

// Items are integers in thousandths: 12500 reads as 12.5, and 90000 in an angle item as 90
// degrees. Letter items must be read with valueItem.
double realItem(int code) {
    return NsSourceItems().value[code] * 0.001;
}

std::int32_t valueItem(int code) {
    return NsSourceItems().value[code];
}

bool presentItem(int code) {
    return NsSourceItems().present[code] != 0;
}

// Gathers the x range and the lowest y of the points. The first point sets the limits, so the
// box's starting values don't count unless the list is empty.
PatternBox boxOf(std::initializer_list<Hit> points) {
    PatternBox box;
    bool first = true;
    for (const Hit& p : points) {
        if (first) {
            box.minX = box.maxX = p.x;
            box.minY = p.y;
            first = false;
            continue;
        }
        box.minX = std::min<double>(box.minX, p.x);
        box.maxX = std::max<double>(box.maxX, p.x);
        box.minY = std::min<double>(box.minY, p.y);
    }
    return box;
}

int storeWhole(int zone, int clamp) {
    return sStoreSourceCode(current.line, zone, clamp);
}

int storePoint(double x, double y) {
    HitAttr attr;
    sInitHitAttr(attr);
    if (sUpdateAttr(attr, x, y, current.tool) != 0)
        return -1;
    return storeWhole(attr.zone, attr.clampClass);
}

// Stores the source line as a whole if its hits share zone and class, otherwise one line per run.
// beforeFirstRun is called once, ahead of the first run; its nonzero answer ends the walk before
// anything is stored.
int walkHits(const std::vector<Hit>& hits, const PatternBox& box, const RunStore& store,
             const std::function<int()>& beforeFirstRun, const std::function<void()>& beforeWhole) {
    // A pattern that fits one zone needs no hit evaluation: it takes class 0, and neither hook is
    // called.
    if (const int zone = sFitZone(box, current.tool))
        return storeWhole(zone, 0);
    if (hits.empty())
        return storePoint(realItem(1), realItem(2));
    HitAttr attr;
    sInitHitAttr(attr);
    if (evaluate(attr, hits[0]) != 0)
        return -1;
    Run run;
    startRun(run, hits[0], attr);
    bool broken = false;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        if (i > 0 && evaluate(attr, hits[i]) != 0)
            return -1;
        if (changed(attr, run)) {
            if (!broken && beforeFirstRun)
                if (const int r = beforeFirstRun())
                    return r;
            if (const int r = store(run))
                return r;
            broken = true;
            startRun(run, hits[i], attr);
        }
        ++run.count;
        run.last = hits[i];
    }
    // Once a run has been stored the rest must go out as a run too, since the whole line would
    // repeat the hits already stored.
    if (broken)
        return store(run);
    if (beforeWhole)
        beforeWhole();
    return storeWhole(attr.zone, attr.clampClass);
}

// Works in two passes: the first evaluates the hits and stores nothing, so the whole line can
// still be kept. If a change turned up, the second cuts each row by itself, and no run reaches
// across two rows.
int walkArea(const std::vector<std::vector<Hit>>& rows, const PatternBox& box,
             const RunStore& store) {
    if (const int zone = sFitZone(box, current.tool))
        return storeWhole(zone, 0);
    const Hit* firstHit = nullptr;
    for (const auto& row : rows)
        if (!row.empty()) {
            firstHit = &row.front();
            break;
        }
    if (!firstHit)
        return storePoint(realItem(1), realItem(2));
    HitAttr attr;
    sInitHitAttr(attr);
    if (evaluate(attr, *firstHit) != 0)
        return -1;
    // No runs exist in the first pass, so the first hit's class stands in for a run's class.
    const int firstClass = attr.clampClass;
    bool broken = false;
    for (const auto& row : rows) {
        for (const Hit& hit : row) {
            if (evaluate(attr, hit) != 0)
                return -1;
            if (attr.zoneChanged || attr.clampClass != firstClass)
                broken = true;
        }
    }
    if (!broken)
        return storeWhole(attr.zone, attr.clampClass);
    for (const auto& row : rows)
        if (const int r = storeRuns(row, store))
            return r;
    return 0;
}

// Chooses the shortest form for a run of at least one hit: a single hit becomes pattern 2, two
// hits or mode -1 pattern 18, and three or more 81 or 82.
int sStoreLineRun(const Run& run, double pitchBound, int mode) {
    const int x0 = sRealToUnit(run.start.x), y0 = sRealToUnit(run.start.y);
    int pattern;
    if (run.count == 1) {
        pattern = 2;
    } else if (run.count == 2 || mode == -1) {
        pattern = 18;
    } else {
        pattern = 81;
    }
    SourceLine line(pattern);
    line.add(1, x0);
    line.add(2, y0);
    if (pattern == 18) {
        line.add(3, sRealToUnit(run.last.x));
        line.add(4, sRealToUnit(run.last.y));
        // Written the way breakHolesOnLine reads it: 'Y' with item 16 at 4 stands for five holes,
        // both ends included.
        line.add(16, run.count - 1);
        line.add(30, 'Y');
    } else if (pattern == 81) {
        const double dx = run.last.x - run.start.x;
        const double dy = run.last.y - run.start.y;
        const double length = sHypot(dx, dy);
        // This branch has at least three hits, so the divisor is 2 or more. Ten hits from 0 to 90
        // give a pitch of 10.
        const int pitch = sRealToUnit(length / (run.count - 1));
        const int bound = sRealToUnit(pitchBound);
        line.add(5, sRealToUnit(length));
        line.add(11, sNormalizeAngle(sAngleOf(dx, dy)));
        line.add(19, pitch);
        line.add(84, 0);
        // Hits at least the bound apart become pattern 82 with the bound in item 83: with bound 2,
        // a pitch of 10 gives 82 and a pitch of 1.5 stays 81.
        if (mode != 1 && pitch >= bound) {
            nssource::setPatternCode(line.data(), 82);
            line.add(83, bound);
        }
    }
    line.add(15, valueItem(15));
    line.add(37, valueItem(37));
    addCarried(line, true);
    return sStoreSourceCode(line.data(), run.zone, run.clamp);
}

// The arc counterpart of sStoreLineRun: one hit stays pattern 2, two hits or mode -1 give holes on
// an arc (19), and longer runs an arc (13).
int sStoreArcRun(double cx, double cy, double radius, double stepAngle, const Run& run, int mode) {
    SourceLine line(2);
    if (run.count == 1) {
        line.add(1, sRealToUnit(run.start.x));
        line.add(2, sRealToUnit(run.start.y));
    } else if (run.count == 2 || mode == -1) {
        nssource::setPatternCode(line.data(), 19);
        line.add(1, sRealToUnit(cx));
        line.add(2, sRealToUnit(cy));
        line.add(9, sRealToUnit(radius));
        line.add(12, sNormalizeAngle(run.start.angle));
        line.add(14, sNormalizeAngle(stepAngle));
        // Here item 16 is the number of hits itself, not of gaps as in a line run.
        line.add(16, run.count);
        line.add(28, valueItem(28) != 0 ? valueItem(28) : 'F');
    } else {
        nssource::setPatternCode(line.data(), 13);
        line.add(1, sRealToUnit(cx));
        line.add(2, sRealToUnit(cy));
        // Mode 1 keeps the source's own items 8 and 9; otherwise 'C' goes with the radius passed
        // in, so the pair always matches.
        line.add(8, mode == 1 ? valueItem(8) : 'C');
        line.add(9, mode == 1 ? valueItem(9) : sRealToUnit(radius));
        line.add(12, sNormalizeAngle(run.start.angle));
        // The angle swept from first to last hit: seven hits 15 degrees apart give 90.
        line.add(14, sNormalizeAngle((run.count - 1) * stepAngle));
        if (mode == 1) {
            if (presentItem(19))
                line.add(19, valueItem(19));
        } else {
            // The arc length of one step, rounded up to the next 0.001 in or 0.01 mm.
            const double step = radius * M_PI * std::fabs(stepAngle) / 180.0;
            // For radius 10 and 10 degrees the step is about 1.745: inch gives 1746, metric 175 *
            // 10 = 1750. An exact value also moves up by one.
            const int rounded = zp.run.inch ? static_cast<int>(std::trunc(step * 1000.0)) + 1
                                            : (static_cast<int>(std::trunc(step * 100.0)) + 1) * 10;
            line.add(19, rounded);
        }
        if (presentItem(28))
            line.add(28, valueItem(28));
    }
    // The tool may turn along an arc, so the angle is that of the run's first hit and not item 15.
    line.add(15, sNormalizeAngle(run.start.toolAngle));
    line.add(37, valueItem(37));
    addCarried(line, true);
    return sStoreSourceCode(line.data(), run.zone, run.clamp);
}

int sStoreLine92Run(const Run& run) {
    SourceLine line(92);
    line.add(1, sRealToUnit(run.start.x));
    line.add(2, sRealToUnit(run.start.y));
    const double length =
        run.count > 1 ? sHypot(run.last.x - run.start.x, run.last.y - run.start.y) : 0.0;
    line.add(5, sRealToUnit(length));
    // The source's values go in without a presence check, item 19 among them, so the pitch is not
    // worked out again from the run.
    for (int code : {11, 19, 81, 82, 92, 15, 37})
        line.add(code, valueItem(code));
    addCarried(line, false);
    return sStoreSourceCode(line.data(), run.zone, run.clamp);
}

} // namespace zonepost::brk

using namespace zonepost::brk;

// Returns a copy of the table entry. A tool missing from the table gets the spare tool's data
// under its own number and station 'I', so the caller always has an entry to work with.
NsToolEntry fnToolOfLine(int toolNo) {
    const int index = sFindToolByNo(toolNo, zp.mach.toolTable, kNsToolTableSize);
    if (index >= 0)
        return zp.mach.toolTable[index];
    NsToolEntry spare = zp.mach.spareTool;
    spare.tool_no = static_cast<std::int16_t>(toolNo);
    spare.station = 'I';
    return spare;
}

// Stores a single hit with its own angle; tool number and carried items still come from the source
// line being broken.
int sStoreHitSrc(double x, double y, double toolAngle, int zone, int clamp) {
    SourceLine line(2);
    line.add(1, sRealToUnit(x));
    line.add(2, sRealToUnit(y));
    line.add(15, sNormalizeAngle(toolAngle));
    line.add(37, valueItem(37));
    addCarried(line);
    return sStoreSourceCode(line.data(), zone, clamp);
}

// Returns 0 or the handler's nonzero answer. Just the pointer to the line is kept, so the line
// must stay unchanged until the handler has returned.
int sBreakPattern(const unsigned char* line) {
    current.line = line;
    // The tool has to be in place before sSetDeadZoneLetter and the handlers, which evaluate the
    // hits with it.
    current.tool = fnToolOfLine(valueItem(37));
    sSetDeadZoneLetter(line, current.tool);
    const int pattern = nssource::patternCode(line);
    current.punches = pattern != 15 && pattern != 5;
    switch (pattern) {
    case 2:
    case 86:
    case 5:
    case 15:
    case 200:
        return breakPoint(1, 2);
    case 201:
    case 202:
        // Patterns 201 and 202 carry their position in items 328 and 329 instead of 1 and 2.
        return breakPoint(328, 329);
    case 3:
        return breakLine();
    case 18:
        return breakHolesOnLine();
    case 81:
    case 82:
        return breakNibbleLine(pattern);
    case 92:
        return breakLine92();
    case 4:
        return breakRectangle();
    case 80:
        return breakShearProof();
    case 6:
        return breakBoltCircle();
    case 13:
        return breakArc();
    case 19:
        return breakArcHoles();
    case 30:
        return breakRoundHole();
    case 31:
        return breakGrid();
    case 34:
    case 170:
    case 192:
    case 203:
        return breakPositionFree();
    case 48:
        // Pattern 48 is dropped without an error; fnFlushMacros leaves it out of the sorted source
        // as well.
        return 0;
    default:
        zpMessage("sBreakPattern- illegal pattern no. %d", pattern);
        return -1;
    }
}
