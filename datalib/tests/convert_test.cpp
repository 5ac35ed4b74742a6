// Tests of the conversion of old pattern schedule (.SCH) and results (.RES) files.
#include "datalib/tests/fixture.h"

#include "platform/nstsettings/nstsettings.h"

#include <sys/stat.h>

using datalibtest::bytesOf;
using datalibtest::DataLibTest;

namespace {

const char* const kSch = "C:\\SCHED\\JOB1.SCH";

// Builds schedule files in memory for the tests: a head and any number of old records are joined
// as byte strings and written through inst, while the messages of the conversion are collected in
// sink.
class ConvertTest : public DataLibTest {
  protected:
    // The count is taken as given, without regard to the records that follow, so that a test can
    // announce too many or a negative number. The other fields are filled so that a head copied
    // wrongly shows up in a byte comparison.
    NsSchHead head(std::int32_t version, std::int16_t count) {
        NsSchHead h{};
        h.version = version;
        h.created = 1700000000;
        EXPECT_TRUE(nsfield::setText(h.material, "SPCC"));
        h.thickness = 1600;
        h.record_count = count;
        h.gross_ratio = 81234;
        return h;
    }

    // One 388-byte record of the old form: the name, bytes after its terminator that are not
    // zero, and a pattern in bytes 300-387.
    static std::string oldRecord(const std::string& name, unsigned seed) {
        std::string r(kSchOldRecordSize, '\0');
        // Setting the lowest bit keeps every filler byte from being zero: with seed 3 the first
        // bytes are 3 and 9. Stray bytes behind the name can then be told from zeros written by
        // the conversion, and the seed makes two records differ.
        for (std::size_t i = 0; i < r.size(); ++i)
            r[i] = static_cast<char>((i * 5 + seed) | 1);
        std::memcpy(r.data(), name.data(), name.size());
        // A name of 300 characters or more gets no terminator and runs on into the pattern bytes,
        // which is the broken record one test needs.
        if (name.size() < 300)
            r[name.size()] = '\0';
        return r;
    }

    // Also checks that there is exactly one message, so a test with several cases must clear the
    // sink before each of them.
    const notice::Message& onlyMessage() {
        EXPECT_EQ(sink.records().size(), 1u);
        return sink.records().back().message;
    }
};

} // namespace

TEST_F(ConvertTest, OldScheduleGrowsToTheCurrentForm) {
    const NsSchHead old = head(kSchVersionOld, 2);
    const std::string r1 = oldRecord("C:\\JOBS\\P1", 3);
    const std::string r2 = oldRecord(std::string(305, 'N'), 9); // no terminator before 300
    inst.writeFile(kSch, bytesOf(old) + r1 + r2);

    ASSERT_EQ(NsConvertSchFile(kSch), 1);
    EXPECT_TRUE(sink.records().empty());
    const std::string bytes = inst.readFile(kSch);
    // The head keeps its 80 bytes and each record grows from 388 to 400, which makes 880 bytes in
    // all.
    ASSERT_EQ(bytes.size(), 80u + 2 * 400);

    // The head: only the version changes.
    NsSchHead expectedHead = old;
    expectedHead.version = kSchVersionCurrent;
    EXPECT_EQ(bytes.substr(0, 80), bytesOf(expectedHead));

    // First record: the name up to its terminator, zero up to 300, 301-387 copied, 388-399 zero.
    const std::string n1 = bytes.substr(80, 400);
    EXPECT_EQ(n1.substr(0, 10), "C:\\JOBS\\P1");
    // Bytes 10 to 300 are zero, 291 in number: the filler behind the terminator of the old name
    // must not be carried over.
    EXPECT_EQ(n1.substr(10, 291), std::string(291, '\0'));
    // The copied part starts at 301, not 300, because byte 300 becomes the terminator of the
    // longer name; 87 bytes reach up to 387.
    EXPECT_EQ(n1.substr(301, 87), r1.substr(301, 87));
    EXPECT_EQ(n1.substr(388, 12), std::string(12, '\0'));

    // Second record: a name without a terminator keeps 300 characters; byte 300 is zero.
    const std::string n2 = bytes.substr(480, 400);
    EXPECT_EQ(n2.substr(0, 300), std::string(300, 'N'));
    EXPECT_EQ(n2[300], '\0');
    // The name of 305 characters covered bytes 300 to 304. Byte 300 is replaced by the zero, while
    // 301 to 304 are still N and count as pattern bytes.
    EXPECT_EQ(n2.substr(301, 87), r2.substr(301, 87));
    EXPECT_EQ(n2.substr(388, 12), std::string(12, '\0'));

    // The work file stays in FMS_TEMP.
    EXPECT_EQ(inst.readFile(tempFile("TEMP.SCH")), bytes);

    // The converted file reads through the schedule family.
    FILE* stream = nullptr;
    NsSchHead read{};
    ASSERT_EQ(NsOpen_r_NSTSCH(stream, read, kSch), 1);
    // The plus passes a copy of the field's value to the macro instead of a reference to the
    // field.
    EXPECT_EQ(+read.record_count, 2);
    NsClose_NSTSCH(stream);
}

TEST_F(ConvertTest, CurrentScheduleIsLeftAlone) {
    for (std::int32_t version : {kSchVersionCurrent, 6000}) {
        // The tail is no valid record, so a conversion that touched the rest of the file would
        // show in the comparison.
        const std::string bytes = bytesOf(head(version, 0)) + "tail";
        inst.writeFile(kSch, bytes);
        EXPECT_EQ(NsConvertSchFile(kSch), 1) << version;
        EXPECT_EQ(inst.readFile(kSch), bytes) << version;
    }
    EXPECT_TRUE(sink.records().empty());
    // No work file means that the version check ended the call before anything was written.
    EXPECT_FALSE(inst.fileExists(tempFile("TEMP.SCH")));
}

struct RefusedSch {
    const char* what;
    std::string bytes;
    const char* message;
};

TEST_F(ConvertTest, RefusedSchedulesStayUntouched) {
    const std::string r = oldRecord("P", 1);
    // Each case fails at another point: the version, a head of 40 instead of 80 bytes, a third
    // record announced but absent, and a count of -1. In the case with missing records two good
    // ones come first, so the failure occurs when part of the data could already be converted.
    const RefusedSch cases[] = {
        {"version 2000", bytesOf(head(2000, 0)), "Unknown SCH version.  Cannot convert"},
        {"version 0", bytesOf(head(0, 0)), "Unknown SCH version.  Cannot convert"},
        {"short head", bytesOf(head(kSchVersionOld, 0)).substr(0, 40),
         "Fail to read original .SCH file"},
        {"records missing", bytesOf(head(kSchVersionOld, 3)) + r + r,
         "Fail to read original .SCH file"},
        {"negative count", bytesOf(head(kSchVersionOld, -1)) + r,
         "Fail to read original .SCH file"},
    };
    for (const RefusedSch& c : cases) {
        sink.clear();
        inst.writeFile(kSch, c.bytes);
        EXPECT_EQ(NsConvertSchFile(kSch), 0) << c.what;
        // The old file must survive every refusal byte for byte, as it may be the only copy.
        EXPECT_EQ(inst.readFile(kSch), c.bytes) << c.what;
        EXPECT_EQ(onlyMessage().text, c.message + std::string("\n") + kSch) << c.what;
    }
    // A read-only file is refused by its read-only state, whoever runs the conversion.
    sink.clear();
    const std::string readOnly = bytesOf(head(kSchVersionOld, 1)) + r;
    inst.writeFile(kSch, readOnly);
    // The mode is changed after the file is written and set back below, so that the later steps
    // can handle the file again.
    ASSERT_EQ(::chmod(inst.host(kSch).c_str(), 0444), 0);
    EXPECT_EQ(NsConvertSchFile(kSch), 0);
    EXPECT_EQ(inst.readFile(kSch), readOnly);
    EXPECT_EQ(onlyMessage().text,
              "No permission to delete original .SCH file\n" + std::string(kSch));
    ::chmod(inst.host(kSch).c_str(), 0644);
    sink.clear();
    EXPECT_EQ(NsConvertSchFile("C:\\SCHED\\NONE.SCH"), 0);
    EXPECT_EQ(onlyMessage().text, "Fail to open original .SCH file\nC:\\SCHED\\NONE.SCH");
}

TEST_F(ConvertTest, ScheduleConversionNeedsTheTemporaryFolder) {
    // The conversion builds its result in FMS_TEMP, so without that setting it must stop before it
    // changes the schedule. The message expected here carries no path line, unlike the other
    // refusals.
    nstsettings::remove(nstsettings::Layer::Machine, "File Path", "FMS_TEMP");
    const std::string bytes = bytesOf(head(kSchVersionOld, 1)) + oldRecord("P", 1);
    inst.writeFile(kSch, bytes);
    EXPECT_EQ(NsConvertSchFile(kSch), 0);
    EXPECT_EQ(onlyMessage().text, "Cannot find FMS_TEMP in the registry to create file.");
    EXPECT_EQ(inst.readFile(kSch), bytes);
}

// ---- .RES ----

namespace {

const char* const kRes = "C:\\BATCH\\JOB1.RES";

std::string padded(const std::string& text, std::size_t width) {
    // The text must not be longer than width, since the unsigned difference would wrap to a huge
    // number.
    return text + std::string(width - text.size(), ' ');
}

// A pattern record whose parts-in-pattern count stands at column 53.
std::string patternLine(int parts) {
    // Padding the text to 53 characters puts the first digit of the count at column 53, counted
    // from 0.
    return padded("PTRN01 SPCC 1.600", 53) + std::to_string(parts) + " end";
}

} // namespace

TEST_F(ConvertTest, OldResultsGetWideParts) {
    // Version 1.00: name in columns 0-9, second field 11-18, the rest from 20. CR LF line ends
    // come in as the file was written on the original.
    const std::string original = "1.00\r\n"
                                 "JOB1 20240101 MM 2 1 1 2\r\n"
                                 "PART1      ABCDEFGH first rest\r\n"
                                 "PART22222 X12345678 second\r\n"
                                 "FILLER9    F0000001 third rest\r\n"
                                 "SHEET 1000 2000\r\n" +
                                 patternLine(2) + "\r\n" + "IN1\r\nIN2\r\n" + patternLine(0) +
                                 "\r\n";
    // The counts 2 1 1 2 in the second line announce two parts, one filler part, one sheet and two
    // patterns. The first pattern is followed by its two lines, the second announces none.
    inst.writeFile(kRes, original);
    ASSERT_EQ(NsConvertResFile(kRes), 1);
    EXPECT_TRUE(sink.records().empty());

    // Names are widened from 10 to 14 columns and the second field from 8 to 300. The X in the
    // second part stands at column 10, between the two fields, and is dropped. Only the version
    // line gets the doubled carriage return; the others end in a single CR LF.
    const std::string expected = "5.00\r\r\n" // "%s\r\n" written in text mode
                                 "JOB1 20240101 MM 2 1 1 2\r\n" +
                                 padded("PART1     ", 14) + " " + padded("ABCDEFGH", 300) +
                                 " first rest\r\n" + padded("PART22222 ", 14) + " " +
                                 padded("12345678", 300) + " second\r\n" +
                                 padded("FILLER9   ", 14) + " " + padded("F0000001", 300) +
                                 " third rest\r\n" + "SHEET 1000 2000\r\n" + patternLine(2) +
                                 "\r\n" + "IN1\r\nIN2\r\n" + patternLine(0) + "\r\n";
    EXPECT_EQ(inst.readFile(kRes), expected);
    EXPECT_EQ(inst.readFile(tempFile("TEMP.RES")), expected);
}

TEST_F(ConvertTest, Version2ResultsUseWiderColumns) {
    const std::string original = "2.00\n"
                                 "JOB2 20240101 MM 1 0 0 0\n"
                                 "PART-NAME-0014 SECOND-8 the rest\n";
    inst.writeFile(kRes, original);
    ASSERT_EQ(NsConvertResFile(kRes), 1);
    // Here the name already fills 14 columns, so only the second field, from column 15, is widened
    // to 300. The input has bare line feeds, yet the result has CR LF throughout.
    const std::string expected = "5.00\r\r\nJOB2 20240101 MM 1 0 0 0\r\n" +
                                 std::string("PART-NAME-0014 ") + padded("SECOND-8", 300) +
                                 " the rest\r\n";
    EXPECT_EQ(inst.readFile(kRes), expected);
}

// One results file with the outcome expected of it; a result of 1 goes with no message, a result
// of 0 with the first line of the message.
struct ResCase {
    const char* what;
    std::string bytes;
    int result;
    const char* message; // nullptr: none
};

TEST_F(ConvertTest, ResultsVersionsAndBrokenFiles) {
    // The cases follow the order in which the file is read: version, header, parts, sheets,
    // patterns. Each breaks off at one stage, so its message shows which stage refused it. In the
    // last one the pattern announces two lines and only IN1 is there.
    const ResCase cases[] = {
        {"current", "5.10\nJOB 1 MM 0 0 0 0\n", 1, nullptr},
        {"later", "6\n", 1, nullptr},
        {"unknown", "3.00\nJOB 1 MM 0 0 0 0\n", 0,
         "Unknown RES version.  Cannot convert .RES file"},
        {"not a number", "V5\n", 0, "Unknown RES version.  Cannot convert .RES file"},
        {"empty", "", 0, "Fail to read version number from original .RES file"},
        {"no header", "1.00\n", 0, "Fail to read header from original .RES file"},
        {"header without counts", "1.00\nJOB1 X\n", 0,
         "Fail to read header from original .RES file"},
        {"negative count", "1.00\nJOB1 X MM -1 0 0 0\n", 0,
         "Fail to read header from original .RES file"},
        {"parts missing", "1.00\nJOB1 X MM 2 0 0 0\nPART1      ABCDEFGH x\n", 0,
         "Fail to read parts record from original .RES file"},
        {"sheet missing", "1.00\nJOB1 X MM 0 0 1 0\n", 0,
         "Fail to read sheet record from original .RES file"},
        {"parts of a pattern missing", "1.00\nJOB1 X MM 0 0 0 1\n" + patternLine(2) + "\nIN1\n", 0,
         "Fail to read parts-in-pattern record from original .RES file"},
    };
    for (const ResCase& c : cases) {
        sink.clear();
        inst.writeFile(kRes, c.bytes);
        EXPECT_EQ(NsConvertResFile(kRes), c.result) << c.what;
        // The bytes must be unchanged in the successful cases too, because 5.10 and 6 are accepted
        // without a conversion.
        EXPECT_EQ(inst.readFile(kRes), c.bytes) << c.what;
        if (c.message) {
            EXPECT_EQ(onlyMessage().text, c.message + std::string("\n") + kRes) << c.what;
        } else {
            EXPECT_TRUE(sink.records().empty()) << c.what;
        }
    }
    sink.clear();
    // A missing file gives the open message with the path and no attempt at reading a version.
    EXPECT_EQ(NsConvertResFile("C:\\BATCH\\NONE.RES"), 0);
    EXPECT_EQ(onlyMessage().text, "Fail to open original .RES file\nC:\\BATCH\\NONE.RES");
}
