// The golden suite of the interpreter: one folder per behaviour under golden/ (in.gcd, setup.txt,
// expected.txt, README.md), and the corpus of programs that must fail under bad/ (expected.txt:
// "<file> <error number> <line>"). Both run in the sample installation with its machine M1.
//
// setup.txt, one setting a line (all optional; the machine is M1 of the sample):
//   unit M|E                 unit letter of the head and of the machine record
//   model <name>             machine name (model), e.g. a ZENTA or a KALDER machine
//   controller <text>        controller field ("FS", "2", "3", "G")
//   version <text>           data version of the machine record
//   kind <digit>             multiple-part kind (head byte 122)
//   block-delete Y|N         block-delete switch of the head
//   tool <n> <station> <shape> <x> [<y>] <angle> <A|->   a station (sizes in the unit, angle
//                            in degrees), replacing the station of that number
//   corner <n> <radius>      the corner radius (third size, in the unit) of station n
//   wheel <M code>...        wheel-tool M codes of McodeList.dat
//   program LCD              the program is a laser program (.LCD, its machine file .LMT)
//   simplify 1               the analysis switches Simplify on
//   model-digit <c>          the machine's model digit ('8', '9': the per-table travel)
//   clamp-kind H|-           one common clamp zone ('H') or a zone per station
//   clamps <x>...            X of up to four work clamps of the head, in the unit
//   zone <k> <w> <h>         half-width and depth of clamp zone k (0-7), in the unit
//   common-zone <w> <h>      the common clamp zone's half-width and depth, in the unit
//   offset-station <x> <y> <w> <h>  the offset station (type letter "Y"): its X and Y offset
//                            and its clamp zones' half-width and depth, in the unit
//   special-names <a> <b>    the machine's two named special tools (zones 6 and 7)
// Sub-program files O*.GCD of a case folder are copied to the SUBPROGS folder of the input folder.
// A case folder that also holds blocks.txt is run a second time through NcShapeLib: blocks.txt is
// the listing of the blocks, tools and shapes (as ncshape-dump --blocks prints it), the result
// and the messages shown.
#include "ncshape/core/ncshapecore.h"
#include "ncshape/ncshapelib.h"
#include "ncshape/tools/blockdump.h"
#include "ncshape/tools/recorddump.h"

#include "datalib/nsdata.h"
#include "prestage/wheeltool/wheeltool.h"
#include "samples/src/installscope.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/golden.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace golden = testsupport::golden;

// The sample installation, built once for the test program.
const std::string& sampleRoot() {
    static testsupport::TempFolder folder;
    static const std::string root = [] {
        const std::string r = folder.path() + "/sample";
        testsupport::RunOptions options;
        options.args = {r};
        const testsupport::RunResult run =
            testsupport::runProgram(testsupport::builtProgram("nstsample"), options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return r;
    }();
    return root;
}

std::string hostFile(const std::string& winPath) {
    std::string rest = winPath.substr(2);
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    return sampleRoot() + "/C" + rest;
}

void writeWinFile(const std::string& winPath, const std::string& bytes) {
    const fs::path host = hostFile(winPath);
    fs::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
}

// The part's machine/tool file: M1 as the sample holds it, changed by the set-up.
struct MachineSetup {
    NsGmtHead head{};
    _machine machine{};
    std::vector<_tools> tools;
    std::string wheelCodes = "*VERSION 1.00\n";
    std::string extension = ".GCD";
    int simplify = 0;
};

bool applySetting(MachineSetup& m, const golden::Setting& s, std::string& error) {
    std::istringstream words(s.value);
    auto setText = [](char* field, std::size_t size, const std::string& text) {
        std::memset(field, 0, size);
        std::memcpy(field, text.data(), std::min(size, text.size()));
    };
    if (s.key == "unit") {
        m.head.unit = s.value == "M" ? 'M' : 'E';
        std::memcpy(m.machine.unit, s.value == "M" ? "METR" : "ENGL", 4);
    } else if (s.key == "model") {
        setText(m.machine.model, sizeof m.machine.model, s.value);
    } else if (s.key == "controller") {
        setText(m.machine.controller, sizeof m.machine.controller, s.value);
    } else if (s.key == "version") {
        setText(m.machine.version, sizeof m.machine.version, s.value);
    } else if (s.key == "kind") {
        m.head.multi_part_kind = s.value.empty() ? '0' : s.value[0];
    } else if (s.key == "block-delete") {
        m.head.block_delete = s.value.empty() ? 'N' : s.value[0];
    } else if (s.key == "program") {
        m.extension = "." + s.value;
    } else if (s.key == "wheel") {
        std::string code;
        while (words >> code)
            m.wheelCodes += code + ",WHEEL\n";
    } else if (s.key == "simplify") {
        m.simplify = s.value == "1" ? 1 : 0;
    } else if (s.key == "model-digit") {
        m.machine.model_digit = s.value.empty() ? '\0' : s.value[0];
    } else if (s.key == "clamp-kind") {
        m.machine.clamp_kind = s.value == "H" ? 'H' : '\0';
    } else if (s.key == "clamps") {
        std::memset(m.head.clamp_x, 0, sizeof m.head.clamp_x);
        double x = 0;
        for (int i = 0; i < 4 && words >> x; ++i)
            m.head.clamp_x[i] = fixtures::thousandths(x);
    } else if (s.key == "zone" || s.key == "common-zone") {
        int k = 0;
        double w = 0, h = 0;
        if ((s.key == "zone" && !(words >> k)) || k < 0 || k > 7 || !(words >> w >> h)) {
            error = s.key + " takes " + (s.key == "zone" ? "a zone 0-7, " : "") +
                    "a half-width and a depth";
            return false;
        }
        // The machine record is packed: its fields are set by value.
        if (s.key == "zone") {
            m.machine.station_dz_width[k] = fixtures::thousandths(w);
            m.machine.station_dz_depth[k] = fixtures::thousandths(h);
        } else {
            m.machine.common_dz_width = fixtures::thousandths(w);
            m.machine.common_dz_depth = fixtures::thousandths(h);
        }
    } else if (s.key == "offset-station") {
        double x = 0, y = 0, w = 0, h = 0;
        if (!(words >> x >> y >> w >> h)) {
            error = "offset-station takes an X and a Y offset, a half-width and a depth";
            return false;
        }
        m.machine.type_letter = 'Y';
        m.machine.head_offset_x = fixtures::thousandths(x);
        m.machine.head_offset_y = fixtures::thousandths(y);
        m.machine.dead_zone_x = fixtures::thousandths(w);
        m.machine.dead_zone_y = fixtures::thousandths(h);
    } else if (s.key == "special-names") {
        std::string a, b;
        words >> a >> b;
        setText(m.machine.sp_tool_name1, sizeof m.machine.sp_tool_name1, a);
        setText(m.machine.sp_tool_name2, sizeof m.machine.sp_tool_name2, b);
    } else if (s.key == "tool") {
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.size() != 6 && w.size() != 7) {
            error = "a tool line has 6 or 7 words";
            return false;
        }
        const bool two = w.size() == 7;
        _tools t = fixtures::tool(std::stoi(w[0]), w[1][0], w[2].c_str(), std::stod(w[3]),
                                  two ? std::stod(w[4]) : 0.0, std::stod(w[two ? 5 : 4]),
                                  w.back() == "A" ? 'A' : ' ');
        auto same = std::find_if(m.tools.begin(), m.tools.end(),
                                 [&](const _tools& x) { return x.tool_no == t.tool_no; });
        if (same != m.tools.end())
            *same = t;
        else
            m.tools.push_back(t);
    } else if (s.key == "corner") {
        int number = 0;
        double radius = 0;
        if (!(words >> number >> radius)) {
            error = "a corner line has a station and a radius";
            return false;
        }
        auto t = std::find_if(m.tools.begin(), m.tools.end(),
                              [&](const _tools& x) { return x.tool_no == number; });
        if (t == m.tools.end()) {
            error = "no station " + std::to_string(number);
            return false;
        }
        t->size3 = fixtures::thousandths(radius);
    } else {
        error = "unknown setting " + s.key;
        return false;
    }
    return true;
}

bool machineSetup(const std::string& setupPath, MachineSetup& m, std::string& error) {
    std::vector<_tools> turret(kNsToolTableSize);
    if (NsReadParFile("C:\\KTV9R\\PERM\\M1.PAR", &m.machine, turret.data(), nullptr) != 0) {
        error = "M1.PAR of the sample cannot be read";
        return false;
    }
    for (const _tools& t : turret)
        if (t.tool_no != 0)
            m.tools.push_back(t);
    m.head.unit = m.machine.unit[0] == 'E' ? 'E' : 'M';
    m.head.multi_part_kind = '0';
    std::vector<golden::Setting> settings;
    if (!setupPath.empty()) {
        if (!golden::readSettings(setupPath, settings, error))
            return false;
        for (const golden::Setting& s : settings)
            if (!applySetting(m, s, error)) {
                error = "line " + std::to_string(s.line) + ": " + error;
                return false;
            }
    }
    return true;
}

std::string gmtBytes(const MachineSetup& m) {
    NsGmtHead head = m.head;
    head.tool_count = static_cast<std::int16_t>(m.tools.size());
    std::string bytes = fixtures::bytesOf(head) + fixtures::bytesOf(m.machine);
    for (const _tools& t : m.tools)
        bytes += fixtures::bytesOf(t);
    return bytes;
}

// What a run left: its listing (the records, the result, the messages shown and the error text)
// and its last record.
struct Outcome {
    int result = 0;
    std::string text;
    CommandRecord last{};
};

// Runs a program of a case folder in the sample installation: its records as the reading pass
// left them, or (`blocks`) its analysis through NcShapeLib.
Outcome interpret(const std::string& name, const std::string& program, const std::string& setupPath,
                  const std::string& folder, bool blocks = false) {
    Outcome out;
    sample::InstallationScope scope(sampleRoot());
    EXPECT_TRUE(scope.ok()) << scope.error();
    NcResetKeptState();
    NsResetWheelToolLists();
    testsupport::RecordingSink sink;
    MachineSetup m;
    std::string error;
    if (!machineSetup(setupPath, m, error)) {
        ADD_FAILURE() << setupPath << ": " << error;
        return out;
    }
    writeWinFile("C:\\KTV9R\\FMS\\DATA\\McodeList.dat", m.wheelCodes);
    if (!folder.empty())
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            const std::string file = e.path().filename().string();
            if (file.size() > 4 && file[0] == 'O' && file.substr(file.size() - 4) == ".GCD")
                writeWinFile("C:\\KTV9R\\INP\\SUBPROGS\\" + file,
                             golden::readFile(e.path().string()));
        }
    const std::string path = "C:\\KTV9R\\INP\\GOLDEN\\" + name + m.extension;
    writeWinFile(path, program);
    writeWinFile(NcMachineFilePath(path), gmtBytes(m));

    if (blocks) {
        NcShapeLib lib;
        if (m.simplify)
            lib.Simplify();
        out.result = lib.AnalyzeGCode(path.c_str());
        out.text = NcBlocksText(lib) + "result " + std::to_string(out.result) + "\n";
        for (const std::string& shown : sink.texts())
            out.text += "message " + shown + "\n";
        return out;
    }
    const int result = NcReadProgram(path);
    std::string text = NcStoreText(gNc.store);
    text += "result " + std::to_string(result) + "\n";
    for (const std::string& shown : sink.texts())
        text += "message " + shown + "\n";
    if (result < 0 && !gNcKeep.errorText.empty()) {
        std::string shown = gNcKeep.errorText;
        for (std::size_t at = 0; (at = shown.find('\n', at)) != std::string::npos;)
            shown.replace(at, 1, "\\n");
        text += "error " + shown + "\n";
    }
    out.result = result;
    out.text = text;
    if (!gNc.store.empty())
        out.last = gNc.store.last();
    NcFreeRunBuffers();
    return out;
}

class NcGolden : public ::testing::TestWithParam<golden::Case> {};

TEST_P(NcGolden, Records) {
    const golden::Case& c = GetParam();
    ASSERT_TRUE(golden::complete(c));
    const Outcome out =
        interpret(c.name, golden::readFile(c.file("in.gcd")), c.file("setup.txt"), c.folder);
    EXPECT_TRUE(golden::matches(c, "expected.txt", out.text));
    if (fs::exists(c.file("blocks.txt"))) {
        const Outcome model = interpret(c.name, golden::readFile(c.file("in.gcd")),
                                        c.file("setup.txt"), c.folder, true);
        EXPECT_TRUE(golden::matches(c, "blocks.txt", model.text));
    }
}

INSTANTIATE_TEST_SUITE_P(Interpreter, NcGolden,
                         ::testing::ValuesIn(golden::cases(NST_SOURCE_DIR "/ncshape/tests/golden",
                                                           {"in.gcd", "setup.txt",
                                                            "expected.txt"})),
                         golden::caseName);

// Every program of the bad corpus stops with its error number on its line; nothing is recorded
// after the error record. A fourth word names the set-up file (in the folder) of its machine.
TEST(NcBadPrograms, StopWithTheirErrorOnTheirLine) {
    const std::string folder = NST_SOURCE_DIR "/ncshape/tests/bad";
    std::istringstream list(golden::readFile(folder + "/expected.txt"));
    int programs = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string file;
        int error = 0, lineNo = 0;
        ASSERT_TRUE(words >> file >> error >> lineNo) << line;
        std::string setup;
        if (words >> setup)
            setup = folder + "/" + setup;
        SCOPED_TRACE(file);
        ++programs;
        const Outcome out = interpret(file.substr(0, file.find('.')),
                                      golden::readFile(folder + "/" + file), setup, folder);
        EXPECT_EQ(out.result, -1);
        EXPECT_EQ(+out.last.cls, 50);
        EXPECT_EQ(+out.last.errorNo, error);
        EXPECT_EQ(+out.last.line, lineNo);
    }
    EXPECT_GT(programs, 0);
}

// The record listing as the developer tool prints it, run as a program in the sample
// installation: a sample part program, a failing program, the help and a wrong command line.
TEST(NcShapeDump, ListsTheRecordsOfAProgram) {
    const std::string program = testsupport::builtProgram("ncshape-dump");
    testsupport::RunOptions options;
    options.env = {{"NST_INSTALL", sampleRoot()}};
    options.cwd = sampleRoot() + "/C/KTV9R/FMS/BIN";

    options.args = {"--records", "C:\\KTV9R\\INP\\FLANGE-C.GCD"};
    testsupport::RunResult r = testsupport::runProgram(program, options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The four corner holes of tool 107 from line 6 on; the listing ends with the end records.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "0: cls=101 skip=0 x=1500 y=1500 tool=107 index=0 cAngle=0 errorNo=0 line=6 "
              "storedLine=0");
    EXPECT_NE(r.out.find("cls=50 skip=0 x=0 y=0 tool=0 index=0 cAngle=0 errorNo=0 line=0 "
                         "storedLine=0\n"),
              std::string::npos);

    writeWinFile("C:\\KTV9R\\INP\\GOLDEN\\FAILS.GCD", "G90X10.T101\nW5\n");
    writeWinFile("C:\\KTV9R\\INP\\GOLDEN\\FAILS.GMT",
                 golden::readFile(hostFile("C:\\KTV9R\\INP\\FLANGE-C.GMT")));
    options.args = {"--records", "C:\\KTV9R\\INP\\GOLDEN\\FAILS.GCD"};
    r = testsupport::runProgram(program, options);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.out.find("errorNo=188 line=2"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("(188) \nC:\\KTV9R\\INP\\GOLDEN\\FAILS.GCD \n2: W5 "), std::string::npos)
        << r.err;

    options.args = {"--help"};
    r = testsupport::runProgram(program, options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: ncshape-dump --records PROG", 0), 0u);
    options.args = {"--block", "X"};
    r = testsupport::runProgram(program, options);
    EXPECT_EQ(r.exitCode, 2);
}

// The exported model as the developer tool prints it through the shared library.
TEST(NcShapeDump, ListsTheBlocksOfAProgram) {
    const std::string program = testsupport::builtProgram("ncshape-dump");
    testsupport::RunOptions options;
    options.env = {{"NST_INSTALL", sampleRoot()}};
    options.cwd = sampleRoot() + "/C/KTV9R/FMS/BIN";

    options.args = {"--blocks", "C:\\KTV9R\\INP\\FLANGE-C.GCD"};
    testsupport::RunResult r = testsupport::runProgram(program, options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Sheet 160 x 160 mm; the first corner hole of tool 107 (D10) at X15. Y15. on line 6.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "file C:\\KTV9R\\INP\\FLANGE-C metric 1 sheet 16.0000 16.0000");
    EXPECT_NE(
        r.out.find("block 6 pattern 101 angle 0.0000 at 1.5000 1.5000 \"G90 X15. Y15. T107\"\n"
                   "  tool type 1 dims 1.0000 1.0000 angle 0.0000 station 107 ai 0\n"
                   "  shape selected 0 at 1.5000 1.5000\n"
                   "    circle centre 1.5000 1.5000 radius 0.5000\n"),
        std::string::npos)
        << r.out;

    options.args = {"--blocks", "C:\\KTV9R\\INP\\GOLDEN\\NOTHERE.GCD"};
    r = testsupport::runProgram(program, options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// The review picture of a sample part: a PNG of the width asked for.
TEST(NcShapePicture, PaintsASamplePartIntoAPng) {
    const std::string program = testsupport::builtProgram("ncshape-picture");
    testsupport::TempFolder folder;
    const std::string png = folder.path() + "/flange.png";
    testsupport::RunOptions options;
    options.env = {{"NST_INSTALL", sampleRoot()}, {"QT_QPA_PLATFORM", "offscreen"}};
    options.cwd = sampleRoot() + "/C/KTV9R/FMS/BIN";
    options.args = {"C:\\KTV9R\\INP\\FLANGE-C.GCD", png, "400"};
    testsupport::RunResult r = testsupport::runProgram(program, options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = golden::readFile(png);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // The width in the header, big-endian at byte 16.
    EXPECT_EQ(static_cast<unsigned char>(bytes[18]) * 256 + static_cast<unsigned char>(bytes[19]),
              400);

    options.args = {"C:\\KTV9R\\INP\\GOLDEN\\NOTHERE.GCD", png};
    EXPECT_EQ(testsupport::runProgram(program, options).exitCode, 1);
    options.args = {"ONLY-ONE"};
    EXPECT_EQ(testsupport::runProgram(program, options).exitCode, 2);
}

} // namespace
