// The sample jobs from damaged inputs, as a careless or unlucky user leaves them: part programs
// edited wrongly (a contour start deleted, a pitch mistyped, a file cut short, lines joined, a
// tool the machine does not carry; on the laser and combination roads a cut started far from its
// part, a program cut short, a shape of a negative size) and part sources damaged after the
// preprocessor made them. A run either stops naming the part and the line (or the tool), or ends
// with NC programs that punch or cut nothing off the sheet or into another copy, which ncvalidate
// confirms; a damaged source ends the post-processing with exit code 3.
#include "samples/tests/samplefixture.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string kInp = "C:\\KTV9R\\INP\\";

struct Sample {
    std::unique_ptr<testsupport::TempFolder> folder;
    std::unique_ptr<testsupport::Installation> inst;
};

Sample freshSample() {
    Sample s;
    s.folder = std::make_unique<testsupport::TempFolder>();
    s.inst = std::make_unique<testsupport::Installation>(sampletest::copyOfSample(*s.folder));
    s.inst->linkAllPrograms();
    s.inst->answer("Return to Choose Pattern?", "No");
    return s;
}

testsupport::RunResult runIn(const testsupport::Installation& inst, const std::string& program,
                             std::vector<std::string> args = {}) {
    testsupport::RunOptions o;
    o.args = std::move(args);
    o.env = inst.environment();
    o.cwd = inst.host(inst.folder("FMS_BIN"));
    o.timeoutSeconds = 240;
    return testsupport::runProgram(testsupport::builtProgram(program), o);
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A line of a program file replaced (the first that equals `from`).
std::function<void(testsupport::Installation&)>
replaceLineIn(const std::string& program, const std::string& from, const std::string& to) {
    return [=](testsupport::Installation& inst) {
        std::string text = inst.readFile(program);
        const std::size_t at = text.find(from + "\n");
        ASSERT_NE(at, std::string::npos) << program << ": " << from;
        text.replace(at, from.size(), to);
        inst.writeFile(program, text);
    };
}

// A line of a punch part program replaced.
std::function<void(testsupport::Installation&)>
replaceLine(const std::string& part, const std::string& from, const std::string& to) {
    return replaceLineIn(kInp + part + ".GCD", from, to);
}

// A program file cut `extra` characters after the first place that holds `at`.
std::function<void(testsupport::Installation&)> cutProgram(const std::string& program,
                                                           const std::string& at, int extra) {
    return [=](testsupport::Installation& inst) {
        const std::string text = inst.readFile(program);
        const std::size_t where = text.find(at);
        ASSERT_NE(where, std::string::npos) << program << ": " << at;
        inst.writeFile(program, text.substr(0, where + extra));
    };
}

struct ProgramEdit {
    const char* what;
    std::function<void(testsupport::Installation&)> edit;
    // Texts the run's messages must hold when it stops (the part, the line or the tool); none:
    // the run ends.
    std::vector<const char*> stops;
    const char* job = "JOB1.mrp";
    // Texts the run's messages must hold when it ends.
    std::vector<const char*> notes = {};
};

// Runs each edit in a fresh sample: a stop must name what `stops` holds, print no written
// program and end with 1; an end must hold the notes, end with 0 and leave programs that
// ncvalidate finds without fault.
void expectStopsOrSoundPrograms(const std::vector<ProgramEdit>& edits) {
    for (const ProgramEdit& e : edits) {
        SCOPED_TRACE(e.what);
        Sample s = freshSample();
        e.edit(*s.inst);
        const testsupport::RunResult run = runIn(*s.inst, "nestrun", {e.job});
        ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
        if (!e.stops.empty()) {
            EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
            for (const char* text : e.stops)
                EXPECT_NE(lower(run.err).find(lower(text)), std::string::npos) << text << "\n"
                                                                               << run.err;
            EXPECT_EQ(run.out.find("written"), std::string::npos) << run.out;
            continue;
        }
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        for (const char* text : e.notes)
            EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
        const testsupport::RunResult check = runIn(*s.inst, "ncvalidate");
        EXPECT_TRUE(check.clean()) << check.err << check.sanitizerLog;
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        EXPECT_NE(check.out.find("no fault"), std::string::npos) << check.out << check.err;
    }
}

// Each edit of a sample program: a stop naming the part and the line (or the tool), or an end
// whose programs ncvalidate finds sound (no hit off the sheet, none in another copy).
TEST(DamagedPrograms, EachRunStopsNamingThePartOrEndsWithSoundPrograms) {
    const std::vector<ProgramEdit> edits = {
        // The contour then starts at the last slot: it cuts a panel away from the part's holes.
        {"PANEL-B's contour start deleted", replaceLine("PANEL-B", "G70 X0. Y0.", "(DELETED)"), {}},
        // The grid's upper rows land where the part is not: the room takes them.
        {"PANEL-B's grid pitch 150",
         replaceLine("PANEL-B", "G36 I15. P7 J15. K4", "G36 I15. P7 J150. K4"),
         {}},
        // A pitch on a rounding tie, which the controller holds below it (15.025 is recorded
        // 15.02): the grid is punched where the controller punches it.
        {"PANEL-B's grid pitches on a rounding tie",
         replaceLine("PANEL-B", "G36 I15. P7 J15. K4", "G36 I15.025 P7 J15.025 K4"),
         {}},
        {"PANEL-B's grid pitch 1500",
         replaceLine("PANEL-B", "G36 I15. P7 J15. K4", "G36 I15. P7 J1500. K4"),
         {"(PANEL-B): line 12 \"G36 I15. P7 J1500. K4\" spreads its hits",
          "wider than a sheet of 3000.000 x 1500.000"}},
        // Cut inside a G66 line of the contour: "G66" alone would punch a shear proof of its own.
        {"PANEL-B cut after 514 bytes",
         [](testsupport::Installation& inst) {
             inst.writeFile(kInp + "PANEL-B.GCD",
                            inst.readFile(kInp + "PANEL-B.GCD").substr(0, 514));
         },
         {"C:~SYS\\~N002 (PANEL-B): the part program ends in the middle of line 20 \"G66\" "
          "without its end (G50): it is cut short."}},
        // Cut after a whole line of the contour: it may be a program without G50; not cut free,
        // the blank and every hit take the room.
        {"PANEL-B cut after its third shear proof",
         cutProgram(kInp + "PANEL-B.GCD", "G66 I200. J270. P30. Q5. T211", 30),
         {},
         "JOB1.mrp",
         {"C:~SYS\\~N002 (PANEL-B): the part program has no end (G50)"}},
        {"a NUL joins two lines of LINK-E",
         [](testsupport::Installation& inst) {
             std::string text = inst.readFile(kInp + "LINK-E.GCD");
             const std::size_t end = text.find('\n', text.find("G28"));
             text[end] = '\0';
             inst.writeFile(kInp + "LINK-E.GCD", text);
         },
         {"LINK-E (C:\\ktv9r\\inp\\link-e)\nLine 10: the block holds the control character 0x00."}},
        {"BRACKET-L on one line",
         [](testsupport::Installation& inst) {
             std::string text = inst.readFile(kInp + "BRACKET-L.GCD");
             std::replace(text.begin(), text.end(), '\n', ' ');
             inst.writeFile(kInp + "BRACKET-L.GCD", text);
         },
         {"BRACKET-L (C:\\ktv9r\\inp\\bracket-l)\nLine 1: the block is longer than 126 "
          "characters."}},
        {"Q--5 in LINK-E",
         replaceLine("LINK-E", "G79 I160. J180. P10. Q4.", "G79 I160. J180. P10. Q--5"),
         {"LINK-E (C:\\ktv9r\\inp\\link-e)\nLine 13: the word Q--5 has no number that can be "
          "read."}},
        {"T999 in BRACKET-L",
         replaceLine("BRACKET-L", "G90 X25. Y75. T106", "G90 X25. Y75. T999"),
         {"The machine does not carry tool T999 of the part program of BRACKET-L.\n003  "
          "C:\\ktv9r\\inp\\bracket-l"}},
    };
    expectStopsOrSoundPrograms(edits);
}

// PANEL-B calls a sub-program before its contour (by M98 or M96), and the sub-program is damaged:
// a control character inside a line, or lines ended by a carriage return alone. The run stops
// naming the part, the calling line, the sub-program and its line, as for the part's own lines.
TEST(DamagedPrograms, ADamagedSubprogramStopsTheRunNamingItsLine) {
    const std::string sub = kInp + "SUBPROGS\\O1234.GCD";
    const auto calledBy = [&](const std::string& call, const std::string& text) {
        return [=](testsupport::Installation& inst) {
            replaceLine("PANEL-B", "(CONTOUR)", call + "\n(CONTOUR)")(inst);
            inst.writeFile(sub, text);
        };
    };
    const std::string nul("X50. Y50. T105\nX60.\0 Y90.\nM97\n", 29);
    const std::string at = "C:~SYS\\~N002 (PANEL-B)\nLine 16: line ";
    const std::string of =
        " of the sub-program C:\\KTV9R\\INP\\SUBPROGS\\O1234.GCD: the block holds "
        "the control character ";
    const std::vector<std::string> texts = {at + "2" + of + "0x00.", at + "2" + of + "0x01.",
                                            at + "2" + of + "0x1A.", at + "2" + of + "0x7F.",
                                            at + "1" + of + "0x0D"};
    const std::vector<ProgramEdit> edits = {
        {"a NUL, called by M98", calledBy("M98 P1234", nul), {texts[0].c_str()}},
        {"a NUL, called by M96", calledBy("M96 P1234", nul), {texts[0].c_str()}},
        {"0x01", calledBy("M98 P1234", "X50. Y50. T105\nX60.\x01 Y90.\nM97\n"), {texts[1].c_str()}},
        {"a Ctrl-Z inside a line",
         calledBy("M98 P1234", "X50. Y50. T105\nX60.\x1a Y90.\nM97\n"),
         {texts[2].c_str()}},
        {"DEL", calledBy("M96 P1234", "X50. Y50. T105\nX60.\x7f Y90.\nM97\n"), {texts[3].c_str()}},
        {"lines ended by a carriage return alone",
         calledBy("M98 P1234", "X50. Y50. T105\rX60. Y90.\rM97\r"),
         {texts[4].c_str()}},
    };
    expectStopsOrSoundPrograms(edits);
}

const std::string kLaserInp = "C:\\KTV9R\\LASER\\INP\\";

// The laser job (JOB2, PLATE-A.LCD) and the combination job (JOB3, FLANGE-C-CB.GCD) from damaged
// programs: a cut that starts far left of its part (it cuts straight through the part and on into
// the next copies unless the part's room takes it), a program cut short, a contour left open, a
// shape of a negative size. A stop names the part and the line; an end leaves no cut in another
// copy, which ncvalidate confirms.
TEST(DamagedPrograms, LaserAndCombinationRunsStopNamingThePartOrCutNoOtherCopy) {
    const std::string plate = kLaserInp + "PLATE-A.LCD";
    const std::string flange = kInp + "FLANGE-C-CB.GCD";
    const std::vector<ProgramEdit> edits = {
        // The next line cuts a corner hole's lead-in from x -185 across the plate: 373 mm.
        {"PLATE-A's corner hole started 185 mm left of the plate",
         replaceLineIn(plate, "G00 X185. Y15.", "G00 X-185. Y15."),
         {},
         "JOB2.mrp"},
        {"PLATE-A's corner hole started 3 m left of the plate",
         replaceLineIn(plate, "G00 X185. Y15.", "G00 X-3000. Y15."),
         {"C:~SYS\\~N001 (PLATE-A): line 13 \"G01 X188.25\" cuts", "farther out than a sheet"},
         "JOB2.mrp"},
        {"FLANGE-C-CB's centre hole started 105 mm left of the flange",
         replaceLineIn(flange, "G00 X105. Y80.", "G00 X-105. Y80."),
         {},
         "JOB3.mrp"},
        // Cut after a whole line of the laser section: the plates would be cut on two sides.
        {"PLATE-A cut after a whole line of its contour",
         cutProgram(plate, "G01 X200.", 10),
         {"C:~SYS\\~N001 (PLATE-A): the part program ends inside the laser section of line 6 "
          "(M100 without M101) without its end (G50): it is cut short."},
         "JOB2.mrp"},
        {"FLANGE-C-CB cut after a whole line of its contour",
         cutProgram(flange, "G01 X0.", 8),
         {"C:~SYS\\~N002 (FLANGE-C-CB): the part program ends inside the laser section of line "
          "15 (M100 without M101) without its end (G50): it is cut short."},
         "JOB3.mrp"},
        // No contour and no end: the plates would get their holes and never be cut out.
        {"PLATE-A cut after 608 bytes",
         cutProgram(plate, "G00 X80. Y60.", 2),
         {"C:~SYS\\~N001 (PLATE-A): the part program ends in the middle of line 28 \"G0\" "
          "without its end (G50): it is cut short."},
         "JOB2.mrp"},
        // "G01 Y16": a whole statement to the converter and the interpreter.
        {"FLANGE-C-CB cut inside its contour",
         cutProgram(flange, "G01 Y160.", 7),
         {"C:~SYS\\~N002 (FLANGE-C-CB): the part program ends in the middle of line 23 \"G01 "
          "Y16\" without its end (G50): it is cut short."},
         "JOB3.mrp"},
        // A tool file of random bytes (of the size of one) is read with another unit: the check
        // names the file and the entry.
        {"a random tool file of PLATE-A",
         [](testsupport::Installation& inst) {
             std::mt19937 random(116);
             std::string bytes(830, '\0');
             for (char& c : bytes)
                 c = static_cast<char>(random() & 0xff);
             inst.writeFile(kLaserInp + "PLATE-A.LMT", bytes);
         },
         {"Error \n Inconsistent unit\nC:\\KTV9R\\LASER\\INP\\~NC\\PLATE-A.LMT \n001: "
          "C:\\ktv9r\\laser\\inp\\plate-a "},
         "JOB2.mrp"},
        // The interpreter's refusals name the part and the line, not the work copy.
        {"a condition E99 in PLATE-A",
         replaceLineIn(plate, "E1", "E99"),
         {"Value out of range (3) \nC:~SYS\\~N001 (PLATE-A) \n7: E99 "},
         "JOB2.mrp"},
        {"a shape before the E word of FLANGE-C-CB",
         replaceLineIn(flange, "E1", "G112 X40. Y40. I3.\nE1"),
         {"Laser statement while laser mode is off (701) \nC:~SYS\\~N002 (FLANGE-C-CB) \n16: "
          "G112 X40. Y40. I3. "},
         "JOB3.mrp"},
        // The contour left open after its first edge: the cuts close only holes, and the largest
        // (a slot, joined to the beam-off move to the small holes) was nested as the plate, which
        // would never be cut free.
        {"PLATE-A's contour open after its first edge",
         replaceLineIn(plate, "G01 X0.\nG01 Y120.\nG01 X200.\nG01 Y0.\nG01 X100.", "G01 X0."),
         {"C:~SYS\\~N001 (PLATE-A): line 79 \"G01 X0.\" cuts apart from the largest outline the "
          "cuts close (7.994 x 4.002 at 96.003, 87.999): they close no outline round the part, "
          "which would never be cut free."},
         "JOB2.mrp"},
        {"FLANGE-C-CB's contour open after its first edge",
         replaceLineIn(flange, "G01 X0.\nG01 Y160.\nG01 X160.\nG01 Y0.\nG01 X80.", "G01 X0."),
         {"C:~SYS\\~N002 (FLANGE-C-CB): line 22 \"G01 X0.\" cuts apart from the largest outline",
          "would never be cut free."},
         "JOB3.mrp"},
        // Contours left open by more than the largest wire joint (1 mm in the sample): no tab,
        // the plate or the hole's slug would never come free. The stop names the line of the
        // contour's first cut (its lead-in) and the gap.
        {"PLATE-A's contour without its last line",
         replaceLineIn(plate, "G01 Y0.\nG01 X100.", "G01 Y0."),
         {"C:~SYS\\~N001 (PLATE-A): the contour cut from line 78 \"G01 Y0.\" is left open: its "
          "end at 200.000, 0.000 stands 100.000 from 100.000, 0.000, wider than the largest wire "
          "joint (1.000 mm)"},
         "JOB2.mrp"},
        {"PLATE-A's contour with two of its four edges",
         replaceLineIn(plate, "G01 Y120.\nG01 X200.\nG01 Y0.\nG01 X100.", "G01 Y120."),
         {"C:~SYS\\~N001 (PLATE-A): the contour cut from line 78 \"G01 Y0.\" is left open: its "
          "end at 0.000, 120.000 stands 156.205 from 100.000, 0.000"},
         "JOB2.mrp"},
        {"PLATE-A's corner hole as three quarters of its circle",
         replaceLineIn(plate, "G03 X18.25 Y15. I-3.25 J0", "G03 X15. Y11.75 I-3.25 J0"),
         {"C:~SYS\\~N001 (PLATE-A): the contour cut from line 10 \"G01 X18.25\" is left open: "
          "its end at 15.000, 11.750 stands 3.250 from 15.000, 15.000"},
         "JOB2.mrp"},
        {"PLATE-A's slot without its closing line",
         replaceLineIn(plate, "G03 X98. Y28. R2.\nG01 X100.\nG00 X100. Y90.",
                       "G03 X98. Y28. R2.\nG00 X100. Y90."),
         {"C:~SYS\\~N001 (PLATE-A): the contour cut from line 45 \"G01 Y28.\" is left open: its "
          "end at 98.000, 28.000 stands 2.000 from 100.000, 28.000"},
         "JOB2.mrp"},
        {"FLANGE-C-CB's centre hole as three quarters of its circle",
         replaceLineIn(flange, "G03 X110. Y80. I-30. J0", "G03 X80. Y50. I-30. J0"),
         {"C:~SYS\\~N002 (FLANGE-C-CB): the contour cut from line 18 \"G01 X110. F4000\" is "
          "left open: its end at 80.000, 50.000 stands 39.051 from 105.000, 80.000"},
         "JOB3.mrp"},
        // A micro-joint within the largest wire joint is a tab: the run goes on.
        {"PLATE-A's corner hole with a micro-joint of 0.5 mm",
         replaceLineIn(plate, "G03 X18.25 Y15. I-3.25 J0", "G03 X18.21 Y14.5 I-3.25 J0"),
         {},
         "JOB2.mrp"},
        {"PLATE-A's contour 0.5 mm short of its lead-in",
         replaceLineIn(plate, "G01 Y0.\nG01 X100.", "G01 Y0.\nG01 X100.5"),
         {},
         "JOB2.mrp",
         {"C:~SYS\\~N001 (PLATE-A): Found tab in part", "; nested as its blank."}},
        // Cut after the laser section: a program may end without G50; its contour is there.
        {"PLATE-A without its end",
         cutProgram(plate, "G50", 0),
         {},
         "JOB2.mrp",
         {"C:~SYS\\~N001 (PLATE-A): the part program has no end (G50)"}},
        // A negative length I is the slot of |I| (which a pattern turns); a width below 0 is none.
        {"a slot of width -3 in PLATE-A",
         replaceLineIn(plate, "(SLOTS 8 X 4)", "G112 X40. Y90. I8. J-3."),
         {"C:~SYS\\~N001 (PLATE-A)\nLine 43: the shape's size J-3 is 0 or below."},
         "JOB2.mrp"},
        {"a slot of width -3 in FLANGE-C-CB",
         replaceLineIn(flange, "G00 X105. Y80.", "G112 X40. Y40. I8. J-3.\nG00 X105. Y80."),
         {"C:~SYS\\~N002 (FLANGE-C-CB)\nLine 17: the shape's size J-3 is 0 or below."},
         "JOB3.mrp"},
    };
    expectStopsOrSoundPrograms(edits);
}

// The first item `code` of the first line of `pattern` in a source file, changed in place; false
// when the file holds no such item.
bool changeItem(std::string& bytes, int pattern, int code,
                const std::function<void(char* item)>& change) {
    std::size_t at = 256; // the source head
    while (at + 4 <= bytes.size()) {
        const std::size_t length = static_cast<unsigned char>(bytes[at]);
        if (length < 4 || at + length > bytes.size())
            return false;
        std::int16_t linePattern = 0;
        std::memcpy(&linePattern, bytes.data() + at + 2, 2);
        for (std::size_t pos = at + 4; linePattern == pattern && pos + 2 <= at + length;) {
            std::int16_t itemCode = 0;
            std::memcpy(&itemCode, bytes.data() + pos, 2);
            if (itemCode == code) {
                change(bytes.data() + pos);
                return true;
            }
            pos += itemCode == 38 ? 42 : 6;
        }
        at += length;
    }
    return false;
}

// The probe's damaged part sources: an item code no source holds (1000) in PANEL-B's shear-proof
// lines, a nibbling line of LINK-E with pitch 0, an arc of holes of COVER-F stepping -655271.94
// degrees. Each post-processing (FnFinish after the run) ends with exit code 3 and the message of
// the step that refused it, never with programs that move or lose hits.
TEST(DamagedSources, EndThePostProcessingWithExitCodeThree) {
    Sample s = freshSample();
    const testsupport::RunResult run = runIn(*s.inst, "nestrun", {"JOB1.mrp"});
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string temp = s.inst->host(s.inst->folder("FMS_TEMP"));
    struct Damage {
        const char* what;
        const char* part; // its sources FMS_TEMP\<part>.P* and, for arrays, .C*
        int pattern, code;
        std::function<void(char*)> change;
        const char* message;
    };
    const Damage damages[] = {
        {"an illegal item in pattern 80", "~N002", 80, 5,
         [](char* item) {
             const std::int16_t illegal = 1000;
             std::memcpy(item, &illegal, 2);
         },
         "Illegal item 1000 in pattern 80"},
        {"a nibbling pitch of 0", "~N005", 82, 19,
         [](char* item) {
             const std::int32_t zero = 0;
             std::memcpy(item + 2, &zero, 4);
         },
         "sPitchAdjustNum - Fatal error, pitch is 0."},
        {"an angle step beyond its word", "~N006", 19, 14,
         [](char* item) {
             const std::int32_t step = -655271940;
             std::memcpy(item + 2, &step, 4);
         },
         "is out of the range of its word (99999.99)."},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<std::pair<std::string, std::string>> kept;
        for (const auto& entry : std::filesystem::directory_iterator(temp)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(std::string(d.part) + ".P", 0) != 0 &&
                name.rfind(std::string(d.part) + ".C", 0) != 0)
                continue;
            std::string bytes = sampletest::readBytes(entry.path().string());
            kept.emplace_back(entry.path().string(), bytes);
            ASSERT_TRUE(changeItem(bytes, d.pattern, d.code, d.change)) << name;
            sampletest::writeBytes(entry.path().string(), bytes);
        }
        ASSERT_FALSE(kept.empty());
        const testsupport::RunResult finish = runIn(*s.inst, "FnFinish");
        EXPECT_TRUE(finish.clean()) << finish.err << finish.sanitizerLog;
        EXPECT_EQ(finish.exitCode, 3) << finish.out << finish.err;
        EXPECT_NE(finish.err.find(d.message), std::string::npos) << finish.err;
        for (const auto& [path, bytes] : kept)
            sampletest::writeBytes(path, bytes);
    }
}

} // namespace
