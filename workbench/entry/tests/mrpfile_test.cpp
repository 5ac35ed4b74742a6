// Tests of the parts-entry files: every version the reader takes, the 5.20 writer and the round
// trip through both, the limits, the format errors and the archive path beside a file.
#include "workbench/entry/tests/fixture.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/nestingcommand.h"

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <sys/resource.h>

using entrytest::addLines;
using entrytest::EntryTest;
using entrytest::Line;
using entrytest::snapshot;

namespace {

class MrpFileTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        nsfield::setText(NsCurMachineRecord().machine_name, "CURMACH");
    }

    std::string mrp(const std::string& name) const { return "C:\\JOBS\\" + name; }
    int read(const std::string& text, const std::string& name = "job.mrp") {
        inst.writeFile(mrp(name), text);
        return ReadMrpFile(mrp(name));
    }
    std::string write(const std::string& name = "out.mrp") {
        EXPECT_EQ(WriteMrpFile(mrp(name)), 0);
        return inst.readFile(mrp(name));
    }
    const PartsData& line(int i) const { return CurrentParts()[i]; }
};

std::string text(const char* field, std::size_t n) {
    return std::string(field, strnlen(field, n));
}
#define TEXT(f) text(f, sizeof(f))

// A line of the fixed-column form: each field written at its column.
struct FixedLine {
    std::size_t W, K;
    std::string path, name, quantity, bin, rotation, material, thickness, machine, priority, nested;
    char commonCut = 0, sequence = 0;

    std::string build() const {
        const std::size_t P = W + 30 + K;
        std::string s(P + 40, ' ');
        auto put = [&s](std::size_t at, const std::string& v) { s.replace(at, v.size(), v); };
        put(0, path);
        put(W + 1, name);
        put(W + 22, quantity);
        put(W + 29, bin);
        put(P, rotation);
        put(P + 4, material);
        put(P + 11, thickness);
        put(P + 17, machine);
        put(P + 26, priority);
        put(P + 29, nested);
        if (commonCut)
            s[P + 36] = commonCut;
        if (sequence)
            s[P + 38] = sequence;
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s + "\n";
    }
};

} // namespace

TEST_F(MrpFileTest, PrioritiesDecideTheOrderOfTheRunAndTheTextRoundTrips) {
    const std::string file = "5.2\n"
                             "C:\\Parts\\A,Alpha part,2,0,YES,spc,1.6,OLDMACH,0,0,Y,P, 1,1,1,GCD\n"
                             "C:\\Parts\\B,Beta,3,0,NO,spc,1.6,OLDMACH,3,1,,O, 0,1,0,GCD\n"
                             "C:\\Parts\\C,Gamma,4,0,180,spc,1.6,OLDMACH,1,0,X,P, 0,0,0,\n"
                             "C:\\Parts\\D,Delta,5,0,YES,spc,1.6,OLDMACH,3,0,Z,P, 0,1,3,NC\n";
    ASSERT_EQ(read(file), 0);
    ASSERT_EQ(CurrentParts().count, 4);
    EXPECT_TRUE(sink.records().empty());
    // A name edited in the grid may hold a comma.
    nsfield::setText(CurrentParts()[0].record.part_name, "Alpha, part         ");
    ASSERT_EQ(SavePartsFile(0), 4);
    std::vector<std::string> order;
    for (const NsPartsRecord& r : partsFile("NSTPARTS.DAT"))
        order.emplace_back(nsfield::text(r.part_name));
    EXPECT_EQ(order, (std::vector<std::string>{"Gamma               ", "Beta                ",
                                               "Delta               ", "Alpha, part         "}));

    // The first write normalises: name without trailing blanks and with "-" for ",", the path
    // lower-cased after its drive, the current machine, 'N' for a common cut of 0, filler 0.
    const std::string first = write();
    EXPECT_EQ(first, "5.20\r\n"
                     "C:\\parts\\a,Alpha- part,2,0,YES,SPC,1.600,CURMACH,0,0,Y,P, 0,1,1,GCD\r\n"
                     "C:\\parts\\b,Beta,3,0,NO,SPC,1.600,CURMACH,3,1,N,O, 0,1,0,GCD\r\n"
                     "C:\\parts\\c,Gamma,4,0,180,SPC,1.600,CURMACH,1,0,X,P, 0,0,0,\r\n"
                     "C:\\parts\\d,Delta,5,0,YES,SPC,1.600,CURMACH,3,0,Z,P, 0,1,3,NC\r\n");
    ClearPartsTable();
    ASSERT_EQ(ReadMrpFile(mrp("out.mrp")), 0);
    EXPECT_EQ(write("again.mrp"), first);
}

TEST_F(MrpFileTest, EveryVersionLoadsItsFields) {
    // Version 1.00: path width 20, one-character bin, no priority.
    FixedLine v1{20, 1, "C:PART1", "Name one", "12", "7", "Y", "spc", "1.6", "m1", "4", "3", 0, 0};
    // Version 3.00: path width 23, two-character bin, a priority, no nested quantity.
    FixedLine v3{
        23, 2, "C:\\JOB\\PART3", "Name three", "5", "12", "N", "al", "2.25", "m3", "7", "3", 0, 0};
    // Version 4.00 adds the nested quantity, the common cut and the sequence.
    FixedLine v4{23,    2,     "d:part4", "Name four", "9", "3", "R",
                 "sus", "0.8", "m4",      "9",         "2", 'X', 'O'};
    struct Case {
        std::string file;
        std::string path;
        std::string name;
        std::int32_t quantity;
        std::int16_t bin;
        std::uint8_t rotation;
        std::string material;
        std::int32_t thickness;
        std::string machine;
        std::int8_t priority;
        std::int32_t nested;
        char commonCut, sequence;
        std::uint8_t filler, mode, kind;
        std::string ext;
    } cases[] = {
        {"1.00\n" + v1.build(), "C:\\ktv9r\\customer\\PART1", "Name one            ", 12, 7, 1,
         "SPC", 1600, "M1", 0, 0, 0, 0, 0, 0, 0, ""},
        {"3.00\n" + v3.build(), "C:\\JOB\\PART3", "Name three          ", 5, 12, 0, "AL", 2250,
         "M3", 7, 0, 0, 0, 0, 0, 0, ""},
        {"4.00\n" + v4.build(), "D:\\ktv9r\\customer\\PART4", "Name four           ", 9, 3, 2,
         "SUS", 800, "M4", 9, 2, 'X', 'O', 0, 0, 0, ""},
        {"5.0\nd:part5,Five,1,2,y,ss400x,3.2,machine9,2,1,x,O\n", "D:\\ktv9r\\customer\\PART5",
         "Five                ", 1, 2, 1, "SS400X", 3200, "MACHINE9", 2, 1, 'X', 'O', 0, 0, 0, ""},
        {"5.1\nd:Part6,Six,1,2,180,al,1,m,2,1,Y,P\n", "d:Part6", "Six                 ", 1, 2, 2,
         "AL", 1000, "M", 2, 1, 'Y', 'P', 0, 0, 0, ""},
        {"5.2\nC:\\P7,Seven,1,0,N,al,1,m,2,1,Y,P, 1\n", "C:\\P7", "Seven               ", 1, 0, 0,
         "AL", 1000, "M", 2, 1, 'Y', 'P', 1, 0, 0, ""},
        {"5.2\nC:\\P8,Eight,1,0,N,al,1,m,2,1,Y,P, 0,1,3,nck\n", "C:\\P8", "Eight               ", 1,
         0, 0, "AL", 1000, "M", 2, 1, 'Y', 'P', 0, 1, 3, "NCK"},
    };
    for (const Case& c : cases) {
        ClearPartsTable();
        sink.clear();
        ASSERT_EQ(read(c.file), 0) << c.file;
        ASSERT_EQ(CurrentParts().count, 1) << c.file;
        const PartsData& d = line(0);
        const NsPartsRecord& r = d.record;
        EXPECT_EQ(TEXT(d.part_path), c.path) << c.file;
        EXPECT_EQ(TEXT(r.part_name), c.name) << c.file;
        EXPECT_EQ(+r.quantity, c.quantity) << c.file;
        EXPECT_EQ(+r.bin, c.bin) << c.file;
        EXPECT_EQ(+r.rotation, c.rotation) << c.file;
        EXPECT_EQ(TEXT(r.material), c.material) << c.file;
        EXPECT_EQ(+r.thickness, c.thickness) << c.file;
        EXPECT_EQ(TEXT(r.machine), c.machine) << c.file;
        EXPECT_EQ(+r.priority, c.priority) << c.file;
        EXPECT_EQ(+r.nested, c.nested) << c.file;
        EXPECT_EQ(+r.common_cut, c.commonCut) << c.file;
        EXPECT_EQ(+r.sequence, c.sequence) << c.file;
        EXPECT_EQ(+d.filler, c.filler) << c.file;
        EXPECT_EQ(+d.source_mode, c.mode) << c.file;
        EXPECT_EQ(+d.file_kind, c.kind) << c.file;
        EXPECT_EQ(TEXT(d.extension), c.ext) << c.file;
        EXPECT_TRUE(sink.records().empty()) << c.file;
    }
}

TEST_F(MrpFileTest, OldPathsGoBelowTheCustomerFolderOfTheMode) {
    FixedLine v4{23, 2, "e:sub\\part", "N", "1", "0", "Y", "spc", "1", "m", "1", "0", 'N', 'P'};
    WorkbenchEntrySettings().nestingMode = 2;
    ASSERT_EQ(read("4.00\n" + v4.build()), 0);
    EXPECT_EQ(TEXT(line(0).part_path), "E:\\laser\\customer\\SUB\\PART");
}

TEST_F(MrpFileTest, CommentsBlankLinesAndLineEnds) {
    const std::string file = "(a comment\r\n"
                             "5.2 is not the version\r\n"
                             "that ends here)\r\n"
                             "\r\n"
                             " 9.99 a blank-led line\r\n"
                             "5.2  version line\r\n"
                             "(one-line comment)\r\n"
                             "C:\\P1,One,1,0,N,al,1,m,2,0,Y,P, 0\r\n";
    ASSERT_EQ(read(file), 0);
    ASSERT_EQ(CurrentParts().count, 1);
    EXPECT_EQ(TEXT(line(0).part_path), "C:\\P1");
    EXPECT_EQ(line(0).record.sequence, 'P');
}

TEST_F(MrpFileTest, BinsAreReadAsZeroForTheUnloadersThatSetThemThemselves) {
    configure([](NsSetupRecord& s) { s.unloader = 4; });
    FixedLine v3{23, 2, "C:\\P", "N", "1", "12", "Y", "spc", "1", "m", "1", "", 0, 0};
    ASSERT_EQ(read("3.00\n" + v3.build()), 0);
    ASSERT_EQ(read("5.1\nC:\\P,N,1,12,N,al,1,m,2,0,Y,P\n"), 0);
    ASSERT_EQ(CurrentParts().count, 2);
    EXPECT_EQ(+line(0).record.bin, 0);
    EXPECT_EQ(+line(1).record.bin, 0);
}

TEST_F(MrpFileTest, FilesAreAppendedAndMixedMaterialIsNoticed) {
    addLines({Line{.material = "SPC", .thickness = 1000}.build()});
    ASSERT_EQ(read("5.1\nC:\\P,N,1,0,N,spc,1,m,2,0,Y,P\n"), 0);
    EXPECT_FALSE(MixedMaterialFlag());
    ASSERT_EQ(read("5.1\nC:\\Q,N,1,0,N,spc,1.2,m,2,0,Y,P\n"), 0);
    EXPECT_TRUE(MixedMaterialFlag());
    EXPECT_EQ(CurrentParts().count, 3);
    EXPECT_EQ(TEXT(line(2).part_path), "C:\\Q");
}

TEST_F(MrpFileTest, MoreLinesThanTheLimit) {
    struct Case {
        std::uint8_t nestType;
        bool fixed;
        int lines;
        int loaded;
        const char* message;
    } cases[] = {
        {0, false, 601, 600, "Total number of parts exceeds the limit (600). "},
        {0, true, 700, 600, "Total number of parts exceeds the limit (600). "},
        {1, false, 201, 200, "Total number of parts exceeds the limit of ZRN nest (200). "},
        // The fixed-column reader stops on the line that reaches the limit.
        {1, true, 200, 200, "Total number of parts exceeds the limit of ZRN nest (200). "},
    };
    for (const Case& c : cases) {
        NsSetupRecord setup{};
        setup.nest_type = c.nestType;
        configure(setup);
        ClearPartsTable();
        sink.clear();
        std::string file = c.fixed ? "4.00\n" : "5.1\n";
        FixedLine v4{23, 2, "C:\\P", "N", "1", "0", "Y", "spc", "1", "m", "1", "0", 0, 0};
        for (int i = 0; i < c.lines; ++i)
            file += c.fixed ? v4.build() : "C:\\P,N,1,0,N,al,1,m,2,0,Y,P\n";
        EXPECT_EQ(read(file), -1) << c.lines;
        EXPECT_EQ(CurrentParts().count, c.loaded) << c.lines;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message}) << c.lines;
    }
    // A table already full takes no line of a fixed-column file.
    sink.clear();
    configure(NsSetupRecord{});
    CurrentParts().count = kPartsTableSize;
    FixedLine v1{20, 1, "C:P", "N", "1", "0", "Y", "spc", "1", "m", "", "", 0, 0};
    EXPECT_EQ(read("1.00\n" + v1.build()), -1);
    EXPECT_EQ(CurrentParts().count, kPartsTableSize);
}

// A line the system's reader refuses shows its message, which names a field and no line (the line
// and what is wrong with it go beside it, to the console); a value this reader refuses beyond the
// system's checks gets one message that names the line and the value.
TEST_F(MrpFileTest, FormatErrorsKeepTheLinesReadBefore) {
    const std::string line5 = "Line 5 of the job file C:\\JOBS\\job.mrp cannot be read: ";
    const std::string system = ",MRP version 5 file read error \n";
    struct Case {
        std::string badLine;
        std::string message;
    } cases[] = {
        {"C:\\P,N,1,0,N,al,1,m,2,0", system + "parts name "},
        {"C:\\P", system + "parts name "},
        {"C:\\P,N,1,0,N,al,1,m,2,0,Y,P", system + "filler parts flag "},
        {"C:\\P,N,1,0,N,al,1,m,2,0,Y,P, 0,1", system + "file extension 2 "},
        {"C:\\P,N,1,0,N,al,inf,m,2,0,Y,P, 0",
         line5 + "its thickness \"inf\" is no number from -2147483.647 to 2147483.647."},
        {"C:\\P,N,1,0,N,al,1e300,m,2,0,Y,P, 0",
         line5 + "its thickness \"1e300\" is no number from -2147483.647 to 2147483.647."},
        {"C:\\P,N,1,0,N,al,nan,m,2,0,Y,P, 0",
         line5 + "its thickness \"nan\" is no number from -2147483.647 to 2147483.647."},
        // A quantity no entry holds (six digits): a copy count the nesting would count to.
        {"C:\\P,N,1000000,0,N,al,1,m,2,0,Y,P, 0",
         line5 + "its quantity \"1000000\" is no count from 0 to 999999."},
        {"C:\\P,N,2147483647,0,N,al,1,m,2,0,Y,P, 0",
         line5 + "its quantity \"2147483647\" is no count from 0 to 999999."},
        {"C:\\P,N,-1,0,N,al,1,m,2,0,Y,P, 0",
         line5 + "its quantity \"-1\" is no count from 0 to 999999."},
        // A nested count read as 0 would make a finished job's parts again.
        {"C:\\P,N,1,0,N,al,1,m,2,abc,Y,P, 0",
         line5 + "its nested count \"abc\" is no whole number from 0 to 2147483647."},
        {"C:\\P,N,1,0,N,al,1,m,2,,Y,P, 0",
         line5 + "its nested count \"\" is no whole number from 0 to 2147483647."},
        {"C:\\P,N,1,0,N,al,1,m,2,-1,Y,P, 0",
         line5 + "its nested count \"-1\" is no whole number from 0 to 2147483647."},
        {"C:\\P,N,1,0,N,al,1,m,2,1.5,Y,P, 0",
         line5 + "its nested count \"1.5\" is no whole number from 0 to 2147483647."},
        {"C:\\P,N,1,0,N,al,1,m,2,3x,Y,P, 0",
         line5 + "its nested count \"3x\" is no whole number from 0 to 2147483647."},
        {"C:\\P,N,1,0,N,al,1,m,2,2147483648,Y,P, 0",
         line5 + "its nested count \"2147483648\" is no whole number from 0 to 2147483647."},
    };
    for (const Case& c : cases) {
        ClearPartsTable();
        sink.clear();
        // The line of the error counts every line of the file, a comment block too.
        EXPECT_EQ(read("(A COMMENT\nOF TWO LINES)\n5.2\nC:\\OK,N,1,0,N,al,1,m,2,0,Y,P, 0\n" +
                       c.badLine + "\nC:\\LATER,N,1,0,N,al,1,m,2,0,Y,P, 0\n"),
                  0)
            << c.badLine;
        EXPECT_EQ(MrpFormatErrorLine(), 5) << c.badLine;
        EXPECT_EQ(CurrentParts().count, 1) << c.badLine;
        EXPECT_EQ(MrpEntryLine(0), 4) << c.badLine;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message}) << c.badLine;
    }
}

// A nested count is a whole number from 0 up, blanks around it allowed.
TEST_F(MrpFileTest, NestedCountsAreWholeNumbers) {
    ASSERT_EQ(read("5.2\nC:\\P,N,9,0,N,al,1,m,2, 7 ,Y,P, 0\nC:\\Q,N,9,0,N,al,1,m,2,"
                   "2147483647,Y,P, 0\n"),
              0);
    EXPECT_EQ(MrpFormatErrorLine(), 0);
    ASSERT_EQ(CurrentParts().count, 2);
    EXPECT_EQ(line(0).record.nested, 7);
    EXPECT_EQ(line(1).record.nested, 2147483647);
    EXPECT_TRUE(sink.records().empty());
}

// Without its version line the first part's line was taken for one and every line read in a form
// it is not written in: the parts' paths came out garbled. The file is refused at that line,
// which the message names.
TEST_F(MrpFileTest, AFileWithoutItsVersionLineIsRefused) {
    const std::string entry = "C:\\P,N,1,0,N,al,1,m,2,0,Y,P, 0";
    for (const std::string& text :
         {"(A COMMENT)\n" + entry + "\n" + entry + "\n", std::string("C:P1   N1   5\n")}) {
        SCOPED_TRACE(text);
        ClearPartsTable();
        sink.clear();
        EXPECT_EQ(read(text), 0);
        EXPECT_EQ(CurrentParts().count, 0);
        const std::string first = text.substr(text[0] == '(' ? 12 : 0);
        EXPECT_EQ(MrpFormatErrorLine(), text[0] == '(' ? 2 : 1);
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{"The job file C:\\JOBS\\job.mrp has no version line: "
                                           "its first line \"" +
                                           first.substr(0, first.find('\n')) +
                                           "\" is no version number."});
    }
    // Every version the readers know starts with a number.
    for (const char* version : {"1.00", "3.00", "4.00", "5.0", "5.1", "5.20"}) {
        SCOPED_TRACE(version);
        ClearPartsTable();
        sink.clear();
        EXPECT_EQ(read(std::string(version) + "\n"), 0);
        EXPECT_EQ(MrpFormatErrorLine(), 0);
        EXPECT_TRUE(sink.records().empty());
    }
}

// A version no workbench writes is read in the fixed columns, as every version but the comma
// forms is; its lines come out garbled ("Parts Does Not Exist." at the run), so the version line
// is named first.
TEST_F(MrpFileTest, AVersionNoWorkbenchWritesIsNamed) {
    for (const char* version : {"9.99", "2.00", "4.0", "6.1"}) {
        SCOPED_TRACE(version);
        ClearPartsTable();
        sink.clear();
        EXPECT_EQ(read("(NOTE)\n" + std::string(version) + "\nC:\\P,N,1,0,N,al,1,m,2,0,Y,P, 0\n"),
                  0);
        EXPECT_EQ(MrpFormatErrorLine(), 0);
        EXPECT_EQ(CurrentParts().count, 1);
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{
                      "Line 2 of the job file C:\\JOBS\\job.mrp: " + std::string(version) +
                      " is no version of a job file (1.00, 3.00, 4.00, 5.0, "
                      "5.1 and 5.2 are); its lines are read in the fixed "
                      "columns of the old versions."});
    }
}

TEST_F(MrpFileTest, APathTooLongForItsFieldIsRefused) {
    // Lines hold 255 characters: with empty fields (but the nested count's) a path of 239
    // characters still fits.
    const std::string ok(238, 'p');
    const std::string tooLong(239, 'p');
    for (const char* version : {"5.1", "5.2"}) {
        ClearPartsTable();
        sink.clear();
        const std::string tail = std::string(version) == "5.2" ? ",,,,,,,,,0,,, 1" : ",,,,,,,,,0,,";
        ASSERT_EQ(read(std::string(version) + "\n" + ok + tail + "\n" + tooLong + tail + "\n"), 0);
        ASSERT_EQ(CurrentParts().count, 1) << version;
        EXPECT_EQ(TEXT(line(0).part_path), ok);
        // The refused line's record beyond the count: its path field is untouched and its
        // neighbours (filler flag, source mode, file kind) are still zero.
        EXPECT_EQ(line(1).part_path[0], '\0');
        EXPECT_EQ(+line(1).filler, 0);
        EXPECT_EQ(+line(1).source_mode, 0);
        EXPECT_EQ(+line(1).file_kind, 0);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                    "Line 3 of the job file C:\\JOBS\\job.mrp cannot be read: its "
                                    "part path has 239 characters, more than the 238 its field "
                                    "holds."});
    }
    // Re-rooting a 5.0 path may make it too long as well.
    ClearPartsTable();
    sink.clear();
    ASSERT_EQ(read("5.0\nc:" + std::string(230, 'p') + ",N,1,0,N,al,1,m,2,0,Y,P\n"), 0);
    EXPECT_EQ(CurrentParts().count, 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{
                  "Line 2 of the job file C:\\JOBS\\job.mrp cannot be read: its "
                  "part path has 248 characters, more than the 238 its field holds."});
}

TEST_F(MrpFileTest, AFileOfTheOtherModeLeavesTheTableAsItWas) {
    addLines({Line{}.build()});
    const std::string before = snapshot(CurrentParts());
    EXPECT_EQ(read("5.2\nC:\\A,N,1,0,N,spc,1,m,2,0,Y,P, 0,0,0,\n"
                   "C:\\B,N,1,0,N,spc,1,m,2,0,Y,P, 0,2,0,LCD\n"),
              0);
    EXPECT_EQ(CurrentParts().count, 1);
    EXPECT_EQ(snapshot(CurrentParts()), before);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                ",MRP version 5 file read error \nThis MRP file contain LASER "});
    sink.clear();
    WorkbenchEntrySettings().nestingMode = 2;
    EXPECT_EQ(read("5.2\nC:\\A,N,1,0,N,spc,1,m,2,0,Y,P, 0,1,0,GCD\n"), 0);
    EXPECT_EQ(CurrentParts().count, 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                ",MRP version 5 file read error \nThis MRP file contain PUNCH "});
}

TEST_F(MrpFileTest, TheRestOfALongLineIsDropped) {
    // Past 255 characters a line is cut; its rest is never read as a line of its own.
    std::string longLine = "C:\\P,Name,1,0,N,al,1,m,2,0,Y,P, 0,1,3,NC";
    longLine += std::string(300 - longLine.size(), 'x');
    ASSERT_EQ(read("5.2\n" + longLine + "\nC:\\Q,N,1,0,N,al,1,m,2,0,Y,P, 0\n"), 0);
    EXPECT_EQ(MrpFormatErrorLine(), 0);
    EXPECT_EQ(CurrentParts().count, 2);
    EXPECT_EQ(TEXT(line(0).extension), "NCX");
    EXPECT_EQ(TEXT(line(1).part_path), "C:\\Q");
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(MrpFileTest, OpenAndWriteFailuresShowThePath) {
    EXPECT_EQ(ReadMrpFile(mrp("missing.mrp")), -1);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"C:\\JOBS\\missing.mrp: No such file or directory"});
    sink.clear();
    EXPECT_EQ(WriteMrpFile("C:\\NOFOLDER\\x.mrp"), -1);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"C:\\NOFOLDER\\x.mrp: No such file or directory"});
}

TEST_F(MrpFileTest, ASequenceNeverSetIsWrittenAsAnEmptyField) {
    FixedLine v3{23, 2, "C:\\P", "N", "1", "0", "Y", "spc", "1", "m", "1", "", 0, 0};
    ASSERT_EQ(read("3.00\n" + v3.build()), 0);
    ASSERT_EQ(line(0).record.sequence, 0);
    const std::string first = write();
    EXPECT_EQ(first, "5.20\r\nC:\\p,N,1,0,YES,SPC,1.000,CURMACH,1,0,N,, 0,0,0,\r\n");
    ClearPartsTable();
    ASSERT_EQ(ReadMrpFile(mrp("out.mrp")), 0);
    EXPECT_EQ(line(0).record.sequence, 0);
    EXPECT_TRUE(sink.records().empty());
}

// A fixed-column line that ends before a column leaves that field empty.
TEST_F(MrpFileTest, ShortFixedColumnLinesLeaveTheMissingFieldsEmpty) {
    for (const char* file : {"4.00\nC:\\P1\n", "1.00\nC:\\P1  \n", "3.00\nX\n"}) {
        ClearPartsTable();
        ASSERT_EQ(read(file), 0) << file;
        ASSERT_EQ(CurrentParts().count, 1) << file;
        EXPECT_EQ(TEXT(line(0).record.part_name), "") << file;
        EXPECT_EQ(TEXT(line(0).record.material), "") << file;
        EXPECT_EQ(TEXT(line(0).record.machine), "") << file;
    }
    EXPECT_TRUE(sink.records().empty());
}

// A line that would read back as other data (fields shifted by a comma, a path read as a comment
// or a blank line, a lower-case common cut read as another code, a line too long for the reader)
// is never written: the save fails with a message and the old file stays.
TEST_F(MrpFileTest, LinesThatWouldReadBackDifferentlyAreNeverWritten) {
    struct Row {
        const char* what;
        Line line;
        std::string extension = "";
    };
    const std::vector<Row> rows = {
        {"material with a comma", Line{.material = "SP,CC"}},
        {"path with a comma", Line{.path = "C:\\A,B\\P1"}},
        {"path that opens a comment", Line{.path = "(OLD)\\P1"}},
        {"path led by a blank", Line{.path = " C:\\P1"}},
        {"common cut comma", Line{.commonCut = ','}},
        {"lower-case common cut", Line{.commonCut = 'y'}},
        {"sequence comma", Line{.sequence = ','}},
        {"name with a line break", Line{.name = "A\nB"}},
        {"path with a line break", Line{.path = "C:\\P\r1"}},
        {"line past 255 characters", Line{.path = "C:\\" + std::string(235, 'p')}},
        {"extension the reader cuts", Line{}, "NCPX"},
        // Counts the reader refuses (a fixed-column file gives them).
        {"nested count below 0", Line{.nested = -5}},
        {"quantity below 0", Line{.quantity = -5}},
        {"quantity beyond six digits", Line{.quantity = 1000000}},
    };
    const std::string old = "5.20\r\nC:\\old,Old,1,0,YES,SPC,1.000,CURMACH,0,0,N,P, 0,0,0,\r\n";
    for (const Row& row : rows) {
        inst.writeFile(mrp("keep.mrp"), old);
        ClearPartsTable();
        sink.clear();
        PartsData good = Line{.path = "C:\\GOOD"}.build();
        PartsData bad = row.line.build();
        if (!row.extension.empty()) {
            bad.source_mode = 1;
            nsfield::setText(bad.extension, row.extension);
        }
        addLines({good, bad});
        EXPECT_EQ(WriteMrpFile(mrp("keep.mrp")), -1) << row.what;
        EXPECT_EQ(inst.readFile(mrp("keep.mrp")), old) << row.what;
        ASSERT_EQ(sink.texts().size(), 1u) << row.what;
        EXPECT_EQ(sink.texts()[0].rfind("Line 2 cannot be kept in a parts-entry file\n", 0), 0u)
            << row.what << ": " << sink.texts()[0];
    }
}

// What keeps a table from being written names the entry and, through the reader, the line of the
// file it came from, comment and blank lines counted; a line that only the run's nested counts
// would make too long is found before the run.
TEST_F(MrpFileTest, AFaultBeforeAWriteNamesTheLineOfTheFile) {
    ASSERT_EQ(read("5.20\n"
                   "(an old comment\n"
                   " over two lines)\n"
                   "\n"
                   "C:\\A,A,4,0,YES,SPC,1.000,M1,0,0,N,P, 0,0,0,\n"
                   " C:\\SKIPPED\n"
                   "C:\\B,B,4,0,YES,SP\rC,1.000,M1,0,0,N,P, 0,0,0,\n"),
              0);
    ASSERT_EQ(CurrentParts().count, 2);
    EXPECT_EQ(MrpEntryLine(0), 5);
    EXPECT_EQ(MrpEntryLine(1), 7);
    EXPECT_EQ(MrpEntryLine(2), 0);
    std::optional<MrpKeepFault> fault = FindMrpKeepFault();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->entry, 1);
    EXPECT_EQ(fault->what, "its material holds a line break");

    // 255 characters with the nested count 0 fit the reader; the quantity's 2 digits do not.
    ClearPartsTable();
    const std::string tail = ",P,10,0,YES,SPC,1.000,CURMACH,0,0,N,P, 0,0,0,";
    const std::string path = "C:\\" + std::string(255 - 3 - tail.size(), 'p');
    ASSERT_EQ(read("5.20\n" + path + tail + "\n"), 0);
    ASSERT_EQ(CurrentParts().count, 1);
    fault = FindMrpKeepFault();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->entry, 0);
    EXPECT_EQ(fault->what, "it would be longer than 255 characters");
    CurrentParts()[0].record.quantity = 9;
    EXPECT_FALSE(FindMrpKeepFault());
    EXPECT_TRUE(sink.records().empty());
}

// After a run without a person its nested counts go only into the job file it read and held, as
// it read it: changed, replaced or removed meanwhile, or not written (a full disk), the file keeps
// what it holds, and the message names the job and every line's count.
TEST_F(MrpFileTest, ARunKeepsItsCountsOnlyInTheFileItRead) {
    const std::string job = mrp("job.mrp");
    const std::string old = "5.20\r\nC:\\p1,P1,3,0,YES,SPC,1.000,CURMACH,0,0,N,P, 0,0,0,\r\n"
                            "C:\\p2,P2,5,0,YES,SPC,1.000,CURMACH,0,0,N,P, 0,0,0,\r\n";
    const std::string other = "5.20\r\nC:\\p1,P1,7,0,YES,SPC,1.000,CURMACH,0,0,N,P, 0,0,0,\r\n";
    struct Case {
        const char* what;
        std::function<void(const std::string& host)> change;
        bool fullDisk;
        const char* why; // nullptr: kept
    } cases[] = {
        {"nothing", [](const std::string&) {}, false, nullptr},
        {"changed in place",
         [&](const std::string& host) { std::ofstream(host, std::ios::binary) << other; }, false,
         "the file was changed while the run worked"},
        {"replaced by a rename",
         [&](const std::string& host) {
             std::ofstream(host + ".new", std::ios::binary) << other;
             std::filesystem::rename(host + ".new", host);
         },
         false, "the file was replaced or removed while the run worked"},
        {"removed", [](const std::string& host) { std::filesystem::remove(host); }, false,
         "the file was replaced or removed while the run worked"},
        {"not written, as on a full disk", [](const std::string&) {}, true,
         "the file could not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.writeFile(job, old);
        const std::string host = inst.host(job);
        instance::FileHold hold;
        ASSERT_EQ(hold.take(host), instance::Lock::Result::Acquired);
        ClearPartsTable();
        ASSERT_EQ(ReadMrpFile(job), 0);
        ASSERT_EQ(CurrentParts().count, 2);
        CurrentParts()[0].record.nested = 3;
        CurrentParts()[1].record.nested = 2;
        sink.clear();
        c.change(host);
        const std::string before =
            std::filesystem::exists(host) ? inst.readFile(job) : std::string("(removed)");

        int kept = 0;
        if (c.fullDisk) {
            // Files of this process may not grow beyond a few bytes for a moment.
            struct rlimit saved {};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
            auto previous = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = saved;
            small.rlim_cur = 16;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            kept = KeepJobOfRun(job, hold);
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
        } else {
            kept = KeepJobOfRun(job, hold);
        }

        if (!c.why) {
            EXPECT_EQ(kept, 1);
            EXPECT_EQ(inst.readFile(job),
                      "5.20\r\nC:\\p1,P1,3,0,YES,SPC,1.000,CURMACH,0,3,N,P, 0,0,0,\r\n"
                      "C:\\p2,P2,5,0,YES,SPC,1.000,CURMACH,0,2,N,P, 0,0,0,\r\n");
            EXPECT_TRUE(sink.records().empty());
            continue;
        }
        EXPECT_EQ(kept, -1);
        EXPECT_EQ(std::filesystem::exists(host) ? inst.readFile(job) : std::string("(removed)"),
                  before);
        ASSERT_FALSE(sink.texts().empty());
        EXPECT_EQ(sink.texts().back(),
                  "The nested quantities of this run are not kept in the job file " + job + ": " +
                      c.why +
                      ". A later run of the job would make these parts again:\nP1 nested 3 of "
                      "3\nP2 nested 2 of 5");
    }
}

// Lines made of every character the 5.20 form treats specially are either refused or read back
// as they were, apart from the changes the form is known to make.
TEST_F(MrpFileTest, EveryWrittenLineReadsBackAsItWas) {
    const unsigned seed = 5;
    std::mt19937 rng(seed);
    const std::string alphabet = "aZ9 ,(\n\\.-";
    const auto randomText = [&](std::size_t maxLength) {
        std::string t(rng() % (maxLength + 1), ' ');
        for (char& c : t)
            c = alphabet[rng() % alphabet.size()];
        return t;
    };
    int written = 0, refused = 0;
    inst.writeFile(mrp("r.mrp"), "");
    for (int round = 0; round < 300; ++round) {
        Line l;
        l.path = "C:" + randomText(12);
        l.name = randomText(20);
        l.material = randomText(6);
        l.commonCut = alphabet[rng() % alphabet.size()];
        l.sequence = alphabet[rng() % alphabet.size()];
        l.quantity = static_cast<std::int32_t>(rng() % 100);
        ClearPartsTable();
        sink.clear();
        addLines({l.build()});
        if (WriteMrpFile(mrp("r.mrp")) != 0) {
            ++refused;
            continue;
        }
        ++written;
        const PartsData before = line(0);
        ClearPartsTable();
        ASSERT_EQ(ReadMrpFile(mrp("r.mrp")), 0);
        ASSERT_EQ(CurrentParts().count, 1) << "seed " << seed << " round " << round;
        const NsPartsRecord& a = before.record;
        const NsPartsRecord& b = line(0).record;
        std::string name(TEXT(a.part_name));
        std::replace(name.begin(), name.end(), ',', '-');
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        name.resize(20, ' ');
        const std::string path = TEXT(before.part_path);
        EXPECT_EQ(TEXT(line(0).part_path), path.substr(0, 2) + entry::lower(path.substr(2)))
            << "round " << round;
        EXPECT_EQ(TEXT(b.part_name), name) << "round " << round;
        EXPECT_EQ(TEXT(b.material), entry::upper(TEXT(a.material))) << "round " << round;
        EXPECT_EQ(b.common_cut, a.common_cut) << "round " << round;
        EXPECT_EQ(b.sequence, a.sequence) << "round " << round;
        EXPECT_EQ(b.quantity, a.quantity) << "round " << round;
    }
    EXPECT_GT(written, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(MrpFileTest, NumbersIgnoreACommaDecimalLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            FAIL() << "the de_DE.UTF-8 locale is missing";
        GTEST_SKIP() << "the de_DE.UTF-8 locale is missing";
    }
    ASSERT_EQ(read("5.1\nC:\\P,N,1,0,N,al,1.25,m,2,0,Y,P\n"), 0);
    EXPECT_EQ(+line(0).record.thickness, 1250);
    const std::string out = write();
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_NE(out.find(",1.250,"), std::string::npos) << out;
}

TEST(MrpPaths, TheArchiveReplacesTheExtensionOfTheFileNameOnly) {
    struct Case {
        const char* mrp;
        const char* mrl;
    } cases[] = {
        {"C:\\Jobs\\Job1.MRP", "c:\\jobs\\job1.mrl"},
        {"C:\\x.mrp.d\\job.mrp", "c:\\x.mrp.d\\job.mrl"},
        {"C:\\x.mrp.d\\job", "c:\\x.mrp.d\\job.mrl"},
        {"C:\\jobs\\a.mrp.bak", "c:\\jobs\\a.mrl"},
        {"C:job.mrp", "c:job.mrl"},
        {"job", "job.mrl"},
    };
    for (const Case& c : cases) {
        std::string out;
        MakeMrlPath(c.mrp, out);
        EXPECT_EQ(out, c.mrl) << c.mrp;
    }
}

TEST_F(MrpFileTest, BatchResultMessages) {
    ShowBerReadError("sheet");
    ShowResReadError("parts");
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{".BER version 5 file read error \nsheet ",
                                                      ".RES version 6 file read error \nparts "}));
}
