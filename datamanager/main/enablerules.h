// The enabling rules of the main dialog's commands: one function of the command, the dialog's
// state and the file tests a rule asks for. The file tests run only when a rule gets to them,
// because asking one may change the pattern under work or show a message.
#pragma once

namespace nstplan {

struct EnableState {
    bool busy = false;        // a started program runs
    bool schedule = false;    // SCHEDULE mode (else STORAGE)
    bool listed = false;      // at least one pattern listed
    bool rowSelected = false; // at least one row selected
    int drawKind = 0;         // of the pattern under the menu (0 unknown)
    bool punchNesting = false;
    bool serverKey = false; // the setup-data client is installed
};

// The files the rules look at; each answer may select the files of a row first.
class FileTests {
  public:
    virtual ~FileTests() = default;
    // The current row's pattern has a .GCD or a .GMT / has a .GMT.
    virtual bool gcdOrGmtExists() = 0;
    virtual bool gmtExists() = 0;
    // The current row's pattern is no shear pattern (also when its .SCH head cannot be read,
    // after the message).
    virtual bool notShearPattern() = 0;
    // The schedule's unloading view (.ULV) / note (.TXT) exists in the schedule folder.
    virtual bool unloadingViewExists() = 0;
    virtual bool noteExists() = 0;
    // Row 1's pattern has its unloading data file (.SY2).
    virtual bool firstRowUnloadingDataExists() = 0;
};

// True when the command is enabled. Commands without a rule of their own (the two buttons, ids
// the table does not know) are enabled while no program runs.
bool CommandEnabled(int id, const EnableState& state, FileTests& files);

} // namespace nstplan
