// The rows of the multi-call stand-in program `standins`: one row per outside program that this
// installation does not have. The program is linked into FMS_BIN under each row's name; started
// under that name it says "<name> is not available here." and ends with the row's exit code, or,
// for a row with an action of its own, does what the action does and ends with its result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace standins {

// What a row does instead of the "not available" answer: gets the arguments after the program
// name and returns the exit code.
using Action = int (*)(const std::vector<std::string>& args);

struct Row {
    const char* name;        // the program name as the system starts it
    int exitCode;            // what the caller reads as the program's answer
    Action action = nullptr; // none: "not available", exitCode
};

// FnPathOrder (started as "fnpathorder" with the zone location file and four numbers): keeps the
// location file's order. 1 when the file is a whole count-prefixed file of 96-byte records; 3
// after a message for a wrong argument count, a missing or a broken file.
int FnPathOrderAction(const std::vector<std::string>& args);

// ToolOrder ("TOOLORDER" with the input and output step files and the tool file): copies the
// input to the output, keeping the division's order; 1, or 3 after a message.
int ToolOrderAction(const std::vector<std::string>& args);

// HitMapper ("HITMAPPER.EXE"): mode "1" or "11" (map file, tool file, step file, output tool
// file, output step file) copies the tool and step files to the outputs; mode "2" (map file, tool
// file, step file, output step file) copies the step file to the output. 1, or 3 after a message
// for other arguments or a file that cannot be copied.
int HitMapperAction(const std::vector<std::string>& args);

// PunchSplit: shows "PunchSplit is not available here." and gives 3; no long common-line source is
// split.
int PunchSplitAction(const std::vector<std::string>& args);

// FnCutMake: shows "Common-cut preparation is not available here." and gives 1, which the
// launcher reads as done; FnJoint then has nothing to join.
int FnCutMakeAction(const std::vector<std::string>& args);

// GeoToSrc (program, tool file, source file, "/STANDALONE"): the program converted into the
// source file by the converter, with the machine kind of the tool file beside the program. 1, or 3
// after the converter's report.
int GeoToSrcAction(const std::vector<std::string>& args);

// TurnSrc (no arguments): for each punch record of FMS_TEMP\NSTSRLST.DAT reads the source
// "<path>.PRC", turns it counter-clockwise by the record's angle about the zero, moves it by minus
// the record's shift and writes it as "<path>.<rotation code>", tools kept. 1, or 3 after a
// message.
int TurnSrcAction(const std::vector<std::string>& args);

// An outside program that a built program of ours answers under the outside name.
struct Alias {
    const char* name;    // the name the system starts
    const char* program; // the built program linked under it
};
const std::vector<Alias>& aliases();

// Every row, in the order of the table.
const std::vector<Row>& rows();

// The row of a program name as a start gives it (argv[0]): folder part and a ".EXE" ending
// dropped, compared without ASCII case; nullptr when there is none.
const Row* findRow(std::string_view programName);

// Links `program` (the host path of the built standins) into a host folder under every row's
// name, and each alias's program (found beside `program`) under the alias's name, replacing what
// stands there; false with `error` set when a link cannot be made.
bool linkRows(const std::string& folder, const std::string& program, std::string& error);

} // namespace standins
