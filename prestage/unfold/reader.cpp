// Reading a part program: its lines in the pieces of the line buffer, the set-up pass with the
// head statements ZRN and TRM, and the main pass that hands every line to the block frame.
#include "prestage/unfold/unfold.h"
#include "prestage/unfold/unfoldsteps.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads X, Y, H, V (or A, B, C, D) of a head statement into thousandths; false with numbered
// error `missing` when one of them is absent.
bool headValues(const char letters[4], std::int32_t* out[4], int missing) {
    for (int i = 0; i < 4; ++i)
        if (!UnfoldPresent(letters[i])) {
            UnfoldNumberedError(missing);
            return false;
        }
    for (int i = 0; i < 4; ++i)
        *out[i] = UnfoldCoordinate(UnfoldLengthValue(*UnfoldPresent(letters[i])));
    return true;
}

// The part the refusals name, when a caller gave one.
std::string& partName() {
    static std::string name;
    return name;
}

} // namespace

UnfoldPartName::UnfoldPartName(std::string name) : previous_(std::move(partName())) {
    partName() = std::move(name);
}

UnfoldPartName::~UnfoldPartName() {
    partName() = std::move(previous_);
}

std::string UnfoldProgramName(std::string_view path) {
    return partName().empty() ? std::string(path) : partName();
}

bool UnfoldLineReader::open(std::string_view path) {
    text_.clear();
    at_ = 0;
    failed_ = false;
    error_ = 0;
    FILE* file = textfile::open(path, "r");
    if (!file)
        return false;
    // One read of the text mode stream: its CR LF already read as LF, as getc would give them.
    // The stream is unbuffered: without a buffer of its own, every character would be one call
    // of the text-mode layer.
    std::vector<char> streamBuffer(1 << 16);
    std::setvbuf(file, streamBuffer.data(), _IOFBF, streamBuffer.size());
    char buffer[8192];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text_.append(buffer, n);
    failed_ = std::ferror(file) != 0;
    error_ = failed_ ? errno : 0;
    std::fclose(file);
    return true;
}

int UnfoldLineReader::damagedLine(std::string& why) const {
    // The interpreter reads a program in pieces of 127 characters, its line end included.
    constexpr std::size_t kInterpreterBlock = 126;
    std::size_t end = text_.size();
    while (end > 0 && text_[end - 1] == '\x1a')
        --end;
    int line = 1;
    std::size_t length = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text_[i]);
        if (c == '\n') {
            ++line;
            length = 0;
            continue;
        }
        // A carriage return before the line feed (or the end) closes the line; one with text
        // after it joins two lines into one block, which the controller reads otherwise.
        std::size_t next = i;
        while (c == '\r' && next < end && text_[next] == '\r')
            ++next;
        const bool joins = c == '\r' && next < end && text_[next] != '\n';
        if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f || joins) {
            char text[96];
            std::snprintf(text, sizeof text, "the block holds the control character 0x%02X%s.", c,
                          joins ? " (a line ended by a carriage return alone)" : "");
            why = text;
            return line;
        }
        if (++length > kInterpreterBlock) {
            why = "the block is longer than 126 characters.";
            return line;
        }
    }
    return 0;
}

int UnfoldRefuseLine(const std::string& why) {
    UnfoldState& s = Unfold();
    if (s.status == 0) {
        const std::string text =
            UnfoldProgramName(s.gcodePath) + "\nLine " + std::to_string(s.lineNo) + ": " + why;
        disp_error(text.c_str());
        s.status = 1;
        s.refused = true;
    }
    return s.status;
}

bool UnfoldLineReader::next(std::string& piece) {
    if (at_ >= text_.size())
        return false;
    // Up to and including the line feed, at most the buffer's characters less its NUL (299 in the
    // punch build, 255 in the laser build).
    const char* from = text_.data() + at_;
    const std::size_t buffer = static_cast<std::size_t>(UnfoldCurrentBuild().lineLength);
    const std::size_t limit = std::min(buffer - 1, text_.size() - at_);
    const void* lf = std::memchr(from, '\n', limit);
    const std::size_t length =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) + 1 : limit;
    // Every later step reads the piece as a C string.
    const void* nul = std::memchr(from, '\0', length);
    piece.assign(from,
                 nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - from) : length);
    at_ += length;
    return true;
}

int UnfoldHeadStatement() {
    UnfoldState& s = Unfold();
    if (s.words.zrn) {
        if (s.zrnGiven)
            return UnfoldNumberedError(1000), s.status;
        std::int32_t* out[4] = {&s.zrnX, &s.zrnY, &s.zrnH, &s.zrnV};
        if (headValues("XYHV", out, 1001))
            s.zrnGiven = true;
    } else if (s.words.trm) {
        if (s.trmGiven)
            return UnfoldNumberedError(1002), s.status;
        std::int32_t* out[4] = {&s.trmA, &s.trmB, &s.trmC, &s.trmD};
        if (headValues("ABCD", out, 1003))
            s.trmGiven = true;
    }
    return s.status;
}

int UnfoldConvertFile(std::string_view gcodePath, std::string_view sourcePath) {
    UnfoldState& s = Unfold();
    UnfoldLineReader reader;
    if (!reader.open(gcodePath)) {
        s.fileErrno = errno;
        return kUnfoldGcodeFailed;
    }
    s.gcodePath = std::string(gcodePath);
    s.refused = false;
    // A damaged program is refused before any source is made.
    std::string why;
    if (const int line = reader.damagedLine(why); line != 0 && !reader.failed()) {
        s.lineNo = line;
        UnfoldRefuseLine(why);
        return kUnfoldStopped;
    }
    textfile::Replacement source;
    if (!source.begin(sourcePath, "wb")) {
        s.fileErrno = errno;
        return kUnfoldSourceFailed;
    }
    // A hit list is made again from its part program at every run of the list: it is replaced
    // atomically without waiting for the disk (hundreds of them in one run).
    if (UnfoldCurrentBuild().build == UnfoldBuild::HitList)
        source.setDurable(false);
    s.source = source.file();
    s.gcodePath = std::string(gcodePath);
    s.zrnGiven = s.trmGiven = false;
    s.zrnX = s.zrnY = s.zrnH = s.zrnV = 0;
    s.trmA = s.trmB = s.trmC = s.trmD = 0;

    // The set-up pass: the head statements, before any line is written.
    UnfoldResetConversion();
    std::string piece, code, comment;
    while (s.status == 0 && reader.next(piece)) {
        ++s.lineNo;
        UnfoldSplit(piece, code, comment);
        UnfoldTokenize(code);
        UnfoldHeadStatement();
    }

    // The main pass, from the start of the file with the conversion state reset.
    if (s.status == 0) {
        UnfoldResetConversion();
        reader.rewind();
        if (UnfoldCurrentBuild().build == UnfoldBuild::HitList)
            UnfoldHitListMainPass(reader);
        else if (UnfoldCurrentBuild().laserReading)
            UnfoldLaserMainPass(reader);
        else
            while (reader.next(piece)) {
                ++s.lineNo;
                if (UnfoldBlock(piece, s.lineNo) != 0 || piece.compare(0, 3, "G50") == 0 ||
                    s.programEnd)
                    break;
            }
    }
    UnfoldEndOfProgram();

    const UnfoldState& r = Unfold();
    int result = 0;
    if (reader.failed()) {
        s.fileErrno = reader.error() ? reader.error() : EIO;
        result = kUnfoldGcodeFailed;
    } else if (r.status == -1 || r.status == -2)
        result = r.status;
    else if (r.status != 0)
        result = r.record.error > 0 ? r.record.error : kUnfoldStopped;
    s.source = nullptr;
    if (result == kUnfoldSourceFailed || r.refused) {
        // What was written stays behind: the target keeps its old content.
        source.abandon();
    } else if (!source.commit()) {
        s.fileErrno = errno;
        result = kUnfoldSourceFailed;
    }
    return result;
}

bool UnfoldProgramStations(std::string_view gcodePath, std::vector<int>& stations) {
    stations.clear();
    UnfoldResetAll();
    UnfoldState& s = Unfold();
    s.gcodePath = std::string(gcodePath);
    NsGmtHead head{};
    if (FILE* tool = textfile::open(UnfoldToolFilePath(gcodePath), "rb")) {
        if (std::fread(&head, sizeof head, 1, tool) == 1)
            s.setup.blockDelete = head.block_delete == 'Y';
        std::fclose(tool);
    }
    UnfoldLineReader reader;
    if (!reader.open(gcodePath))
        return false;
    std::string why;
    if (const int line = reader.damagedLine(why); line != 0) {
        s.lineNo = line;
        UnfoldRefuseLine(why);
        UnfoldResetAll();
        return false;
    }
    std::string piece, code, comment;
    while (s.status == 0 && reader.next(piece)) {
        ++s.lineNo;
        UnfoldSplit(piece, code, comment);
        UnfoldTokenize(code);
        if (const UnfoldWord* t = UnfoldPresent('T')) {
            const int station = UnfoldIntegerValue(*t);
            if (std::find(stations.begin(), stations.end(), station) == stations.end())
                stations.push_back(station);
        }
    }
    const bool read = s.status == 0 && !reader.failed();
    UnfoldResetAll();
    return read;
}
