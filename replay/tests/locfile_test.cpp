// Tests of the part-location file and its side files: the line reader, the format errors, the
// geometry section read back, the pattern text list and tool list, and the angle programs of a
// program with last-hit angle sections (split, choice, merge).
#include "replay/app/locfile.h"
#include "replay/app/locrun.h"

#include "replay/tests/replayfixture.h"

#include "platform/textfile/textfile.h"

#include <cmath>
#include <cstring>

using replaytest::kInp;

namespace {

// Writes small program, location and tool files into the test installation, runs the readers on
// them, and compares the tables they fill, the messages they give and the files they leave.
// LocFileTest hands its texts to the readers directly or through RunPartLocations, which takes its
// program from the command line. AngleProgramTest prepares a tool file and scripts the angle
// question before the split, because the split asks it while running. Results of whole runs land
// in the shared ReplayState(), so they are compared before the next run changes them.
class LocFileTest : public replaytest::ReplayTest {
  protected:
    // The head of a part-location file with `parts` part lines and `positions` position lines.
    std::string locHead(int parts, int positions) {
        // The count lines carry the numbers asked for, but at most three part lines and three
        // position lines follow. So locHead(601, 0) states 601 parts with three lines behind it,
        // which is enough for a limit that is checked on the count itself.
        std::string text = "1.00\n2;120.0;60.0;SPCC;1.6\n" + std::to_string(parts) + "\n";
        for (int k = 1; k <= std::min(parts, 3); ++k)
            text += std::to_string(k) + ";" + std::to_string(k) + ";0;PART" + std::to_string(k) +
                    ";;10.0;5.0;1\n";
        text += std::to_string(positions) + "\n";
        for (int k = 1; k <= std::min(positions, 3); ++k)
            text += "1;" + std::to_string(10 * k) + ".0;5.0\n";
        return text;
    }
};

// Fifteen semicolons give 16 empty fields and are accepted, the sixteenth is refused. An empty
// line is one empty field, and a trailing semicolon adds an empty field at the end. A field of 300
// characters is cut to 255 without an error.
TEST(LocLineReader, FieldsAreSplitAtSemicolonsUpToSixteen) {
    struct Case {
        std::string line;
        bool ok;
        std::vector<std::string> fields;
    } cases[] = {
        {"1;2.5;x", true, {"1", "2.5", "x"}},
        {"", true, {""}},
        {"a;;b;", true, {"a", "", "b", ""}},
        {std::string(15, ';'), true, std::vector<std::string>(16, "")},
        {std::string(16, ';'), false, {}},
        {std::string(300, 'n'), true, {std::string(255, 'n')}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> fields;
        EXPECT_EQ(SplitLocFields(c.line, fields), c.ok) << c.line;
        // After a refusal the content of the fields is left open, so it is compared for accepted
        // lines alone.
        if (c.ok) {
            EXPECT_EQ(fields, c.fields) << c.line;
        }
    }
}

TEST_F(LocFileTest, FormatErrorsEndTheReadingWithTheirMessages) {
    const std::string path = std::string(kInp) + "P7.loc";
    // The texts fail at different depths: at the part count, at the position count, inside a part
    // line with too many separators, and at a text that simply ends. The last one is cut after 40
    // characters, just behind "PART1" of the first part line, and must fail silently.
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {locHead(601, 0), "too much parts number 601"},
        {locHead(-1, 0), "too much parts number -1"},
        {locHead(1, 10001), "4. Loc File format Error: \n" + path + " "},
        {"1.00\n2;1;1;A;1\n1\n1;1;0;P;;1;1;1;;;;;;;;;;\n", // a 16th ';'
         "Too many separater found, more than 16\n1;1;0;P;;1;1;1;;;;;;;;;;"},
        {locHead(3, 2).substr(0, 40), ""}, // cut short: no message, nothing read
    };
    for (const Case& c : cases) {
        // The old sink is destroyed before the new one is built. Assigning the new one directly
        // would construct it first and run the old destructor afterwards.
        sink.reset();
        sink = std::make_unique<testsupport::RecordingSink>();
        write(path, c.text);
        LocationState loc;
        LocFileRead read;
        EXPECT_FALSE(ReadPartLocationFile(path, loc, read)) << c.message;
        // A failed reading leaves both tables empty, even where the sheet line or a part line had
        // already been accepted.
        EXPECT_TRUE(loc.parts.empty() && loc.positions.empty());
        EXPECT_EQ(sink->texts(),
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
    // A good file: the tables, the sheet data and no geometry yet.
    write(path, locHead(3, 3));
    LocationState loc;
    LocFileRead read;
    ASSERT_TRUE(ReadPartLocationFile(path, loc, read));
    EXPECT_EQ(loc.parts.size(), 3u);
    EXPECT_EQ(loc.positions.size(), 3u);
    EXPECT_STREQ(loc.parts[2].name, "PART3");
    // locHead writes 10 * k as the X of position k, so the third position has 30.
    EXPECT_EQ(loc.positions[2].x, 30.0);
    EXPECT_EQ(loc.sheetQuantity, 2);
    EXPECT_EQ(loc.material, "SPCC");
    EXPECT_FALSE(read.hasGeometry);
    write(path, locHead(3, 3) + "\n  \n");
    // A fresh result object, so the flag can't be carried over from the reading before; the
    // location tables are reused and must take a second reading.
    LocFileRead blank;
    ASSERT_TRUE(ReadPartLocationFile(path, loc, blank));
    EXPECT_FALSE(blank.hasGeometry) << "blank lines are no geometry section";

    // The program goes on after a format error: the run reads nothing and says so once.
    sink.reset();
    sink = std::make_unique<testsupport::RecordingSink>();
    write(path, locHead(601, 0));
    command({std::string(kInp) + "P7", "0", "0"});
    // The run reports success although the location file was refused. A caller learns of the
    // refusal from HasPartLocations(), not from the return value.
    EXPECT_TRUE(RunPartLocations());
    EXPECT_FALSE(ReplayState().locations.HasPartLocations());
    EXPECT_EQ(sink->texts(), std::vector<std::string>{"too much parts number 601"});
}

TEST_F(LocFileTest, TheGeometryIsReadBackPartByPart) {
    const std::string path = "C:\\X.loc";
    // The section holds the number of parts, then for each part a line with its record count
    // followed by that many record lines. A reader has to walk over the records of earlier parts
    // to reach a later one: part 2 starts after one record of part 0 and the zero count of part 1.
    const std::vector<std::string> section = {
        "3;\t// Number of total parts",
        "1;\t// 1. \"A\"",
        " 1;  0.0000;  0.0000; 10.0000;  0.0000;  0.0000;  0.0000;  0.0000;   0.0000;   0.0000;  0.0;  0.0 ",
        "0;\t// 2. \"B\"",
        "1;\t// 3. \"C\"",
        " 2;  1.0000;  0.0000;  0.0000;  1.0000;  0.0000;  0.0000;  1.0000;   0.0000;  90.0000;  0.0;  0.0 ",
    };
    std::vector<SimDrawRecord> records;
    // The part index counts from 0, while the numbers in the section's own comments count from 1.
    ASSERT_TRUE(ReadGeometryRecords(path, section, 3, 0, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].end_x, 10.0);
    // The vector still holds the record of part 0 here, so an empty result shows that the reader
    // clears it first.
    ASSERT_TRUE(ReadGeometryRecords(path, section, 3, 1, records));
    EXPECT_TRUE(records.empty());
    ASSERT_TRUE(ReadGeometryRecords(path, section, 3, 2, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, kSimArc);
    EXPECT_EQ(records[0].end_degrees, 90.0);
    // The comparison allows a few units in the last place, so the factor has to be exactly this
    // one. A pi / 180 of full double precision differs from it in the twelfth significant digit or
    // so and would fail.
    EXPECT_DOUBLE_EQ(records[0].end_angle, 90 * 0.01745329251993889);
    // The picture of the arc: its extents by the arc rule, scale 200.2 over the larger side.
    LocPartPicture picture;
    picture.records = records;
    // The extents come from the records, which must therefore be in place before the call. The
    // quarter arc runs from (1, 0) to (0, 1) around the origin, so both maxima are 1 and the scale
    // is 200.2 / 1.
    FillPartPicture(picture);
    EXPECT_NEAR(picture.maxX, 1.0, 1e-9);
    EXPECT_NEAR(picture.maxY, 1.0, 1e-9);
    EXPECT_NEAR(picture.scale, 200.2, 1e-9);

    // Two kinds of failure: a part count that differs from the section's, or a part index outside
    // 0 to 2, gives message 3 with the section's count. A section that ends before the promised
    // records gives message 4, as when the last line is dropped and part 2 still announces one
    // record.
    struct Case {
        int partCount, part;
        std::vector<std::string> lines;
        std::string message;
    } errors[] = {
        {4, 0, section, "3. Loc File format Error: \nC:\\X.loc \ntoo much parts number 3"},
        {3, 3, section, "3. Loc File format Error: \nC:\\X.loc \ntoo much parts number 3"},
        {3, 2, {section.begin(), section.end() - 1}, "4. Loc File format Error: \nC:\\X.loc "},
        {3, 0, {}, "4. Loc File format Error: \nC:\\X.loc "},
    };
    for (const Case& c : errors) {
        sink.reset();
        sink = std::make_unique<testsupport::RecordingSink>();
        EXPECT_FALSE(ReadGeometryRecords(path, c.lines, c.partCount, c.part, records));
        EXPECT_EQ(sink->texts(), std::vector<std::string>{c.message});
    }
}

TEST_F(LocFileTest, AnInteractiveRunReadsThePicturesAndWritesNothing) {
    const std::string path = std::string(kInp) + "P7.loc";
    copySamplePart("PLATE-A", std::string(kInp) + "P7");
    // Part A names a program and has one line from (0, 0) to (24, 8) in the geometry section; part
    // B has neither program nor records, so its picture must stay empty.
    const std::string text =
        "1.00\n1;120.0;60.0;SPCC;1.6\n2\n1;1;0;A;C:\\KTV9R\\INP\\LINK-E.GCD;24.0;8.0;1\n"
        "2;2;0;B;;5.0;5.0;1\n2\n1;1.0;1.0\n2;30.0;1.0\n"
        "2;\t// Number of total parts\n1;\t// 1. \"A\"\n"
        " 1;  0.0000;  0.0000; 24.0000;  8.0000;  0.0000;  0.0000;  0.0000;   0.0000;   0.0000;  "
        "0.0;  0.0 \n0;\t// 2. \"B\"\n";
    write(path, text);
    write(std::string(kInp) + "P7.txt",
          "1.0\n1\nORDER 77\nName,Customer,Due,Drawing,Finish,Note\n2\nA(1), K,2026,D-1,ZN,x,1\n"
          "B,K,2026,D-2,ZN,y,1\n");
    command({std::string(kInp) + "P7", "0", "0", "0", "x", "0", "Sheet 7"});
    // A copy taken before the run, to show afterwards that reading the parts left the arguments as
    // the operator gave them.
    const NcReplayCommandLine before = ReplayState().cmd;
    EXPECT_TRUE(RunPartLocations());
    const LocationState& loc = ReplayState().locations;
    ASSERT_EQ(loc.pictures.size(), 2u);
    EXPECT_EQ(loc.pictures[0].records.size(), 1u);
    // The larger side of the line's extents is 24, so that side decides the scale.
    EXPECT_NEAR(loc.pictures[0].scale, 200.2 / 24, 1e-9);
    // The middle of the Y extents, 8 / 2 = 4, less half of the larger side, 24 / 2 = 12: the
    // picture is centred in a square and its origin lies at -8.
    EXPECT_EQ(loc.pictures[0].originY, 4 - 12);
    EXPECT_TRUE(loc.pictures[1].records.empty());
    EXPECT_EQ(read(path), text) << "an interactive run never writes";
    EXPECT_EQ(ReplayState().cmd.text(1), before.text(1));
    EXPECT_EQ(ReplayState().cmd.text(4), before.text(4));
    EXPECT_EQ(ReplayState().sim.records, nullptr);
    EXPECT_EQ(loc.patternName, "Sheet 7");
    // The text list and the pattern's used tools.
    EXPECT_EQ(loc.extraLines, std::vector<std::string>{"ORDER 77"});
    EXPECT_EQ(loc.titles[5], "Note");
    ASSERT_EQ(loc.orders.size(), 2u);
    // The second field of this order is " K" with its leading blank, two characters long, and its
    // K takes the place of the "(1)" in the name.
    EXPECT_EQ(loc.orders[0].composed, "A(K)");
    EXPECT_EQ(loc.orders[1].composed, "B") << "a one-character second field adds nothing";
    // The due date is the third column of the text but has index 1 here, whereas the titles above
    // count from the first column.
    EXPECT_EQ(loc.orders[0].fields[1], "2026");
    EXPECT_EQ(loc.orders[0].quantity, 1);
    EXPECT_EQ(loc.tools.size(), 5u);
    EXPECT_TRUE(sink->texts().empty());
}

TEST_F(LocFileTest, TheToolListPostsWhatItCannotRead) {
    const std::string base = std::string(kInp) + "P9";
    struct Case {
        std::string bytes;
        std::string message;
    } cases[] = {
        {"", "read error (HEADER_DS_SIZE)\n" + base + ".gmt"},
        {std::string(300, '\0'), "read error (MACHINE_DS_SIZE)\n" + base + ".gmt"},
    };
    LocationState loc;
    // This comes before the loop because the file must not exist yet: opening fails first, then an
    // empty file fails in the header, and 300 zero bytes get past the header and fail in the next
    // block.
    EXPECT_FALSE(ReadPatternToolList(base, false, loc));
    EXPECT_EQ(ReplayState().message, "open error \n" + base + ".gmt ");
    for (const Case& c : cases) {
        write(base + ".gmt", c.bytes);
        EXPECT_FALSE(ReadPatternToolList(base, false, loc));
        EXPECT_EQ(ReplayState().message, c.message + " ");
    }
    // Extensions are given in lower and in upper case, so a lookup that knew one spelling alone
    // would fail here.
    EXPECT_EQ(ProgramKindOfExtension("gcd"), 1);
    EXPECT_EQ(ProgramKindOfExtension("LCD"), 2);
    EXPECT_EQ(ProgramKindOfExtension("prt"), 6);
    EXPECT_EQ(ProgramKindOfExtension("NC"), 3);
}

// ---- the angle programs ----------------------------------------------------------------------

class AngleProgramTest : public replaytest::ReplayTest {
  protected:
    std::string temp() { return inst->folder("FMS_TEMP"); }
    // The tool file of a sample part with its second tool turned into an RE tool and its third
    // marked auto-index; the angles of its tools.
    void writeToolFile(const std::string& path) {
        NsGmtFile gmt;
        // A failed ASSERT leaves this helper only; the calling test goes on with whatever file is
        // there.
        ASSERT_EQ(NsReadGmtWhole(std::string(kInp) + "PLATE-A.GMT", gmt), NsGmtPart::None);
        ASSERT_GE(gmt.tools.size(), 3u);
        // The shape code is two characters copied without a terminator.
        std::memcpy(gmt.tools[0].shape, "RO", 2);
        std::memcpy(gmt.tools[1].shape, "RE", 2);
        // Angles are held in thousandths of a degree, so 1500 is 1.5 degrees and a turn by 270
        // degrees adds 270000.
        gmt.tools[1].angle = 1500;
        gmt.tools[1].auto_index = ' ';
        std::memcpy(gmt.tools[2].shape, "SQ", 2);
        gmt.tools[2].auto_index = 'A';
        gmt.tools[2].angle = 700;
        ASSERT_EQ(NsWriteGmtWhole(path, gmt), 1);
    }
    std::vector<int> angles(const std::string& path) {
        NsGmtFile gmt;
        NsReadGmtWhole(path, gmt);
        std::vector<int> out;
        for (const _tools& t : gmt.tools) {
            // push_back takes a reference, and a reference can't bind to a packed member, so the
            // value is copied out first.
            const int angle = t.angle; // a packed field
            out.push_back(angle);
        }
        return out;
    }
};

TEST_F(AngleProgramTest, SplitChoiceAndMergeKeepEveryLine) {
    const std::string program = std::string(kInp) + "KZ.GCD";
    // The text has plain LF line ends, a line ahead of the first marker, an empty line in the 180
    // section and no line end after the last G50. The release comments stand under 90 and 270
    // alone, which makes these two the angles that can be chosen.
    const std::string sections = "(KZ  PART)\n(---[angle 0]---)\nG92X100.Y50.\nG50\n"
                                 "(---[angle 90]---)\nG92X50.Y100.\n(KZ_PARTRELEASE_1)\nG50\n"
                                 "(---[angle 180]---)\n\nG92X100.Y50.\nG50\n"
                                 "(---[angle 270]---)\nG92X50.Y100.\n(KZ_PARTRELEASE_2)\nG50";
    write(program, sections);
    writeToolFile(std::string(kInp) + "KZ.GMT");
    write(std::string(kInp) + "KZ.GSP", "special tools");
    // A leftover under one of the output names; the split has to overwrite it, as the loop over
    // the four special tool files checks.
    write(temp() + "_90.gsp", "left from an earlier program");
    inst->answer(kAngleChoiceText, "270");
    ASSERT_TRUE(SplitKzAngleProgram(program));
    const PrepareState& p = ReplayState().prepare;
    EXPECT_EQ(p.angle, 270);
    EXPECT_EQ(p.angleProgram, temp() + "_270.gcd");
    EXPECT_EQ(p.angleToolFile, temp() + "_270.gmt");
    EXPECT_EQ(p.angleSpToolFile, temp() + "_270.gsp");
    EXPECT_EQ(read(temp() + "_0.gcd"), "G92X100.Y50.\r\nG50\r\n") << "the text before the first "
                                                                      "marker belongs to none";
    EXPECT_EQ(read(temp() + "_180.gcd"), "\r\nG92X100.Y50.\r\nG50\r\n");
    // The split writes CR LF between lines but adds no line end that the source lacked.
    EXPECT_EQ(read(temp() + "_270.gcd"), "G92X50.Y100.\r\n(KZ_PARTRELEASE_2)\r\nG50");
    const std::vector<int> original = angles(std::string(kInp) + "KZ.GMT");
    const std::vector<int> turned = angles(temp() + "_270.gmt");
    ASSERT_EQ(turned.size(), original.size());
    EXPECT_EQ(turned[0], original[0]) << "RO keeps its angle";
    EXPECT_EQ(turned[1], 1500 + 270000);
    EXPECT_EQ(turned[2], 700) << "an auto-index tool keeps its angle";
    // Turning by 0 leaves the RE tool at 1500, so the whole list equals the original.
    EXPECT_EQ(angles(temp() + "_0.gmt"), original);
    EXPECT_EQ(angles(temp() + "_90.gmt")[1], 1500 + 90000);
    for (const char* a : {"_0", "_90", "_180", "_270"})
        EXPECT_EQ(read(temp() + a + ".gsp"), "special tools") << a;

    // Save merges the four back in order, every line kept; the marker lines always end.
    const std::string target = std::string(kInp) + "KZ2.GCD";
    ASSERT_TRUE(MergeKzAnglePrograms(target));
    // The last G50 gains a line end here that the 270 program lacks. The line ahead of the first
    // marker is absent, since the split stored it in none of the four programs.
    EXPECT_EQ(read(target), "(---[angle 0]---)\r\nG92X100.Y50.\r\nG50\r\n"
                            "(---[angle 90]---)\r\nG92X50.Y100.\r\n(KZ_PARTRELEASE_1)\r\nG50\r\n"
                            "(---[angle 180]---)\r\n\r\nG92X100.Y50.\r\nG50\r\n"
                            "(---[angle 270]---)\r\nG92X50.Y100.\r\n(KZ_PARTRELEASE_2)\r\nG50\r\n");
    // Split again, the same programs come back.
    const std::string first = read(temp() + "_0.gcd");
    inst->answer(kAngleChoiceText, "90");
    ASSERT_TRUE(SplitKzAngleProgram(target));
    // The merged text has CR LF ends where the first source had LF, so equal programs show that
    // both are read alike and no CR is doubled.
    EXPECT_EQ(read(temp() + "_0.gcd"), first);
    EXPECT_EQ(ReplayState().prepare.angle, 90);
}

TEST_F(AngleProgramTest, TheChoiceFollowsTheLastHitData) {
    // The four flags stand for 0, 90, 180 and 270 degrees. The first flag that is set gives the
    // initial choice, or 0 if none is; "OK" accepts it. An angle without data and "Cancel" both
    // give -1.
    struct Case {
        std::array<bool, 4> data;
        std::string answer;
        int initial, chosen;
    } cases[] = {
        {{true, true, false, false}, "OK", 0, 0},
        {{false, true, false, true}, "OK", 90, 90},
        {{false, false, true, false}, "180", 180, 180},
        {{false, false, false, false}, "OK", 0, 0},
        {{false, true, false, true}, "180", 90, -1}, // a disabled angle cannot be chosen
        {{false, true, false, true}, "Cancel", 90, -1},
    };
    for (const Case& c : cases) {
        inst->answer(kAngleChoiceText, c.answer);
        EXPECT_EQ(InitialAngleChoice(c.data), c.initial) << c.answer;
        EXPECT_EQ(ScriptedAngleChoice(c.data), c.chosen) << c.answer;
    }
    // No sections: no split, no question.
    write(std::string(kInp) + "PLAIN.GCD", "G92X10.Y10.\n(KZ_PARTRELEASE_1)\nG50\n");
    // A release comment alone doesn't make an angle program; the markers are needed.
    EXPECT_FALSE(SplitKzAngleProgram(std::string(kInp) + "PLAIN.GCD"));
}

TEST_F(AngleProgramTest, CancelEndsThePreparationWithoutAMessage) {
    const std::string base = std::string(kInp) + "KZ";
    write(base + ".GCD", "(---[angle 0]---)\nG92X1.Y1.\n(---[angle 90]---)\n(KZ_PARTRELEASE_1)\n"
                         "(---[angle 180]---)\n(---[angle 270]---)\n");
    writeToolFile(base + ".GMT");
    inst->answer(kAngleChoiceText, "Cancel");
    command({base, "0", "0"});
    MakeSimWorkFolders();
    // Preparation ends with 0 both here and on failures, so the missing message is what tells a
    // cancel apart.
    EXPECT_EQ(Prepare(base), 0);
    EXPECT_FALSE(ReplayState().messagePending);
    EXPECT_FALSE(ReplayState().prepare.angleMode);
    // With "/a" the program is never split.
    command({base, "0", "0", "/a"});
    ResetReplayState();
    // ReplayState() holds the command line too, so it is given after the reset.
    command({base, "0", "0", "/a"});
    EXPECT_EQ(Prepare(base), 1);
    EXPECT_FALSE(ReplayState().prepare.angleMode);
}

} // namespace
