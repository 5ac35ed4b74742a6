// Part programs from seeds through every road: any difference between what the part program
// cuts and punches and what the generated program does fails with the seed and both programs.
// A fixed set of seeds runs here; NST_PARTGEN_SEEDS="FIRST COUNT" runs others (scripts/fuzz
// --programs runs thousands, in several processes), NST_PARTGEN_SECONDS stops a run in time.
#include "systemtests/roundtrip/partgen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

namespace {

using roundtrip::Road;

struct Seeds {
    std::uint64_t first = 1, count = partgen::kFixedSeeds;
    double seconds = 0.0; // 0: no limit
};

Seeds seedsAsked() {
    Seeds s;
    if (const char* text = std::getenv("NST_PARTGEN_SEEDS")) {
        std::istringstream words(text);
        words >> s.first >> s.count;
    }
    if (const char* text = std::getenv("NST_PARTGEN_SECONDS"))
        s.seconds = std::atof(text);
    return s;
}

std::string lines(const std::vector<std::string>& l) {
    std::string text;
    for (const std::string& s : l)
        text += s + "\n";
    return text;
}

// The fixed seeds hold every form the generator writes, so that CI walks them all.
// A punched pattern statement, and the letters of its words.
const char* punchedWords(const std::string& l) {
    static const std::pair<const char*, const char*> kWords[] = {
        {"G26 ", "IJK"},   {"G28 ", "IJK"},   {"G29 ", "IJPK"}, {"G36 ", "IPJK"}, {"G37 ", "IPJK"},
        {"G68 ", "IJKPQ"}, {"G78 ", "IJKPQ"}, {"G69 ", "IJPQ"}, {"G79 ", "IJPQ"}};
    for (const auto& [code, words] : kWords)
        if (l.compare(0, 4, code) == 0)
            return words;
    return nullptr;
}

TEST(PartGen, TheFixedSeedsHoldEveryForm) {
    std::string all, punched, laserLines;
    bool inch = false, copies = false, tableAWithBeamOff = false;
    bool punchedLeftOut = false, punchedChain = false;
    // The laser head's plain forms, each seen on some line: a feed on a rapid move, alone, on a
    // shape and on a pattern; a comment alone and after words; a block without a G word; a length
    // and an angle without a point; an inch part beyond 16 inches.
    const std::vector<std::pair<std::string, std::regex>> plain = {
        {"feed on G00", std::regex("^G00 .* F[0-9.]+")},
        {"feed alone", std::regex("^F[0-9.]+$")},
        {"feed on a shape", std::regex("^G11[1-6] .* F[0-9.]+")},
        {"feed on a pattern", std::regex("^G1(26|28|29|36|37) .* F[0-9.]+")},
        {"comment alone", std::regex("^\\(.*\\)$")},
        {"comment after words", std::regex("^[A-Z].* \\(.*\\)$")},
        {"move without G", std::regex("^[XY]-?[0-9.]+ ")},
        {"arc without G", std::regex("^X-?[0-9.]+ Y-?[0-9.]+ [IJR]")},
        {"length without a point", std::regex("^G0[0-3] X-?[0-9]+ ")},
        {"angle without a point", std::regex("^G12[69] .*J-?[0-9]+( |$)")},
        {"side with D", std::regex("^G4[12] D[0-9.]+$")},
        {"side without D", std::regex("^G4[12]$")},
        {"condition", std::regex("^E([1-9]|10)$")},
    };
    std::set<std::string> seen;
    bool wideInch = false;
    bool refusedByTheRoad = false; // another family's beam switch where the head stands
    std::set<Road> roads;
    // Laser replays: memories kept in G91 and in G90, sub-program calls run more than once and
    // not at all, a rotated replay the row refuses.
    bool memoryG91 = false, memoryG90 = false, callRepeated = false, callNone = false;
    bool rotatedRefused = false, listCall = false;
    // The program's end as the last statement of the punched and of the laser head's section.
    std::set<std::string> punchedEnds, laserEnds;

    std::set<std::string> punchedSubprogramEnds;
    bool zeroTwins = false;
    // Nibbling the controller checks (G68, G69, M12) on a machine without a largest pitch.
    bool nibblingWithoutPitch = false;
    // Hits under M12 moving within the largest pitch, and one moving beyond it (the moves after
    // the first hit, which is not measured).
    bool m12Within = false, m12Beyond = false;
    // The other records under M12 the controller measures (the form's lines from M12 to M13, on
    // a machine with a largest pitch).
    std::string m12Lines = "\n";
    // Pattern words on a rounding tie (more places than the unit's resolution) in each kind of
    // pattern, in a stored list and in inches.
    std::set<std::string> tied;
    for (std::uint64_t seed = 1; seed <= partgen::kFixedSeeds; ++seed) {
        const roundtrip::Row row = partgen::Generate(seed);
        {
            static const std::regex mm("[IJKPQ]-?[0-9]*\\.[0-9]{3,}");
            static const std::regex inches("[IJKPQ]-?[0-9]*\\.[0-9]{4,}");
            static const std::pair<const char*, const char*> kKinds[] = {
                {"G26 ", "circle"},   {"G28 ", "line"},     {"G29 ", "arc"},
                {"G36 ", "grid"},     {"G37 ", "grid"},     {"G68 ", "nibbling"},
                {"G69 ", "nibbling"}, {"G78 ", "nibbling"}, {"G79 ", "nibbling"},
                {"G126 ", "shapes"},  {"G128 ", "shapes"},  {"G129 ", "shapes"},
                {"G136 ", "shapes"},  {"G137 ", "shapes"},  {"G98 ", "layout"}};
            bool storing = false;
            std::vector<std::string> both = row.punch;
            both.insert(both.end(), row.laser.begin(), row.laser.end());
            for (const std::string& l : both) {
                storing = l == "U3" || (storing && l != "V3");
                if (!std::regex_search(l, row.inch ? inches : mm))
                    continue;
                for (const auto& [code, kind] : kKinds)
                    if (l.compare(0, std::strlen(code), code) == 0)
                        tied.insert(kind);
                if (storing)
                    tied.insert("stored list");
                if (row.inch)
                    tied.insert("inch");
            }
        }
        for (const char* end : {"G10", "G50", "M02", "M30"}) {
            if (!row.punch.empty() && row.punch.back() == end)
                punchedEnds.insert(end);
            if (!row.laser.empty() && row.laser.back() == end)
                laserEnds.insert(end);
        }
        all += lines(row.punch) + lines(row.laser);
        punched += lines(row.punch);
        laserLines += lines(row.laser);
        // A punched pattern that leaves a word out, and one right after another (the nibbling
        // check's M12 and M13 between them).
        bool afterPattern = false;
        for (const std::string& l : row.punch) {
            const char* words = punchedWords(l);
            for (const char* w = words; w && *w; ++w)
                punchedLeftOut = punchedLeftOut || l.find(std::string(" ") + *w) == l.npos;
            punchedChain = punchedChain || (words && afterPattern);
            if (l != "M12" && l != "M13")
                afterPattern = words != nullptr;
        }
        bool pitch = false;
        for (const std::string& l : row.gmt)
            pitch = pitch || l.compare(0, 7, "nibble ") == 0;
        for (const std::string& l : row.punch)
            nibblingWithoutPitch =
                nibblingWithoutPitch || (!pitch && (l == "M12" || l.compare(0, 4, "G68 ") == 0 ||
                                                    l.compare(0, 4, "G69 ") == 0));
        bool underM12 = false;
        for (std::size_t i = 0; i < row.punch.size(); ++i) {
            const std::string& l = row.punch[i];
            underM12 = (l == "M12" && i + 1 < row.punch.size() &&
                        row.punch[i + 1].compare(0, 5, "G90 X") == 0) ||
                       (underM12 && l != "M13");
            if (underM12 && pitch)
                m12Lines += l + "\n";
            if (!underM12 || !pitch || (l[0] != 'X' && l.compare(0, 5, "G91 X") != 0))
                continue;
            m12Within = true;
            const double limit = row.inch ? 0.3 : 8.0;
            for (const char axis : {'X', 'Y'})
                m12Beyond =
                    m12Beyond || std::fabs(std::atof(l.c_str() + l.find(axis) + 1)) > limit + 1e-9;
        }
        bool g91 = false, storing = false;
        for (const std::string& text : row.laser) {
            const std::string l = text.substr(0, text.find(" (")); // without its comment
            g91 = l == "G91" || (g91 && l != "G90");
            storing = l[0] == 'U' || (storing && l[0] != 'V');
            listCall = listCall || (storing && l.compare(0, 3, "M98") == 0);
            if (l.size() > 3 && l[0] == 'A' && l[2] == ' ')
                (g91 ? memoryG91 : memoryG90) = true;
            if (l.compare(0, 3, "M98") == 0 || l.compare(0, 3, "M96") == 0) {
                const std::size_t at = l.find(" L");
                const int repeat = at == std::string::npos ? 1 : std::stoi(l.substr(at + 2));
                callRepeated = callRepeated || repeat > 1;
                callNone = callNone || repeat == 0;
            }
        }
        for (const auto& subprogram : row.subprograms)
            all += lines(subprogram.second);
        std::set<std::string> digits;
        for (const auto& [number, body] : row.subprograms) {
            if (number.size() == 4 && number[0] != '0')
                continue; // the laser head's
            punchedSubprogramEnds.insert(body.back());
            zeroTwins =
                zeroTwins || !digits.insert(number.substr(number.find_first_not_of('0'))).second;
        }
        rotatedRefused = rotatedRefused || (lines(row.laser).find("G77 ") != std::string::npos &&
                                            row.refused.find("G77") != std::string::npos);
        bool beamOff = false;
        for (const std::string& l : row.laser) {
            for (const auto& [name, form] : plain)
                if (std::regex_search(l, form))
                    seen.insert(name);
            static const std::regex x(" ?X(1[6-9]|2[0-9])\\.[0-9]*[1-9]");
            wideInch = wideInch || (row.inch && std::regex_search(l, x));
        }
        for (const std::string& text : row.laser) {
            const std::string l = text.substr(0, text.find(" (")); // without its comment
            beamOff = l == "M104" || (beamOff && l != "M103");
            const bool tableA = l.size() > 3 && l.compare(0, 2, "G1") == 0 && l[2] >= '1' &&
                                l[2] <= '3' && l[3] == ' ';
            tableAWithBeamOff = tableAWithBeamOff || (beamOff && tableA);
        }
        inch = inch || row.inch;
        refusedByTheRoad = refusedByTheRoad || !row.refused.empty();
        copies = copies || row.copies > 1;
        roads.insert(row.roads.begin(), row.roads.end());
    }
    for (const char* form :
         {"G02 ",  "G03 ",  " R",    "M104",  "M103",  "G111 ", "G112 ", "G113 ", "G114 ", "G115 ",
          "G116 ", "G126 ", "G128 ", "G129 ", "G136 ", "G137 ", " K0\n", " K-",   " K7\n", "G04 ",
          "G72 ",  "G31 ",  "G70 ",  "G24",   " F",    "G91",   "U1",    "W1",    "G26 ",  "G28 ",
          "G29 ",  "G36 ",  "G37 ",  "G68 ",  "G69 ",  "G78 ",  "M12",   "G11 ",  "G12 ",  "G13 "})
        EXPECT_NE(all.find(form), std::string::npos) << form;
    for (const char* form : {" C", " W2", "G79 ", " K32768", " K-3276", "G22 "})
        EXPECT_NE(punched.find(form), std::string::npos) << "punched" << form;
    // The punched statements: G91 alone and with a hit, a G92 before hits of both axes and of
    // one, memories of a hit in G91 and of a pattern, S, a list called alone, one that holds a
    // pattern, sub-programs called more than once and not at all, G73 and G77 with and without a
    // centre, holes of an arc the whole way round the hit at its centre.
    const std::vector<std::pair<std::string, std::regex>> punchedForms = {
        {"G91 alone", std::regex("\nG91\n[XY]")},
        {"G91 with a hit", std::regex("\nG91 [XY]")},
        {"G92 before a hit of both axes", std::regex("\nG92 [^\n]*\nX[^\n]* Y")},
        {"G92 before a hit of one axis", std::regex("\nG92 [^\n]*\n[XY][^ \n]*( T[0-9])?\n")},
        {"memory of a hit in G91", std::regex("\nG91\nA[1-5] X[^\n]*\nB[1-5]\n")},
        {"memory of a pattern", std::regex("\nA[1-5] G2[68] [^\n]*\n[^\n]*\nB[1-5]\n")},
        {"tool number", std::regex("\nS[1-4]\n")},
        {"list alone", std::regex("\nW[23]\n")},
        {"sub-program repeated", std::regex("\nM9[68] P[0-9]+ L[2-9]\n")},
        {"sub-program not run", std::regex("\nM9[68] P[0-9]+ L0\n")},
        {"M98", std::regex("\nM98 P")},
        {"a pattern in a replayed list", std::regex("\nU3\nX[^\n]*\nG2[68] ")},
        {"mirrored", std::regex("\nG73 Q[2-4][^\n]* W3\n")},
        {"rotated about the origin", std::regex("\nG77 J[0-9.]+ W3\n")},
        {"rotated about a centre", std::regex("\nG77 J[0-9.]+ X[^\n]* W3\n")},
        {"an arc the whole way round a hit",
         std::regex("\nX[^\n]*\nG29 [^\n]*P-?(45\\.|4500) K8[ \n]")},
    };
    for (const auto& [name, form] : punchedForms)
        EXPECT_TRUE(std::regex_search(punched, form)) << "punched: " << name;
    // Punched sub-programs (numbers of fewer than four digits or with a leading zero) ending in
    // M99 and M97, and two whose numbers differ only in their leading zeros.
    EXPECT_TRUE(punchedSubprogramEnds.count("M99"));
    EXPECT_TRUE(punchedSubprogramEnds.count("M97"));
    EXPECT_TRUE(zeroTwins);
    EXPECT_TRUE(punchedLeftOut);
    EXPECT_TRUE(punchedChain);
    for (const char* form : {"G40", "G41", "G42"})
        EXPECT_NE(all.find(form), std::string::npos) << form;
    for (const auto& [name, form] : plain)
        EXPECT_TRUE(seen.count(name)) << name;
    EXPECT_TRUE(wideInch);
    for (const char* form : {"\nB", "G73 Q2 ", "G73 Q3 ", "G73 Q4 ", "G77 ", "G98 ", "G75 W",
                             "G76 W", "M98 P", "M96 P", "M97\n", "M99\n"})
        EXPECT_NE(all.find(form), std::string::npos) << form;
    EXPECT_TRUE(memoryG91);
    EXPECT_TRUE(memoryG90);
    EXPECT_TRUE(callRepeated);
    EXPECT_TRUE(callNone);
    EXPECT_TRUE(rotatedRefused);
    EXPECT_TRUE(listCall);
    EXPECT_TRUE(inch);
    EXPECT_TRUE(copies);
    EXPECT_TRUE(tableAWithBeamOff);
    EXPECT_TRUE(refusedByTheRoad);
    EXPECT_TRUE(nibblingWithoutPitch);
    EXPECT_TRUE(m12Within);
    EXPECT_TRUE(m12Beyond);
    const std::vector<std::pair<std::string, std::regex>> m12Records = {
        {"a tool change alone", std::regex("\nG72 [^\n]*\nT[1-4]\n")},
        {"G05", std::regex("\nG72 [^\n]*\nG05 I")},
        {"G25 or G27", std::regex("\nG72 [^\n]*\nG2[57] X")},
        {"G98", std::regex("\nG98 X")},
        {"a list replayed, and a hit after it", std::regex("\nW4\nG90 X")},
        {"a list replayed mirrored, and a hit after it", std::regex("\nG73 Q2 X[^\n]* W4\nG90 X")},
        {"a pattern's own record", std::regex("\nG72 [^\n]*\nG(26|28|66|69) ")},
    };
    for (const auto& [name, form] : m12Records)
        EXPECT_TRUE(std::regex_search(m12Lines, form)) << "under M12: " << name;
    for (const char* kind :
         {"circle", "line", "arc", "grid", "nibbling", "shapes", "layout", "stored list", "inch"})
        EXPECT_TRUE(tied.count(kind)) << "pattern words on a tie: " << kind;
    EXPECT_EQ(roads.size(), 3u);
    for (const char* form : {"G66 ", "G67 I-", "G67 I", "G25 X", "G27 X"})
        EXPECT_NE(punched.find(form), std::string::npos) << "punched " << form;
    // The offset clamp (X alone, rarer, is the rows' and the fuzz's).
    EXPECT_TRUE(std::regex_search(punched, std::regex(R"(\nG16 X\S+ Y)"))) << "punched G16";
    for (const char* end : {"G10", "G50", "M02", "M30"}) {
        EXPECT_TRUE(punchedEnds.count(end)) << "punched " << end;
        EXPECT_TRUE(laserEnds.count(end)) << end;
    }

    // M codes and the laser head's tool words: the beam switched and the head closed between
    // punched hits, a laser head opened among them, marking tools put away before a hit; in the
    // laser head's section the beam on again by M100, M134 and M135, tools, hold-down moves, and
    // the head closed early before a rapid move or a cut the controller refuses.
    for (const char* form : {"\nM101\n", "\nM134\n", "\nM100\nE", "M118\nM110\n"})
        EXPECT_NE(punched.find(form), std::string::npos) << "punched" << form;
    for (const char* form : {"\nM100\n", "\nM134\n", "\nM135\n", "\nM111\n", "\nT4\n", "\nS1\n",
                             "\nG25 X", "\nG27 X-", "\nM101\nG00 ", "\nM101\nG01 "})
        EXPECT_NE(laserLines.find(form), std::string::npos) << "laser" << form;
    // A hold-down move where the head does not stand plainly: where a pattern of shapes left it.
    EXPECT_TRUE(std::regex_search(laserLines, std::regex("\nG1(2[689]|3[67]) [^\n]*\nG2[57] X")))
        << "hold-down move after a pattern";
    // Positioning and repositioning: the sheet sent by G70 and G74 between punched hits, in G91
    // too, and back; in the laser head's section too, and a hold-down move where such a move left
    // the head.
    for (const char* form : {"\nG70 X", "\nG74 X", "\nG91\nG70 ", "\nG91\nG74 "})
        EXPECT_NE(punched.find(form), std::string::npos) << "punched" << form;
    EXPECT_TRUE(std::regex_search(laserLines, std::regex("\nG91\nG7[04] [^\n]*\nG90\n")))
        << "laser G70 or G74 in G91";
    EXPECT_TRUE(std::regex_search(laserLines, std::regex("\nG7[04] [^\n]*\nG2[57] X")))
        << "laser hold-down move where a positioning left the head";
    // A sheet reference in the laser head's section, of both axes and of X alone.
    EXPECT_TRUE(std::regex_search(laserLines, std::regex("\nG92 X[-0-9.]+ Y"))) << "laser G92";
    EXPECT_TRUE(std::regex_search(laserLines, std::regex("\nG92 X[-0-9.]+\n"))) << "laser G92 X";
    // The same seed, the same program.
    EXPECT_EQ(lines(partgen::Generate(7).laser), lines(partgen::Generate(7).laser));
}

// Generating a program alone takes no time: seeds beyond the fixed ones, a program from each
// (seed 506,166 drew a G22 in place of a nibbled line one step long and divided by zero).
TEST(PartGen, EverySeedGivesAProgram) {
    for (std::uint64_t seed = 506001; seed <= 507000; ++seed) {
        const roundtrip::Row row = partgen::Generate(seed);
        EXPECT_FALSE(row.punch.empty() && row.laser.empty()) << "seed " << seed;
    }
}

// The G22 form: seeds whose line to its point the generator once wrote wrongly, and the line it
// writes now.
TEST(PartGen, LinesToTheirPointsAreWrittenAsDrawn) {
    const struct {
        std::uint64_t seed;
        const char* line;
        const char* why;
    } kCases[] = {
        {601263, "\nG22 X[-0-9.]+ Y[-0-9.]+ J0[.] ",
         "a line 1 long (I1. or I-1.) is never short of its point (the draw divided by 0)"},
        {617356, "\nG22 X294[.] Y84[.]5 J24[.]5 ",
         "along X from where a nibbled arc left the head a hair below 84.5 (written at Y84.)"},
    };
    for (const auto& c : kCases) {
        const std::string punched = lines(partgen::Generate(c.seed).punch);
        EXPECT_TRUE(std::regex_search(punched, std::regex(c.line)))
            << "seed " << c.seed << ": " << c.why << "\n"
            << punched;
    }
}

// The move beyond the largest pitch under M12 after the other records: beyond where the
// controller measures it from (the last hit), not only beyond the head, which a tool change alone
// or a layout leaves elsewhere. The controller must stop there (147) on every road that runs it.
TEST(PartGen, AMoveBeyondThePitchUnderM12IsBeyondWhereTheControllerMeasures) {
    const struct {
        std::uint64_t seed;
        const char* why;
    } kCases[] = {
        {920300, "after a layout (G98), X11.1 from its point was 8.0 from the last hit"},
        {1005129, "a G25 beyond the pitch from a program's first G05, which leaves no record: "
                  "7.5 from the last hit, so the punched section's G25 refusal came first"},
    };
    roundtrip::Runner runner;
    for (const auto& c : kCases) {
        const roundtrip::Row row = partgen::Generate(c.seed);
        ASSERT_FALSE(row.roads.empty());
        const roundtrip::Verdict v = runner.run(row, row.roads.front());
        ASSERT_FALSE(HasFatalFailure()) << "seed " << c.seed;
        EXPECT_TRUE(v.controllerRefused && v.controllerError.find("147") != std::string::npos)
            << "seed " << c.seed << ": " << c.why << "\n"
            << roundtrip::DifferenceText(row, row.roads.front(), v);
    }
}

// The controller keeps a punched arc's step of holes for an arc of shapes that leaves P out; a
// step of 0 moved onto a tie (P0.005) it records as 0, which the roads refuse for the shapes: the
// first arc of shapes after it writes its own step (seed 711,424 left it out).
TEST(PartGen, AnArcOfShapesAfterAPunchedStepOfZeroOnATieWritesItsStep) {
    const std::regex zeroOnTie("(^|\n)G29 [^\n]*P-?0[.]00[45]");
    int seen = 0;
    for (std::uint64_t seed = 711001; seed <= 712000; ++seed) {
        const roundtrip::Row row = partgen::Generate(seed);
        if (!std::regex_search(lines(row.punch), zeroOnTie))
            continue;
        ++seen;
        for (const std::string& l : row.laser) {
            if (l.rfind("G129", 0) != 0 && l.find(" G129") == std::string::npos)
                continue;
            EXPECT_NE(l.find(" P"), std::string::npos) << "seed " << seed << ": " << l;
            break;
        }
    }
    EXPECT_GT(seen, 0) << "no seed of the range wrote a punched step of 0 on a tie";
}

TEST(PartGen, EveryProgramRunsThroughItsRoadsAsThePartProgramCuts) {
    const Seeds seeds = seedsAsked();
    roundtrip::Runner runner;
    const auto start = std::chrono::steady_clock::now();
    std::size_t programs = 0, runs = 0, refused = 0, roadRefused = 0;
    std::vector<std::string> differing;
    for (std::uint64_t seed = seeds.first; seed < seeds.first + seeds.count; ++seed) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seeds.seconds > 0 && elapsed >= seeds.seconds)
            break;
        const roundtrip::Row row = partgen::Generate(seed);
        ++programs;
        bool differs = false;
        for (const Road road : row.roads) {
            const roundtrip::Verdict v = runner.run(row, road);
            ASSERT_FALSE(HasFatalFailure()) << "seed " << seed;
            ++runs;
            refused += v.controllerRefused ? 1 : 0;
            roadRefused += v.refused ? 1 : 0;
            if (v.differences.empty())
                continue;
            differs = true;
            ADD_FAILURE() << "seed " << seed << ", " << roundtrip::RoadName(road)
                          << (row.inch ? ", inch" : ", mm") << ":\n"
                          << roundtrip::DifferenceText(row, road, v);
        }
        if (differs)
            differing.push_back(std::to_string(seed));
    }
    std::string list;
    for (const std::string& s : differing)
        list += " " + s;
    std::printf("generated programs: %zu (seeds from %llu), %zu road runs, %zu refused as the "
                "controller refuses them, %zu refused by the road, %zu differ%s\n",
                programs, static_cast<unsigned long long>(seeds.first), runs, refused, roadRefused,
                differing.size(), differing.empty() ? "" : (":" + list).c_str());
}

} // namespace
