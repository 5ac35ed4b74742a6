// The fixture of the zone division's tests.
#include "postpro/zonepost/tests/divtest.h"

#include <cstring>

namespace zptest {

// Builds and runs a division job inside the test process and turns its binary work files into text
// a test can compare. prepare() must come before fndivprt(), and divide() does both in that order.
// Afterwards locations() copies the raw records out of a zone's file, described() passes each
// through describe(), and keptLines() reads step files. The run's state is the global
// zonepost::zp, and the current directory is shared by the whole process.
std::string describe(const cPloc& r) {
    std::string out = "part=" + std::to_string(r.part) + " shape=" + std::to_string(r.shape) +
                      " zone=" + std::to_string(r.zone) + " section=" + std::to_string(r.section) +
                      " x=" + std::to_string(r.x) + " y=" + std::to_string(r.y) +
                      " size=" + std::to_string(r.sizeX) + "x" + std::to_string(r.sizeY);
    if (r.window)
        out += " window=" + std::to_string(r.window);
    if (r.arrayFlags)
        out += " flags=" + std::to_string(r.arrayFlags);
    if (r.pickupX || r.pickupY)
        out += " pickup=" + std::to_string(r.pickupX) + "," + std::to_string(r.pickupY);
    // One nonzero field among these three prints the whole group, zeros included, so the position
    // of a number tells its meaning.
    if (r.clId || r.clCountX || r.clCountY) {
        out += " common=" + std::to_string(r.clId) + " " + std::to_string(r.clCountX) + " " +
               std::to_string(r.clCountY);
        for (std::int32_t v : r.clValue)
            out += " " + std::to_string(v);
        out += " " + std::to_string(r.clValue5);
    }
    if (r.offsetFlag)
        out += " offset=" + std::to_string(r.rotation) + " " + std::to_string(r.offsetData1) + " " +
               std::to_string(r.offsetData2) + " " + std::to_string(r.offsetX) + " " +
               std::to_string(r.offsetY) + " " + std::to_string(r.gridOffsetX) + " " +
               std::to_string(r.gridOffsetY);
    return out;
}

fixtures::FnPartDesc part(int number, int width, int height) {
    char name[32];
    std::snprintf(name, sizeof name, "C:~SYS\\~N%03d", number);
    fixtures::FnPartDesc p = fixtures::rectanglePart(name, width, height);
    p.number = static_cast<std::int16_t>(number);
    return p;
}

std::string hitList(int number, const std::string& code) {
    char name[32];
    std::snprintf(name, sizeof name, "~N%03d.%s", number, code.c_str());
    return tempProgram(name);
}

// prepare() changes the directory of the whole process, so it is moved out of the installation
// before the base class tears down.
void DivisionTest::TearDown() {
    if (::chdir("/tmp") != 0)
        ADD_FAILURE() << "cannot leave the installation";
    ZonePostTest::TearDown();
}

void DivisionTest::prepare(const Job& job, double sheetX, double sheetY, bool pathOrder) {
    start(job, sheetX, sheetY);
    // A fatal assertion inside start() only returns from start(), so it has to be checked here or
    // the set-up would carry on.
    if (::testing::Test::HasFatalFailure())
        return;
    if (pathOrder)
        inst.linkProgram(testsupport::builtProgram("standins"), "FnPathOrder");
    EXPECT_EQ(::chdir(inst.host(inst.folder("FMS_BIN")).c_str()), 0);
    zonepost::zp.run.debugLevel = 3;
}

int DivisionTest::divide(const Job& job, double sheetX, double sheetY, bool pathOrder) {
    prepare(job, sheetX, sheetY, pathOrder);
    if (::testing::Test::HasFatalFailure())
        return -1;
    return fndivprt();
}

std::vector<cPloc> DivisionTest::locations(int zone, int head) {
    std::string path;
    // The path depends on the run's state at the time of the call: with
    // zp.steps.unloaderPunchDivision at 1 the unloader's location files are read.
    fnLocZonePath(path, zone, head);
    std::vector<cPloc> out;
    if (!inst.fileExists(path))
        return out;
    const std::string bytes = inst.readFile(path);
    std::int32_t count = 0;
    if (bytes.size() < sizeof count) {
        ADD_FAILURE() << path << ": no count";
        return out;
    }
    std::memcpy(&count, bytes.data(), sizeof count);
    // The size must match exactly, so both a cut-off file and trailing bytes fail: a count of 2
    // needs the 4 count bytes plus two records.
    if (bytes.size() != sizeof count + sizeof(cPloc) * static_cast<std::size_t>(count)) {
        ADD_FAILURE() << path << ": " << count << " records counted in " << bytes.size()
                      << " bytes";
        return out;
    }
    out.resize(static_cast<std::size_t>(count));
    std::memcpy(out.data(), bytes.data() + sizeof count, sizeof(cPloc) * out.size());
    return out;
}

std::vector<std::string> DivisionTest::described(int zone, int head) {
    std::vector<std::string> out;
    for (const cPloc& r : locations(zone, head))
        out.push_back(describe(r));
    return out;
}

std::vector<std::string> DivisionTest::keptLines(int step, int zone, int clamp, int window,
                                                 int level) {
    // stepPath() takes the clamp before the zone, the reverse of this method's order; both are
    // ints, so a swap would compile.
    return fileLines(inst, stepPath(step, clamp, zone, window, level));
}

} // namespace zptest
