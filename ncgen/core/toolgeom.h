// Tool geometry for the punching handlers: the current tool and its size along a direction, the
// clearance by shape, angles and points, the end points of the shear and nibbling statements,
// and the slot-cutting tables SLOT.KAL and PITCH.KAL.
//
// Angles are degrees; lengths are in the job unit unless a name says thousandths.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One material block of a SLOT.KAL record (186 bytes).
struct SlotKalMaterial {
    char material[6];
    std::int32_t thickness[15]; // thousandths
    std::int32_t pitch[15];     // thousandths
    std::int32_t max_length[15];
};
static_assert(sizeof(SlotKalMaterial) == 186);

// One slot tool record of SLOT.KAL (934 bytes; at most 20 in the file).
struct SlotKalRecord {
    char slot_name[4];
    SlotKalMaterial materials[5];
};
static_assert(sizeof(SlotKalRecord) == 934);

// PITCH.KAL: 15 pitches (thousandths) and their 15 speeds.
struct PitchKal {
    std::int32_t pitch[15];
    std::int16_t speed[15];
};
static_assert(sizeof(PitchKal) == 90);

#pragma pack(pop)

static_assert(offsetof(SlotKalMaterial, thickness) == 6);
static_assert(offsetof(SlotKalMaterial, pitch) == 66);
static_assert(offsetof(SlotKalMaterial, max_length) == 126);
static_assert(offsetof(SlotKalRecord, materials) == 4);
static_assert(offsetof(PitchKal, speed) == 60);

// Sine and cosine of an angle in degrees, taken of a x 3.141592654 x 0.005555555555555556; an
// angle of exactly 0 gives cosine 1 and sine 0.
void gen_sincos(double degrees, double& sine, double& cosine);

// The current tool: the index of the record of the given station (or of the current station when
// none is given) and that record's auto-index mark. A station other than 0 that no record carries
// ends the run with exit code 3 after "Pattern <n>: the machine/tool file has no tool at station
// <s>."; station 0 keeps the first record.
void tool_select(bool given, int station);

double dist2d(double x0, double y0, double x1, double y1);
// The direction of the line in degrees, 0 to below 360.
double line_angle(double x0, double y0, double x1, double y1);
// The current tool's size along the direction and across it.
void tool_size_dir(double toolAngle, double direction, bool angleGiven, float& along,
                   float& across);
// The clearance of a pattern: the given value (thousandths), or by the tool's shape.
float tool_clearance(bool given, std::int32_t value, float along, float across);
// Moves both ends outward by amount x 0.001 along the angle; the new length.
float extend_line(bool given, std::int32_t amount, double angle, float& x0, float& y0, float& x1,
                  float& y1);
// (x + r cos a, y + r sin a).
void polar_pt(float& x, float& y, double r, double angle);
// The end of a shear-proof cut from (x, y), as the G66 statement moves the tool (offset D in the
// job unit, 0 for none).
void calc_g66_end(float& x, float& y, double i, double j, double p, double q, double offset);
// (x, y) moved by |p|/2 at angle j (i >= 0) or j + 180, then by |q|/2 at j + 90 (p >= 0) or
// j - 90.
void calc_rect_corner(float& x, float& y, double i, double j, double p, double q);
// (x +- |p|/2, y +- |q|/2) by the signs of i and j.
void calc_g67_end(float& x, float& y, double i, double j, double p, double q);
// The point at distance r + w/2 and the angle from (x, y).
void calc_arc_pt(float& x, float& y, double r, double angle, double w);
// (x, y) moved by |w|/2 at j + 90 (w >= 0) or j - 90, j first turned by 180 when i < 0.
void calc_perp_pt(float& x, float& y, double i, double j, double w);

// The pitch and maximum length (job unit) of the current slot tool, material and thickness.
void read_slot_kal(float& pitch, float& maxLength);
// The speed for a pitch (job unit) from PITCH.KAL.
int read_pitch_kal(double pitch);
