// The turret generator's program split, in the process: a main program that cannot be copied back
// over the NC text ends the run with the text of the copy the turret program names.
#include "ncgen/core/split.h"
#include "ncgen/core/tests/genfixture.h"
#include "ncgen/turretgen/turretrun.h"
#include "platform/textfile/textfile.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <filesystem>

namespace {

class TurretSplit : public gentest::GenTest {
  protected:
    void SetUp() override {
        GenTest::SetUp();
        job().variant = &turretGenVariant();
        job().jobBase = "P01";
        inst.setMachine("File Path", "Save Punch KTV9R_PMET", "C:\\PMET\\");
        inst.writeFile("C:\\PMET\\KEEP", "");
    }
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

// The NC text's name is taken by a folder when the main program is copied back: "Cannot
// execute" with "copy <scratch file> <NC text>" (the copy is made by the file API).
TEST_F(TurretSplit, MainProgramThatCannotBeCopiedBack) {
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "N" + std::to_string(i + 1) + std::string(45, 'X') + "\n";
    inst.writeFile("C:\\JOBS\\TEXT.GCD", text);
    std::filesystem::create_directory(inst.host("C:\\JOBS") + "/P01.GCD");
    FILE* file = textfile::open("C:\\JOBS\\TEXT.GCD", "rt");
    ASSERT_NE(file, nullptr);
    const int pieces = nc_count_pieces(file, "C:\\JOBS\\P01.GCD");
    ASSERT_GT(pieces, 1);
    sink.clear();
    try {
        nc_split_pieces(file, "C:\\JOBS\\P01.GCD", pieces);
        ADD_FAILURE() << "no error";
    } catch (const GenExit& e) {
        EXPECT_EQ(e.code, 3);
    }
    std::fclose(file);
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().back(), "Cannot execute\ncopy C:\\PMET\\TTBREAK.GCD C:\\JOBS\\P01.GCD");
}

} // namespace
