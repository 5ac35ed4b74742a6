// NcShapeLib's plain exports beside the analysis: the part-program and machine/tool file
// utilities, and the rotation of a punch program through the outside source tools and the
// turret NC program generator. Paths are Windows path text; results 1 success, 0 failure unless
// a line says otherwise. Messages: boxes captioned "NcShapeLib" for the utilities, disp_error for
// the rotation.
#pragma once

#include "platform/nstexport.h"

#include <string>
#include <vector>

// ---- part-program and machine/tool file utilities ------------------------------------------

// One part of the rotation list UL_PartsAngleList.dat (48 bytes): a leading int the reader leaves
// alone, the ten values of the file in order, and the name (allocated by the reader with malloc,
// freed by the caller with free).
struct UL_PartsAngleList {
    int reserved;
    int angle[10];
    char* name;
};

// The temporary folder: FMS_TEMP, else "C:\KTV9R\FMS\TEMP\", in lower case.
NST_EXPORT void GetCustomerPath_Temp(std::string& out);
// The nesting mode of the settings (1 punch, 2 laser); 0 when it cannot be read.
NST_EXPORT int GetMestingMode();
// Adds angle x 1000 to the angle of every tool that is neither "RO" nor auto-index; 1 also for a
// file without tools. The file is replaced whole (on failure it stays as it was).
NST_EXPORT int Update_Gmt_UsedTool_by_Angle(const char* gmtPath, int angle);
// Appends the dummy tool 299 ("SQ" 0.002) and returns 299; with more than 97 tools nothing is
// written and the result is the first "RO" tool's station (else the first tool's); 0 on failure.
NST_EXPORT int Add_Dummy_UsedTool_GMT(const char* gmtPath);
// The tool in force at a line (from 0) of the program; 0 when none.
NST_EXPORT int CetCurrentTool(int line, const char* gcdPath);
// 1 when the tool at that line is a special tool with M code 506 to 509.
NST_EXPORT int Check_in_M50X_mode(int line, const char* gcdPath);
// Both answers for many lines in one reading of the program and its machine/tool file: for each
// entry of `lines`, what CetCurrentTool gives into `tools` and what Check_in_M50X_mode gives into
// `m50x`. 1, or 0 (every answer 0) when the program or its machine/tool file cannot be read.
NST_EXPORT int ReadToolsInForce(const char* gcdPath, const std::vector<int>& lines,
                                std::vector<int>& tools, std::vector<int>& m50x);
// Copies the program to `outPath` with "G90X%.3fY%.3fT299" after its G92 line (the midpoint of
// the last long G1 move); the last M104 point through hitX/hitY, the last position through
// lastX/lastY. 1, 0 when the program cannot be read, -1 when the output cannot be written.
NST_EXPORT int Add_Dummy_Tool_GCD(const char* gcdPath, const char* outPath, double* hitX,
                                  double* hitY, double* lastX, double* lastY);
// Marks the last cutting line before the program end with "(LAST)"; 1, 0, -1 as above.
NST_EXPORT int Add_Last_Laser_GCD(const char* gcdPath);
// 1 when the last cut is a G1 along Y.
NST_EXPORT int Check_Last_LaserCut(const char* gcdPath);
// Reads at most `capacity` parts of the temporary folder's UL_PartsAngleList.dat into the array;
// the count of parts read (also through `count`), 0 when the file is missing.
NST_EXPORT int Read_UL_PartsAngleList(UL_PartsAngleList* list, int* count, int capacity);
// Converts a foreign NC file for the current machine through the conversion library and copies
// the program, machine/tool file and special-tool file to the three outputs.
NST_EXPORT int NC_2_GCDGMT_Conversion(const char* ncPath, const char* gcdPath, const char* gmtPath,
                                      const char* gspPath, int unused);

// The tool helpers of the line scans: a break line ("%" anywhere, or G10 or G50 as its first G
// word), and a tool's description text ("RE 30.000 x 5.000 ", " (AI)" for an auto-index tool)
// from the tool table of the current machine as the data library last loaded it: by tool number,
// or by a seven-digit code given as its first three digits (the station) and its last four (of
// which the first three are the second half). 1 found, 0 not (the text then empty).
NST_EXPORT bool IsGcodeBreakLine(const char* line);
NST_EXPORT int GetToolTextByNumber(int tool, std::string& text);
NST_EXPORT int GetToolTextByCode(int station, int lastFour, std::string& text);

// ---- program rotation ------------------------------------------------------------------------

NST_EXPORT int NsCreateSrcFile(const char* gcodePath, const char* toolPath, const char* srcPath);
NST_EXPORT int NsRotateSrc(const char* srcBase, int angle, int shiftX, int shiftY, int punch);
NST_EXPORT int NsCreateGcodeFile(const char* srcPath);
// Rotates a punch program by 90, 180 or 270 degrees; the box in ten-thousandths of the unit.
NST_EXPORT int NsRotatePunchGcode(const char* inPath, const char* outPath, int angle, int xMin,
                                  int yMin, int xMax, int yMax);
// The same with the box in the program's unit; the folder table is loaded first.
NST_EXPORT int _NsRotatePunchGcode_(const char* inPath, const char* outPath, int angle, double xMin,
                                    double yMin, double xMax, double yMax);
// 90 degrees with the box 0, 0, 34, 12; the folder table is loaded first.
NST_EXPORT void _NsRotatePunchGcode_(const char* inPath, const char* outPath);
