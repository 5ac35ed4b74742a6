// The start-up of the NcReplay program, run as a child offscreen in a copy of the sample
// installation: the locks, the refusals of the command line, a print of the sample part and the
// summary a start without a display leaves in the run log.
#include "replay/app/commandline.h"
#include "replay/sim/simprint.h"

#include "replay/tests/replayfixture.h"

#include "platform/instance/instance.h"
#include "testsupport/golden.h"
#include "testsupport/pdftext.h"
#include "testsupport/processrunner.h"

#include <algorithm>
#include <ctime>
#include <sstream>

using replaytest::kInp;

namespace {

// SetUp puts the built NcReplay into the temporary installation, and run() starts it there as a
// child process. A test therefore prepares files, settings or locks first, and afterwards judges
// the child by its exit code, its error output and the files it leaves. Tests of plain functions
// need no child and call the function in this process.
class StartupTest : public replaytest::ReplayTest {
  protected:
    void SetUp() override {
        // The base part comes first, because the lines after it already work on inst, which this
        // class does not create.
        replaytest::ReplayTest::SetUp();
        inst->linkProgram(testsupport::builtProgram("NcReplay"));
        fmsBin = inst->host(inst->folder("FMS_BIN"));
    }
    // Runs the child and returns its result. The offscreen platform lets Qt start without a
    // display, the environment points the child at this test's installation, and the time limit
    // ends a child that hangs, for example on a dialog nobody can answer.
    testsupport::RunResult run(const std::vector<std::string>& args) {
        testsupport::RunOptions options;
        options.args = args;
        options.env = inst->environment();
        options.env["QT_QPA_PLATFORM"] = "offscreen";
        options.cwd = fmsBin;
        options.timeoutSeconds = 120;
        return testsupport::runProgram(fmsBin + "/NcReplay", options);
    }
    std::string runLog() const { return read(inst->folder("FMS_TEMP") + "run.log"); }
    std::string fmsBin;
};

// The used count is the number of words plus one, because slot 0 keeps the whole line: four words
// give 5 and nine unquoted ones give 10. The limits differ by the kind of word: nine unquoted
// words fit but only eight quoted ones, and a word may have 255 characters, not 256.
TEST(ReplayCommandLine, TheTokeniserTakesQuotedWordsAndRefusesWhatDoesNotFit) {
    struct Case {
        std::string line;
        bool ok;
        int used;
        std::string slot1;
    } cases[] = {
        {"C:\\KTV9R\\INP\\LINK-E 0 0 /p", true, 5, "C:\\KTV9R\\INP\\LINK-E"},
        {"\"C:\\MY PARTS\\P7\" 0 0", true, 4, "C:\\MY PARTS\\P7"},
        {"\"C:\\MY PARTS\\P7 0 0", false, 0, ""},
        {"a b c d e f g h i", true, 10, "a"},                              // nine unquoted words
        {"a b c d e f g h i j", false, 0, ""},                             // a tenth
        {"\"a\" \"b\" \"c\" \"d\" \"e\" \"f\" \"g\" \"h\"", true, 9, "a"}, // eight quoted
        {"\"a\" \"b\" \"c\" \"d\" \"e\" \"f\" \"g\" \"h\" \"i\"", false, 0, ""},
        {std::string(255, 'x'), true, 2, std::string(255, 'x')},
        {std::string(256, 'x'), false, 0, ""}, // runs to its 256th character
    };
    for (const Case& c : cases) {
        NcReplayCommandLine cmd;
        EXPECT_EQ(TokenizeCommandLine(c.line, cmd), c.ok) << c.line;
        // A refused line is checked by its result alone, so nothing is expected of the slots it
        // leaves behind. For an accepted line, slot 0 is compared with the first 255 characters,
        // the most a slot holds.
        if (c.ok) {
            EXPECT_EQ(cmd.used, c.used) << c.line;
            EXPECT_EQ(cmd.text(1), c.slot1.substr(0, 255)) << c.line;
            EXPECT_EQ(cmd.text(0), c.line.substr(0, 255));
        }
    }
    // Joining is the reverse of the tokeniser: a word with a blank gets quotes so that it stays
    // one word when the line is split again, and the others stay bare.
    EXPECT_EQ(JoinCommandLine({"C:\\MY PARTS\\P7", "0", "0", "/P"}), "\"C:\\MY PARTS\\P7\" 0 0 /P");
    NcReplayCommandLine cmd;
    // The switches are taken in capitals and in small letters, and /P alone does not ask for the
    // print dialog.
    ReadCommandSwitches("X 0 0 /P /b", cmd);
    EXPECT_TRUE(cmd.print);
    EXPECT_TRUE(cmd.batch);
    EXPECT_FALSE(cmd.printDialog);
}

TEST(ReplayPrint, TheTopLineNamesTheProgram) {
    // The path has 3 + 116 + 6 = 125 characters. In full form it is cut to 100 and gets a "~", 101
    // in all, which is why a name of exactly 101 characters below needs no cut. With false, only
    // the part after the last backslash is left.
    const std::string longPath = "C:\\" + std::string(116, 'D') + "\\P.GCD";
    ASSERT_EQ(longPath.size(), 125u);
    EXPECT_EQ(TopLineName(longPath, true), longPath.substr(0, 100) + "~");
    EXPECT_EQ(TopLineName(longPath, false), "P.GCD");
    const std::string edge(101, 'x');
    EXPECT_EQ(TopLineName(edge, true), edge) << "101 characters print whole";
}

TEST_F(StartupTest, ProfileSettingsKeepTheirLimits) {
    // The values must be stored before ReadReplaySettings, which copies them into the shared
    // state. Each lies outside what the program accepts: a speed of 1500 comes out as 600, and an
    // offset of 100 comes out as 40.
    inst->setUser(std::string(kReplayProfile) + "\\Settings", "Speed", "1500");
    inst->setUser(std::string(kReplayProfile) + "\\Settings", "PrintReference3", "7");
    inst->setUser(std::string(kReplayProfile) + "\\Settings", "PrintReference5", "1");
    inst->setUser(std::string(kReplayProfile) + "\\Settings", "PrintReference5dot", "100");
    ReadReplaySettings();
    const ReplaySettings& s = ReplayState().settings;
    EXPECT_EQ(s.speed, 600);
    // The setting names count from 1 and the array from 0, so PrintReference3 is element 2.
    EXPECT_EQ(s.printReference[2], 0) << "other values than 0 and 1 are ignored";
    EXPECT_EQ(s.imageOffset, 40);
}

TEST_F(StartupTest, LocksRefusalsAndTheProgramLookup) {
    {
        // Another NcReplay holds the lock: it is asked to come to the front; no message.
        instance::Lock first;
        // The test process holds the lock itself and so plays the running NcReplay. The child
        // finds the name taken, leaves a request with the holder and ends with 0, which
        // takeRequest() then confirms. The block ends the lock's life before the runs below, which
        // need the name free.
        ASSERT_EQ(first.acquire("NcReplay", inst->root()), instance::Lock::Result::Acquired);
        testsupport::RunResult r = run({std::string(kInp) + "LINK-E", "0", "0"});
        EXPECT_TRUE(r.clean()) << r.err;
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(first.takeRequest());
        EXPECT_FALSE(exists(inst->folder("FMS_TEMP") + "run.log")) << runLog();
    }
    {
        instance::Lock telm;
        // This second lock name leads to a refusal, not a hand-over: the child ends with 1 and
        // says why on its error output.
        ASSERT_EQ(telm.acquire("NcReplayTelm", inst->root()), instance::Lock::Result::Acquired);
        testsupport::RunResult r = run({std::string(kInp) + "LINK-E", "0", "0"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("Cannot execute NcReplay at this moment because another NcReplay is "
                             "running as a part of ORVANE. "),
                  std::string::npos)
            << r.err;
    }
    // The unmatched quote reaches the child as part of its first argument, and the message repeats
    // the joined line. A missing program has two texts, one for a normal start and another when /p
    // asks for a print.
    struct Case {
        std::vector<std::string> args;
        std::string text;
    } cases[] = {
        {{}, "NO Parameter !!"},
        {{"\"C:\\KTV9R\\INP\\LINK-E", "0", "0"},
         "Parameter Error !!\nMore than 7 arg.  or Over 256 char.  or \" is not "
         "mach\n\"C:\\KTV9R\\INP\\LINK-E 0 0"},
        {{std::string(kInp) + "NOSUCH", "0", "0"}, "File Not Found ! \nC:\\KTV9R\\INP\\NOSUCH"},
        {{std::string(kInp) + "NOSUCH", "0", "0", "/p"},
         "C:\\KTV9R\\INP\\NOSUCH was not found or no permission to read."},
    };
    for (const Case& c : cases) {
        testsupport::RunResult r = run(c.args);
        // clean() and the exit code are separate checks: a refused start still has to end in an
        // orderly way, although its code is 1.
        EXPECT_TRUE(r.clean()) << r.err;
        EXPECT_EQ(r.exitCode, 1) << c.text;
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    }
}

TEST_F(StartupTest, APrintWritesTheProgramsPdfAndAPlainStartLogsItsSummary) {
    // The argument has no extension. The PDF takes its name from the program, LINK-E.pdf, while
    // the top line shows the file that was found, LINK-E.GCD.
    testsupport::RunResult r = run({"C:\\KTV9R\\INP\\LINK-E", "0", "0", "/P"});
    EXPECT_TRUE(r.clean()) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string pdf = inst->host(inst->folder("FMS_TEMP") + "LINK-E.pdf");
    testsupport::PdfInfo info = testsupport::ReadPdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    // At 72 points to the inch this is 11 x 8.5 inches, letter paper laid sideways. Only the first
    // 14 characters are compared, so whatever follows the size does not matter.
    EXPECT_EQ(info.pageSize.substr(0, 14), "792 x 612 pts ");
    // The top line: the program's file name and today's date.
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%m/%d/%y", std::localtime(&now));
    const std::string text = testsupport::PdfText(pdf);
    EXPECT_NE(text.find("LINK-E.GCD"), std::string::npos) << text;
    EXPECT_NE(text.find(today), std::string::npos) << text;

    // A quoted path with blanks is one word.
    copySamplePart("LINK-E", "C:\\KTV9R\\MY PARTS\\LINK-E");
    // The path is one element of the argument list although it holds a blank, so the child has to
    // keep it whole when it builds its command line.
    r = run({"C:\\KTV9R\\MY PARTS\\LINK-E", "0", "0"});
    EXPECT_TRUE(r.clean()) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string log = runLog();
    const std::size_t at = log.find("LINK-E.GCD: ");
    ASSERT_NE(at, std::string::npos) << log;
    // The search starts at the program's own summary, so an earlier line of the log cannot satisfy
    // it. The blank before the 0 keeps "10 errors" from matching.
    EXPECT_NE(log.find(" 0 errors", at), std::string::npos) << log.substr(at, 120);
}

TEST_F(StartupTest, APrintOfANestedSheetHasItsReportPages) {
    const std::string base = std::string(kInp) + "P7";
    copySamplePart("PLATE-A", base);
    // Twenty parts are chosen to fill two picture pages of ten. The file has a count and a row for
    // each part, then a second count and the rows with the places; row 3 reads
    // "3;3;0;PART3;;10.0;5.0;1" and its place "3;120.0;50.0".
    std::string loc = "1.00\n3;1000.0;500.0;SPCC;1.6\n20\n";
    for (int k = 1; k <= 20; ++k)
        loc += std::to_string(k) + ";" + std::to_string(k) + ";0;PART" + std::to_string(k) +
               ";;10.0;5.0;1\n";
    loc += "20\n";
    for (int k = 1; k <= 20; ++k)
        loc += std::to_string(k) + ";" + std::to_string(40 * k) + ".0;50.0\n";
    write(base + ".loc", loc);
    // Only PART1 gets a customer here, so the report must show it as "PART1(ACME)", while PART20
    // appears by its bare name.
    write(base + ".txt", "1.0\n0\nPart,Customer,Due,Drawing,Finish,Note\n1\nPART1,ACME,D,X,Y,Z,1\n");
    testsupport::RunResult r = run({base, "0", "0", "/p"});
    EXPECT_TRUE(r.clean()) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string pdf = inst->host(inst->folder("FMS_TEMP") + "P7.pdf");
    EXPECT_EQ(testsupport::ReadPdfInfo(pdf).pages, 4) << "the sheet, rows and pictures 1-10, "
                                                         "pictures 11-20, the tools";
    const std::string text = testsupport::PdfText(pdf);
    for (const char* t : {"Nesting Sheet Pattern", "Name", "Quantity", "Date", "Material",
                          "Part (Customer)", "PART1(ACME)", "PART20", "Used Tool", "X-Size"})
        EXPECT_NE(text.find(t), std::string::npos) << t;
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%m/%d/%y", std::localtime(&now));
    std::size_t dates = 0;
    // Counts the places where today's date stands, going on one character after each hit until
    // find returns npos. The check asks for at least four because the pages may also hold the date
    // below their top lines.
    for (std::size_t at = 0; (at = text.find(today, at)) != std::string::npos; ++at)
        ++dates;
    EXPECT_GE(dates, 4u) << "every page's top line";

    // "Print sheet image view only": the sheet alone.
    inst->setUser(std::string(kReplayProfile) + "\\Settings", "PrintReference3", "1");
    // The child reads the changed setting from the installation at its start and writes to the
    // same PDF name, so a count of 1 also shows that the four-page file was replaced.
    r = run({base, "0", "0", "/p"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(testsupport::ReadPdfInfo(pdf).pages, 1);
}

} // namespace

namespace {

namespace golden = testsupport::golden;

// Takes out the carriage returns, so the golden file can be kept with plain line ends while the
// program writes CR LF.
std::string withoutCr(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Does not use the ReplayTest fixture: each golden case builds its own installation from the
// sample in a temporary folder, so cases cannot disturb each other.
class LocGolden : public ::testing::TestWithParam<golden::Case> {};

// A batch run appends the parts' geometry once: "/a" writes the section, "/b" leaves the file as
// it is.
TEST_P(LocGolden, TheBatchRunAppendsTheGeometryOnce) {
    const golden::Case& c = GetParam();
    ASSERT_TRUE(golden::complete(c));
    testsupport::TempFolder folder;
    const std::string root = sampletest::copyOfSample(folder);
    testsupport::Installation inst(root);
    inst.linkProgram(testsupport::builtProgram("NcReplay"));
    std::vector<golden::Setting> settings;
    std::string error;
    ASSERT_TRUE(golden::readSettings(c.file("setup.txt"), settings, error)) << error;
    std::vector<std::string> args;
    std::string loc;
    // Each setting is one step of the setup: "args" adds command words, "file" copies a file of
    // the case into the installation, and "gmt-of" copies the head file of a sample part. The
    // values are split at blanks, so names in setup.txt cannot contain any. An unknown key, or a
    // copy without both names, ends the test at FAIL.
    for (const golden::Setting& s : settings) {
        std::istringstream words(s.value);
        std::string target, source;
        if (s.key == "args") {
            for (std::string w; words >> w;)
                args.push_back(w);
        } else if (s.key == "file" && words >> target >> source) {
            inst.writeFile(target, golden::readFile(c.file(source)));
            // The length is tested first, since the subtraction would wrap round for a target
            // shorter than four characters. With several .loc targets the last one counts.
            if (target.size() > 4 && target.substr(target.size() - 4) == ".loc")
                loc = target;
        } else if (s.key == "gmt-of" && words >> target >> source) {
            inst.writeFile(target, inst.readFile(std::string(kInp) + source + ".GMT"));
        } else {
            FAIL() << "setup.txt line " << s.line << ": " << s.key;
        }
    }
    ASSERT_FALSE(loc.empty());
    const std::string before = inst.readFile(loc);
    testsupport::RunOptions options;
    options.env = inst.environment();
    options.env["QT_QPA_PLATFORM"] = "offscreen";
    options.cwd = inst.host(inst.folder("FMS_BIN"));
    options.timeoutSeconds = 120;
    options.args = args;
    // The switch goes last so that the second run can exchange it through args.back() and keep all
    // other words.
    options.args.push_back("/a");
    testsupport::RunResult r = testsupport::runProgram(options.cwd + "/NcReplay", options);
    ASSERT_TRUE(r.clean()) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string after = inst.readFile(loc);
    ASSERT_EQ(after.substr(0, before.size()), before) << "the file's own lines stay as they were";
    const std::string section = after.substr(before.size());
    // Equal counts of line feeds and carriage returns stand for CR LF line ends. This has to be
    // checked here, because the comparison with the golden file below drops the carriage returns.
    EXPECT_EQ(std::count(section.begin(), section.end(), '\n'),
              std::count(section.begin(), section.end(), '\r'))
        << "the section's lines end as a text-mode write ends them";
    EXPECT_TRUE(golden::matches(c, "expected.loc", withoutCr(after)));

    options.args.back() = "/b";
    r = testsupport::runProgram(options.cwd + "/NcReplay", options);
    ASSERT_TRUE(r.clean()) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Compares the whole file with its carriage returns, so even a rewrite with other line ends
    // would show.
    EXPECT_EQ(inst.readFile(loc), after) << "a file with a geometry section is left alone";
}

// Makes one test for each golden case found and names it by the case. The folder is put together
// by joining string literals, so NST_SOURCE_DIR must itself be a literal.
INSTANTIATE_TEST_SUITE_P(PartLocations, LocGolden,
                         ::testing::ValuesIn(golden::cases(NST_SOURCE_DIR
                                                           "/replay/tests/golden/loc",
                                                           {"setup.txt", "expected.loc"})),
                         golden::caseName);

} // namespace
