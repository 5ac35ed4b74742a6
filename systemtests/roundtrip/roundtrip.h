// The round trip of a part program: through the converter (the laser build for the laser lines,
// the punch build for the punched ones, as the preprocessor makes a part's sources), placed on the
// sheet as the layout post-processor moves a part's lines, through the generator of the road
// (BeamGen on the laser machine, ComboGen on the combination machine, TurretGen on the turret
// punch), and the generated program read by the interpreter: its cuts and hits must be those of
// the part program's own interpretation, moved to each place. The table's rows (statements.txt)
// and the generated part programs (partgen.h) both run here.
#pragma once

#include "systemtests/ncvalidate/cuts.h"
#include "systemtests/ncvalidate/interpreted.h"
#include "testsupport/recordingsink.h"

#include <cstddef>

#include <istream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace testsupport {
class Installation;
}

namespace roundtrip {

enum class Road { Laser, Combination, Punch };

const char* RoadName(Road road);

// One part program and how it is run (README.md beside statements.txt says what each key means).
struct Row {
    std::string name;
    int line = 0; // in statements.txt
    std::vector<Road> roads{Road::Laser, Road::Combination};
    bool inch = false;
    double atX = 0.0, atY = 0.0; // where the part is placed on the sheet, in the unit
    int copies = 1;              // >1: the part's lines stored once and called at each place
    std::vector<std::string> punch, laser;
    // The sub-programs the part calls (M98, M96): their numbers and lines, placed in the input
    // folder as SUBPROGS\O<number>.GCD for the row's run.
    std::vector<std::pair<std::string, std::vector<std::string>>> subprograms;
    std::string condition = "1"; // the FS condition after M100 ("none": no E word)
    std::string refused;         // the refusal's message, when the row must be refused
    std::string open;            // a known fault the row shows: it must still differ somewhere
    // Lines added to the road machine's description and to the job's set-up (genjob.h): a
    // machine of its own for the row.
    std::vector<std::string> gmt, settings;
};

// The rows of a table in the form of statements.txt; a fault in the table fails the test with
// `where` and its line.
std::vector<Row> ReadTable(std::istream& in, const std::string& where);

// The part program of a row on a road; on the turret punch its punched lines alone.
std::string PartProgram(const Row& row, Road road);

// The sub-programs of a row in the input folder, where the converter and the interpreter look for
// them, for the life of the object (a run removes them when it ends: a reading of the part after
// it needs its own). The installation's drive map must be the process's.
class SubprogramFiles {
  public:
    SubprogramFiles(testsupport::Installation& inst, const Row& row);
    ~SubprogramFiles();
    SubprogramFiles(const SubprogramFiles&) = delete;
    SubprogramFiles& operator=(const SubprogramFiles&) = delete;

  private:
    testsupport::Installation& inst_;
    std::vector<std::string> paths_;
};

// What a row's run on one road came to.
struct Verdict {
    // The interpreter refuses the part program (its error), and so did the road: nothing to
    // compare.
    bool controllerRefused = false;
    std::string controllerError;
    bool refused = false;                 // the row's refusal was given as it asks
    std::vector<std::string> differences; // empty: the road carried the part program
    std::string program;                  // the generated program, when one was written
    std::size_t cuts = 0, hits = 0;       // what the part program cuts and punches at its places
};

// The text of a verdict's differences, with the part program and the generated program.
std::string DifferenceText(const Row& row, Road road, const Verdict& verdict);

// The round trip's comparison of a generated program with what the part asks for at its places
// (`expected`, with each hit's place in `hitCopies`; `otherRoundings` the part read where a point
// on a rounding tie rounds the other way, each parallel to `expected`): its cuts (with their
// words), cutting conditions (by `rule`, where the generator takes them from the machine's
// tables), hits and moves (moves.h), within `tolerance` in the unit. The faults, none when the
// program does what the part asks.
std::vector<std::string>
CompareWithPart(const ncvalidate::InterpretedProgram& expected, const std::vector<int>& hitCopies,
                const std::vector<ncvalidate::InterpretedProgram>& otherRoundings,
                const ncvalidate::InterpretedProgram& generated, double tolerance,
                const ncvalidate::ConditionRule* rule);

struct Machine;

// Runs rows; each road's machine is made once, as the rows ask for it.
class Runner {
  public:
    Runner();
    ~Runner();

    // The row on one road. A fault of the road (a program that cuts or punches other than the
    // part program, a refusal the row does not ask for, a generator that crashes) is a
    // difference of the verdict; a fault of the test's own set-up fails the test.
    Verdict run(const Row& row, Road road);
    // The installation of a road's machine (without a row's own lines), as the last run left it.
    testsupport::Installation& installation(Road road, bool inch);
    // The installation a row runs in on a road (its machine with the row's own lines): its
    // generated program stands there as the row's last run left it (the job's .LCD or .GCD).
    testsupport::Installation& installation(const Row& row, Road road);

  private:
    void runInto(const Row& row, Road road, Verdict& verdict);
    Machine& machine(Road road, bool inch, const std::vector<std::string>& gmt,
                     const std::vector<std::string>& settings);

    std::map<std::tuple<Road, bool, std::string, std::string>, std::unique_ptr<Machine>> machines_;
    testsupport::RecordingSink sink_;
};

} // namespace roundtrip
