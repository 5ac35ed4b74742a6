// The readable form of a source file: bytes -> text and text -> bytes (one grammar, both ways).
#include "datalib/tools/sourceform.h"

#include "datalib/nssource.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace sourceform {
namespace {

// Turns the bytes of a source file into editable text and builds the bytes back from such text.
// Going out, format copies the fixed head, prints its fields, then walks the counted lines block
// by block, with formatLine spelling out each one. Coming back, a Parser reads the text row by
// row, gathers head fields and line bytes per block, and joins them only in its last step, once
// the counts agree. Both directions rest on the same head offsets, item sizes and escape rules, so
// a change to one side needs its match on the other.
constexpr std::size_t kHeadSize = sizeof(NsSourceHead);
// Blocks are numbered 0 to 99; the number is the index into the head's line counts and into the
// parser's per-block arrays.
constexpr int kBlocks = 100;

// Copies with memcpy because items follow each other without padding: the value of a first item
// starts at byte 6 of its line, which is not a multiple of 4. There is no bounds check, so the
// caller must make sure that sizeof(T) bytes remain at that offset.
template <class T> T readAt(std::string_view bytes, std::size_t at) {
    T v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

// The range is half open: byte `to` itself is not looked at.
bool allZero(std::string_view bytes, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// The loop variable is unsigned so that a byte such as 0xff prints as "ff" and not as a
// sign-extended number that h has no room for.
std::string hex(std::string_view bytes) {
    std::string out;
    char h[3];
    for (unsigned char c : bytes) {
        std::snprintf(h, sizeof h, "%02x", c);
        out += h;
    }
    return out;
}

// The 40 bytes of a text item, quoted; the NUL bytes at its end are left out (they are all the
// form drops, so the bytes follow from the text).
std::string quotedText(std::string_view bytes) {
    std::size_t used = bytes.size();
    while (used > 0 && bytes[used - 1] == 0)
        --used;
    return quote(bytes.substr(0, used));
}

// One counted line: "[n] pattern=P len=L res=R: code=value ... rest=hex".
std::string formatLine(std::string_view line, int index) {
    // The cast keeps lengths above 127 from turning negative. format passes exactly this many
    // bytes, so length equals line.size().
    const int length = static_cast<unsigned char>(line[0]);
    std::string out = "  [" + std::to_string(index) +
                      "] pattern=" + std::to_string(readAt<std::int16_t>(line, 2)) +
                      " len=" + std::to_string(length) +
                      " res=" + std::to_string(static_cast<unsigned char>(line[1])) + ":";
    int pos = kNsSourceLineMin;
    // Items are a 2-byte code and a value: 6 bytes with a number, 42 with a text. For example, a
    // line of length 12 has one number item at bytes 4 to 9; bytes 10 and 11 can hold a code but
    // no value, so the loop stops there and they go into rest=.
    while (pos + 2 <= length) {
        const int code = readAt<std::int16_t>(line, pos);
        const int size = code == kNsTextItem ? 2 + kNsTextItemLength : 6;
        // Checked before the value is read, since the code alone decides how many bytes the item
        // claims.
        if (pos + size > length)
            break;
        out += " " + std::to_string(code) + "=";
        if (code == kNsTextItem)
            out += quotedText(line.substr(pos + 2, kNsTextItemLength));
        else
            out += std::to_string(readAt<std::int32_t>(line, pos + 2));
        pos += size;
    }
    // Leftover bytes are kept in hex so that no part of a counted line is lost in the text.
    if (pos < length)
        out += " rest=" + hex(line.substr(pos, length - pos));
    return out + "\n";
}

} // namespace

std::string quote(std::string_view bytes) {
    std::string out = "\"";
    for (const char ch : bytes) {
        // Without the unsigned value, bytes from 0x80 up could compare as negative numbers.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            // Four characters and the closing NUL. The two digits are fixed, and unquote reads
            // exactly two, so byte 0x0a followed by the character 1 becomes \x0a1 and still reads
            // back as two bytes.
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        }
    }
    return out + "\"";
}

// Walks the file by the head's line counts; block_count is printed but does not steer the walk. On
// a broken file the text keeps all that was read before the fault. parse refuses such a text,
// because "broken:" is not a row it knows.
bool format(std::string_view bytes, std::string& text) {
    text.clear();
    if (bytes.size() < kHeadSize) {
        text = "broken: " + std::to_string(bytes.size()) + " bytes, the head has 256\n";
        return false;
    }
    NsSourceHead head;
    std::memcpy(&head, bytes.data(), sizeof head);
    text += "blocks " + std::to_string(head.block_count) + "\n";
    // This row is written even when all counts are zero. For parse, a bare "lines" means that each
    // block must be empty.
    text += "lines";
    for (int b = 0; b < kBlocks; ++b)
        if (head.line_count[b] != 0)
            text += " " + std::to_string(b) + "=" + std::to_string(head.line_count[b]);
    text += "\n";
    // A group of head fields that is all zero is left out, which loses nothing because the parser
    // starts from a zeroed head. The three groups cover bytes 202 to 255, 18 bytes each: 202-219,
    // 220-237 and 238-255.
    if (!allZero(bytes, 202, 220))
        text += "zrn flag=" + std::to_string(head.zrn_flag) +
                " 204=" + std::to_string(head.reserved_204) +
                " 208=" + std::to_string(head.reserved_208) + " h=" + std::to_string(head.zrn_h) +
                " v=" + std::to_string(head.zrn_v) + "\n";
    if (!allZero(bytes, 220, 238))
        text += "trm flag=" + std::to_string(head.trm_flag) + " a=" + std::to_string(head.trm_a) +
                " b=" + std::to_string(head.trm_b) + " c=" + std::to_string(head.trm_c) +
                " d=" + std::to_string(head.trm_d) + "\n";
    if (!allZero(bytes, 238, kHeadSize))
        text += "reserved " + hex(bytes.substr(238, kHeadSize - 238)) + "\n";

    // Lines lie back to back after the head, with no marker between blocks, so `at` has to run on
    // across blocks and one wrong length would shift everything behind it.
    std::size_t at = kHeadSize;
    for (int b = 0; b < kBlocks; ++b) {
        const int count = head.line_count[b];
        if (count == 0)
            continue;
        text += "block " + std::to_string(b) + "\n";
        for (int i = 1; i <= count; ++i) {
            // Must come before the length byte is read, as `at` may already equal the file size.
            if (at >= bytes.size()) {
                text += "broken: the file ends before line " + std::to_string(i) + " of block " +
                        std::to_string(b) + "\n";
                return false;
            }
            const int length = static_cast<unsigned char>(bytes[at]);
            // A length below the minimum would not cover the line's own fixed part, and a zero
            // would leave `at` standing still.
            if (length < kNsSourceLineMin) {
                text += "broken: line " + std::to_string(i) + " of block " + std::to_string(b) +
                        " at byte " + std::to_string(at) + " has the length " +
                        std::to_string(length) + "\n";
                return false;
            }
            // Ending exactly at the file's last byte is allowed; only going beyond it is broken.
            // This check is also what lets formatLine read without testing against the file size.
            if (at + length > bytes.size()) {
                text += "broken: line " + std::to_string(i) + " of block " + std::to_string(b) +
                        " at byte " + std::to_string(at) + " runs past the end of the file\n";
                return false;
            }
            text += formatLine(bytes.substr(at, length), i);
            at += length;
        }
    }
    // The checks above keep `at` from passing the size, so the subtraction cannot wrap. The
    // content of these bytes is not shown, only their number.
    text += "after " + std::to_string(bytes.size() - at) + "\n";
    return true;
}

// ---- text -> bytes ----------------------------------------------------------------------------

namespace {

// Takes a whole decimal number within lo and hi, both included, and leaves out alone on failure.
bool number(std::string_view s, long long lo, long long hi, long long& out) {
    if (s.empty())
        return false;
    // strtoll needs a closing NUL, which a string_view does not promise.
    const std::string t(s);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it, so an older error would otherwise be
    // taken for one of this call.
    errno = 0;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    // Comparing end with the end of the copy refuses trailing characters, as in "12x".
    if (errno != 0 || end != t.c_str() + t.size() || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Each pair of digits gives one byte, high half first: "4f" is 4, then 4 * 16 + 15 = 79. Empty
// input succeeds with no bytes, so callers check the size they need. On a bad digit, out may hold
// the bytes decoded so far.
bool hexBytes(std::string_view s, std::string& out) {
    if (s.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = s[i + k];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                return false;
        }
        out += static_cast<char>(v);
    }
    return true;
}

// Splits a text line into tokens at blanks; a double-quoted text (with \" \\ \xNN escapes) stays
// in its token; '#' outside a token starts a comment. False for a text without its closing quote.
bool splitTokens(std::string_view line, std::vector<std::string>& out) {
    out.clear();
    std::string token;
    bool inToken = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // Set here so that a quoted text counts as part of a token even when the quote is its
            // first character.
            inToken = true;
            token += c;
            // Copies the text raw, quotes and escapes included; unquote decodes it later. Blanks
            // and '#' have no special meaning in here, so 38="a # b" stays one token.
            for (++i;; ++i) {
                if (i >= line.size())
                    return false;
                token += line[i];
                // Taking the character after a backslash along with it keeps \" from ending the
                // text.
                if (line[i] == '\\' && i + 1 < line.size())
                    token += line[++i];
                else if (line[i] == '"')
                    break;
            }
            continue;
        }
        if (c == '#' && !inToken)
            break;
        // Carriage return counts as a blank, so text with CRLF line ends reads the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            if (inToken)
                out.push_back(token);
            token.clear();
            inToken = false;
            continue;
        }
        token += c;
        inToken = true;
    }
    if (inToken)
        out.push_back(token);
    return true;
}

// The bytes of a quoted text with its escapes.
bool unquote(std::string_view q, std::string& out) {
    // The size test stops a single quote character from serving as both the opening and the
    // closing one.
    if (q.size() < 2 || q.front() != '"' || q.back() != '"')
        return false;
    const std::string_view body = q.substr(1, q.size() - 2);
    out.clear();
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\') {
            out += body[i];
            continue;
        }
        if (i + 1 >= body.size())
            return false;
        const char c = body[++i];
        if (c == '"' || c == '\\') {
            out += c;
        } else if (c == 'x') {
            std::string b;
            // i stands on the x, so both digits at i + 1 and i + 2 must lie inside the body.
            if (i + 2 >= body.size())
                return false;
            if (!hexBytes(body.substr(i + 1, 2), b) || b.size() != 1)
                return false;
            out += b;
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// put16 and put32 write the machine's own byte order, the same order in which readAt reads.
void put16(std::string& s, std::int16_t v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void put32(std::string& s, std::int32_t v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Serves for one text: counts, lines and head fields gather in the members and are not reset, so
// each parse needs a new object. It keeps a reference to the caller's error string, which must
// outlive it.
class Parser {
  public:
    explicit Parser(std::string& error) : error_(error) {}

    bool run(std::string_view text, std::string& bytes) {
        std::size_t start = 0;
        // With <=, a text that ends in a newline gives one last empty row, which row skips.
        // Without a final newline, start becomes size + 1 after the last row and the loop ends. An
        // empty text is thus valid and yields just a zeroed head.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view line = text.substr(start, end - start);
            start = end + 1;
            ++lineNo_;
            if (!row(line))
                return false;
        }
        return finish(bytes);
    }

  private:
    // Returns false so that callers can write "return fail(...)".
    bool fail(const std::string& what) {
        error_ = "line " + std::to_string(lineNo_) + ": " + what;
        return false;
    }

    // "key=value" with a number in the range: true when the token has that key (a bad value then
    // sets the error, `bad`).
    bool keyNumber(std::string_view token, std::string_view key, long long lo, long long hi,
                   long long& out, bool& bad) {
        // The '=' must come right after the key, so the key "a" does not match a token such as
        // "ab=1".
        if (token.size() <= key.size() || token.substr(0, key.size()) != key ||
            token[key.size()] != '=')
            return false;
        if (!number(token.substr(key.size() + 1), lo, hi, out)) {
            bad = true;
            fail("bad value in \"" + std::string(token) + "\"");
        }
        return true;
    }

    bool row(std::string_view line) {
        std::vector<std::string> tok;
        if (!splitTokens(line, tok))
            return fail("a text without its closing quote");
        if (tok.empty())
            return true;
        // Blank and comment rows were passed over above, so they may still follow "after".
        if (afterGiven_)
            return fail("nothing may follow \"after\"");
        const std::string& key = tok[0];
        if (key == "blocks")
            return blocksRow(tok);
        if (key == "lines")
            return linesRow(tok);
        if (key == "zrn" || key == "trm")
            return fieldsRow(tok, key == "zrn");
        if (key == "reserved") {
            std::string b;
            if (tok.size() != 2 || !hexBytes(tok[1], b) || b.size() != 18)
                return fail("\"reserved\" takes the 18 bytes 238-255 in hex");
            std::memcpy(head_.reserved_238, b.data(), 18);
            return true;
        }
        if (key == "block") {
            long long v = 0;
            if (tok.size() != 2 || !number(tok[1], 0, kBlocks - 1, v))
                return fail("\"block N\" (0-99) expected");
            // highestBlock_ starts at -1, which lets "block 0" through as the first. Ascending
            // order also means a block cannot be reopened later.
            if (v <= highestBlock_)
                return fail("blocks come once each, in ascending order");
            block_ = highestBlock_ = static_cast<int>(v);
            return true;
        }
        if (key == "after") {
            // N may be 0 to 1048576; finish appends that many zero bytes.
            if (tok.size() != 2 || !number(tok[1], 0, 1 << 20, after_))
                return fail("\"after N\" expected");
            afterGiven_ = true;
            return true;
        }
        // The number in brackets is optional in hand-written lines. The raw line is passed on
        // because the ':' sticks to the token before it, as in "res=0:", and so cannot be found as
        // a token.
        if (key[0] == '[' || key.rfind("pattern=", 0) == 0)
            return sourceLine(line);
        return fail("unknown row \"" + key + "\"");
    }

    bool blocksRow(const std::vector<std::string>& tok) {
        if (tok.size() != 2 || !number(tok[1], INT16_MIN, INT16_MAX, blocks_))
            return fail("\"blocks N\" expected");
        blocksGiven_ = true;
        return true;
    }

    bool linesRow(const std::vector<std::string>& tok) {
        linesGiven_ = true;
        for (std::size_t i = 1; i < tok.size(); ++i) {
            const std::string_view t = tok[i];
            const std::size_t eq = t.find('=');
            long long b = 0, n = 0;
            if (eq == std::string_view::npos || !number(t.substr(0, eq), 0, kBlocks - 1, b) ||
                !number(t.substr(eq + 1), 0, UINT16_MAX, n))
                return fail("\"lines B=N ...\" expected");
            linesRow_[static_cast<int>(b)] = static_cast<int>(n);
        }
        return true;
    }

    bool fieldsRow(const std::vector<std::string>& tok, bool zrn) {
        struct Named {
            const char* key;
            long long lo, hi;
            std::size_t offset, size;
        };
        // The offsets are byte positions in the head and must agree with NsSourceHead and with the
        // ranges format tests for zeros.
        static const Named kZrn[] = {{"flag", INT16_MIN, INT16_MAX, 202, 2},
                                     {"204", INT32_MIN, INT32_MAX, 204, 4},
                                     {"208", INT32_MIN, INT32_MAX, 208, 4},
                                     {"h", INT32_MIN, INT32_MAX, 212, 4},
                                     {"v", INT32_MIN, INT32_MAX, 216, 4}};
        static const Named kTrm[] = {{"flag", INT16_MIN, INT16_MAX, 220, 2},
                                     {"a", INT32_MIN, INT32_MAX, 222, 4},
                                     {"b", INT32_MIN, INT32_MAX, 226, 4},
                                     {"c", INT32_MIN, INT32_MAX, 230, 4},
                                     {"d", INT32_MIN, INT32_MAX, 234, 4}};
        for (std::size_t i = 1; i < tok.size(); ++i) {
            bool known = false, bad = false;
            // The choice between the tables compiles as a range only while both have the same
            // number of entries. With different sizes the expression would become a pointer, which
            // a range-for cannot walk.
            for (const Named& f : zrn ? kZrn : kTrm) {
                long long v = 0;
                if (!keyNumber(tok[i], f.key, f.lo, f.hi, v, bad))
                    continue;
                if (bad)
                    return false;
                // Written bytewise because fields such as the one at 222 are not 4-byte aligned.
                // The ranges in the table make the narrowing casts below lossless.
                unsigned char* at = reinterpret_cast<unsigned char*>(&head_) + f.offset;
                if (f.size == 2) {
                    const std::int16_t x = static_cast<std::int16_t>(v);
                    std::memcpy(at, &x, 2);
                } else {
                    const std::int32_t x = static_cast<std::int32_t>(v);
                    std::memcpy(at, &x, 4);
                }
                known = true;
                break;
            }
            if (!known)
                return fail("unknown field \"" + tok[i] + "\" of " + tok[0]);
        }
        return true;
    }

    // "[n] pattern=P len=L res=R: items": the part before the first ':' describes the line.
    bool sourceLine(std::string_view line) {
        // The first ':' is the separator; later ones, for instance inside a quoted text, belong to
        // the items.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return fail("a line needs ':' before its items");
        std::vector<std::string> headTok, itemTok;
        splitTokens(line.substr(0, colon), headTok);
        if (!splitTokens(line.substr(colon + 1), itemTok))
            return fail("a text without its closing quote");
        // Lines before any "block" row fall into block 0. Marking it as used here makes a later
        // "block 0" an error.
        highestBlock_ = std::max(highestBlock_, block_);
        // -1 means that no len= was given; the length then comes from the items alone.
        long long pattern = 0, len = -1, res = 0;
        bool havePattern = false;
        for (const std::string& t : headTok) {
            if (t.front() == '[' && t.back() == ']')
                continue; // the line's number within its block, for the reader
            bool bad = false;
            if (keyNumber(t, "pattern", INT16_MIN, INT16_MAX, pattern, bad))
                havePattern = true;
            else if (!bad && !keyNumber(t, "len", 0, 255, len, bad) &&
                     !keyNumber(t, "res", 0, 255, res, bad))
                return fail("unknown \"" + t + "\" before ':'");
            if (bad)
                return false;
        }
        if (!havePattern)
            return fail("a line needs pattern=N");
        std::string items;
        if (!lineItems(itemTok, items))
            return false;
        // The fixed part is 4 bytes: length, res and the 2-byte pattern. One number item gives 4 +
        // 6 = 10, one text item 4 + 42 = 46. The total must fit the single length byte, hence the
        // limit of 255.
        const std::size_t length = 4 + items.size();
        if (length > 255)
            return fail("the line is longer than 255 bytes");
        if (len >= 0 && static_cast<std::size_t>(len) != length)
            return fail("len=" + std::to_string(len) + " but the items make " +
                        std::to_string(length));
        std::string& out = blockLines_[block_];
        out += static_cast<char>(length);
        out += static_cast<char>(res);
        put16(out, static_cast<std::int16_t>(pattern));
        out += items;
        // The head stores the count in 16 bits, so 65535 lines is the most a block can have.
        if (++blockCount_[block_] > UINT16_MAX)
            return fail("too many lines in block " + std::to_string(block_));
        return true;
    }

    bool lineItems(const std::vector<std::string>& itemTok, std::string& items) {
        bool rest = false;
        for (const std::string& t : itemTok) {
            if (rest)
                return fail("rest= comes last");
            const std::size_t eq = t.find('=');
            if (eq == std::string::npos)
                return fail("item \"" + t + "\" is not code=value");
            const std::string_view name = std::string_view(t).substr(0, eq);
            const std::string_view value = std::string_view(t).substr(eq + 1);
            if (name == "rest") {
                std::string b;
                if (!hexBytes(value, b) || b.empty())
                    return fail("rest= takes bytes in hex");
                // Bytes that would read as a whole item are written as that item instead.
                if (b.size() >= 2) {
                    // This keeps one spelling per line: six bytes with a number code are refused,
                    // as format would print them as an item, while five are accepted. After the
                    // text code, up to 41 bytes still count as rest. A single byte has no code to
                    // test.
                    std::int16_t c;
                    std::memcpy(&c, b.data(), 2);
                    if (b.size() >= (c == kNsTextItem ? 42u : 6u))
                        return fail("rest= holds a whole item");
                }
                items += b;
                rest = true;
                continue;
            }
            long long code = 0;
            if (!number(name, INT16_MIN, INT16_MAX, code))
                return fail("bad item code in \"" + t + "\"");
            put16(items, static_cast<std::int16_t>(code));
            if (code == kNsTextItem) {
                std::string s;
                if (!unquote(value, s) || s.size() > kNsTextItemLength)
                    return fail("item 38 takes a quoted text of at most 40 bytes");
                // Puts back the NUL bytes that quotedText dropped, so the item always takes 40
                // bytes.
                s.resize(kNsTextItemLength, '\0');
                items += s;
            } else {
                long long x = 0;
                if (!number(value, INT32_MIN, INT32_MAX, x))
                    return fail("bad value in \"" + t + "\"");
                put32(items, static_cast<std::int32_t>(x));
            }
        }
        return true;
    }

    // Compares the counts of all blocks before it touches bytes, so a failed parse leaves the
    // caller's bytes as they were.
    bool finish(std::string& bytes) {
        int nonEmpty = 0;
        for (int b = 0; b < kBlocks; ++b) {
            if (linesGiven_) {
                const auto it = linesRow_.find(b);
                // A block missing from the "lines" row counts as zero, so lines in an unlisted
                // block are reported too.
                const int given = it == linesRow_.end() ? 0 : it->second;
                if (given != blockCount_[b]) {
                    error_ = "block " + std::to_string(b) + ": \"lines\" says " +
                             std::to_string(given) + ", the text holds " +
                             std::to_string(blockCount_[b]);
                    return false;
                }
            }
            head_.line_count[b] = static_cast<std::uint16_t>(blockCount_[b]);
            nonEmpty += blockCount_[b] != 0;
        }
        // A given "blocks" value is taken as it stands, without comparing it to the text;
        // otherwise the number of blocks that have lines is used.
        head_.block_count = static_cast<std::int16_t>(blocksGiven_ ? blocks_ : nonEmpty);
        bytes.assign(reinterpret_cast<const char*>(&head_), sizeof head_);
        // Index order 0 to 99 is the order in which format expects the blocks behind the head.
        for (const std::string& lines : blockLines_)
            bytes += lines;
        bytes.append(static_cast<std::size_t>(after_), '\0');
        error_.clear();
        return true;
    }

    std::string& error_;
    int lineNo_ = 0;
    // Zeroed at the start, so fields without a row come out as zero bytes.
    NsSourceHead head_{};
    bool blocksGiven_ = false;
    long long blocks_ = 0;
    bool linesGiven_ = false;
    std::map<int, int> linesRow_; // block -> count of the "lines" row
    // The finished bytes of each block's lines, length bytes included, in the order of the text.
    std::string blockLines_[kBlocks];
    int blockCount_[kBlocks] = {};
    int block_ = 0;
    int highestBlock_ = -1;
    bool afterGiven_ = false;
    long long after_ = 0;
};

} // namespace

bool parse(std::string_view text, std::string& bytes, std::string& error) {
    return Parser(error).run(text, bytes);
}

} // namespace sourceform
