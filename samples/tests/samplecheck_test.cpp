// Tests that the installation validator reports a broken installation: each case damages a copy
// of the sample installation in one way and expects the finding that names it.
#include "samples/tests/samplefixture.h"

#include "samples/src/samplecheck.h"
#include "testsupport/fixtures/unloadingfiles.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using sampletest::readBytes;
using sampletest::writeBytes;

// Overwrites bytes of a file at an offset.
void patch(const std::string& path, std::size_t offset, const std::string& bytes) {
    // The file is read whole, changed in memory and written back, so the offset counts from the
    // start of the file, including any leading count or head.
    std::string content = readBytes(path);
    // A range that ends exactly at the end of the file is allowed. On failure the assertion
    // returns from this helper only: the file stays as it was, the test is marked failed, and the
    // calling case still goes on to run the validator.
    ASSERT_LE(offset + bytes.size(), content.size()) << path;
    // As many bytes go out as come in, so the file keeps its size and all later offsets. The
    // validator then sees a wrong value, not a short file.
    content.replace(offset, bytes.size(), bytes);
    writeBytes(path, content);
}

// Gives the value as it lies in memory, in the byte order of the host; on a little-endian machine
// 6 becomes 06 00. The explicit length keeps the zero bytes, at which a plain C string would end.
std::string int16Bytes(std::int16_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 2);
}

// Works as int16Bytes does, with four bytes: 2500000 is 0x2625A0 and becomes A0 25 26 00 on a
// little-endian machine.
std::string int32Bytes(std::int32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// The unloading job of the data folder: the parts list with the sample's first unloading program
// and a layout line per part number given.
void unloadingJob(const std::string& ktv9r, const std::vector<int>& placed) {
    // The parts list gets this one part whatever `placed` holds, so a caller can place a number
    // that the list lacks.
    fixtures::RvanePart part;
    part.name = "UNLOAD-P";
    part.path = "C:\\KTV9R\\INP\\UNLOAD-P";
    writeBytes(ktv9r + "/FMS/DATA/RVANE_PARTS.DAT", fixtures::rvanePartsText({part}));
    std::vector<fixtures::RvaneLayoutLine> lines;
    // Each line repeats the name and path of the one part, and only the number differs. {1, 3}
    // therefore gives two lines that agree with the list in all but the 3.
    for (int number : placed) {
        fixtures::RvaneLayoutLine line;
        line.number = number;
        line.name = part.name;
        line.path = part.path;
        lines.push_back(line);
    }
    writeBytes(ktv9r + "/FMS/DATA/RVANE_LAYOUT.DAT", fixtures::rvaneLayoutText(lines));
}

// Replaces the first `from` of a file by `to`.
void replaceText(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = readBytes(path);
    const std::size_t at = text.find(from);
    // A text that is not found fails here; replace() would throw std::out_of_range for npos.
    // `from` and `to` may differ in length, which moves the rest of the file, so this suits text
    // files and patch() suits records.
    ASSERT_NE(at, std::string::npos) << path;
    text.replace(at, from.size(), to);
    writeBytes(path, text);
}

// Removes the lines of a text file that begin with `start`.
void dropLines(const std::string& path, const std::string& start) {
    // Lines are split at '\n' only, so a '\r' stays at the end of its line and is written back
    // with it. A last line without a newline gains one.
    std::istringstream in(readBytes(path));
    std::string line, out;
    // rfind with position 0 is a plain prefix test. Every line that matches is dropped, so "894"
    // would also take a line beginning with "8940". When no line matches, the text is kept and
    // nothing fails.
    while (std::getline(in, line))
        if (line.rfind(start, 0) != 0)
            out += line + "\n";
    writeBytes(path, out);
}

// One row of the case table: `what` labels the case in failure output, `damage` gets the C/KTV9R
// folder of a fresh copy, and `finding` is a part of the expected message, not the whole of it.
struct Damage {
    const char* what;
    std::function<void(const std::string& ktv9r)> damage;
    const char* finding;
};

TEST(SampleValidator, ReportsEachKindOfBrokenInstallation) {
    // Offsets into binary files are written as sums: the bytes before the records, then the record
    // size times its index, then the field. In the first case PLATE-A really has 5 tools and its
    // file keeps its 686 + 64 x 5 + 144 = 1150 bytes, so a count of 6 no longer fits.
    const Damage cases[] = {
        {"a part machine/tool file whose head counts one tool too many",
         [](const std::string& k) { patch(k + "/INP/PLATE-A.GMT", 124, int16Bytes(6)); },
         "PLATE-A.GMT: the tool count 6 of its head does not match the file"},
        {"a part machine/tool file cut short",
         [](const std::string& k) {
             // With 5 tools the full file has 1150 bytes. Cutting it at 700 keeps the 686 bytes in
             // front of the tool records, so the count can still be read and the finding can quote
             // it.
             const std::string p = k + "/INP/~SYS/~N002.GMT";
             writeBytes(p, readBytes(p).substr(0, 700));
         },
         "~N002.GMT: the tool count 5 of its head does not match the file (700 bytes)"},
        {"a staged program that is gone",
         [](const std::string& k) { fs::remove(k + "/INP/~SYS/~N003.GCD"); },
         "part BRACKET-L (C:~SYS\\~N003): its file C:\\KTV9R\\INP\\~SYS\\~N003.GCD is "
         "missing"},
        {"the user's program behind a staged copy is gone",
         [](const std::string& k) { fs::remove(k + "/INP/FLANGE-C.GCD"); },
         "its part program C:\\KTV9R\\INP\\FLANGE-C.GCD is missing"},
        {"NST.PR that no longer matches the machine's parameter file",
         [](const std::string& k) { patch(k + "/FMS/DATA/NST.PR", 64 + 26, int32Bytes(2500000)); },
         "NST.PR from byte 64 on differs from C:\\KTV9R\\PERM\\M1.PAR"},
        {"the machine's parameter file is gone",
         [](const std::string& k) { fs::remove(k + "/PERM/M1.PAR"); },
         "the machine parameter file C:\\KTV9R\\PERM\\M1.PAR of the current machine is missing"},
        {"a stock sheet longer than the machine",
         [](const std::string& k) {
             // Byte 12 of the second 64-byte record, after the four bytes in front. Lengths are in
             // thousandths of a millimetre, so 3200000 turns the 2500 x 1250 sheet into 3200 x
             // 1250, too long for the 3000 of M1.
             patch(k + "/FMS/DATA/STOCKENROLL.DAT", 4 + 64 + 12, int32Bytes(3200000));
         },
         "the stock sheet 3200 x 1250 mm does not fit the machine M1 (3000 x 1500 mm)"},
        {"no selected sheet in stock",
         [](const std::string& k) {
             // Clears one byte in each of the three stock records, at offsets 40, 104 and 168, so
             // that no sheet is left to satisfy the check.
             for (int i = 0; i < 3; ++i)
                 patch(k + "/FMS/DATA/STOCKENROLL.DAT", 4 + 64 * i + 36, std::string(1, '\0'));
         },
         "no selected stock sheet of the run's material is in stock"},
        {"a configuration record cut short",
         [](const std::string& k) { writeBytes(k + "/FMS/DATA/NSTSETUP.DAT", "short"); },
         "the nesting configuration NSTSETUP.DAT cannot be read"},
        {"the free-shape configuration cut short",
         [](const std::string& k) { writeBytes(k + "/FMS/DATA/FNCONF.DAT", "short"); },
         "the free-shape configuration FNCONF.DAT cannot be read"},
        {"grid unit copies that differ",
         [](const std::string& k) { patch(k + "/FMS/DATA/FNCONF.DAT", 192, int32Bytes(2000)); },
         "FNCONF.DAT: the two copies of the grid unit differ (1 and 2)"},
        {"the parts file gone",
         [](const std::string& k) { fs::remove(k + "/FMS/DATA/NSTPARTS.DAT"); },
         "the job's parts file NSTPARTS.DAT cannot be read"},
        {"a part of another material",
         [](const std::string& k) {
             // Byte 70 of the first record, after the four bytes in front; the first record is
             // PLATE-A, staged as ~N001.
             patch(k + "/FMS/DATA/NSTPARTS.DAT", 4 + 70, int32Bytes(2000));
         },
         "part PLATE-A (C:~SYS\\~N001): its material differs from the run's (NST.PR)"},
        {"a numbered message without its text",
         [](const std::string& k) { dropLines(k + "/FMS/BIN/NSTERROR.MSG", "894"); },
         "NSTERROR.MSG has no text for message 894"},
        {"a library message without its text",
         [](const std::string& k) { dropLines(k + "/FMS/BIN/WFDERROR.MSG", "9302"); },
         "WFDERROR.MSG has no text for message 9302"},
        {"the machine's folder data gone",
         [](const std::string& k) { fs::remove(k + "/PERM/M1.Pcnf"); },
         "the folder data C:\\KTV9R\\PERM\\M1.Pcnf of the current machine is missing or does "
         "not hold four lines"},
        {"folder data naming another output folder",
         [](const std::string& k) {
             // Only the text before the first '\r' is replaced. The line end and the lines after
             // it stay, so the file still holds its four lines and fails on the folder name, not
             // on its form. The old content is read before writeBytes runs.
             const std::string p = k + "/PERM/M1.Pcnf";
             writeBytes(p, "C:\\ELSEWHERE" + readBytes(p).substr(readBytes(p).find('\r')));
         },
         "M1.Pcnf: its output folder C:\\ELSEWHERE differs from the FMS_OUT setting"},
        {"a file-name list whose count disagrees with its lines",
         [](const std::string& k) {
             // Swaps the first line for 9 and keeps everything from its line end on. The expected
             // text stops before the real number of lines, so the case does not depend on it.
             const std::string p = k + "/FMS/DATA/FileNameList.txt";
             const std::string bytes = readBytes(p);
             writeBytes(p, "9" + bytes.substr(bytes.find_first_of("\r\n")));
         },
         "FileNameList.txt: its count 9 differs from its"},
        {"a batch code without its text",
         [](const std::string& k) { dropLines(k + "/FMS/BIN/BATERROR.MSG", "0 "); },
         "BATERROR.MSG has no text for code 0"},
        {"an interpreter error without its text",
         [](const std::string& k) { patch(k + "/BIN/GCODE.ERR", 81 * 147, std::string(1, '\0')); },
         "GCODE.ERR has no text for error 147"},
        {"the machine's model in a family list",
         [](const std::string& k) {
             // The end line is taken off first and added again after the new entry, so the model
             // of M1 stands inside the list. The inner readBytes sees the file already shortened.
             dropLines(k + "/FMS/BIN/Kalder_list.dat", "*END");
             writeBytes(k + "/FMS/BIN/Kalder_list.dat",
                        readBytes(k + "/FMS/BIN/Kalder_list.dat") +
                            "TP3015*the sample machine\n*END KALDER MACHINE LIST\n");
         },
         "the machine model of M1 is in Kalder_list.dat"},
        {"a family list without its end line",
         [](const std::string& k) { dropLines(k + "/FMS/BIN/QY_list.dat", "*END"); },
         "QY_list.dat: no end line \"*END QY MACHINE LIST\""},
        {"a cosine table cut short",
         [](const std::string& k) {
             // The table has 9001 two-byte values, one per hundredth of a degree from 0 to 90.
             // Cutting it to 18000 bytes loses just the last one, at index 9000.
             const std::string p = k + "/PARAM/COSTABLE.DAT";
             writeBytes(p, readBytes(p).substr(0, 18000));
         },
         "COSTABLE.DAT is missing or not 18002 bytes"},
        {"a wrong cosine table",
         [](const std::string& k) { patch(k + "/PARAM/COSTABLE.DAT", 0, int16Bytes(16383)); },
         "the cosine table COSTABLE.DAT holds wrong values"},
        {"the interpreter's configuration cut short",
         [](const std::string& k) { writeBytes(k + "/PERM/CONFIG.DAT", std::string(59, '\0')); },
         "CONFIG.DAT is missing or short"},
        {"a path sort folder setting apart from the workbench's",
         [](const std::string& k) {
             // `k` ends in "/C/KTV9R", which is 8 characters; without them it is the root of the
             // installation, where settings.ini lies.
             const std::string settings = k.substr(0, k.size() - 8) + "/settings.ini";
             std::string text = readBytes(settings);
             const std::string from = "KTV9R_PMET=C:\\KTV9R\\PMET\\";
             const std::size_t at = text.find(from);
             ASSERT_NE(at, std::string::npos);
             // PERM is a folder the installation does have, so the setting is wrong only in naming
             // a different folder from the workbench's.
             text.replace(at, from.size(), "KTV9R_PMET=C:\\KTV9R\\PERM\\");
             writeBytes(settings, text);
         },
         "the folder setting KTV9R_PMET (C:\\KTV9R\\PERM\\) is not the folder "
         "C:\\KTV9R\\PMET\\ in which the workbench keeps HITORDER.QUD"},
        {"part-remover parameters without a stacking table",
         [](const std::string& k) { writeBytes(k + "/PERM/M1.KZP", "Version:\n1.10\n"); },
         "the part-remover parameters C:\\KTV9R\\PERM\\M1.KZP give no stacking table"},
        {"a stacking cell file without the run's material",
         [](const std::string& k) { replaceText(k + "/FMS/DATA/JRWPARAM.DAT", "SPCC", "SPHC"); },
         "JRWPARAM.DAT has no line for the run's material SPCC"},
        {"a bin pallet short of its bins",
         [](const std::string& k) { dropLines(k + "/FMS/DATA/Mqvt.set", "6,"); },
         "Mqvt.set: no pallet size, columns and rows with a line per bin"},
        {"an unloading program whose header the editor cannot find",
         [](const std::string& k) {
             // The job has to be written first, since the finding comes from following the parts
             // list to the program. The added space leaves the header line in place but breaks a
             // search for "G92X".
             unloadingJob(k, {1});
             replaceText(k + "/INP/UNLOAD-P.GCD", "G92X", "G92 X");
         },
         "RVANE_PARTS.DAT: the program of UNLOAD-P has no last-hit mark after a \"G92X\" line"},
        {"an unloading program that is gone",
         [](const std::string& k) {
             unloadingJob(k, {1});
             // The list holds the path without an extension, and the finding shows it with ".gcd".
             // The removal needs the spelling on disk, ".GCD", where the file system tells case
             // apart.
             fs::remove(k + "/INP/UNLOAD-P.GCD");
         },
         "RVANE_PARTS.DAT: the program C:\\KTV9R\\INP\\UNLOAD-P.gcd of UNLOAD-P is missing"},
        {"a layout line of a part the parts list lacks",
         [](const std::string& k) {
             // Part 1 is in the list and part 3 is not, so the file has a good line beside the bad
             // one.
             unloadingJob(k, {1, 3});
         },
         "RVANE_LAYOUT.DAT: part 3 is not in RVANE_PARTS.DAT"},
        {"a wheel-tool list gone",
         [](const std::string& k) { fs::remove(k + "/FMS/DATA/WheelToolMcodeNotCancel.dat"); },
         "WheelToolMcodeNotCancel.dat is missing"},
        {"the laser's machine file made a combination machine's (its model in the CORVEL list)",
         [](const std::string& k) {
             // The length of 8 takes in the closing zero byte, which the constructor without a
             // length would drop. Only the model text changes, yet the expected kind goes from 4
             // to 6, because the kind follows from the model.
             patch(k + "/LASER/PERM/M2.PAR", 8, std::string("CRV3060\0", 8));
         },
         "M2: the machine kind is 6, not 4"},
        {"a laser condition table gone",
         [](const std::string& k) { fs::remove(k + "/PARAM/M3.TL3"); },
         "M3: its laser table C:\\KTV9R\\PARAM\\M3.TL3 is missing"},
        {"a laser part's machine/tool file gone",
         [](const std::string& k) { fs::remove(k + "/LASER/INP/LINK-E.LMT"); },
         "M2: the part file C:\\ktv9r\\laser\\inp\\link-e.LMT of "
         "C:\\KTV9R\\LASER\\INP\\JOB2.mrp is missing"},
        {"a combination part made for another machine",
         [](const std::string& k) { patch(k + "/INP/FLANGE-C-CB.GMT", 252, "M1"); },
         "C:\\ktv9r\\inp\\flange-c-cb.GMT: made for M1, not M3"},
        {"the laser data folder's current machine another than M2",
         [](const std::string& k) {
             // Skips the 64-byte head and changes one value in the machine record behind it. The
             // machine name is left alone, so the check has to compare more than the name.
             patch(k + "/LASER/DATA/NST.PR", 64 + 26, int32Bytes(2500000));
         },
         "C:\\KTV9R\\LASER\\DATA\\NST.PR is not the machine M2"},
    };
    for (const Damage& c : cases) {
        // Adds the label to every failure raised in this pass, including those from the assertions
        // inside patch() and replaceText().
        SCOPED_TRACE(c.what);
        // Made anew in each pass, so every case starts from an undamaged copy and no damage
        // carries over into the next.
        testsupport::TempFolder folder;
        testsupport::RecordingSink sink; // the programs' own messages about the damage
        const std::string root = sampletest::copyOfSample(folder);
        c.damage(root + "/C/KTV9R");
        const std::vector<std::string> findings = sample::checkInstallation(root);
        bool found = false;
        std::string all;
        // One damage may lead to several findings, so the others are accepted and only the
        // expected one must be among them. All are collected to show what was reported instead.
        for (const std::string& f : findings) {
            found = found || f.find(c.finding) != std::string::npos;
            all += "  " + f + "\n";
        }
        // An EXPECT, so that a case that fails does not keep the later ones from running.
        EXPECT_TRUE(found) << "expected: " << c.finding << "\nfound:\n" << all;
    }
}

// An empty folder must give a single finding: the validator stops when the installation cannot be
// opened and does not go on to list each file as missing.
TEST(SampleValidator, AFolderThatIsNoInstallation) {
    testsupport::TempFolder folder;
    const std::vector<std::string> findings = sample::checkInstallation(folder.path());
    // Must be an ASSERT, because findings[0] below would be out of range on an empty list.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].find("the installation cannot be opened"), std::string::npos)
        << findings[0];
}

} // namespace
