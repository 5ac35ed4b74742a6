// Program splitting: the piece names, the count of pieces and the split of an NC text file into
// the main program and its pieces, cut only where a line ends, and its failures.
#include "ncgen/core/split.h"
#include "ncgen/core/tests/genfixture.h"
#include "platform/textfile/textfile.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <filesystem>

namespace {

using gentest::GenTest;

class SplitTest : public GenTest {
  protected:
    void SetUp() override {
        GenTest::SetUp();
        job().jobBase = "P01";
        inst.setMachine("File Path", "Save Punch KTV9R_PMET", "C:\\PMET\\");
        inst.writeFile("C:\\PMET\\KEEP", "");
    }
    // Lines of `width` characters with their line end: "N<number>" padded with 'X'.
    static std::string lines(int count, int width, int first = 1) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            std::string line = "N" + std::to_string(first + i);
            line.resize(width - 1, 'X');
            text += line + "\n";
        }
        return text;
    }
    // Splits an NC text written as `text` (LF line ends, written in text mode) at C:\JOBS\<name>.
    void split(const std::string& name, const std::string& text) {
        path = "C:\\JOBS\\" + name;
        inst.writeFile("C:\\JOBS\\KEEP", "");
        FILE* file = textfile::open(path, "wt");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        nc_split(path);
    }
    // A file's text with its line ends as LF.
    std::string read(const std::string& winPath) {
        std::string bytes = inst.readFile(winPath);
        std::string out;
        for (char c : bytes)
            if (c != '\r')
                out += c;
        return out;
    }
    // The NC text's folder.
    std::vector<std::string> jobFiles() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(inst.host("C:\\JOBS")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    std::string path;
};

TEST_F(SplitTest, PieceNames) {
    struct Case {
        const char* text;
        int piece;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\JOBS\\P01.GCD", 1, "P011"},
        {"C:\\JOBS\\P01.GCD", 2, "P012"},
        {"C:\\JOBS\\ABCDEFG1.GCD", 2, "ABCDEFGB"},
        {"C:\\JOBS\\NEST0005.GCD", 12, "NEST00A2"},
        {"C:\\JOBS\\PANEL7.GCD", 12, "PANEL712"},
        {"C:\\JOBS\\SHEET123.GCD", 4, "SHEET12D"},
        {"C:\\JOBS\\SHEETABC.GCD", 4, "SHEETAB4"},
        {"C:\\JOBS\\SHEET120.GCD", 3, "SHEET12C"},
        {"C:\\JOBS\\SHEET12A.GCD", 10, "SHEET1A0"},
        {"C:\\JOBS\\SHEETX0Z.GCD", 10, "SHEETXA0"},
        {"C:\\JOBS\\LONGNAME99.GCD", 1, "LONGNAM1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.piece));
        std::string name;
        EXPECT_EQ(nc_piece_name(c.text, c.piece, name),
                  std::string("C:\\JOBS\\") + c.name + ".GCD");
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(SplitTest, PieceCount) {
    struct Case {
        const char* what;
        std::string text;
        int pieces;
    };
    const Case cases[] = {
        {"8100 bytes stay whole", lines(162, 50), 1},
        {"8150 bytes are one piece too many", lines(163, 50), 2},
        {"500 lines of 40 characters", lines(499, 40) + "G50" + std::string(36, 'X') + "\n", 3},
        {"an empty text", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.writeFile("C:\\JOBS\\COUNT.GCD", c.text);
        FILE* file = textfile::open("C:\\JOBS\\COUNT.GCD", "rt");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(nc_count_pieces(file, "C:\\JOBS\\COUNT.GCD"), c.pieces);
        // Rewound for the split.
        EXPECT_EQ(std::ftell(file), 0);
        std::fclose(file);
    }
}

TEST_F(SplitTest, MainProgramCallsThePieces) {
    // 400 lines of 50 characters, the last one "G50": three pieces; the main program's count
    // starts at 14 x 3 and keeps lines 1-162.
    const std::string g50 = "G50" + std::string(46, 'X') + "\n";
    split("P01.GCD", lines(399, 50) + g50);
    EXPECT_EQ(read("C:\\JOBS\\P01.GCD"), lines(162, 50) + "M96PP011\nM96PP012\n" + g50);
    EXPECT_EQ(read("C:\\JOBS\\P011.GCD"), lines(162, 50, 163) + "M97\n");
    EXPECT_EQ(read("C:\\JOBS\\P012.GCD"), lines(75, 50, 325) + "M97\n");
    // The scratch file stays behind with the main program; CR LF line ends everywhere.
    EXPECT_EQ(inst.readFile("C:\\PMET\\TTBREAK.GCD"), inst.readFile("C:\\JOBS\\P01.GCD"));
    EXPECT_NE(inst.readFile("C:\\JOBS\\P011.GCD").find("\r\nM97\r\n"), std::string::npos);
}

TEST_F(SplitTest, ReturnLines) {
    // 8100 bytes in pieces of one line each would fit the main program; a "G10" while the main
    // program is the output starts no piece; a "G50" in a piece ends it.
    const std::string big = lines(170, 50);
    split("P01.GCD", "G10\n" + big + "G50\n" + "N9\n");
    const std::string main = read("C:\\JOBS\\P01.GCD");
    EXPECT_EQ(main.substr(0, 4), "G10\n");
    EXPECT_NE(main.find("M96PP011\nG50\nN9\n"), std::string::npos) << main;
    EXPECT_EQ(read("C:\\JOBS\\P011.GCD").substr(read("C:\\JOBS\\P011.GCD").size() - 4), "M97\n");
}

TEST_F(SplitTest, LongLinesAreNeverCut) {
    // Lines of 120 characters: a piece begins only where a line begins, and every line of the
    // pieces is whole.
    split("P01.GCD", lines(150, 120));
    for (const char* name : {"C:\\JOBS\\P01.GCD", "C:\\JOBS\\P011.GCD", "C:\\JOBS\\P012.GCD"}) {
        SCOPED_TRACE(name);
        const std::string text = read(name);
        for (std::string_view l : textfile::splitLines(text))
            EXPECT_TRUE(l.size() == 119 || l.rfind("M96P", 0) == 0 || l == "M97") << l;
        EXPECT_LE(static_cast<long>(text.size()), kPieceLimit);
    }
}

TEST_F(SplitTest, TextThatFitsIsLeftAlone) {
    split("P01.GCD", lines(162, 50));
    EXPECT_EQ(read("C:\\JOBS\\P01.GCD"), lines(162, 50));
    EXPECT_EQ(jobFiles(), (std::vector<std::string>{"KEEP", "P01.GCD"}));
    EXPECT_FALSE(inst.fileExists("C:\\PMET\\TTBREAK.GCD"));
}

TEST_F(SplitTest, FailuresEndTheRun) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        const char* message; // its beginning
    };
    const Case cases[] = {
        {"no scratch folder",
         [&] { inst.setMachine("File Path", "Save Punch KTV9R_PMET", "C:\\NOWHERE\\"); },
         "Open error C:\\NOWHERE\\TTBREAK.GCD \nNo such file or directory"},
        {"a piece that cannot be made (a folder of its name)",
         [&] {
             inst.writeFile("C:\\JOBS\\KEEP", "");
             std::filesystem::create_directory(inst.host("C:\\JOBS") + "/P011.GCD");
         },
         "Can't open P011 \nIs a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(inst.host("C:\\JOBS"));
        c.setup();
        sink.clear();
        try {
            split("P01.GCD", lines(400, 50));
            ADD_FAILURE() << "no error";
        } catch (const GenExit& e) {
            EXPECT_EQ(e.code, 3);
        }
        ASSERT_FALSE(sink.texts().empty());
        EXPECT_EQ(sink.texts().back().rfind(c.message, 0), 0u) << sink.texts().back();
        // The NC text keeps its content.
        EXPECT_EQ(read("C:\\JOBS\\P01.GCD"), lines(400, 50));
        inst.setMachine("File Path", "Save Punch KTV9R_PMET", "C:\\PMET\\");
    }
    sink.clear();
    try {
        nc_split("C:\\JOBS\\NONE.GCD");
        ADD_FAILURE() << "no error";
    } catch (const GenExit&) {
    }
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().back(), "Can't open C:\\JOBS\\NONE.GCD \nNo such file or directory");
}

} // namespace
