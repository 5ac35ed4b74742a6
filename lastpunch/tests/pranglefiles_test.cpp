// The angle work files: a sectioned program split into the four work programs with their tool and
// special-tool files, the merge back into one program, and the scans of a program's marks.
#include "lastpunch/tests/prfixture.h"

namespace {

using prtest::kInp;

class PartReleaseDocAngleFiles : public prtest::PartReleaseTest {
  protected:
    void SetUp() override {
        PartReleaseTest::SetUp();
        startAs(5);
    }
    std::string section(int index, const std::string& lines) const {
        return std::string(AngleMarker(index)) + "\n" + lines;
    }
};

TEST_F(PartReleaseDocAngleFiles, SplitSendsEachSectionToItsWorkFileAndDropsTheTextBefore) {
    const std::string source = std::string(kInp) + "SECT.GCD";
    write(source, "(HEAD BEFORE THE FIRST MARKER)\n" +
                      section(1, "\nG92X240.Y80.\nX1.Y1.T106\nG50\n") +
                      section(2, "\nG92X80.Y240.\n(KZ_PARTRELEASE_T 106)\nG50\n") +
                      section(3, "\nG92X240.Y80.\nG50\n") + section(4, "\nG92X80.Y240.\nG50\n"));
    write(std::string(kInp) + "SECT.GMT", read(std::string(kInp) + "LINK-E.GMT"));
    // Left by an earlier program: none of them may stand for this one's.
    write(work(2).substr(0, work(2).size() - 3) + "gsp", "stale");
    write(std::string(prtest::kTemp) + "_0x.gcd", "stale");

    ASSERT_TRUE(SplitAngleSections(source));
    EXPECT_EQ(text(work(1)), "\nG92X240.Y80.\nX1.Y1.T106\nG50\n");
    EXPECT_EQ(text(work(2)), "\nG92X80.Y240.\n(KZ_PARTRELEASE_T 106)\nG50\n");
    EXPECT_EQ(text(work(4)), "\nG92X80.Y240.\nG50\n");
    const ProcessState& st = CurrentProcessState();
    EXPECT_FALSE(st.angleHasBlock[0]);
    EXPECT_TRUE(st.angleHasBlock[1]);
    EXPECT_EQ(st.angleIndex, 0);
    for (int k = 1; k <= 4; ++k) {
        const std::string w = work(k);
        EXPECT_TRUE(exists(w.substr(0, w.size() - 3) + "gmt")) << k;
        // The source has no special-tool file: none of the work ones stays.
        EXPECT_FALSE(exists(w.substr(0, w.size() - 3) + "gsp")) << k;
    }
    EXPECT_FALSE(exists(std::string(prtest::kTemp) + "_0x.gcd"));
    // The 0-degree tool file is the source's; the others have their tools turned.
    EXPECT_EQ(read(std::string(prtest::kTemp) + "_0.gmt"), read(std::string(kInp) + "SECT.GMT"));

    // With a special-tool file, all four get a copy.
    write(std::string(kInp) + "SECT.GSP", "special tools");
    ASSERT_TRUE(SplitAngleSections(source));
    EXPECT_EQ(read(std::string(prtest::kTemp) + "_270.gsp"), "special tools");
}

TEST_F(PartReleaseDocAngleFiles,
       ASplitOrCreationThatCannotCopyItsToolFileFailsAndLeavesNoStaleOne) {
    const std::string source = std::string(kInp) + "NOGMT.GCD";
    write(source, section(1, "\nG50\n") + section(2, "\nG50\n") + section(3, "\nG50\n") +
                      section(4, "\nG50\n"));
    write(std::string(prtest::kTemp) + "_90.gmt", "stale tool file");
    EXPECT_FALSE(SplitAngleSections(source));
    EXPECT_FALSE(exists(std::string(prtest::kTemp) + "_90.gmt"));
    // A source path without a "." is neither split nor created.
    write("C:\\KTV9R\\INP\\NODOT", read(source));
    EXPECT_FALSE(SplitAngleSections("C:\\KTV9R\\INP\\NODOT"));
    EXPECT_FALSE(CreateAngleFiles("C:\\KTV9R\\INP\\NODOT"));
}

TEST_F(PartReleaseDocAngleFiles, MergeThenSplitGivesTheSameFourWorkFiles) {
    const std::string files[4] = {
        "\nG92X240.Y80.\nX40.Y40.T203\nG50\n", // fresh: an empty first line
        "G92X80.Y240.\nX40.Y40.T203\nG50\n",   // a first line that is not empty
        "X\nG92X240.Y80.\nG50\n",              // a short first line
        "\nG92X80.Y240.\nX40.Y40.T203\nG50",   // no line end at the end
    };
    for (int k = 1; k <= 4; ++k)
        write(work(k), files[k - 1]);
    const std::string target = std::string(kInp) + "MERGED.GCD";
    write(std::string(kInp) + "MERGED.GMT", read(std::string(kInp) + "LINK-E.GMT"));
    ASSERT_TRUE(MergeAngleFiles(target));
    EXPECT_EQ(text(target), "(---[angle 0]---)\n\nG92X240.Y80.\nX40.Y40.T203\nG50\n"
                            "(---[angle 90]---)\nG92X80.Y240.\nX40.Y40.T203\nG50\n"
                            "(---[angle 180]---)\nX\nG92X240.Y80.\nG50\n"
                            "(---[angle 270]---)\n\nG92X80.Y240.\nX40.Y40.T203\nG50\n");
    EXPECT_TRUE(ReadKzAngleSections(target));
    ASSERT_TRUE(SplitAngleSections(target));
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(text(work(k)), files[k - 1]) << k;
    EXPECT_EQ(text(work(4)), files[3] + "\n");
}

TEST_F(PartReleaseDocAngleFiles, AHitLineRepeatedLaterWithItsMarkIsMergedOnce) {
    const std::string marked = "\nG92X240.Y80.\nX140.000Y40.000T106\nX160.000Y40.000T106\n"
                               "(A COMMENT)\nX140.000Y40.000T106(LAST)\nG50\n";
    write(work(1), marked);
    EXPECT_EQ(FindReleaseHitDuplicate(work(1)), 2);
    for (int k = 2; k <= 4; ++k)
        write(work(k), "\nG50\n");
    EXPECT_EQ(FindReleaseHitDuplicate(work(2)), -1);
    const std::string target = std::string(kInp) + "MARKED.GCD";
    ASSERT_TRUE(MergeAngleFiles(target));
    const std::string merged = text(target);
    EXPECT_EQ(merged.find("X140.000Y40.000T106\n"), std::string::npos) << merged;
    EXPECT_NE(merged.find("X160.000Y40.000T106\n(A COMMENT)\nX140.000Y40.000T106(LAST)\n"),
              std::string::npos)
        << merged;

    // Device type 7 keeps one program without sections.
    CurrentProcessState().deviceType = 7;
    ASSERT_TRUE(MergeAngleFiles(target));
    EXPECT_EQ(text(target), marked);
}

TEST_F(PartReleaseDocAngleFiles, TheMarkScansAndTheirReadError) {
    const std::string a = std::string(kInp) + "A.GCD";
    write(a, "G92X1.Y1.\nX1.Y1.T1(LAST)\n(KZ_PARTRELEASE_T 1)\n");
    const std::string b = std::string(kInp) + "B.GCD";
    write(b, "G92X1.Y1.\nX1.Y1.T1\n");
    EXPECT_TRUE(HasLastMark(a));
    EXPECT_TRUE(HasPartRemovalLine(a));
    EXPECT_FALSE(HasLastMark(b));
    EXPECT_FALSE(HasPartRemovalLine(b));
    EXPECT_TRUE(sink->records().empty());
    EXPECT_FALSE(HasLastMark("C:\\KTV9R\\INP\\MISSING.GCD"));
    EXPECT_EQ(shown().back(), "File Open Error (Read) : \nC:\\KTV9R\\INP\\MISSING.GCD ");
}

} // namespace
