// Source lines of the binary source file: read, write, head, item scan, item tables, shifts and
// the block copy of a file.
#include "datalib/nsinternal.h"
#include "datalib/nssource.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The length a line may be walked to: its length byte, never beyond the line buffer.
int walkLength(const unsigned char* line) {
    return std::min<int>(line[0], kNsSourceLineMax);
}

// An item is a two-byte code followed by its data: the fixed-length text for kNsTextItem, a 32-bit
// value for every other code, so 2 + 4 = 6 bytes. Unknown codes count as six bytes too, which lets
// a walk go on behind them.
int itemSize(int code) {
    return code == kNsTextItem ? 2 + kNsTextItemLength : 6;
}

// Calls f(position, code) for every whole item of the line, in order; stops when f returns false.
template <class F> void forEachItem(const unsigned char* line, F f) {
    const int length = walkLength(line);
    // The condition guarantees that the two code bytes lie inside the line before they are read;
    // the item's full size is known only afterwards and is checked separately.
    for (int pos = kNsSourceLineMin; pos + 2 <= length;) {
        const int code = nssource::itemCode(line, pos);
        const int size = itemSize(code);
        // An item cut off by the end of the line ends the walk without a call. With length 12 and
        // pos 10 the code at 10-11 can be read, but 10 + 6 = 16 is beyond 12, so f never sees that
        // item.
        if (pos + size > length)
            return;
        if (!f(pos, code))
            return;
        pos += size;
    }
}

bool isXItem(int code) {
    return code == 1 || code == 3 || code == 307 || code == 328 || code == 330;
}

bool isYItem(int code) {
    return code == 2 || code == 4 || code == 308 || code == 329 || code == 331;
}

// Adds an offset to an item's value with the wrap of 32-bit arithmetic (no overflow trap).
void addToItem(unsigned char* line, int pos, int offset) {
    const std::uint32_t v = static_cast<std::uint32_t>(nssource::itemValue(line, pos));
    // The value 2147483647 shifted by 1 is stored as -2147483648.
    nssource::setItemValue(line, pos,
                           static_cast<std::int32_t>(v + static_cast<std::uint32_t>(offset)));
}

// Spreads the items of one line over the shared table. When a code occurs twice, the later item
// overwrites the earlier one. The name only goes into the message for an illegal item.
void divide(const unsigned char* line, bool keepReals, const char* name) {
    NsSourceItemTable& table = NsSourceItems();
    // Whatever the previous line left is wiped first, so an entry whose present flag is 0 belongs
    // to a code this line does not have. It also keeps every real at 0 when keepReals is false.
    std::memset(&table, 0, sizeof table);
    forEachItem(line, [&](int pos, int code) {
        if (code == kNsTextItem) {
            std::memcpy(table.text, line + pos + 2, kNsTextItemLength);
            // The text in the line has a fixed length and no terminator of its own, so one is
            // added behind it.
            table.text[kNsTextItemLength] = '\0';
            table.textPresent = 1;
        } else if (NsIsTableItem(code)) {
            const std::int32_t v = nssource::itemValue(line, pos);
            table.value[code] = v;
            table.present[code] = 1;
            // Codes 101-104, 201, 211 and 212 get only their integer value; their real stays 0.
            // For the others the real is a thousandth of the value: 1600 gives 1.6.
            if (keepReals && (code <= 99 || code >= 301))
                table.real[code] = v * 0.001;
        } else {
            char text[120];
            std::snprintf(text, sizeof text, "%s : Illegal item %d in pattern %d", name, code,
                          static_cast<int>(nssource::patternCode(line)));
            disp_error(text);
            // An illegal item is reported and counted but does not stop the walk, so the table
            // still receives the items behind it.
            ++table.illegal;
        }
        return true;
    });
}

} // namespace

namespace nssource {

// The 16-bit code stands behind the length byte and the reserved byte. memcpy is used because
// nothing aligns a field inside the line; the bytes are taken in the host's order.
std::int16_t patternCode(const unsigned char* line) {
    std::int16_t v;
    std::memcpy(&v, line + 2, sizeof v);
    return v;
}

void setPatternCode(unsigned char* line, std::int16_t code) {
    std::memcpy(line + 2, &code, sizeof code);
}

std::int16_t itemCode(const unsigned char* line, int position) {
    std::int16_t v;
    std::memcpy(&v, line + position, sizeof v);
    return v;
}

// The position is that of the item, as sFindSourceItem returns it, not that of the value two bytes
// further on. There is no bounds check here: the caller must know that position + 6 lies inside
// the line.
std::int32_t itemValue(const unsigned char* line, int position) {
    std::int32_t v;
    std::memcpy(&v, line + position + 2, sizeof v);
    return v;
}

void setItemValue(unsigned char* line, int position, std::int32_t value) {
    std::memcpy(line + position + 2, &value, sizeof value);
}

} // namespace nssource

// Reads one line into a buffer that must have room for kNsSourceLineMax bytes and returns its
// length. The result is 0 at the end of the file as well as after an error; only the message shown
// tells the two apart.
int sReadSourceCode(unsigned char* line, FILE* stream) {
    unsigned char length = 0;
    if (std::fread(&length, 1, 1, stream) != 1) {
        if (!std::ferror(stream))
            return 0; // a clean end of the file
        disp_error("sReadSourceCode- can't read num_bytes ");
        return 0;
    }
    // A line holds at least its length byte, the reserved byte and the pattern code; anything
    // shorter would be read with a negative remainder.
    if (length < kNsSourceLineMin || length > kNsSourceLineMax) {
        char text[64];
        std::snprintf(text, sizeof text, "sReadSourceCode- Invalid num_bytes = %d", length);
        disp_error(text);
        return 0;
    }
    // The length byte is kept as part of the line, since the walks and sWriteSourceCode take the
    // length from there. If the next read fails, the buffer already holds the new length with
    // incomplete data and must not be used.
    line[0] = length;
    // The length counts its own byte, so a line of length 10 has 9 more bytes in the file. A file
    // that ends inside a line is an error, unlike one that ends before a length byte.
    if (std::fread(line + 1, 1, length - 1u, stream) != length - 1u) {
        disp_error("sReadSourceCode- can't read remain bytes ");
        return 0;
    }
    return length;
}

// Writes as many bytes as the line's own length byte says and returns that number. An empty line,
// a null stream and a short write all give 0, without a message.
int sWriteSourceCode(const unsigned char* line, FILE* stream) {
    const int length = line[0];
    if (length == 0 || !stream)
        return 0;
    return std::fwrite(line, 1, length, stream) == static_cast<std::size_t>(length) ? length : 0;
}

// On success the stream stays open for reading and writing, stands at the first source line behind
// the head, and is the caller's to close. On failure the result is -1 with no message shown.
int sReadSourceHeader(FILE*& stream, NsSourceHead& head, std::string_view path) {
    stream = textfile::open(path, "r+b");
    if (!stream)
        return -1;
    if (!nsdata::readExact(stream, &head, sizeof head)) {
        // fclose may change errno, so the reason of the failed read is kept across it. The stream
        // is set to null so that the caller cannot use or close it again.
        const int err = errno;
        std::fclose(stream);
        stream = nullptr;
        errno = err;
        return -1;
    }
    return 0;
}

// Returns the byte position of the first item with this code, or -1. When a code occurs twice the
// first one counts here, while the item table keeps the last.
int sFindSourceItem(const unsigned char* line, int code) {
    int found = -1;
    forEachItem(line, [&](int pos, int itemCode) {
        if (itemCode != code)
            return true;
        found = pos;
        return false;
    });
    return found;
}

// One table serves the whole process. The reference stays valid, but its contents last only until
// the next sDivideSrcLong or sDivideSourceCode, so values needed longer have to be copied.
NsSourceItemTable& NsSourceItems() {
    static NsSourceItemTable table{};
    return table;
}

// These ranges guard the table's arrays, which divide indexes directly with the code; a range
// added here needs arrays that reach its highest code.
bool NsIsTableItem(int code) {
    return (code >= 1 && code <= 99) || (code >= 101 && code <= 104) || code == 201 ||
           code == 211 || code == 212 || (code >= 301 && code <= 399);
}

// Fills the integer values only; the reals of the shared table are all 0 afterwards.
void sDivideSrcLong(const unsigned char* line) {
    divide(line, false, "sDivideSrcLong");
}

void sDivideSourceCode(const unsigned char* line) {
    divide(line, true, "sDivideSourceCode");
}

// Decides whether sShiftSourceCode touches a line at all: with a pattern code not listed here the
// line keeps its coordinates.
int sIsShiftablePattern(int pattern) {
    switch (pattern) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 13:
    case 15:
    case 18:
    case 19:
    case 30:
    case 31:
    case 80:
    case 81:
    case 82:
    case 86:
    case 92:
    case 170:
    case 192:
    case 200:
    case 201:
    case 202:
    case 203:
        return 1;
    default:
        return 0;
    }
}

// Shifts the line in place and returns its length byte whether or not anything was changed, so the
// result does not tell if the pattern was shiftable.
int sShiftSourceCode(unsigned char* line, int dx, int dy) {
    if (!sIsShiftablePattern(nssource::patternCode(line)))
        return line[0];
    forEachItem(line, [&](int pos, int code) {
        if (isXItem(code))
            addToItem(line, pos, dx);
        else if (isYItem(code))
            addToItem(line, pos, dy);
        return true;
    });
    return line[0];
}

// Serves pattern codes from 300 up and shifts only the item codes in the 300 range. No pattern
// listed in sIsShiftablePattern reaches 300, so a line given to both shift functions is moved at
// most once.
int sShiftSourceCodeExt(unsigned char* line, int dx, int dy) {
    if (nssource::patternCode(line) < 300)
        return line[0];
    const int length = walkLength(line);
    for (int pos = kNsSourceLineMin; pos + 6 <= length; pos += 6) {
        const int code = nssource::itemCode(line, pos);
        if (code == 307 || code == 328 || code == 330)
            addToItem(line, pos, dx);
        else if (code == 308 || code == 329 || code == 331)
            addToItem(line, pos, dy);
    }
    return line[0];
}

namespace {

// The copy of NsCopyFile and NsCopyFileQuietly: false with errno set and `failed` naming the file
// that failed.
bool copyWhole(std::string_view source, std::string_view target, std::string_view& failed) {
    FILE* in = textfile::open(source, "rb");
    if (!in) {
        failed = source;
        return false;
    }
    textfile::Replacement out;
    if (!out.begin(target, "wb")) {
        // The reason of the failed begin is kept across fclose, which may set errno itself.
        const int err = errno;
        std::fclose(in);
        failed = target;
        errno = err;
        return false;
    }
    char block[512];
    for (;;) {
        // A read error is judged by errno below, so a value left by an earlier call must not
        // remain.
        errno = 0;
        const std::size_t n = std::fread(block, 1, sizeof block, in);
        if (n > 0 && !nsdata::writeExact(out.file(), block, n)) {
            const int err = errno;
            std::fclose(in);
            out.abandon();
            failed = target;
            errno = err;
            return false;
        }
        // A short block means the end or an error, and ferror decides which. A file of 1024 bytes
        // takes two full blocks and a third read of 0 bytes, which writes nothing and ends the
        // loop.
        if (n < sizeof block) {
            if (std::ferror(in)) {
                const int err = errno ? errno : EIO;
                std::fclose(in);
                out.abandon();
                failed = source;
                errno = err;
                return false;
            }
            break;
        }
    }
    // The source is closed before the commit, so that fclose cannot overwrite the errno of a
    // failed commit that the caller reads.
    std::fclose(in);
    if (!out.commit()) {
        failed = target;
        return false;
    }
    return true;
}

} // namespace

// Returns 0 on success and -1 on failure, after a message with the path that failed, source or
// target. showFileError sets errno again, so the caller can still read it.
int NsCopyFile(std::string_view source, std::string_view target) {
    std::string_view failed;
    if (copyWhole(source, target, failed))
        return 0;
    nsdata::showFileError(failed, errno);
    return -1;
}

// Shows no message and drops the name of the failing file; the caller has the -1 and errno.
int NsCopyFileQuietly(std::string_view source, std::string_view target) {
    std::string_view failed;
    return copyWhole(source, target, failed) ? 0 : -1;
}
