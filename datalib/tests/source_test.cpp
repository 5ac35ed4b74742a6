// Tests of the source-line utilities: reading and writing lines and the head, the item scan,
// the item tables, the shifts and the block copy of a file.
#include "datalib/tests/fixture.h"

#include "platform/textfile/textfile.h"

using datalibtest::bytesOf;
using datalibtest::DataLibTest;

namespace {

// Builds a source line item by item.
class Line {
  public:
    // The four zero bytes are the line's head: the length in byte 0, a byte left at zero, and the
    // 16-bit pattern copied over bytes 2 and 3. Items therefore start at byte 4.
    explicit Line(std::int16_t pattern) : bytes_(4, '\0') {
        std::memcpy(bytes_.data() + 2, &pattern, 2);
    }
    // Adds six bytes, a 16-bit code followed by a 32-bit value, in the byte order of the machine.
    // Items keep the order of the calls, so a test can work out each offset from its own chain.
    Line& item(std::int16_t code, std::int32_t value) {
        bytes_.append(reinterpret_cast<const char*>(&code), 2);
        bytes_.append(reinterpret_cast<const char*>(&value), 4);
        return *this;
    }
    // A text item takes 42 bytes, the code 38 and a field of 40. The resize pads a short text with
    // NUL bytes and cuts a longer one, so the item after it always starts 42 bytes further on.
    Line& text(const std::string& text) {
        const std::int16_t code = 38;
        bytes_.append(reinterpret_cast<const char*>(&code), 2);
        std::string field = text;
        field.resize(40, '\0');
        bytes_ += field;
        return *this;
    }
    // The line with its length byte set (or a given one).
    std::string bytes(int length = -1) const {
        // The length goes into a copy, so the builder's own length byte stays zero and one Line
        // can give its bytes several times, with different lengths.
        std::string out = bytes_;
        // A given length may disagree with the real size, which is how a test makes a line whose
        // last item is cut off.
        out[0] = static_cast<char>(length < 0 ? out.size() : length);
        return out;
    }
    // A 184-byte buffer holding the line.
    std::vector<unsigned char> buffer(int length = -1) const {
        // The filler is not zero, so a function that reads or changes bytes behind the line's end
        // does not meet harmless zeros there.
        std::vector<unsigned char> b(kNsSourceLineMax, 0xEE);
        const std::string s = bytes(length);
        std::memcpy(b.data(), s.data(), std::min<std::size_t>(s.size(), b.size()));
        return b;
    }

  private:
    std::string bytes_;
};

class SourceTest : public DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        configure();
    }

    // Writes a source file: the head (line count of block 0) and the lines.
    std::string writeSource(const std::string& name, const std::vector<std::string>& lines,
                            const std::string& tail = "") {
        NsSourceHead head{};
        head.block_count = 1;
        // This counts the strings as they are, without looking into them, so a deliberately broken
        // line still counts as one line of block 0.
        head.line_count[0] = static_cast<std::uint16_t>(lines.size());
        std::string bytes = bytesOf(head);
        for (const std::string& l : lines)
            bytes += l;
        bytes += tail;
        const std::string path = tempFile(name);
        inst.writeFile(path, bytes);
        return path;
    }
};

TEST_F(SourceTest, LinesReadBackAsWrittenAndTheEndIsClean) {
    const Line hit = Line(2).item(1, 1500).item(2, -2500).item(37, 12);
    // The text item needs 42 bytes and the numeric one 6, which with the 4 head bytes makes the 52
    // bytes expected when this line is read back.
    const Line note = Line(23).text("SHEET A").item(23, 5);
    EXPECT_EQ(hit.bytes().size(), 22u); // items 1, 2 and 37

    // Written through the library, read back through it.
    FILE* out = textfile::open(tempFile("OUT.SRC"), "wb");
    ASSERT_NE(out, nullptr);
    NsSourceHead head{};
    head.line_count[0] = 2;
    ASSERT_EQ(std::fwrite(&head, 1, sizeof head, out), sizeof head);
    for (const Line* l : {&hit, &note}) {
        const std::vector<unsigned char> b = l->buffer();
        // The whole 184-byte buffer is passed, but the length in byte 0 decides how much is
        // written. The lines thus lie back to back in the file, and the reads below depend on
        // that.
        EXPECT_EQ(sWriteSourceCode(b.data(), out), b[0]);
    }
    std::fclose(out);

    FILE* in = nullptr;
    NsSourceHead read{};
    // On success the stream is left open just behind the head, so the first sReadSourceCode call
    // gets the first line. The caller closes it.
    ASSERT_EQ(sReadSourceHeader(in, read, tempFile("OUT.SRC")), 0);
    EXPECT_EQ(read.line_count[0], 2);
    unsigned char line[kNsSourceLineMax];
    ASSERT_EQ(sReadSourceCode(line, in), 22);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line), 22), hit.bytes());
    ASSERT_EQ(sReadSourceCode(line, in), 52);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line), 52), note.bytes());
    // A refused line returns 0 as well. What tells the two apart is the message, so the empty sink
    // checked below is part of this expectation.
    EXPECT_EQ(sReadSourceCode(line, in), 0); // the clean end says nothing
    std::fclose(in);
    EXPECT_TRUE(sink.records().empty());

    // The head cannot be read: -1, no stream left behind.
    inst.writeFile(tempFile("SHORT.SRC"), std::string(100, '\0'));
    // Starts as a non-null dummy that is never used as a stream, so the null check after the call
    // proves that the function itself reset the pointer.
    FILE* s = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(sReadSourceHeader(s, read, tempFile("SHORT.SRC")), -1);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(sReadSourceHeader(s, read, tempFile("MISSING.SRC")), -1);
    EXPECT_EQ(s, nullptr);
}

TEST_F(SourceTest, LineLengthsOutsideFourTo184AreRefused) {
    struct Case {
        std::string bytes;
        int result;
        const char* message;
    };
    const std::string full = Line(2).item(1, 1).bytes(); // 10 bytes
    std::string longest(kNsSourceLineMax, '\0');
    // 184 does not fit a signed char, so the reader has to take the length byte as unsigned for
    // this case to pass.
    longest[0] = static_cast<char>(kNsSourceLineMax);
    // The lengths 3 and 185 come with all the bytes they announce, so they are refused for the
    // length itself and not for missing data. The last case is the reverse: a valid length of 10
    // with just 7 bytes present.
    const Case cases[] = {
        {Line(2).bytes(4), 4, nullptr},
        {longest, kNsSourceLineMax, nullptr},
        {std::string(1, '\0'), 0, "sReadSourceCode- Invalid num_bytes = 0"},
        {std::string(1, '\3') + "xyz", 0, "sReadSourceCode- Invalid num_bytes = 3"},
        {std::string(1, static_cast<char>(185)) + std::string(184, '\0'), 0,
         "sReadSourceCode- Invalid num_bytes = 185"},
        {full.substr(0, 7), 0, "sReadSourceCode- can't read remain bytes "},
    };
    for (const Case& c : cases) {
        sink.clear();
        const std::string path = writeSource("CASE.SRC", {c.bytes});
        FILE* in = nullptr;
        NsSourceHead head;
        ASSERT_EQ(sReadSourceHeader(in, head, path), 0);
        // Eight bytes more than a line can have serve as a guard area. They are filled with 0xEE
        // below and must still hold it after the read.
        unsigned char line[kNsSourceLineMax + 8];
        std::memset(line, 0xEE, sizeof line);
        EXPECT_EQ(sReadSourceCode(line, in), c.result) << c.bytes.size();
        // Nothing is written beyond the 184 bytes of a line.
        for (std::size_t i = kNsSourceLineMax; i < sizeof line; ++i)
            EXPECT_EQ(line[i], 0xEE);
        std::fclose(in);
        if (c.message)
            EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(sink.records().empty());
    }
}

TEST_F(SourceTest, ItemScanSkipsTheTextItemWhole) {
    // The text of item 38 holds bytes that a 6-byte step would read as item 37 (at byte 16).
    std::string text = "ABCD";
    text += static_cast<char>(37);
    text += '\0';
    const std::vector<unsigned char> line =
        Line(23).item(1, 10).text(text).item(37, 4).item(2, 20).buffer();
    // The result is the offset of the item's code, not its value. Item 1 sits at 4, the text item
    // at 10, item 37 at 10 + 42 = 52 and item 2 at 52 + 6 = 58.
    EXPECT_EQ(sFindSourceItem(line.data(), 1), 4);
    EXPECT_EQ(sFindSourceItem(line.data(), 38), 10);
    EXPECT_EQ(sFindSourceItem(line.data(), 37), 52);
    EXPECT_EQ(nssource::itemValue(line.data(), 52), 4);
    EXPECT_EQ(sFindSourceItem(line.data(), 2), 58);
    EXPECT_EQ(sFindSourceItem(line.data(), 99), -1);

    // An item cut by the line's length is not there.
    const std::vector<unsigned char> cut = Line(2).item(1, 10).item(37, 4).buffer(14);
    EXPECT_EQ(sFindSourceItem(cut.data(), 1), 4);
    EXPECT_EQ(sFindSourceItem(cut.data(), 37), -1);
}

TEST_F(SourceTest, ShiftsMoveTheCoordinateItemsOfShiftableLines) {
    const Line base = Line(2)
                          .item(1, 100)
                          .item(2, 200)
                          .item(3, 300)
                          .item(4, 400)
                          .item(9, 50)
                          .item(307, 1)
                          .item(308, 2)
                          .item(330, 3)
                          .item(331, 4);
    std::vector<unsigned char> line = base.buffer();
    // The first offset goes to items 1, 3, 307 and 330, the second to 2, 4, 308 and 331: 300 + 10
    // = 310 and 2 - 20 = -18. Item 9 keeps its 50. The return value is the line's length, which a
    // shift does not change.
    EXPECT_EQ(sShiftSourceCode(line.data(), 10, -20), line[0]);
    const std::pair<int, int> expected[] = {{1, 110},  {2, 180},   {3, 310},  {4, 380},  {9, 50},
                                            {307, 11}, {308, -18}, {330, 13}, {331, -16}};
    for (auto [code, value] : expected)
        EXPECT_EQ(nssource::itemValue(line.data(), sFindSourceItem(line.data(), code)), value)
            << code;

    // Pattern 7 is not shiftable: the line stays as it was.
    std::vector<unsigned char> fixed = Line(7).item(1, 100).item(2, 200).buffer();
    const std::vector<unsigned char> before = fixed;
    EXPECT_EQ(sShiftSourceCode(fixed.data(), 10, 20), fixed[0]);
    // Compares the full 184 bytes, so a write behind the line's end would show up too.
    EXPECT_EQ(fixed, before);

    for (int p : {2, 6, 13, 31, 80, 86, 92, 170, 192, 200, 203})
        EXPECT_EQ(sIsShiftablePattern(p), 1) << p;
    for (int p : {1, 7, 14, 28, 83, 204, 300})
        EXPECT_EQ(sIsShiftablePattern(p), 0) << p;

    // The 300-series shift moves only the 300-series coordinates.
    std::vector<unsigned char> laser =
        Line(305).item(1, 5).item(307, 100).item(329, 200).item(330, 300).buffer();
    // Item 1 keeps its 5 although sShiftSourceCode would move it. Item 307 takes the first offset,
    // 100 + 7, and item 329 the second, 200 + 9.
    EXPECT_EQ(sShiftSourceCodeExt(laser.data(), 7, 9), laser[0]);
    EXPECT_EQ(nssource::itemValue(laser.data(), sFindSourceItem(laser.data(), 1)), 5);
    EXPECT_EQ(nssource::itemValue(laser.data(), sFindSourceItem(laser.data(), 307)), 107);
    EXPECT_EQ(nssource::itemValue(laser.data(), sFindSourceItem(laser.data(), 329)), 209);
    EXPECT_EQ(nssource::itemValue(laser.data(), sFindSourceItem(laser.data(), 330)), 307);
    // Pattern 299 lies just below the 300 series, so even an item 307 keeps its value there.
    std::vector<unsigned char> low = Line(299).item(307, 100).buffer();
    sShiftSourceCodeExt(low.data(), 7, 9);
    EXPECT_EQ(nssource::itemValue(low.data(), 4), 100);
}

TEST_F(SourceTest, ItemTablesTakeTheLegalItemsAndReportTheOthers) {
    // NsSourceItems gives access to one shared table. A stale entry is planted here because items
    // of an earlier line must not survive into the next one.
    NsSourceItems().value[5] = 99;
    NsSourceItems().present[5] = 1;
    const std::vector<unsigned char> line = Line(13)
                                                .item(1, 1500)
                                                .text("PUNCH NOTE")
                                                .item(150, 7)
                                                .item(212, -3)
                                                .item(330, 2500)
                                                .buffer();
    sDivideSrcLong(line.data());
    // The reference stays good for both calls: sDivideSourceCode below fills the same table again.
    const NsSourceItemTable& t = NsSourceItems();
    EXPECT_EQ(t.present[5], 0); // cleared first
    EXPECT_EQ(t.value[1], 1500);
    EXPECT_EQ(t.present[1], 1);
    EXPECT_EQ(t.value[212], -3);
    EXPECT_EQ(t.value[330], 2500);
    // The illegal item is reported and left out, but it does not stop the scan: items 212 and 330
    // come after it in the line and are stored.
    EXPECT_EQ(t.present[150], 0);
    EXPECT_EQ(t.textPresent, 1);
    EXPECT_STREQ(t.text, "PUNCH NOTE");
    EXPECT_EQ(t.real[1], 0.0); // only the second form keeps reals
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"sDivideSrcLong : Illegal item 150 in pattern 13"});

    sink.clear();
    sDivideSourceCode(line.data());
    // The real is the stored value divided by 1000, so 1500 gives 1.5. Item 212 gets none, and its
    // real stays 0.0 although its value is -3.
    EXPECT_DOUBLE_EQ(t.real[1], 1.5);
    EXPECT_DOUBLE_EQ(t.real[330], 2.5);
    EXPECT_EQ(t.real[212], 0.0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"sDivideSourceCode : Illegal item 150 in pattern 13"});

    // The codes sit at the edges of the accepted ranges, and the list below holds their
    // neighbours, such as 99 against 100 and 104 against 105.
    for (int code : {1, 99, 101, 104, 201, 211, 212, 301, 399})
        EXPECT_TRUE(NsIsTableItem(code)) << code;
    for (int code : {0, 100, 105, 200, 202, 210, 213, 300, 400, -1})
        EXPECT_FALSE(NsIsTableItem(code)) << code;
}

TEST_F(SourceTest, CopyInBlocksReplacesTheTarget) {
    std::string bytes;
    // The factor 7 is odd, so the bytes run through all 256 values, including NUL and the line-end
    // characters. A copy that stopped at NUL or translated line ends would differ.
    for (int i = 0; i < 1300; ++i)
        bytes += static_cast<char>(i * 7);
    inst.writeFile(tempFile("A.SRC"), bytes);
    inst.writeFile(tempFile("B.SRC"), "old and longer than nothing");
    EXPECT_EQ(NsCopyFile(tempFile("A.SRC"), tempFile("B.SRC")), 0);
    EXPECT_EQ(inst.readFile(tempFile("B.SRC")), bytes);
    EXPECT_EQ(NsCopyFile(tempFile("A.SRC"), tempFile("NEW.SRC")), 0);
    EXPECT_EQ(inst.readFile(tempFile("NEW.SRC")), bytes);
    EXPECT_TRUE(sink.records().empty());

    EXPECT_EQ(NsCopyFile(tempFile("NONE.SRC"), tempFile("C.SRC")), -1);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{tempFile("NONE.SRC") + ": No such file or directory"});
    // A missing source must be noticed before the target is created, otherwise a failed copy would
    // leave an empty file behind.
    EXPECT_FALSE(inst.fileExists(tempFile("C.SRC")));
    sink.clear();
    EXPECT_EQ(NsCopyFile(tempFile("A.SRC"), "C:\\NO\\SUCH\\FOLDER\\C.SRC"), -1);
    EXPECT_EQ(sink.records().size(), 1u);

    // The quiet twin copies the same way and fails without a message.
    sink.clear();
    EXPECT_EQ(NsCopyFileQuietly(tempFile("A.SRC"), tempFile("Q.SRC")), 0);
    EXPECT_EQ(inst.readFile(tempFile("Q.SRC")), bytes);
    EXPECT_EQ(NsCopyFileQuietly(tempFile("NONE.SRC"), tempFile("Q.SRC")), -1);
    // The quiet form reports the reason through errno alone, so it has to be looked at before
    // another library call can change it.
    EXPECT_EQ(errno, ENOENT);
    // The target from the successful copy is still complete, so the failed call did not truncate
    // it.
    EXPECT_EQ(inst.readFile(tempFile("Q.SRC")), bytes);
    EXPECT_TRUE(sink.records().empty());
}

} // namespace
