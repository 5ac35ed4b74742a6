// The statements of the punch controller. Each writer appends its words to the block buffer,
// records itself as the last statement kind and moves the current tool position to where the
// controller's tool stands after the statement; the handler ends the block unless a line says
// the writer does. Lengths are in the job unit unless the name says thousandths (those are
// multiplied by 0.001 before writing); angles are degrees.
#pragma once

#include <cstdint>

// Rounds a length to 0.001, half away from zero (single precision, as the positions are kept).
float round_milli(double value);

void put_g15(bool xGiven, std::int32_t xMilli, bool mGiven, std::int32_t m);
// X and Y of the pattern; I, J, P in thousandths. The position kept afterwards is the last of X,
// I, P for X and of Y, J for Y.
void put_g16(double x, double y, bool iGiven, std::int32_t iMilli, bool jGiven, std::int32_t jMilli,
             bool pGiven, std::int32_t pMilli, bool mGiven, std::int32_t m);
void put_g25(double x);
void put_g27(double x);
void put_g26(double radius, double startAngle, int count);
void put_g28(double pitch, double angle, int count);
void put_g29(double radius, double startAngle, double step, int count);
void put_g36_g37(char letter, double pitchX, int countX, double pitchY, int countY);
void put_g66(double i, double j, double p, double q, bool offsetGiven, std::int32_t offsetMilli);
void put_g66_offset(double i, double j, double p, double q, double k);
void put_g67(double i, double j, double p, double q);
void put_g68(double radius, double startAngle, double angle, double toolSize, double pitch);
void put_g69(double length, double angle, double p, double q);
void put_g70(double x, double y);
void put_g72(double x, double y);
// The "G72" to the start point of a pattern, left out where the controller's head stands there
// already after a nibbling path or a pattern of hits: it stands at the place worked out to more
// digits than the program holds, and a "G72" to the unit's last digit would move it by the
// rounding. The head's place is then the position.
void put_g72_from_head(double x, double y);
void put_g73(int q, int w);
void put_g74(double x, double y);
void put_g75(int w, int q);
void put_g76(int w, int q);
void put_g78(double i, double j, double k, double p, double q, double d);
void put_g79(double i, double j, double p, double q, double d);
void put_xy(double x, double y);
// Ends its own block; then "/M33" with byte-99 mode 2; then "G90" waits in the buffer.
void put_g92_c(bool xGiven, std::int32_t xMilli, bool yGiven, std::int32_t yMilli);
void put_g93(std::int32_t xMilli, std::int32_t yMilli);
void put_g98(std::int32_t xMilli, std::int32_t yMilli, std::int32_t iMilli, std::int32_t jMilli,
             int countX, int countY);
// The block "G98X0Y0": the layout origin cleared.
void put_g98_clear();

// "T" and "C" words of a statement's tool (angle in thousandths of a degree).
void put_tool_words(bool stationGiven, int station, bool angleGiven, std::int32_t angle);
// "(UM<n>)" when a block tool begins (item 104 = 3000-3099), "(VM<n>)" when it ends.
void put_block_tool_mark();
// The program end of the pattern 29 statement: "G10" waits in the buffer, or the combined
// switch's "G70", "M00", "G50".
void put_program_end(bool xGiven, std::int32_t xMilli);
// The end of program of pattern 28: "G50" waits in the buffer.
void put_g50();
