// The installation of the layout-editor exchange tests: a punch shop nesting shapes (the records of
// testsupport's fixtures), its current machine with the fields the interface files read, and the
// nest files of a run written field by field. Messages are recorded.
#pragma once

#include "extlibs/arrangelink/lecore.h"

#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/fnparts.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace letest {

// A location of NSTLOC.DAT (lengths in the unit).
NsLocRecord locRecord(int pattern, int part, double x, double y, int countX = 1, int countY = 1,
                      double pitchX = 0.0, double pitchY = 0.0, int commonLine = 0);

// An array entry of FNLOC.DAT: kind 2 (along X) or 3 (along Y) with the counts at 30 and 32.
NsFnLocRecord fnArray(int pattern, int part, int kind, double x, double y, int at30, int at32);

// The text of an interface file with its CR LF line ends read as LF.
std::string lfText(const std::string& bytes);

class LeTest : public testing::Test {
  public:
    void SetUp() override;
    void TearDown() override;

    // Writes NSTSETUP.DAT, FNCONF.DAT and NST.PR from the members below.
    void writeConfiguration() const;
    // The sheets, the parts (NSTTMP.DAT and the file-name list), the patterns (NSTPTRN.DAT and
    // RealOutput.dat, named "JOB" + number) and the locations.
    void writeSheets(const std::vector<fixtures::SheetDesc>& sheets) const;
    void writeParts(const std::vector<fixtures::TmpDesc>& parts) const;
    void writePatterns(const std::vector<fixtures::PatternDesc>& patterns) const;
    void writeLocations(const std::vector<NsLocRecord>& locations) const;
    // Writes the configuration, then a nest of one part ("C:~SYS\~N001") on one sheet: one
    // pattern with one location at (x, y).
    void oneLocationNest(double x, double y) const;

    std::string temp(const std::string& name) const { return inst.folder("FMS_TEMP") + name; }
    std::string data(const std::string& name) const { return inst.folder("FMS_DATA") + name; }
    // An interface file of FMS_TEMP as LF text; empty when missing.
    std::string tempText(const std::string& name) const;
    bool tempExists(const std::string& name) const { return inst.fileExists(temp(name)); }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    NsSetupRecord setup = fixtures::setupRecord();
    NsFnConfRecord fnconf = fixtures::fnConfRecord();
    NsNstPrHead head{};
    fixtures::MachineDesc machine;
    // Changes to the machine record beyond the description (table, clamps, dead zone).
    std::function<void(_machine&)> machineChange;
};

} // namespace letest
