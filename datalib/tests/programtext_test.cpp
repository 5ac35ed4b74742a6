// Tests of the scans of a part program's last-hit sections (ReadKzAngleSections,
// HasKzReleaseBlock2).
#include "datalib/tests/fixture.h"

using datalibtest::DataLibTest;

namespace {

// Runs both scans over the same small programs, written one after another to a single file, and
// checks that they answer independently and report nothing for a readable file. A missing file is
// tried last, because the message sink must still be empty after the table.
class ProgramTextTest : public DataLibTest {};

TEST_F(ProgramTextTest, FindsTheFourAngleSectionsAndTheReleaseBlock) {
    const std::string file = inst.folder("FMS_INP") + "\\P.GCD";
    const std::string all = "(---[angle 0]---)\nG90X1.\nN1(---[angle 90]---)\nX2.\n"
                            "(---[angle 180]---)X3.\n(---[angle 270]---)\n";
    // The first read takes the 250 X and "(KZ_", the next one starts at "PARTRELEASE_A)", so
    // neither piece holds the whole marker.
    const std::string longLine = std::string(250, 'X') + "(KZ_PARTRELEASE_A)\n";
    struct Case {
        const char* what;
        std::string text;
        bool sections;
        bool release;
    };
    const Case cases[] = {
        {"four markers, anywhere in a line", all, true, false},
        {"three markers", "(---[angle 0]---)\n(---[angle 90]---)\n(---[angle 180]---)\n", false,
         false},
        {"release block on its line", "G90\n(KZ_PARTRELEASE_B)\n", false, true},
        {"markers and release block", all + "(KZ_PARTRELEASE_C=1)\n", true, true},
        {"release marker split by the 254-character read", longLine, false, false},
        {"empty program", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.writeFile(file, c.text);
        EXPECT_EQ(ReadKzAngleSections(file), c.sections);
        EXPECT_EQ(HasKzReleaseBlock2(file), c.release);
    }
    // An absent marker or an empty program is a plain false, not an error.
    EXPECT_TRUE(sink.records().empty());

    const std::string missing = inst.folder("FMS_INP") + "\\NONE.GCD";
    EXPECT_FALSE(ReadKzAngleSections(missing));
    EXPECT_FALSE(HasKzReleaseBlock2(missing));
    // Each scan opens the file itself, hence the same message twice.
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"File Open Error (Read) : \n" + missing + " ",
                                        "File Open Error (Read) : \n" + missing + " "}));
}

} // namespace
