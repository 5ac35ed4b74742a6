// Tests of the nsdump developer tool: field by field output, kinds by name, broken files.
#include "datalib/tests/fixture.h"

#include "testsupport/fixtures/laserfiles.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/processrunner.h"

#include <fstream>

using datalibtest::bytesOf;
using datalibtest::countedFile;
using datalibtest::int32Bytes;

namespace {

// Runs the built nsdump program as a separate process with the given arguments and returns its
// exit code, output, error text and sanitizer log. The tests go through the same round: writeHost
// puts a hand-built file into a temporary folder, this call dumps it, and hasLine looks for the
// expected lines in the captured output. In these tests exit code 0 goes with a file that could be
// shown in full, and 1 with a broken or refused one.
testsupport::RunResult nsdump(const std::vector<std::string>& args) {
    testsupport::RunOptions options;
    options.args = args;
    return testsupport::runProgram(testsupport::builtProgram("nsdump"), options);
}

// Binary mode keeps the bytes as they are; text mode could turn "\n" into "\r\n" on Windows and
// shift the offsets the tests expect. Opening truncates, so a test may write the same path again
// with other contents. The stream closes on return, so the data has been handed over before nsdump
// starts.
void writeHost(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Matches a whole line, leading spaces included, so "[1]" is not found in "[1] \"Error\"". The
// newline put in front lets the first line match too, while a last line without a line end is not
// found. It tells that a line is present, not where: order, and the record a field line belongs
// to, are not checked.
bool hasLine(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

} // namespace

TEST(NsDump, PatternFileFieldByField) {
    testsupport::TempFolder folder;
    // Value-initialization zeroes the fields the test does not set, which is what the zero lines
    // further down rely on.
    NsPtrnRecord p{};
    ASSERT_TRUE(nsfield::setText(p.pattern_name, "NCTDAT01"));
    ASSERT_TRUE(nsfield::setText(p.material, "SPCC"));
    p.sheet_count = 3;
    p.net_yield = 81250;
    p.present = 1;
    // Puts the set byte at index 1 rather than 0, so the expected text also shows that bytes are
    // printed in file order.
    p.reserved_88[1] = 0xAB;
    const std::string path = folder.path() + "/nstptrn.dat";
    // The count is passed apart from the records, so other tests can declare more records than
    // they write. Here both are 2. The second record stays all zero to reach the short form of a
    // reserved field.
    writeHost(path, countedFile(2, std::vector<NsPtrnRecord>{p, NsPtrnRecord{}}));

    const testsupport::RunResult run = nsdump({path});
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The size is the 4-byte count and two records of 128 bytes: 4 + 2 * 128 = 260.
    EXPECT_TRUE(hasLine(run.out, path + ": nstptrn, 260 bytes")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "count = 2")) << run.out;
    // Records of counted files are numbered from 1, and the offsets below a number start again at
    // the record's own first byte.
    EXPECT_TRUE(hasLine(run.out, "[1]")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +0 pattern_name = \"NCTDAT01\"")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +20 sheet_count = 3")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +36 net_yield = 81250")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +42 reserved_42 = 0")) << run.out;
    // One nonzero byte makes the dump write the field out in full: two bytes here and 38 zeros
    // from the loop give the 40 bytes from +88 to the record's end at 128.
    std::string reserved = "  +88 reserved_88 = 00 ab";
    for (int i = 0; i < 38; ++i)
        reserved += " 00";
    EXPECT_TRUE(hasLine(run.out, reserved)) << run.out;
    EXPECT_TRUE(hasLine(run.out, "[2]")) << run.out;
    // The same 40 bytes, all zero in the second record, are shortened to a count.
    EXPECT_TRUE(hasLine(run.out, "  +88 reserved_88 = zero x 40")) << run.out;
}

TEST(NsDump, ConfigurationWithBothReadings) {
    testsupport::TempFolder folder;
    NsFnConfRecord f{};
    // As one 32-bit number the value is 65536 + 5 = 65541, while its low half alone is 5. The two
    // readings therefore print different numbers, and neither can be mistaken for the other.
    f.engine_value_3 = 0x00010005; // the engine reads the low 16 bits as its array margin
    f.tool_conflict = 3;
    const std::string path = folder.path() + "/M1.Fcnf";
    writeHost(path, bytesOf(f));
    const testsupport::RunResult run = nsdump({path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A file that is one record without a count is printed without record numbers, and its field
    // lines are not indented.
    EXPECT_TRUE(hasLine(run.out, "+4 engine_value_3 = 65541")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "+4 array_margin = 5")) << run.out;
    // The two names at +92 read the same stored value, so both lines must show 3.
    EXPECT_TRUE(hasLine(run.out, "+92 tool_conflict = 3")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "+92 turret_generation_value = 3")) << run.out;

    NsSetupRecord s{};
    s.input_drive = 'D';
    s.clamp1 = -5;
    const std::string other = folder.path() + "/SETUP.BIN";
    writeHost(other, bytesOf(s));
    // The kind comes from the option here, not from the file's name. Options go before the path.
    const testsupport::RunResult forced = nsdump({"--kind=nstsetup", other});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    // A character field is shown both as the character and as its code, so values that cannot be
    // printed would still be readable as numbers.
    EXPECT_TRUE(hasLine(forced.out, "+0 input_drive = 'D' (68)")) << forced.out;
    EXPECT_TRUE(hasLine(forced.out, "+84 clamp1 = -5")) << forced.out;
}

TEST(NsDump, BrokenAndUnknownFiles) {
    testsupport::TempFolder folder;
    const std::string path = folder.path() + "/NSTQNTY.DAT";
    // Declares 5 records but holds 32 bytes, which is two records of 16. The records that are
    // there must still be printed next to the complaint, and numbering must stop at [2].
    writeHost(path, int32Bytes(5) + std::string(16 * 2, '\0'));
    testsupport::RunResult run = nsdump({path});
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(hasLine(run.out, "broken: the file holds 2 records")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "[2]")) << run.out;
    EXPECT_FALSE(hasLine(run.out, "[3]")) << run.out;

    // A file of the count alone. A negative count is reported as such, not as a shortage of
    // records.
    writeHost(path, int32Bytes(-1));
    run = nsdump({path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(hasLine(run.out, "broken: negative count")) << run.out;

    // A file of no known name is shown as text when it holds text, else refused.
    const std::string text = folder.path() + "/README.TXT";
    // One line ends in "\r\n" and the last has no line end, so both peculiarities must be made
    // visible: the carriage return as an escape and the missing end as a note.
    writeHost(text, "first\r\nsecond");
    run = nsdump({text});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(hasLine(run.out, "    1 first\\r")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "    2 second   (no line end)")) << run.out;
    const std::string unknown = folder.path() + "/UNKNOWN.BIN";
    // The explicit length keeps the zero byte and the "y" behind it. Built from the literal alone
    // the string would stop at "x", and the file would pass as text.
    writeHost(unknown, std::string("x\0y", 3));
    run = nsdump({unknown});
    EXPECT_EQ(run.exitCode, 1);
    // The refusal goes to the error stream, not to the output, and is searched as a part of the
    // text because the rest of the message is not fixed here.
    EXPECT_NE(run.err.find("unknown kind"), std::string::npos) << run.err;
}

// FNLOC.DAT field by field; the interpreter's error texts by number.
TEST(NsDump, EngineLocationsAndErrorTexts) {
    testsupport::TempFolder folder;
    // A count of 1 and one record of 124 zero bytes. The record is built by hand rather than from
    // a struct, so the expected offsets do not depend on a declaration.
    std::string fnloc = int32Bytes(1) + std::string(124, '\0');
    const std::int16_t pattern = 2, part = 3;
    const std::int32_t x = 5000;
    // The record starts behind the 4-byte count, so a field at offset n of the record lies at 4 +
    // n in the file: part at 8 and x at 80. The sizes copied differ, as pattern and part take two
    // bytes and x takes four.
    std::memcpy(&fnloc[4], &pattern, 2);
    std::memcpy(&fnloc[4 + 4], &part, 2);
    std::memcpy(&fnloc[4 + 76], &x, 4);
    const std::string path = folder.path() + "/FNLOC.DAT";
    writeHost(path, fnloc);
    testsupport::RunResult run = nsdump({path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(hasLine(run.out, "  +0 pattern = 2")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +4 part = 3")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +76 x = 5000")) << run.out;

    // Three records of 81 bytes, a length byte followed by the text. Record 1 starts at 81, with
    // its length 5 there and "Error" from 82 on.
    std::string errors(3 * 81, '\0');
    errors[81] = 5;
    std::memcpy(&errors[82], "Error", 5);
    const std::string err = folder.path() + "/GCODE.ERR";
    writeHost(err, errors);
    run = nsdump({err});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // These records are numbered from 0, as the number is that of the error: the filled one is the
    // second in the file. Records 0 and 2 have length 0 and are merely counted.
    EXPECT_TRUE(hasLine(run.out, "[1] \"Error\"")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "2 empty records not shown")) << run.out;
    // One byte more gives 244, which is no multiple of 81, so the file is refused as broken.
    writeHost(err, errors + "x");
    EXPECT_EQ(nsdump({err}).exitCode, 1);
}

// A schedule file of the old form has 388-byte records; the fields beyond them are not shown.
TEST(NsDump, ScheduleFilesOfBothForms) {
    testsupport::TempFolder folder;
    NsSchHead head{};
    head.version = kSchVersionOld;
    head.record_count = 1;
    NsSchRecord record{};
    ASSERT_TRUE(nsfield::setText(record.part_path, "C:\\JOBS\\P1"));
    record.size_x = 1000;
    const std::string path = folder.path() + "/JOB1.SCH";
    // The old form is made by cutting the current record short, so both forms share the same
    // leading fields and offsets.
    writeHost(path, bytesOf(head) + bytesOf(record).substr(0, kSchOldRecordSize));
    testsupport::RunResult run = nsdump({path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(hasLine(run.out, "+0 version = 1000")) << run.out;
    // Backslashes in a text are doubled in the output, and doubled again in this literal: the
    // printed line holds C:\\JOBS\\P1.
    EXPECT_TRUE(hasLine(run.out, "  +0 part_path = \"C:\\\\JOBS\\\\P1\"")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +352 size_x = 1000")) << run.out;
    // The plain search for the field name, without offset or value, catches the field in whatever
    // form it might be printed.
    EXPECT_EQ(run.out.find("reserved_388"), std::string::npos) << run.out;

    // The version in the head decides the record size, so it must change together with the bytes
    // written: the record now has 388 + 12 = 400 bytes.
    head.version = kSchVersionCurrent;
    writeHost(path, bytesOf(head) + bytesOf(record));
    run = nsdump({path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(hasLine(run.out, "  +388 reserved_388 = zero x 12")) << run.out;
}

// Machine files: NST.PR with its head, a .PAR without, a .GMT with its own head and entries. The
// parts are printed in file order, each at its offset; stations with no bytes set are counted.
TEST(NsDump, MachineFilesPartByPart) {
    testsupport::TempFolder folder;
    fixtures::MachineDesc desc;
    desc.name = "M1";
    desc.autoIndex1 = 2;
    desc.tools = {fixtures::tool(1, 'A', "RO", 10.0), fixtures::tool(2, 'B', "SQ", 20.0, 20.0)};
    _machine machine = fixtures::machineRecord(desc);
    // A large and a negative value in the first two places show that an array is printed on one
    // line, signs kept and unused places as 0.
    machine.x_high[0] = 1270000;
    machine.x_high[1] = -5;
    NsOffsetData offsets{};
    // Offset data is dumped in lines of 32 bytes. Byte 40 falls into the line at +32, at place 40
    // - 32 = 8, and the other 31 lines are all zero.
    offsets.reserved_0[40] = 0xAB;
    // As the machine file readers leave them: the empty stations hold a blank auto-index byte.
    std::vector<_tools> records = fixtures::toolRecords(desc);
    NsApplyAutoIndexRule(machine, records.data(), static_cast<int>(records.size()));
    // The records are turned into bytes only after the auto-index rule has run, so the file
    // contains what the rule changed. The expected 70 empty stations show that the blank byte does
    // not make a station count as used.
    std::string tools;
    for (const _tools& t : records)
        tools += bytesOf(t);
    NsNstPrHead head{};
    ASSERT_TRUE(nsfield::setText(head.material, "SPC"));
    head.thickness = 1600;
    const std::string nstPr = folder.path() + "/NST.PR";
    writeHost(nstPr, bytesOf(head) + bytesOf(machine) + tools + bytesOf(offsets));

    testsupport::RunResult run = nsdump({nstPr});
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The offsets add up from the part sizes: the head takes 64 bytes, the machine 434, so the
    // tools start at 498; 72 stations of 64 bytes take 4608, so the offset data starts at 5106.
    // Sizes are in thousandths, a tool of 10.0 being shown as 10000.
    for (const char* line :
         {"head", "  +0 material = \"SPC\"", "  +8 thickness = 1600", "machine at 64",
          "  +0 machine_name = \"M1\"", "  +34 x_high = 1270000 -5 0 0 0 0 0 0 0 0 0 0 0 0 0",
          "  +208 auto_index1 = 2", "  +408 version = \"2.50\"", "tools at 498: 72 records", "[1]",
          "  +0 tool_no = 1", "  +4 shape = \"RO\"", "  +6 size_x = 10000", "[2]",
          "  +10 size_y = 20000", "  +57 auto_index = 'A' (65)", "70 empty stations not shown",
          "offset data at 5106", "31 lines of 32 zero bytes not shown"})
        EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;
    std::string offsetLine = "  +32";
    for (int i = 0; i < 32; ++i)
        offsetLine += i == 8 ? " ab" : " 00";
    EXPECT_TRUE(hasLine(run.out, offsetLine)) << run.out;

    // The same machine as a .PAR: no head; a file cut inside the tools is broken.
    const std::string par = folder.path() + "/M1.par";
    // Without the 64-byte head each part moves forward by 64: the tools start at 434 and the
    // offset data at 5042.
    const std::string parBytes = bytesOf(machine) + tools + bytesOf(offsets);
    writeHost(par, parBytes);
    run = nsdump({par});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(hasLine(run.out, "machine at 0")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "tools at 434: 72 records")) << run.out;
    EXPECT_FALSE(hasLine(run.out, "head")) << run.out;
    // Leaves ten whole stations and 3 bytes of the eleventh. The incomplete one must not be
    // counted, and no offset data may be announced behind the cut.
    writeHost(par, parBytes.substr(0, 434 + 64 * 10 + 3));
    run = nsdump({par});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(hasLine(run.out, "broken: the file holds 10 stations, 72 declared")) << run.out;
    EXPECT_FALSE(hasLine(run.out, "offset data at 5042")) << run.out;

    // A part machine/tool file: its head's counts place the tools and the entries.
    NsGmtHead gmt = fixtures::gmtHead(desc);
    gmt.entry_count = 1;
    ASSERT_TRUE(nsfield::setText(gmt.part_number, "BRACKET"));
    NsGmtEntry entry{};
    entry.reserved_0[0] = 0x11;
    const std::string lmt = folder.path() + "/P1.LMT";
    writeHost(lmt, fixtures::gmtBytes(gmt, desc, {entry}));
    run = nsdump({lmt});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The head takes 252 bytes, the machine ends at 252 + 434 = 686, two tools of 64 bytes end at
    // 814, and one entry of 16 bytes ends at 830, where a tail would start.
    for (const char* line : {"head", "  +124 tool_count = 2", "  +126 entry_count = 1",
                             "  +166 part_number = \"BRACKET\"", "machine at 252",
                             "tools at 686: 2 records", "entries at 814: 1 records",
                             "  +0 reserved_0 = 11 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"})
        EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;

    // The generator's tail blocks follow the entries; a tail cut short is broken.
    NsGmtTail tail{};
    // Sets the last byte of the tail: block_10 starts at 134 and its index 9 is byte 143 of 144. A
    // dump that stopped early would miss it.
    tail.block_10[9] = 0x5A;
    writeHost(lmt, fixtures::gmtBytes(gmt, desc, {entry}) + bytesOf(tail));
    run = nsdump({lmt});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char* line : {"tail at 830", "  +134 block_10 = 00 00 00 00 00 00 00 00 00 5a"})
        EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;
    // Cuts the tail to 100 bytes. With no tail at all the file was accepted above, so a missing
    // tail is allowed and a partial one is not.
    writeHost(lmt, fixtures::gmtBytes(gmt, desc, {entry}) + bytesOf(tail).substr(0, 100));
    run = nsdump({lmt});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(hasLine(run.out, "broken: 100 bytes of the 144-byte tail at 830")) << run.out;

    // The tools and what follows are placed by this count, so a negative one must be caught before
    // it is used as a size.
    gmt.tool_count = -1;
    writeHost(lmt, fixtures::gmtBytes(gmt, desc));
    run = nsdump({"--kind=gmt", lmt});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(hasLine(run.out, "broken: negative count of tools")) << run.out;
}

// The list of part program sources has no count: its records are counted from its size, and bytes
// after the last whole record make it broken.
TEST(NsDump, SourceListWithoutCount) {
    testsupport::TempFolder folder;
    NsSrcListRecord program;
    // A result of 1 means the record was made. The test stops here otherwise, as the later lines
    // would compare a record that was not filled.
    ASSERT_EQ(NsMakeSrcListRecord(program, "C:\\T\\~N001", 'P'), 1);
    program.rotation_index = -1;
    NsSrcListRecord common;
    ASSERT_EQ(NsMakeSrcListRecord(common, "C:\\T\\A-C01-002X001.ZCS", 'B'), 1);
    common.extent_x = 1250000;
    const std::string path = folder.path() + "/NstSrLst.dat";
    writeHost(path, bytesOf(program) + bytesOf(common));

    testsupport::RunResult run = nsdump({path});
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Two records of 372 bytes make the 744. The number of records below is this size divided by
    // the record size, which is why the line says "records" and not "count".
    EXPECT_TRUE(hasLine(run.out, path + ": nstsrlst, 744 bytes")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "records = 2")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +0 source_path = \"C:\\\\T\\\\~N001\"")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +311 kind = 'P' (80)")) << run.out;
    // This line comes from the first record and the extent_x line from the second, so both records
    // must have been printed.
    EXPECT_TRUE(hasLine(run.out, "  +356 rotation_index = -1")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +348 extent_x = 1250000")) << run.out;

    // One whole record and three bytes: 375 = 372 + 3. The rest is reported, not rounded away.
    writeHost(path, bytesOf(program) + "xyz");
    run = nsdump({path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(hasLine(run.out, "broken: 3 bytes after the last whole record")) << run.out;
}

// A zone location file of the layout post-processor is found by its name (LOCZN/ULOZN); its
// records are shown field by field, a count beyond the records is reported.
TEST(NsDump, ZoneLocationFile) {
    testsupport::TempFolder folder;
    cPloc p{};
    p.part = 3;
    p.zone = -2;
    p.section = 2000000;
    // The flags are stored as one number and printed as such: 24 + 3 + 64 = 91.
    p.arrayFlags = 24 | 3 | 64;
    // The last of the five values is set, so the printed line shows that the whole array is
    // covered.
    p.clValue[4] = -7;
    p.gridOffsetY = 12;
    const std::string path = folder.path() + "/LOCZN021.DAT";
    writeHost(path, countedFile(1, std::vector<cPloc>{p}));

    testsupport::RunResult run = nsdump({path});
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The 4-byte count and one record of 96 bytes; gridOffsetY at +94 is the record's last field.
    EXPECT_TRUE(hasLine(run.out, path + ": cploc, 100 bytes")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +0 part = 3")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +6 zone = -2")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +8 section = 2000000")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +36 arrayFlags = 91")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +44 clValue = 0 0 0 0 -7")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +94 gridOffsetY = 12")) << run.out;

    // The second name form, with a count of 2 over one record, so recognition by name and the
    // count check are seen in one run.
    writeHost(folder.path() + "/ULOZN011.DAT", countedFile(2, std::vector<cPloc>{p}));
    run = nsdump({folder.path() + "/ULOZN011.DAT"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(hasLine(run.out, "broken: the file holds 1 records")) << run.out;
}

// A special-tool outline: the count and each record's type and values; a count beyond the
// records held is broken.
TEST(NsDump, SpecialToolOutline) {
    testsupport::TempFolder folder;
    NsDrawPrimRecord line{};
    line.type = 101;
    line.c = 10000;
    // The count takes two bytes here, not four, low byte first: setting byte 0 to 1 gives a count
    // of 1.
    std::string bytes(2, '\0');
    bytes[0] = 1;
    bytes += bytesOf(line);
    const std::string path = folder.path() + "/STAR.SPO";
    writeHost(path, bytes);
    testsupport::RunResult run = nsdump({path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(hasLine(run.out, "count 1")) << run.out;
    // Outline records are numbered from 0. The 10000 in third place is c, the values around it
    // being zero.
    EXPECT_TRUE(hasLine(run.out, "[0] type 101  0 0 10000 0 0 0  r 0")) << run.out;
    // Changes just the count, so the file declares one record more than it holds.
    bytes[0] = 2;
    writeHost(path, bytes);
    run = nsdump({path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(hasLine(run.out, "broken: count 2, 1 records in the file")) << run.out;
}

// The laser condition tables by their names (a machine's and the templates): the .TB2 head and
// record, a .TL3's materials and thickness records group by group; a material whose records lie
// beyond the file is reported.
TEST(NsDump, LaserConditionTables) {
    testsupport::TempFolder folder;
    const std::string tb2 = folder.path() + "/LPM02.TBL";
    writeHost(tb2, fixtures::tb2Bytes(fixtures::tb2Head(800, 3000, 0, 1), 120000));
    testsupport::RunResult run = nsdump({tb2});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Searched as a part of the line, starting at the colon, so the path in front does not matter.
    EXPECT_NE(run.out.find(": tb2, 146 bytes"), std::string::npos) << run.out;
    // The head's field and the record's field below both stand at +0, because offsets start again
    // with each part of the file.
    EXPECT_TRUE(hasLine(run.out, "  +0 cut_z = 800")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +0 corner_angle = 120000")) << run.out;

    NsTl3Record record = fixtures::tl3Record(2000);
    // Gives group 4 two pairs of value and code. The record keeps values and codes in separate
    // arrays of six, so the dump shows them on two lines: the values from +148 take 24 bytes and
    // the codes follow at +172.
    fixtures::setTl3Shape(record, 4, {{12000, 3}, {60000, 2}});
    const std::string tl3 = folder.path() + "/M2.TL3";
    const std::string bytes = fixtures::tlFileBytes({{"SPCC", {bytesOf(record)}}});
    writeHost(tl3, bytes);
    run = nsdump({tl3});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(hasLine(run.out, "  +0 material = \"SPCC\"")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +148 group4_values = 12000 60000 0 0 0 0")) << run.out;
    EXPECT_TRUE(hasLine(run.out, "  +172 group4_codes = 3 2 0 0 0 0")) << run.out;

    // The record cut off: the material's one record is not in the file.
    writeHost(tl3, bytes.substr(0, bytes.size() - 10));
    run = nsdump({tl3});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(hasLine(run.out, "  broken: records 0 to 0, the file holds 0")) << run.out;
}
