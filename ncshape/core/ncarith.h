// The controller's arithmetic, the one reading of it that the interpreter runs on and the
// converter asks: how a word is held (single precision), how a value is rounded into a record
// (0.01 mm or 0.001 inch, 0.01 degree), its degree (its pi is a hair off), its cosine table, how
// it works a pattern's first point and the head after it out of the words, and where each pattern
// record punches its hits or repeats its shape. No state: the callers give the table and the
// held values.
#pragma once

#include "ncshape/core/commandrecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

// The controller's degree in radians, and its hundredth of a degree.
constexpr double kNcRadiansPerDegree = 0.017453292522222223;
constexpr double kNcRadiansPerHundredth = 0.00017453292522222222;

// ---- words and records ------------------------------------------------------------------------

// A word as the controller holds it.
inline float NcHeld(double v) {
    return static_cast<float>(v);
}
// v times `factor` (1000 or 10000) as an integer whose last digit is dropped, rounding half away
// from zero; held to the int range (not-a-number is 0).
std::int32_t NcScaleRound(double v, double factor);
// A length (program units) in record units: 0.01 mm on a metric machine, 0.001 inch.
std::int32_t NcRecordLength(double v, bool metric);
// An angle (degrees) in 0.01 degree, not reduced.
std::int32_t NcRecordAngle(double degrees);
// floor(v + 0.5), and sign(v) floor(|v| + 0.55): the two roundings of a hit's offset.
double NcNearest(double v);
double NcRound055(double v);
// A value turned into a record's integer (a position worked out in floating point): truncated,
// not-a-number 0, held to the int range.
std::int64_t NcWhole(double v);

// The length of a vector, and its direction in degrees (0 up to 360; 90 or 270 when |x| < 1e-30).
double NcHypot(double a, double b);
double NcVectorAngle(double x, double y);
// An arc by its radius (G02 clockwise or G03 with R, a negative R the longer way round): the
// centre the controller works out from its start and end as held; false where R is shorter than
// half the chord (331).
bool NcArcCentre(double sx, double sy, double ex, double ey, double r, bool clockwise, bool metric,
                 double& cx, double& cy);

// ---- the largest pitch under M12 -------------------------------------------------------------

// The larger of a vector's X and Y parts, its length `v` along `degrees`.
double NcLargerPart(double v, double degrees);
// Whether a pattern's step `v` along `degrees` is longer than the largest pitch as the controller
// checks it: with a slack of 0.00001 (a hair past the pitch runs).
bool NcStepAbovePitch(double v, double degrees, float maxPitch);
// Whether an index tool's turn by `step` degrees from hole to hole is past the machine's largest
// angle step as the controller checks it: a hair past (0.00001) runs.
bool NcAngleStepAbove(double step, float maxStep);
// The larger part of a move by (dx, dy) as the controller measures it from record to record: its
// length along its direction (no slack).
double NcMoveLargerPart(double dx, double dy);

// ---- the cosine table ---------------------------------------------------------------------------

// cos(a) x 16384 for a = 0 to 90 degrees in 0.01 degree.
using NcCosTable = std::array<std::int16_t, 9001>;
// The table as the controller's COSTABLE.DAT holds it: each entry rounded to the nearest.
const NcCosTable& NcStandardCosTable();
// Cosine and sine of an angle in 0.01 degree from a table, times 16384.
int NcTableCos(const NcCosTable& table, int angle);
int NcTableSin(const NcCosTable& table, int angle);
// r times a table value / 16384, r brought below 2^17 by shifts of 3 first (and multiplied back).
std::int64_t NcTableScale(std::int64_t r, int t);

// ---- a pattern's record out of its words, and the head after it -------------------------------

// Every length word is read as held (single precision) and recorded by NcRecordLength, every
// angle by NcRecordAngle within a turn; `metric` is the machine's unit. The point of a record is
// the held point the caller gives (mirrored and turned as the replay running asks).

// A held point moved by `length` along `degrees`, each axis's step held and summed on in single
// precision (a pattern's first hole from the head, the last hole of an arc about it).
void NcHeldStep(float& x, float& y, double length, double degrees);
// The same summed in double precision and then held (the patterns of shapes).
void NcHeldSum(float& x, float& y, double length, double degrees);
// A held point and an angle turned by a mirrored replay (type 2 about the axis along Y at
// `axisX`, 3 about the axis along X at `axisY`, 4 both; 1 none), in single precision.
void NcHeldMirror(int type, float axisX, float axisY, float& x, float& y);
float NcHeldMirrorAngle(int type, float degrees);
// A held point turned about a rotated replay's centre: its offset from the replay's origin turned
// by `degrees`, from the centre.
void NcHeldRotation(float& x, float& y, float originX, float originY, float centreX, float centreY,
                    float degrees);

// The step of `count` holes or shapes sharing the full turn, as held (count not 0).
inline float NcSharedTurnStep(int count) {
    return 360.0f / static_cast<float>(count);
}
// G22: the line from the head to its point by the held difference (dx, dy) of the two (in G91
// the words themselves), short of the point by `endDistance`: its length and direction.
void NcLineToPoint(float dx, float dy, float endDistance, double& length, double& degrees);

// The nibbling and punching paths' division: a count of steps and the pitch that goes with it.
struct NcPitchSteps {
    double pitch = 0;
    int steps = 0;
};
// The line rule: `length` cut into steps of at most `pitch` (pitch kept when it divides the
// length to the hundredth). The caller makes sure the pitch is not 0.
NcPitchSteps NcLineRule(double length, double pitch);
// The overlap rule of a rectangular tool of size `tool` over `length` with run-out `runOut`
// (the pitch 0.95 of the tool when it divides to the thousandth). The tool is not 0.
NcPitchSteps NcOverlapRule(double length, double tool, double runOut);
// The arc rules of G68 (the machine's largest pitch `maxPitch`) and G78: `pitch` is the angle
// step in degrees, with the sign of the arc angle `arc` (degrees); radius and pitch Q are not 0.
NcPitchSteps NcArcRuleNibbling(double radius, double arc, double toolWidth, double pitchQ,
                               double maxPitch);
NcPitchSteps NcArcRulePunching(double radius, double arc, double pitchQ);
// A pitch kept with its fraction in record units.
double NcUnitsWithFraction(double v, bool metric);
// G22, G69, G79: the pitch and the direction (within a turn) of the rule's steps.
LineHitsParams NcLineHitsRecord(const NcPitchSteps& rule, double degrees, bool metric);
// G68, G78: the radius of the tool's centre (the radius and half the width, summed held), the
// start angle and the rule's step.
ArcNibbleParams NcArcHitsRecord(float radius, float toolWidth, double startDegrees,
                                const NcPitchSteps& rule, bool metric);

// G26 and G126 about the point: radius, start angle, holes.
BoltCircleParams NcBoltCircleRecord(double radius, double startDegrees, int holes, bool metric);
// G28 and G128: spacing, direction, holes.
HoleLineParams NcHoleLineRecord(double spacing, double degrees, int holes, bool metric);
// G29 and G129: radius, start angle, step (not reduced), holes.
HoleArcParams NcHoleArcRecord(double radius, double startDegrees, double stepDegrees, int holes,
                              bool metric);
// G36, G37, G136, G137: the angle as held, the pitches, P + 1 and K + 1.
GridParams NcGridRecord(float degrees, double pitchX, int columns, double pitchY, int rows,
                        bool metric);

// Where the punched patterns leave the head (unmirrored), from where it stood.
// G28: `count` spacings on, each axis's step times the count held and summed on.
void NcHoleLineEnd(float& x, float& y, double spacing, double degrees, int count);
// G36 (rows), G37: the zigzag ends at the far row; along the rows only after an odd number of
// them.
void NcGridEnd(bool rows, float& x, float& y, double pitchX, int columns, double pitchY,
               int rowCount);

// G136, G137: P pitches along the grid's angle and K across it from the grid's point.
void NcShapeGridEnd(float& x, float& y, float pointX, float pointY, double pitchX, int columns,
                    double pitchY, int rowCount, float degrees);

// Where a pattern of holes with W replays its list: the local origin at each hole, in the order
// the holes come (held points).
using NcOrigins = std::vector<std::pair<float, float>>;
// G26, G29: hole i at the centre plus the radius along start + i step, summed in double precision.
NcOrigins NcCircleReplayOrigins(float x, float y, int holes, double radius, double startDegrees,
                                double stepDegrees);
// G28: one spacing on from the head for each hole, summed in single precision.
NcOrigins NcLineReplayOrigins(float x, float y, int holes, double spacing, double degrees);
// G36 (rows), G37: every position of the grid but the first, in the zigzag order of its hits,
// summed in double precision.
NcOrigins NcGridReplayOrigins(bool rows, float x, float y, double pitchX, int columns,
                              double pitchY, int rowCount, double degrees);

// A multiple-part layout's walk: the parts in rows along X (G75) or in columns along Y (G76),
// zigzag, from the start corner (1 the layout's origin, 2 its far end in X, 3 in Y, 4 both). The
// origin moves as the controller moves it: each step held and summed on in single precision,
// the last part of a row stepping on and back before the step across.
struct NcLayoutWalk {
    float cornerX = 0, cornerY = 0; // from the layout's origin to the start corner
    bool skipFirst = false;         // the part at the start corner is left out
    int rows = 0, perRow = 0, firstRow = 0;
    float rowX = 0, rowY = 0, acrossX = 0, acrossY = 0;
};
NcLayoutWalk NcLayoutWalkOf(bool rows, int corner, int countP, int countK, float pitchI,
                            float pitchJ, bool skipFirst);
// The moves from the layout's origin to the first part: `move(dx, dy)` moves the origin.
void NcLayoutStart(const NcLayoutWalk& walk, const std::function<void(float, float)>& move);
// The walk from the first part: `part()` replays the list where the origin stands (false stops
// the walk: false).
bool NcWalkLayout(const NcLayoutWalk& walk, const std::function<void(float, float)>& move,
                  const std::function<bool()>& part);

// ---- where a pattern record punches or repeats -------------------------------------------------

// Where the points of a record go, in the order the controller takes them: `at(x, y, angle)` for
// each (the point's angle in 0.01 degree on a circle or an arc, else 0); false ends the pattern.
class NcPointSink {
  public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, NcPointSink>>>
    NcPointSink(F&& f) // NOLINT: a sink is made from any callable
        : object_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* o, std::int64_t x, std::int64_t y, std::int64_t a) {
              return static_cast<bool>((*static_cast<std::remove_reference_t<F>*>(o))(x, y, a));
          }) {}
    bool operator()(std::int64_t x, std::int64_t y, std::int64_t angle = 0) const {
        return call_(object_, x, y, angle);
    }

  private:
    void* object_;
    bool (*call_)(void*, std::int64_t, std::int64_t, std::int64_t);
};

// The punched patterns, from the record's point (x, y). Each returns false when the sink ended it.
// G26: hole i at start + i x (36000 / holes), each worked out from the centre and truncated plus
// a half; no holes given punch the one at the start angle.
bool NcBoltCirclePoints(std::int64_t x, std::int64_t y, const BoltCircleParams& p, NcPointSink at);
// G29: the centre plus the nearest of each offset; no holes or fewer punch the start.
bool NcHoleArcPoints(std::int64_t x, std::int64_t y, const HoleArcParams& p, NcPointSink at);
// G68, G78: the angle summed in double precision, each hit at it truncated.
bool NcArcHitPoints(std::int64_t x, std::int64_t y, const ArcNibbleParams& p, NcPointSink at);
// G28: the first hole at the point, each next one step of the cosine table on.
bool NcHoleLinePoints(std::int64_t x, std::int64_t y, const HoleLineParams& p,
                      const NcCosTable& table, NcPointSink at);
// G22, G69, G79: each hit placed from the start, so that the rounding does not add up.
bool NcLineHitPoints(std::int64_t x, std::int64_t y, const LineHitsParams& p, NcPointSink at);
// G36 (rows, `rows` true), G37: zigzag, the first position left out (the block before punched it).
bool NcGridPoints(bool rows, std::int64_t x, std::int64_t y, const GridParams& p, NcPointSink at);
// G66: rows along the line, each row back the other way, every hit rounded by 0.55.
bool NcShearProofPoints(std::int64_t x, std::int64_t y, const ShearProofParams& p,
                        const NcCosTable& table, NcPointSink at);
// G67: the ring walked from the corner in floating point, each hit truncated plus a half; `endX`
// and `endY` where the walk ends (where the head stays, whether or not the sink ended it).
bool NcSquareNibblePoints(std::int64_t x, std::int64_t y, const SquareNibbleParams& p,
                          NcPointSink at, std::int64_t& endX, std::int64_t& endY);

// The patterns of shapes, from the record's point: each repeats the shape before it there.
// G126: on the circle from the table (a negative radius turns the shapes with the circle).
bool NcShapeCirclePoints(std::int64_t x, std::int64_t y, const BoltCircleParams& p,
                         const NcCosTable& table, NcPointSink at);
// G128: K + 1 shapes one nearest step apart.
bool NcShapeLinePoints(std::int64_t x, std::int64_t y, const HoleLineParams& p, NcPointSink at);
// G129: on the arc from the table, the angle summed in double precision.
bool NcShapeArcPoints(std::int64_t x, std::int64_t y, const HoleArcParams& p,
                      const NcCosTable& table, NcPointSink at);
// G136 (rows), G137: every position, zigzag, the steps truncated.
struct NcGridSteps {
    std::int64_t alongX, alongY, acrossX, acrossY; // along the grid's angle and across it
    bool operator==(const NcGridSteps&) const = default;
};
NcGridSteps NcShapeGridSteps(const GridParams& p);
bool NcShapeGridPoints(bool rows, std::int64_t x, std::int64_t y, const GridParams& p,
                       NcPointSink at);
