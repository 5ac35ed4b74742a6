// Tests of the machine classification (type code 0-6 and rectangular kind), the family lists of
// the program folder, and the small machine-name tests.
#include "datalib/tests/fixture.h"

#include "platform/nstsettings/nstsettings.h"
#include "testsupport/fixtures/machinefiles.h"

#include <filesystem>

using datalibtest::DataLibTest;
using fixtures::MachineDesc;

namespace {

// Gives each test a configured library but no family list. A test that needs one writes it first,
// because looking up a list that is not there leaves a message in the sink.
class MachineKindTest : public DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        configure();
    }

    // The file name is appended to the FMS_BIN value without a separator, the same way the
    // expected message in FamilyListThatCannotBeFound is put together.
    void writeList(const std::string& file, const std::string& text) {
        inst.writeFile(inst.folder("FMS_BIN") + file, text);
    }

    // Members stand between the two marker lines. A "/" starts a comment line, and a "*" after a
    // name separates it from a remark, so "CRV2510*2.5 m combination" lists CRV2510.
    void writeCorvelList() {
        writeList("Corvel_list.dat", "/ combination machines\n"
                                     "*CORVEL MACHINE LIST\n"
                                     "CRV2510*2.5 m combination\n"
                                     "VJ9999\n"
                                     "*END CORVEL MACHINE LIST\n");
    }
};

_machine machine(const char* model, const char* controller = "", char typeLetter = '\0') {
    MachineDesc desc;
    desc.model = model;
    desc.controller = controller;
    desc.typeLetter = typeLetter;
    return fixtures::machineRecord(desc);
}

} // namespace

// Runs the classifier on hand-made records, without reading NST.PR. The Corvel list has to exist
// because types 1 and 6 can depend on it.
TEST_F(MachineKindTest, TypeCodeAndRectangularKind) {
    writeCorvelList();
    struct Case {
        const char* model;
        const char* controller;
        char typeLetter;
        int nestType;
        int blank; // NST.PR head byte 13
        int type;
        int rect;
    };
    // The rows show which criterion wins. An FS controller overrides the model: type 6 if the
    // model is in the Corvel list, otherwise 4. A known model comes before the type letter, and
    // the letter before the nest type: PX100 with nest type 1 is rectangular without a letter, but
    // with "P" it is type 3 and not rectangular. The blank-sheet flag makes even a laser
    // rectangular.
    const Case cases[] = {
        {"XJ1000", "", '\0', 2, 0, 0, 1},  // "XJ" is always rectangular
        {"JWN300", "", '\0', 0, 0, 2, 0},  // laser
        {"VJ1200", "", 'Y', 0, 0, 2, 0},   // the model comes before the type letter
        {"CRVXJ10", "", '\0', 0, 0, 5, 0}, // holds "XJ" but does not begin with it
        {"CRV2510", "", '\0', 0, 0, 1, 0}, // in the Corvel list
        {"PX100", "", 'L', 0, 0, 1, 0},          {"PX100", "", 'Y', 0, 0, 3, 0},
        {"PX100", "", 'P', 1, 0, 3, 0},          {"PX100", "", 'Q', 0, 0, 0, 1},
        {"PX100", "", '\0', 1, 0, 0, 1},         {"PX100", "", '\0', 2, 0, 0, 0}, // free shape
        {"PX100", "", '\0', 3, 0, 0, 0},                                          // combination
        {"JWN300", "", '\0', 2, 1, 2, 1},   // a blank-sheet run is rectangular
        {"VJ9999", "FS", '\0', 0, 0, 6, 0}, // FS controller, in the Corvel list
        {"VJ1200", "FS-VOXA", '\0', 0, 0, 4, 0}, {"XJ1000", "FS", '\0', 0, 0, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.controller + " type letter " +
                     std::to_string(c.typeLetter) + " nest " + std::to_string(c.nestType));
        NsSetupRecord config{};
        config.nest_type = static_cast<std::uint8_t>(c.nestType);
        NsNstPrHead head{};
        head.blank_nesting = static_cast<std::int8_t>(c.blank);
        // 99 is no valid result, so an output the classifier forgot to set is noticed.
        std::uint8_t nest = 99, type = 99, rect = 99;
        NsClassifyMachine(nest, type, rect, config, head,
                          machine(c.model, c.controller, c.typeLetter));
        // The nest type is passed on from the configuration unchanged.
        EXPECT_EQ(nest, c.nestType);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(rect, c.rect);
    }
    EXPECT_TRUE(sink.records().empty());
}

// The same two files are classified twice, first through the current machine and then by the
// probe, which reads them itself. Both ways have to agree.
TEST_F(MachineKindTest, CurrentMachineAndProbeClassifyTheSameFiles) {
    writeCorvelList();
    NsSetupRecord setup{};
    setup.nest_type = 1;
    // Replaces the configuration from SetUp, so that nest type 1 can be told from the default of
    // 0.
    configure(setup);
    MachineDesc desc;
    desc.model = "CRV2510";
    fixtures::writeNstPr(inst, NsNstPrHead{}, desc);
    ASSERT_EQ(NsReadCurMachine(), 1);
    NsGetCurMachineKind();
    EXPECT_EQ(NsCurNestType(), 1);
    EXPECT_EQ(NsCurMachineType(), 1);
    EXPECT_EQ(NsCurRectKind(), 0);

    NsResetLibraryState(); // the probe needs no library state
    // Zeros from the start, so the two ones expected below must come from the probe.
    std::uint8_t nest = 0, type = 0, rect = 0;
    ASSERT_EQ(NsProbeMachineKind(nest, type, rect), 1);
    EXPECT_EQ(nest, 1);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(rect, 0);
    EXPECT_TRUE(sink.records().empty());
}

// The probe reports on stderr and not through the message sink, which must stay empty.
TEST_F(MachineKindTest, ProbeReportsWhatItCannotRead) {
    MachineDesc desc;
    struct Case {
        const char* what;
        std::string setup; // bytes of nstsetup.dat, or none
        std::string nstPr; // bytes of NST.PR, or none
        const char* message;
    };
    // The configuration takes 256 bytes, so the 255 bytes of the second case are one too few.
    const std::string setup(256, '\0');
    const std::string nstPr = fixtures::nstPrBytes(NsNstPrHead{}, desc);
    // Each case damages one file and leaves the other good, so the message must name the damaged
    // one. 64 + 433 ends one byte before the end of the machine record.
    const Case cases[] = {
        {"no configuration", "", nstPr, "nstsetup.dat file open error: No such file or directory"},
        {"short configuration", setup.substr(0, 255), nstPr,
         "nstsetup.dat file read error: No data available"},
        {"no machine file", setup, "", "nst.pr file open error: No such file or directory"},
        {"short machine file", setup, nstPr.substr(0, 64 + 433),
         "nst.pr file read error: No data available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(inst.host(dataFile("NSTSETUP.DAT")));
        std::filesystem::remove(inst.host(dataFile("NST.PR")));
        // An empty string means that the file is not created at all, which is different from an
        // empty file.
        if (!c.setup.empty())
            inst.writeFile(dataFile("NSTSETUP.DAT"), c.setup);
        if (!c.nstPr.empty())
            inst.writeFile(dataFile("NST.PR"), c.nstPr);
        std::uint8_t nest = 0, type = 0, rect = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(NsProbeMachineKind(nest, type, rect), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }

    // Without the FMS_DATA setting: 0 and nothing said.
    nstsettings::remove(nstsettings::Layer::Machine, "File Path", "FMS_DATA");
    // The setting is removed from both layers, since a value left in either could still be found.
    nstsettings::remove(nstsettings::Layer::User, "File Path", "FMS_DATA");
    std::uint8_t nest = 0, type = 0, rect = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(NsProbeMachineKind(nest, type, rect), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(sink.records().empty());
}

// Covers both line endings, "\r\n" in the Kalder list and "\n" in the QY list. The entries are in
// lower case and the names asked for in capitals, so the match must ignore case.
TEST_F(MachineKindTest, FamilyListsMatchNamesBetweenTheirMarkerLines) {
    writeList("Kalder_list.dat", "VESK0001\r\n" // before the start line: never a member
                                 "*KALDER MACHINE LIST\r\n"
                                 "/VESK0002 commented out\r\n"
                                 "vesk1000*Kalder 1000 with a comment\r\n"
                                 "LORKA3\r\n"
                                 "*END KALDER MACHINE LIST\r\n"
                                 "VESK0003\r\n");
    // The same entry as in the Kalder list, so a different answer can only come from the different
    // rule for the length.
    writeList("QY_list.dat", "*QY MACHINE LIST\n"
                             "vesk1000*Kalder 1000 with a comment\n"
                             "*END QY MACHINE LIST\n");
    struct Case {
        int (*member)(const char*, int);
        const char* name;
        int length;
        int expected;
    };
    // For Kalder, "vesk1000*" is compared over the 8 characters before the "*", whatever length is
    // passed. "LORKA3" has no "*": over 5 characters "LORKA" matches, over 8 it does not. For QY
    // the passed length counts: VESK1234 matches over 4 characters, and VESK1000 fails over 9
    // because the entry's ninth character is "*".
    const Case cases[] = {
        {NsIsKalderMachine, "VESK1000", 8, 1},
        {NsIsKalderMachine, "VESK1000", 4, 1}, // the "*" decides the length compared
        {NsIsKalderMachine, "VESK10", 8, 0},
        {NsIsKalderMachine, "LORKA3", 8, 1},
        {NsIsKalderMachine, "LORKA", 5, 1}, // no "*": the caller's length
        {NsIsKalderMachine, "LORKA", 8, 0},
        {NsIsKalderMachine, "VESK0001", 8, 0},
        {NsIsKalderMachine, "VESK0002", 8, 0},
        {NsIsKalderMachine, "VESK0003", 8, 0},
        {NsIsQyMachine, "VESK1234", 4, 1}, // the QY list compares the caller's length
        {NsIsQyMachine, "VESK1000", 8, 1},
        {NsIsQyMachine, "VESK1000", 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " over " + std::to_string(c.length));
        EXPECT_EQ(c.member(c.name, c.length), c.expected);
    }
    // An 8-character field without a NUL is read as 8 characters.
    const _machine m = machine("LORKA3");
    // Exactly filled and without a terminator, as a full name field in a record can be; a reader
    // that looked for a NUL would run past the end.
    char field[8];
    std::memcpy(field, "VESK1000", 8);
    EXPECT_EQ(NsIsKalderMachine(field, 8), 1);
    EXPECT_EQ(NsIsKalderMachine(m.model, 8), 1);
    EXPECT_TRUE(sink.records().empty());
}

// A list that cannot be read counts as "not a member", but unlike a plain no it leaves a message.
TEST_F(MachineKindTest, FamilyListThatCannotBeFound) {
    EXPECT_EQ(NsIsCorvelMachine("CRV2510", 8), 0);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.records()[0].message.text,
              "Fail to open file for reading\n" + inst.folder("FMS_BIN") + "Corvel_list.dat");
    sink.clear();
    // With the folder setting gone no path can be formed, so the message names the setting instead
    // of a file.
    nstsettings::remove(nstsettings::Layer::Machine, "File Path", "FMS_BIN");
    EXPECT_EQ(NsIsQyMachine("CRV2510", 8), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Cannot find FMS_BIN in registry"});
}

TEST_F(MachineKindTest, NameEndsWithLAndReservedTools) {
    struct Case {
        const char* name;
        bool expected;
    };
    // The name ends at the first blank or NUL, or after 8 characters. "ABL X" therefore ends with
    // L, "AB LX" ends with B, and " L" is an empty name.
    const Case cases[] = {
        {"CRV245L ", true}, {"CRVL", true}, {"ABL X", true},    {"AB LX", false},
        {"", false},        {" L", false},  {"ABCDEFGL", true}, {"ABCDEFL", true},
    };
    for (const Case& c : cases) {
        // The field is zeroed and only the characters are copied, so shorter names are NUL-padded
        // while "ABCDEFGL" fills all 8 bytes and has no terminator.
        char field[8] = {};
        std::memcpy(field, c.name, std::strlen(c.name));
        EXPECT_EQ(NsNameEndsWithL(field), c.expected) << '"' << c.name << '"';
    }
    _machine m{};
    m.reserved_tools = 'Y';
    // Numbers from 900 are reserved, but only on a machine whose flag is "Y"; with "N" even 950 is
    // an ordinary tool.
    EXPECT_TRUE(sIsReservedToolNo(900, m));
    EXPECT_FALSE(sIsReservedToolNo(899, m));
    m.reserved_tools = 'N';
    EXPECT_FALSE(sIsReservedToolNo(950, m));
}
