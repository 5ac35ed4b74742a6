// The other stacks' rectangles: every record of the listed SY2 files, the count written over the
// first five digits, files with nothing to pick up, and the delete.
#include "stackedit/conv/tests/stackconvfixture.h"

namespace stackconvtest {
namespace {

// Each test writes SY2 files and a list naming them, passes the list's path to
// StackConv_MakeOtherStackRect and reads the rectangle file back from the temporary folder. Both
// helpers write through the fixture's installation.
class StackConvOtherRect : public StackConvFixture {
  protected:
    std::string rectPath() const { return temp("STACKCONV_OtherStackRect.dat"); }
    // An SY2 file of n records at spots (100 i, 50 i) of 10 i by 20 i.
    std::string stackFile(const std::string& name, int n, int tk = 1) const {
        std::vector<Sy2Section> parts;
        // Every value grows with the record number, so a swapped field or record shows in the
        // output: record 2 has its spot at 200, 100 and measures 20 by 41.
        for (int i = 1; i <= n; ++i) {
            Sy2PartValues v;
            v.cflg = i % 2; // picked up or not, every record counts
            v.ax = 100 * i;
            v.ay = 50 * i;
            v.sizeX = 10 * i;
            v.sizeY = 20.5 * i;
            parts.push_back(fixtures::sy2Part(i, v));
        }
        return writeSy2(fixtures::sy2Text(fixtures::sy2Header(tk, n), parts), name);
    }
    // The file name is fixed, so a second call replaces the list of the first.
    std::string writeList(const std::string& text) const {
        const std::string path = temp("STACKCONV_OtherSY2List.dat");
        inst.writeFile(path, text);
        return path;
    }
};

TEST_F(StackConvOtherRect, EveryRecordOfTheListedFilesGivesARectangle) {
    // C.SY2 has four records but TK 0 in its header, and none of them may reach the output.
    const std::string a = stackFile("A.SY2", 3), b = stackFile("B.SY2", 2), none = stackFile("C.SY2", 4, 0);
    // CR LF lines; the last path without a line end keeps its last character.
    const std::string list = writeList("00003\r\n" + a + "\r\n" + none + "\r\n" + b);
    ASSERT_EQ(StackConv_MakeOtherStackRect(list.c_str(), 1, 0), 1);
    EXPECT_TRUE(sink.texts().empty());
    // The count is 3 + 2 = 5. The rectangles follow the order of the list and then of the records,
    // and B's two stay although they equal A's first two.
    EXPECT_EQ(lines(rectPath()), (std::vector<std::string>{"00005", "100.000,50.000,10.000,20.500",
                                                           "200.000,100.000,20.000,41.000",
                                                           "300.000,150.000,30.000,61.500",
                                                           "100.000,50.000,10.000,20.500",
                                                           "200.000,100.000,20.000,41.000"}));
}

TEST_F(StackConvOtherRect, AnEmptyListWritesACountOfZeroAndCreateZeroDeletes) {
    const std::string list = writeList("00000\r\n");
    ASSERT_EQ(StackConv_MakeOtherStackRect(list.c_str(), 1, 0), 1);
    EXPECT_EQ(inst.readFile(rectPath()), "00000\r\n");

    // With 0 as the second argument the call deletes the file that the call above wrote, so the
    // order of these calls matters.
    ASSERT_EQ(StackConv_MakeOtherStackRect("", 0, 0), 1);
    EXPECT_FALSE(inst.fileExists(rectPath()));
    // Nothing to delete counts as deleted.
    EXPECT_EQ(StackConv_MakeOtherStackRect("", 0, 0), 1);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(StackConvOtherRect, TheFirstFailureEndsTheCall) {
    const std::string a = stackFile("A.SY2", 2);
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> messages;
    };
    // The path is needed before any list is written, because the expected messages of one case
    // contain it.
    const std::string listPath = temp("STACKCONV_OtherSY2List.dat");
    Sy2Section broken = fixtures::sy2Part(1, Sy2PartValues());
    broken.remove("AX");
    const std::string b =
        writeSy2(fixtures::sy2Text(fixtures::sy2Header(1, 1), {broken}), "BROKEN.SY2");
    // The good file A comes first in the first two cases, so the failure is met after a file that
    // can be read. The second case promises three paths and holds one.
    const Case cases[] = {
        {"a missing SY2 file",
         "2\n" + a + "\nC:\\KTV9R\\OUT\\NONE.SY2\n",
         {"MakeOtherStackRect - Fail to open SY2 for reading\nC:\\KTV9R\\OUT\\NONE.SY2"}},
        {"a count above the paths",
         "3\n" + a + "\n",
         {"MakeOtherStackRect - Fail to read SY2 list\n" + listPath}},
        {"a record without its spot",
         "1\n" + b + "\n",
         {"Some data is missing in a PD block in SY2.", "Fail to load data from SY2 file\n" + b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sink collects over the whole test. Without clearing it, the messages of one case
        // would be compared with the next.
        sink.clear();
        writeList(c.list);
        EXPECT_EQ(StackConv_MakeOtherStackRect(listPath.c_str(), 1, 0), 0);
        EXPECT_EQ(sink.texts(), c.messages);
    }
    // Here the list itself cannot be opened, and the message names the list instead of an SY2
    // file.
    sink.clear();
    EXPECT_EQ(StackConv_MakeOtherStackRect("C:\\KTV9R\\NOLIST.dat", 1, 0), 0);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "MakeOtherStackRect - Fail to open SY2 list for reading\n"
                                "C:\\KTV9R\\NOLIST.dat"}));
}

} // namespace
} // namespace stackconvtest
