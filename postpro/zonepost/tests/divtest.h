// The fixture of the zone division's tests: a job divided in this process with every work file
// kept (debug level 3), the path-order program of the program folder, and the records of the zone
// location files in a readable form.
#pragma once

#include "postpro/zonepost/division.h"
#include "postpro/zonepost/tests/zpfixture.h"

#include "testsupport/processrunner.h"

#include <unistd.h>

namespace zptest {

// A placement record as a line: "part=1 shape=0 zone=1 section=0 x=10000 y=10000 size=100000x50000"
// and, when set, "window=1", "flags=91", "pickup=X,Y", "common=id cx cy v1 v2 v3 v4 v5 v6",
// "offset=rotation d1 d2 x y gx gy".
std::string describe(const cPloc& r);

// A rectangular part of w x h cells (1 mm) named "C:~SYS\~Nnnn" (n from 1).
fixtures::FnPartDesc part(int number, int width, int height);
// Its hit list in FMS_TEMP with the letter and rotation code ("P00").
std::string hitList(int number, const std::string& code = "P00");

class DivisionTest : public ZonePostTest {
  protected:
    void TearDown() override;

    // Installs the job with FnPathOrder in the program folder (unless a test links its own),
    // makes that folder current and runs the run's initialisation for the sheet with debug level
    // 3; a test may change the run's state before it calls fndivprt().
    void prepare(const Job& job, double sheetX = 2500.0, double sheetY = 1250.0,
                 bool pathOrder = true);
    // prepare(), then divides the pattern.
    int divide(const Job& job, double sheetX, double sheetY = 1250.0, bool pathOrder = true);

    // The records of a kept location file; empty when there is none.
    std::vector<cPloc> locations(int zone, int head = 0);
    std::vector<std::string> described(int zone, int head = 0);
    // The lines of a kept step file (readable form without numbers).
    std::vector<std::string> keptLines(int step, int zone = 1, int clamp = 0, int window = 0,
                                       int level = 0);
};

} // namespace zptest
