// Tests of the text and binary open modes and of atomic file replacement.
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdio_ext.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A temporary folder mapped as C:.
class TextfileTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/nsttfXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        savedMap_ = winpath::driveMap();
        winpath::setDriveMap({{'C', root_}, {'Z', "/"}});
    }

    void TearDown() override {
        winpath::setDriveMap(savedMap_);
        std::system(("rm -rf '" + root_ + "'").c_str());
    }

    void writeHost(const std::string& name, const std::string& bytes) {
        std::ofstream out(root_ + "/" + name, std::ios::binary);
        out << bytes;
    }

    std::string readHost(const std::string& name) {
        std::ifstream in(root_ + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The names in the host root, or in its folder `sub`.
    std::vector<std::string> hostNames(const std::string& sub = "") {
        std::vector<std::string> names;
        DIR* dir = opendir((sub.empty() ? root_ : root_ + "/" + sub).c_str());
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Removes the staged copies of `name` in the host folder `sub` ("" for the root), so that
    // putting that file in place fails.
    void dropStagedCopies(const std::string& sub, const std::string& name) {
        const std::string folder = sub.empty() ? root_ : root_ + "/" + sub;
        DIR* dir = opendir(folder.c_str());
        while (dirent* e = readdir(dir))
            if (std::string(e->d_name).rfind("." + name + ".", 0) == 0)
                unlink((folder + "/" + e->d_name).c_str());
        closedir(dir);
    }

    // Everything a stream gives from its current position, read with fread.
    static std::string readRest(FILE* file) {
        std::string out;
        char buffer[1000];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            out.append(buffer, n);
        return out;
    }

    std::string root_;
    winpath::DriveMap savedMap_;
};

TEST_F(TextfileTest, WritingTranslatesLineEndsInTextModeOnly) {
    struct Row {
        const char* mode;
        std::string written;
        std::string onDisk;
    };
    const Row rows[] = {
        {"w", "A\nB\n", "A\r\nB\r\n"},  {"wt", "A\nB\n", "A\r\nB\r\n"},
        {"w", "\r\n", "\r\r\n"}, // as the original run-time: CR CR LF
        {"w", "\n\n", "\r\n\r\n"},      {"w", "no end", "no end"},
        {"wb", "A\nB\r\n", "A\nB\r\n"}, {"w+b", "\r\n\n", "\r\n\n"},
    };
    for (const auto& row : rows) {
        FILE* file = textfile::open("C:\\OUT.TXT", row.mode);
        ASSERT_NE(file, nullptr) << row.mode;
        EXPECT_EQ(std::fwrite(row.written.data(), 1, row.written.size(), file), row.written.size());
        EXPECT_EQ(std::ftell(file), static_cast<long>(row.onDisk.size())) << row.mode;
        // After fflush another reader sees every byte.
        ASSERT_EQ(std::fflush(file), 0);
        EXPECT_EQ(readHost("OUT.TXT"), row.onDisk) << row.mode;
        ASSERT_EQ(std::fclose(file), 0);
    }
}

TEST_F(TextfileTest, ReadingTranslatesCrLfInTextModeOnly) {
    struct Row {
        std::string onDisk;
        const char* mode;
        std::string read;
    };
    const Row rows[] = {
        {"A\r\nB\r\n", "r", "A\nB\n"},
        {"A\r\nB\r\n", "rt", "A\nB\n"},
        {"A\rB\r", "r", "A\rB\r"}, // a lone CR is kept, also at the end of the file
        {"A\r\r\n", "r", "A\r\n"},
        {"\r\n\r\n", "r", "\n\n"},
        {"A\nB", "r", "A\nB"},
        {"A\r\nB\r\n", "rb", "A\r\nB\r\n"},
        {"A\r\nB\r\n", "r+b", "A\r\nB\r\n"},
    };
    for (const auto& row : rows) {
        writeHost("IN.TXT", row.onDisk);
        FILE* file = textfile::open("c:\\in.txt", row.mode);
        ASSERT_NE(file, nullptr) << row.mode;
        EXPECT_EQ(readRest(file), row.read) << row.mode;
        EXPECT_EQ(std::ftell(file), static_cast<long>(row.onDisk.size())) << row.mode;
        std::fclose(file);

        // The same one character at a time.
        file = textfile::open("c:\\in.txt", row.mode);
        std::string chars;
        for (int c; (c = std::fgetc(file)) != EOF;)
            chars.push_back(static_cast<char>(c));
        EXPECT_EQ(chars, row.read) << row.mode;
        std::fclose(file);
    }
}

TEST_F(TextfileTest, CrLfAcrossAReadBufferBoundaryIsJoined) {
    // Put the CR on the last byte of common buffer sizes, so that the LF comes with the next read.
    for (std::size_t at : {511u, 4095u, 4096u, 8191u, 8192u, 16383u}) {
        std::string body(at, 'x');
        writeHost("BIG.TXT", body + "\r\ny\r" + "z");
        FILE* file = textfile::open("C:\\BIG.TXT", "r");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(readRest(file), body + "\ny\rz") << at;
        std::fclose(file);

        writeHost("BIG.TXT", body + "\rz");
        file = textfile::open("C:\\BIG.TXT", "r");
        EXPECT_EQ(readRest(file), body + "\rz") << at;
        std::fclose(file);
    }
}

TEST_F(TextfileTest, ATextStreamIsBufferedOnlyWhenItsCallerAsks) {
    // Longer than any buffer involved, with CR LF pairs across their edges.
    std::string text, onDisk;
    for (int i = 0; i < 3000; ++i) {
        const std::string line = "X" + std::to_string(i) + "Y" + std::to_string(i * 7);
        text += line + "\n";
        onDisk += line + "\r\n";
    }
    writeHost("IN.TXT", onDisk);
    static char ownBuffer[4096];
    struct Row {
        const char* what;
        char* buffer;    // the caller's buffer, or none
        int setvbufMode; // -1: no setvbuf
        bool buffered;
    };
    const Row rows[] = {
        {"as opened", nullptr, -1, false},
        {"full buffering without a buffer", nullptr, _IOFBF, true},
        {"full buffering with the caller's buffer", ownBuffer, _IOFBF, true},
        {"unbuffered on request", nullptr, _IONBF, false},
    };
    for (const Row& row : rows) {
        FILE* in = textfile::open("C:\\IN.TXT", "r");
        ASSERT_NE(in, nullptr) << row.what;
        if (row.setvbufMode >= 0) {
            ASSERT_EQ(std::setvbuf(in, row.buffer, row.setvbufMode, sizeof ownBuffer), 0)
                << row.what;
        }
        EXPECT_EQ(readRest(in), text) << row.what;
        EXPECT_EQ(__fbufsize(in) > 1, row.buffered) << row.what;
        std::fclose(in);

        FILE* out = textfile::open("C:\\OUT.TXT", "w");
        ASSERT_NE(out, nullptr) << row.what;
        if (row.setvbufMode >= 0) {
            ASSERT_EQ(std::setvbuf(out, row.buffer, row.setvbufMode, sizeof ownBuffer), 0)
                << row.what;
        }
        std::fputs("A\nB\n", out);
        // A buffered stream holds the bytes until it is flushed; an unbuffered one has written.
        EXPECT_EQ(readHost("OUT.TXT"), row.buffered ? "" : "A\r\nB\r\n") << row.what;
        std::fputs(text.c_str(), out);
        ASSERT_EQ(std::fclose(out), 0) << row.what;
        EXPECT_EQ(readHost("OUT.TXT"), "A\r\nB\r\n" + onDisk) << row.what;
    }
}

TEST_F(TextfileTest, FgetsReadsLinesAndFtellCountsBytesOnDisk) {
    writeHost("NST.PR", "G90\r\nX10.5Y2\r\n\r\nEND");
    FILE* file = textfile::open("C:\\nst.pr", "r");
    ASSERT_NE(file, nullptr);
    char line[64];
    std::vector<std::string> lines;
    std::vector<long> positions;
    positions.push_back(std::ftell(file));
    while (std::fgets(line, sizeof line, file)) {
        lines.emplace_back(line);
        positions.push_back(std::ftell(file));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"G90\n", "X10.5Y2\n", "\n", "END"}));
    EXPECT_EQ(positions, (std::vector<long>{0, 5, 14, 16, 19}));

    // Back to a remembered position: the same line again, and ftell still in bytes of the file
    // after reading past the seek.
    ASSERT_EQ(std::fseek(file, positions[1], SEEK_SET), 0);
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "X10.5Y2\n");
    EXPECT_EQ(std::ftell(file), 14);
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    EXPECT_EQ(std::ftell(file), 16);

    ASSERT_EQ(std::fseek(file, -3, SEEK_END), 0);
    EXPECT_EQ(readRest(file), "END");
    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(file), 'G');
    EXPECT_EQ(std::ftell(file), 1);
    ASSERT_EQ(std::fseek(file, 2, SEEK_CUR), 0);
    EXPECT_EQ(std::ftell(file), 3);
    EXPECT_EQ(std::fgetc(file), '\n');
    EXPECT_EQ(std::ftell(file), 5);
    std::fclose(file);
}

TEST_F(TextfileTest, LinesOfAStreamAndOfATextInMemory) {
    // A long line, CR LF kept in binary mode, a lone CR, an empty line, a last line without LF.
    const std::string longLine(5000, 'x');
    writeHost("L.TXT", longLine + "\nA\r\nB\rC\n\nEND");
    const struct {
        bool withLf;
        bool dropEnd;
        std::vector<std::string> lines;
    } cases[] = {
        {true, false, {longLine + "\n", "A\r\n", "B\rC\n", "\n", "END"}},
        {false, false, {longLine, "A\r", "B\rC", "", "END"}},
        {true, true, {longLine, "A", "B\rC", "", "END"}},
    };
    for (const auto& c : cases) {
        FILE* file = textfile::open("C:\\L.TXT", "rb");
        ASSERT_NE(file, nullptr);
        std::vector<std::string> lines;
        std::string line = "stale";
        while (c.withLf ? textfile::readLine(file, line)
                        : textfile::readLineWithoutLf(file, line)) {
            if (c.dropEnd)
                textfile::dropLineEnd(line);
            lines.push_back(line);
        }
        EXPECT_EQ(line, "");
        EXPECT_EQ(lines, c.lines);
        std::fclose(file);
    }

    using Lines = std::vector<std::string_view>;
    EXPECT_EQ(textfile::splitLines(""), Lines{});
    EXPECT_EQ(textfile::splitLines("a\r\nb\n"), (Lines{"a", "b"}));
    EXPECT_EQ(textfile::splitLines("\n\r\nc\rd"), (Lines{"", "", "c\rd"}));
}

TEST_F(TextfileTest, LinePiecesOfALineBuffer) {
    // A line of 200 bytes comes in pieces of at most the limit; a NUL stays; CR LF is one LF in
    // text mode.
    const std::string line(200, 'x');
    writeHost("P.TXT", line + std::string("\r\nA\0B\r\n", 7) + std::string(127, 'y') + "\nZ");
    FILE* file = textfile::open("C:\\P.TXT", "rt");
    ASSERT_NE(file, nullptr);
    std::vector<std::string> pieces;
    std::string piece = "stale";
    while (textfile::readLinePiece(file, piece, 127))
        pieces.push_back(piece);
    std::fclose(file);
    EXPECT_EQ(piece, "");
    EXPECT_EQ(pieces, (std::vector<std::string>{std::string(127, 'x'), std::string(73, 'x') + "\n",
                                                std::string("A\0B\n", 4), std::string(127, 'y'),
                                                "\n", "Z"}));
}

TEST_F(TextfileTest, UpdateModesKeepByteOffsets) {
    FILE* file = textfile::open("C:\\UPD.TXT", "w+");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "%d\n%s\n", 12, "ab");
    EXPECT_EQ(std::ftell(file), 8);
    // Rewrite the first line in place after a seek (the count field rewritten in place).
    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    std::fputs("34\n", file);
    EXPECT_EQ(std::ftell(file), 4);
    ASSERT_EQ(std::fseek(file, 0, SEEK_CUR), 0);
    EXPECT_EQ(readRest(file), "ab\n");
    EXPECT_EQ(std::ftell(file), 8);
    std::fclose(file);
    EXPECT_EQ(readHost("UPD.TXT"), "34\r\nab\r\n");

    // r+: read a line, go back to where it began, overwrite it.
    file = textfile::open("C:\\UPD.TXT", "r+");
    ASSERT_NE(file, nullptr);
    char line[16];
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    long second = std::ftell(file);
    EXPECT_EQ(second, 4);
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    ASSERT_EQ(std::fseek(file, second, SEEK_SET), 0);
    std::fputs("cd\n", file);
    EXPECT_EQ(std::ftell(file), 8);
    std::fclose(file);
    EXPECT_EQ(readHost("UPD.TXT"), "34\r\ncd\r\n");

    // Append: writes go to the end whatever the position; ftell follows them.
    file = textfile::open("C:\\UPD.TXT", "a");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::ftell(file), 8);
    std::fputs("ef\n", file);
    EXPECT_EQ(std::ftell(file), 12);
    std::fclose(file);
    file = textfile::open("C:\\UPD.TXT", "a+");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readRest(file), "34\ncd\nef\n");
    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    std::fputs("gh\n", file);
    EXPECT_EQ(std::ftell(file), 16);
    std::fclose(file);
    EXPECT_EQ(readHost("UPD.TXT"), "34\r\ncd\r\nef\r\ngh\r\n");
}

TEST_F(TextfileTest, OpenResolvesNamesAsThePathLayerDoes) {
    writeHost("NSTSETUP.DAT", "old content");
    FILE* file = textfile::open("C:\\nsTsetup.dat", "w");
    ASSERT_NE(file, nullptr);
    std::fputs("new\n", file);
    std::fclose(file);
    EXPECT_EQ(hostNames(), std::vector<std::string>{"NSTSETUP.DAT"});
    EXPECT_EQ(readHost("NSTSETUP.DAT"), "new\r\n");

    // A new name keeps the given case; "a" creates too.
    file = textfile::open("C:\\New.Log", "a");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"NSTSETUP.DAT", "New.Log"}));

    std::string bytes;
    ASSERT_TRUE(textfile::readAll("c:\\NSTSETUP.dat", bytes));
    EXPECT_EQ(bytes, "new\r\n");

    file = textfile::openHost(root_ + "/NSTSETUP.DAT", "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readRest(file), "new\n");
    std::fclose(file);
}

TEST_F(TextfileTest, OpenFailsAsFopenDoes) {
    mkdir((root_ + "/FOLDER").c_str(), 0777);
    struct Row {
        const char* path;
        const char* mode;
        int error;
    };
    const Row rows[] = {
        {"C:\\MISSING.DAT", "r", ENOENT},     {"C:\\MISSING.DAT", "r+", ENOENT},
        {"C:\\NOFOLDER\\X.DAT", "w", ENOENT}, {"C:\\FOLDER", "r", EISDIR},
        {"C:\\FOLDER", "w", EISDIR},          {"C:\\X.DAT", "x", EINVAL},
        {"C:\\X.DAT", "wbt", EINVAL},         {"C:\\X.DAT", "", EINVAL},
        {"Q:\\X.DAT", "w", ENOENT},
    };
    for (const auto& row : rows) {
        errno = 0;
        EXPECT_EQ(textfile::open(row.path, row.mode), nullptr) << row.path << " " << row.mode;
        EXPECT_EQ(errno, row.error) << row.path << " " << row.mode;
    }
    std::string bytes = "kept";
    errno = 0;
    EXPECT_FALSE(textfile::readAll("C:\\MISSING.DAT", bytes));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(bytes, "kept");
    EXPECT_EQ(hostNames(), std::vector<std::string>{"FOLDER"});
}

TEST_F(TextfileTest, CommitReplacesTheTargetOfAnyCase) {
    writeHost("NSTSETUP.DAT", "old");
    ASSERT_EQ(chmod((root_ + "/NSTSETUP.DAT").c_str(), 0640), 0);
    {
        textfile::Replacement replacement;
        ASSERT_TRUE(replacement.begin("C:\\nsTsetup.dat", "w"));
        std::fputs("line 1\nline 2\n", replacement.file());
        EXPECT_EQ(readHost("NSTSETUP.DAT"), "old"); // untouched until commit
        ASSERT_TRUE(replacement.commit());
        EXPECT_EQ(replacement.file(), nullptr);
    }
    EXPECT_EQ(hostNames(), std::vector<std::string>{"NSTSETUP.DAT"});
    EXPECT_EQ(readHost("NSTSETUP.DAT"), "line 1\r\nline 2\r\n");
    struct stat st;
    ASSERT_EQ(stat((root_ + "/NSTSETUP.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";

    // Binary mode, and a target that does not exist yet keeps the given case.
    textfile::Replacement replacement;
    ASSERT_TRUE(replacement.begin("C:\\Stock.Lst", "wb"));
    std::fputs("a\nb\n", replacement.file());
    ASSERT_TRUE(replacement.commit());
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"NSTSETUP.DAT", "Stock.Lst"}));
    EXPECT_EQ(readHost("Stock.Lst"), "a\nb\n");

    errno = 0;
    EXPECT_FALSE(replacement.commit()) << "nothing left to commit";
    EXPECT_EQ(errno, EINVAL);
}

// Files replaced as one: staging leaves every target alone; a file that cannot be put in place
// brings the ones before it back, and the ones after it stay as they were.
TEST_F(TextfileTest, AGroupOfReplacementsIsPutBackWhenOneFails) {
    ASSERT_EQ(mkdir((root_ + "/BATCH").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "/SCHED").c_str(), 0755), 0);
    writeHost("BATCH/W.RES", "old res\r\n");
    writeHost("SCHED/W.LIN", "old lin\r\n");
    writeHost("SCHED/W.LI1", "old li1\r\n");
    {
        textfile::ReplacementGroup group;
        ASSERT_TRUE(group.stage("C:\\BATCH\\W.RES", "new res\r\n"));
        ASSERT_TRUE(group.stage("C:\\SCHED\\W.LIN", "new lin\r\n"));
        EXPECT_EQ(readHost("BATCH/W.RES"), "old res\r\n");
        ASSERT_TRUE(group.commit());
    }
    EXPECT_EQ(readHost("BATCH/W.RES"), "new res\r\n");
    EXPECT_EQ(readHost("SCHED/W.LIN"), "new lin\r\n");
    // The old files kept while the group is put in place are gone.
    EXPECT_EQ(hostNames("BATCH"), std::vector<std::string>{"W.RES"});
    EXPECT_EQ(hostNames("SCHED"), (std::vector<std::string>{"W.LI1", "W.LIN"}));

    textfile::ReplacementGroup group;
    ASSERT_TRUE(group.stage("C:\\BATCH\\W.RES", "newer res"));
    ASSERT_TRUE(group.stage("C:\\SCHED\\W.LIN", "newer lin"));
    ASSERT_TRUE(group.stage("C:\\SCHED\\W.LI1", "newer li1"));
    errno = 0;
    EXPECT_FALSE(group.stage("C:\\SCHED\\MISSING.LI1", "x"));
    EXPECT_EQ(errno, ENOENT);
    // The second file's staged copy goes before it is put in place: its commit fails.
    dropStagedCopies("SCHED", "W.LIN");
    std::size_t failed = 99;
    EXPECT_FALSE(group.commit(&failed));
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(readHost("BATCH/W.RES"), "new res\r\n");
    EXPECT_EQ(readHost("SCHED/W.LIN"), "new lin\r\n");
    EXPECT_EQ(readHost("SCHED/W.LI1"), "old li1\r\n");
    EXPECT_EQ(hostNames("BATCH"), std::vector<std::string>{"W.RES"});
    EXPECT_EQ(hostNames("SCHED"), (std::vector<std::string>{"W.LI1", "W.LIN"}));
}

// A file the group makes is removed again when a later one cannot be put in place.
TEST_F(TextfileTest, AGroupRemovesTheFileItMadeWhenALaterOneFails) {
    writeHost("OLD.DAT", "old");
    textfile::ReplacementGroup group;
    ASSERT_TRUE(group.stageOrCreate("C:\\NEW.DAT", "new"));
    ASSERT_TRUE(group.stageOrCreate("C:\\OLD.DAT", "newer"));
    dropStagedCopies("", "OLD.DAT");
    EXPECT_FALSE(group.commit());
    EXPECT_EQ(hostNames(), std::vector<std::string>{"OLD.DAT"});
    EXPECT_EQ(readHost("OLD.DAT"), "old");
}

TEST_F(TextfileTest, AnUncommittedReplacementLeavesTheTargetAlone) {
    writeHost("NST.PR", "old");
    {
        textfile::Replacement replacement;
        ASSERT_TRUE(replacement.begin("C:\\NST.PR", "w"));
        std::fputs("new\n", replacement.file());
        EXPECT_EQ(hostNames().size(), 2u) << "the temporary file sits beside the target";
        replacement.abandon();
        EXPECT_EQ(replacement.file(), nullptr);
        EXPECT_EQ(hostNames(), std::vector<std::string>{"NST.PR"});

        ASSERT_TRUE(replacement.begin("C:\\NST.PR", "w+b"));
        std::fputs("newer\n", replacement.file());
    } // destroyed without commit
    EXPECT_EQ(hostNames(), std::vector<std::string>{"NST.PR"});
    EXPECT_EQ(readHost("NST.PR"), "old");

    textfile::Replacement replacement;
    errno = 0;
    EXPECT_FALSE(replacement.begin("C:\\NOFOLDER\\NST.PR", "w"));
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_FALSE(replacement.begin("C:\\NST.PR", "r"));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(hostNames(), std::vector<std::string>{"NST.PR"});
}

// A writer killed before its commit leaves its temporary file; the next replacement of the same
// target removes it once nobody holds it, however young it is (a kill and the next save may
// come within a minute), and leaves every other file alone.
TEST_F(TextfileTest, AReplacementRemovesTheStaleTemporaryFilesOfItsTarget) {
    writeHost("NSTPARTS.DAT", "old");
    const auto age = [this](const std::string& name, int seconds) {
        const timeval past[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
        ASSERT_EQ(utimes((root_ + "/" + name).c_str(), past), 0);
    };
    // Left by killed writers: unheld, old or just made.
    writeHost(".NSTPARTS.DAT.a1B2c3", "partial");
    age(".NSTPARTS.DAT.a1B2c3", 65);
    writeHost(".NSTPARTS.DAT.Young1", "partial");
    // Another target's, not our pattern.
    writeHost(".NSTQNTY.DAT.d4E5f6", "partial");
    age(".NSTQNTY.DAT.d4E5f6", 3600);
    writeHost(".NSTPARTS.DAT.toolong7", "x");
    age(".NSTPARTS.DAT.toolong7", 3600);
    writeHost("NSTPARTS.DAT.g7H8i9", "x");
    age("NSTPARTS.DAT.g7H8i9", 3600);

    // A live writer's temporary file is held, however old it is.
    textfile::Replacement live;
    ASSERT_TRUE(live.begin("C:\\NSTPARTS.DAT", "wb"));
    std::vector<std::string> names = hostNames();
    std::string liveTemp;
    for (const std::string& n : names)
        if (n.rfind(".NSTPARTS.DAT.", 0) == 0 && n != ".NSTPARTS.DAT.a1B2c3" &&
            n != ".NSTPARTS.DAT.Young1" && n != ".NSTPARTS.DAT.toolong7")
            liveTemp = n;
    ASSERT_EQ(liveTemp.size(), std::string(".NSTPARTS.DAT.XXXXXX").size()) << liveTemp;
    age(liveTemp, 3600);

    textfile::Replacement next;
    ASSERT_TRUE(next.begin("C:\\nstparts.dat", "wb"));
    std::fputs("new", next.file());
    ASSERT_TRUE(next.commit());
    names = hostNames();
    for (const char* removed : {".NSTPARTS.DAT.a1B2c3", ".NSTPARTS.DAT.Young1"})
        EXPECT_EQ(std::count(names.begin(), names.end(), removed), 0) << removed;
    for (const char* kept :
         {".NSTQNTY.DAT.d4E5f6", ".NSTPARTS.DAT.toolong7", "NSTPARTS.DAT.g7H8i9"})
        EXPECT_EQ(std::count(names.begin(), names.end(), kept), 1) << kept;
    EXPECT_EQ(std::count(names.begin(), names.end(), liveTemp), 1);
    EXPECT_EQ(readHost("NSTPARTS.DAT"), "new");

    // The live writer still commits, over the newer file.
    std::fputs("live", live.file());
    ASSERT_TRUE(live.commit());
    EXPECT_EQ(readHost("NSTPARTS.DAT"), "live");
}

TEST_F(TextfileTest, AFailedWriteKeepsTheTargetAndItsFolderClean) {
    writeHost("settings.ini", "old");
    textfile::Replacement replacement;
    ASSERT_TRUE(replacement.beginHost(root_ + "/settings.ini", "wb"));
    std::fputs("new", replacement.file());
    // A write that failed (as on a full disk) leaves the stream's error flag.
    char byte;
    EXPECT_EQ(std::fread(&byte, 1, 1, replacement.file()), 0u);
    ASSERT_TRUE(std::ferror(replacement.file()));
    EXPECT_FALSE(replacement.commit());
    EXPECT_EQ(hostNames(), std::vector<std::string>{"settings.ini"});
    EXPECT_EQ(readHost("settings.ini"), "old");

    errno = 0;
    EXPECT_FALSE(replacement.beginHost(root_ + "/", "wb"));
    EXPECT_EQ(errno, EINVAL);
}

// Two processes that read, change and replace one file under the lock never lose an update.
TEST_F(TextfileTest, TheUpdateLockSerialisesWritersOfOneFolder) {
    const std::string counter = "C:\\COUNT.TXT";
    writeHost("COUNT.TXT", "0");
    const auto increment = [&] {
        textfile::UpdateLock lock;
        if (!lock.lock(counter))
            return false;
        std::string bytes;
        if (!textfile::readAll(counter, bytes))
            return false;
        textfile::Replacement out;
        if (!out.begin(counter, "wb"))
            return false;
        std::fprintf(out.file(), "%d", std::atoi(bytes.c_str()) + 1);
        return out.commit();
    };
    constexpr int kRounds = 60;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = true;
        for (int i = 0; i < kRounds; ++i)
            ok = increment() && ok;
        _exit(ok ? 0 : 1);
    }
    bool ok = true;
    for (int i = 0; i < kRounds; ++i)
        ok = increment() && ok;
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readHost("COUNT.TXT"), std::to_string(2 * kRounds));
}

TEST_F(TextfileTest, TheUpdateLockIsReentrantOnItsThreadAndMakesOtherThreadsWait) {
    textfile::UpdateLock outer;
    ASSERT_TRUE(outer.lock("C:\\A.DAT"));
    {
        textfile::UpdateLock inner; // the same folder, the same thread: no deadlock
        ASSERT_TRUE(inner.lock("C:\\B.DAT"));
        EXPECT_TRUE(inner.locked());
    }
    std::atomic<bool> entered{false};
    std::thread other([&] {
        textfile::UpdateLock lock;
        EXPECT_TRUE(lock.lock("C:\\C.DAT"));
        entered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(entered) << "the folder is still held by the outer lock";
    outer.unlock();
    other.join();
    EXPECT_TRUE(entered);

    textfile::UpdateLock missing;
    errno = 0;
    EXPECT_FALSE(missing.lock("C:\\NOFOLDER\\X.DAT"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(missing.locked());
}

} // namespace
