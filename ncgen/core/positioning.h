// Positioning around the clamps that hold the sheet at its front edge (Y = 0): the retract of the
// sheet before a tool change next to a clamp, the travel detour around a clamp at small Y, and
// the same detour for laser rapid moves.
#pragma once

#include <cstdint>

// Before the first hit of a punching statement at (x, y) with the statement's tool.
void put_position_punch(double x, double y, bool stationGiven, int station, bool angleGiven,
                        std::int32_t angle);
// The retract test of a point; 1 when it lies in a retract zone (also 1, with nothing written,
// when no test applies). With `write` the retract is written, else only the early tool call.
int clamp_retract_check(double xp, double yp, double xLow, double xHigh, bool stationGiven,
                        int station, bool angleGiven, std::int32_t angle, bool write);
// Before a laser rapid move to (x, y) in source units (ten-thousandths of an inch or thousandths
// of a millimetre); 1 when it wrote a detour through the job's laser rapid move.
int laser_rapid_detour(std::int32_t x, std::int32_t y);
// Whether the segment meets the axis-parallel rectangle.
bool seg_cross_rect(double x0, double y0, double x1, double y1, double xmin, double ymin,
                    double xmax, double ymax);

// The zone depths of a station (job unit): the retract zone and the travel zone.
double retract_zone(int station);
double travel_zone(int station);
