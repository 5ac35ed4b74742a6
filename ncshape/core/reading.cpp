// The reading pass: program lines into records and block results; stored lists (U, V, W),
// pattern memories (A, B) and sub-programs (M98, M96).
#include "ncshape/core/ncshapecore.h"

#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Program lines are read in pieces of at most 127 characters (a 128-byte line buffer).
constexpr std::size_t kLinePiece = 127;
// Sub-programs calling sub-programs, and pattern memories recalled from pattern memories, end
// here (a program calling itself would otherwise never end).
constexpr int kSubProgramDepth = 10;
constexpr int kMemoryRecallDepth = 5;
// A sub-program name: at most 8 characters.
constexpr std::size_t kProgramNameLimit = 8;

char atReading(int i) {
    const std::string& b = gNc.block;
    return i >= 0 && i < static_cast<int>(b.size()) ? b[static_cast<std::size_t>(i)] : '\0';
}

bool readPiece(FILE* file, std::string& piece) {
    return textfile::readLinePiece(file, piece, kLinePiece);
}

// The program through the text-mode stream in large reads, cut into the pieces readPiece would
// give. The stream is unbuffered (so that its offsets are the file's), and stdio reads such a
// stream a character at a time whatever fread asks for; it keeps its one-character buffer even
// when made fully buffered, unless it is handed a buffer. One window of the file is held at a
// time: a whole large program would cost its size in fresh pages. Closes the stream.
class ProgramPieces {
  public:
    explicit ProgramPieces(FILE* file) : file_(file), buffer_(kWindow), window_(kWindow) {
        std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
    }
    ProgramPieces(const ProgramPieces&) = delete;
    ProgramPieces& operator=(const ProgramPieces&) = delete;
    ~ProgramPieces() { std::fclose(file_); }

    // The next piece: at most kLinePiece characters, up to and including a line end. A read
    // error ends the program where it came.
    bool next(std::string& piece) {
        if (end_ - at_ < kLinePiece && !ended_)
            refill();
        if (at_ >= end_)
            return false;
        const char* from = window_.data() + at_;
        const std::size_t limit = std::min(kLinePiece, end_ - at_);
        const void* lf = std::memchr(from, '\n', limit);
        const std::size_t length =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) + 1 : limit;
        piece.assign(from, length);
        at_ += length;
        return true;
    }

  private:
    static constexpr std::size_t kWindow = 1 << 16;

    void refill() {
        std::memmove(window_.data(), window_.data() + at_, end_ - at_);
        end_ -= at_;
        at_ = 0;
        while (end_ < kWindow && !ended_) {
            const std::size_t n = std::fread(window_.data() + end_, 1, kWindow - end_, file_);
            end_ += n;
            ended_ = n == 0 || std::ferror(file_);
        }
    }

    FILE* file_;
    std::vector<char> buffer_, window_;
    std::size_t at_ = 0, end_ = 0;
    bool ended_ = false;
};

// Storage modes 2 and 3, and 4 once a layout is set, store blocks without executing them.
bool storingDefinesOnly() {
    const NcRunState& s = gNc;
    return s.multiPartKind == 2 || s.multiPartKind == 3 || (s.multiPartKind == 4 && s.multiPartSet);
}

void setPassValues() {
    NcRunState& s = gNc;
    s.inchNumbers = !s.metric;
    const char controller = s.machine.controller[0];
    s.controllerKind = controller == '2' ? 3 : controller == '3' ? 2 : 1;
    s.gController = controller == 'G';
    s.storageCapacity = s.machine.macro_capacity;
    s.maxCStep = static_cast<float>(s.machine.max_angle_step * 0.01);
    const char kind = s.head.multi_part_kind;
    s.multiPartKind = std::isdigit(static_cast<unsigned char>(kind)) ? kind - '0' : 0;
    s.maxPitch = static_cast<float>(s.machine.max_pitch * (s.metric ? 0.01 : 0.001));
    s.blockDelete = s.head.block_delete == 'Y';
}

bool allowedProgramName(const std::string& name, bool zenta) {
    if (name.size() > kProgramNameLimit)
        return false;
    for (char c : name) {
        const bool ok = zenta ? std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'
                              : std::isdigit(static_cast<unsigned char>(c));
        if (!ok)
            return false;
    }
    return true;
}

// The program named after P: ZENTA machines take the characters up to a blank, tab, line end or
// comment (a file of the program's own folder); others the digits (SUBPROGS\O<digits>.GCD).
std::string programName(bool zenta) {
    NcRunState& s = gNc;
    std::string name;
    int i = s.cursor + 1;
    if (!zenta)
        while (atReading(i) == ' ' || atReading(i) == '\t')
            ++i;
    for (; i < static_cast<int>(s.block.size()); ++i) {
        const char c = atReading(i);
        if (zenta ? (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(')
                  : !std::isdigit(static_cast<unsigned char>(c)))
            break;
        name.push_back(c);
    }
    s.cursor = i - 1;
    return name;
}

// The number of an A or B word: 1 to 5, else 0 (after error 184).
int memoryNumber() {
    const int n = NcReadInt();
    if (gNc.error)
        return 0;
    if (n < 1 || n > 5) {
        NcReportError(184);
        return 0;
    }
    return n;
}

} // namespace

bool NcCountReplay() {
    NcRunState& s = gNc;
    const int limit = gNcKeep.replayLimit > 0 ? gNcKeep.replayLimit : kNcDefaultReplayLimit;
    if (++s.replayedLines > limit) {
        NcReportError(339);
        return false;
    }
    return true;
}

void NcOfferLine() {
    NcRunState& s = gNc;
    if (s.commentOpen)
        return;
    if (atReading(s.cursor) == 'V') {
        const int keep = s.cursor;
        const int list = NcReadInt();
        s.cursor = keep;
        if (s.storingStack.empty() || list != s.storingStack.back()) {
            NcReportError(185);
            return;
        }
        if (list >= 1 && list <= 99)
            --s.storingDepth;
        if (storingDefinesOnly())
            s.defineOnly = false;
        s.storingStack.pop_back();
    }
    if (s.reentry || s.storingStack.empty())
        return;
    const std::size_t inner = static_cast<std::size_t>(s.storingStack.back());
    if (s.controllerKind == 2) {
        ++s.listSize[inner];
        ++s.listBlocks[inner];
        ++s.totalSize;
        if (++s.totalBlocks > 50) {
            NcReportError(187);
            return;
        }
    } else {
        const int length = static_cast<int>(std::strlen(s.block.c_str()));
        s.listSize[inner] += length;
        s.totalSize += length;
    }
    if (s.totalSize > s.storageCapacity) {
        NcReportError(187);
        return;
    }
    for (int list : s.storingStack)
        s.lists[static_cast<std::size_t>(list)].push_back(StoredLine{s.block, s.lineNo});
}

void NcStoreList(int list) {
    NcRunState& s = gNc;
    if (list >= 1 && list <= 99)
        ++s.storingDepth;
    if (s.callDepth > 0)
        return;
    // Only a long list (90 and above) may hold other lists.
    if (!s.storingStack.empty() && s.storingStack.back() < 90) {
        NcReportError(321);
        return;
    }
    s.storingStack.push_back(list);
    if (list < 1 || list > 99) {
        NcReportError(186);
        return;
    }
    if (storingDefinesOnly())
        s.defineOnly = true;
    if (s.storingStack.size() == 1)
        s.nestingCount = 0;
    if (list >= 90 || s.storingStack.size() > 1)
        ++s.nestingCount;
    if (s.nestingCount > 16) {
        NcReportError(189);
        return;
    }
    if (s.nestingCount >= 2) {
        s.longChain[static_cast<std::size_t>(s.nestingCount)] = list;
        s.longChain[static_cast<std::size_t>(s.nestingCount) + 1] = 0;
    }
    const std::size_t n = static_cast<std::size_t>(list);
    s.totalSize -= s.listSize[n];
    s.totalBlocks -= s.listBlocks[n];
    s.listSize[n] = 0;
    s.listBlocks[n] = 0;
    s.lists[n].clear();
}

void NcRecallList(int list) {
    NcRunState& s = gNc;
    if (s.defineOnly)
        return;
    // Lists are numbered 1 to 99; any other number is refused like W0.
    if (list < 1 || list > 99) {
        NcReportError(186);
        return;
    }
    ++s.callDepth;
    if (s.callDepth < static_cast<int>(s.calls.size()))
        s.calls[static_cast<std::size_t>(s.callDepth)] = CallLevel{s.lineNo, list};
    const std::size_t n = static_cast<std::size_t>(list);
    if (s.lists[n].empty()) {
        NcReportError(188);
        return;
    }
    if (s.callDepth > 3) {
        NcReportError(189);
        return;
    }
    if ((s.controllerKind == 2 || s.controllerKind == 3) && s.callDepth > 1) {
        NcReportError(323);
        return;
    }
    if (NcReplayLines(list))
        --s.callDepth;
}

bool NcReplayLines(int list) {
    NcRunState& s = gNc;
    if (list < 1 || list > 99)
        return !s.error;
    const std::vector<StoredLine>& lines = s.lists[static_cast<std::size_t>(list)];
    // An empty list still counts, so that a layout of empty lists cannot run without end.
    if (lines.empty())
        return NcCountReplay();
    for (std::size_t i = 0; i < lines.size() && !s.error; ++i) {
        if (!NcCountReplay())
            return false;
        const StoredLine line = lines[i];
        NcTokenizeBlock(line.text, line.line);
    }
    return !s.error;
}

void NcDefineMemory() {
    NcRunState& s = gNc;
    const int n = memoryNumber();
    if (n == 0)
        return;
    PatternMemory& m = s.memories[static_cast<std::size_t>(n)];
    m.defined = true;
    m.line = s.lineNo;
    m.text = s.block.substr(std::min(s.block.size(), static_cast<std::size_t>(s.cursor) + 1), 128);
    const PatternMemory copy = m;
    NcTokenizeBlockAs(copy.text, copy.line, true);
}

void NcRecallMemory() {
    NcRunState& s = gNc;
    if (s.defineOnly || atReading(s.cursor + 1) == 'L' || s.storingDepth != 0)
        return;
    const int n = memoryNumber();
    if (n == 0)
        return;
    const PatternMemory m = s.memories[static_cast<std::size_t>(n)];
    if (!m.defined) {
        NcReportError(320);
        return;
    }
    if (gNc.memoryRecallDepth >= kMemoryRecallDepth) {
        NcReportError(189);
        return;
    }
    if (!NcCountReplay())
        return;
    ++gNc.memoryRecallDepth;
    NcTokenizeBlockAs(m.text, m.line, true);
    --gNc.memoryRecallDepth;
}

void NcCallSubProgram() {
    NcRunState& s = gNc;
    int repeat = 1;
    bool given = false;
    std::string name;
    for (++s.cursor; s.cursor < static_cast<int>(s.block.size()) && !s.error; ++s.cursor) {
        const char c = atReading(s.cursor);
        if (c == '(') {
            const std::size_t close = s.block.find(')', static_cast<std::size_t>(s.cursor) + 1);
            if (close == std::string::npos) {
                s.commentOpen = true;
                break;
            }
            s.cursor = static_cast<int>(close);
        } else if (c == 'L') {
            repeat = NcReadInt();
        } else if (c == 'P') {
            given = true;
            name = programName(s.zenta);
        }
    }
    if (s.error || !given)
        return;
    // The name becomes part of a path: nothing but the characters of a program name.
    if (!allowedProgramName(name, s.zenta)) {
        NcReportError(78);
        return;
    }
    const std::string path =
        s.zenta ? s.programFolder + name + ".GCD" : NcInputFolder() + "SUBPROGS\\O" + name + ".GCD";
    if (s.subProgramDepth >= kSubProgramDepth) {
        NcReportError(189);
        return;
    }
    FILE* file = textfile::open(path, "rt");
    if (!file) {
        NcFileMessage("Error open file", path);
        NcReportError(78);
        return;
    }
    ++s.subProgramDepth;
    const std::int32_t callingLine = s.lineNo;
    std::string piece;
    for (int r = 0; r < repeat && !s.error; ++r) {
        std::rewind(file);
        bool any = false;
        while (!s.error && readPiece(file, piece)) {
            any = true;
            if (!NcCountReplay())
                break;
            NcTokenizeBlock(piece, callingLine);
        }
        // An empty sub-program still counts, so that a huge L cannot run without end.
        if (!any && !NcCountReplay())
            break;
    }
    --s.subProgramDepth;
    std::fclose(file);
}

void NcFreeStoredLists() {
    NcRunState& s = gNc;
    for (std::vector<StoredLine>& list : s.lists)
        std::vector<StoredLine>().swap(list);
}

int NcReadingPass() {
    NcRunState& s = gNc;
    setPassValues();
    FILE* file = textfile::open(s.programPath, "rt");
    if (!file) {
        s.error = true;
        NcFileMessage("Fail to open file ", s.programPath);
        return 0;
    }
    s.commandClass = 0;
    s.cursor = 0;
    std::int32_t read = 0;
    std::string piece;
    ProgramPieces pieces(file);
    while (pieces.next(piece)) {
        ++read;
        BlockResult entry;
        entry.startX = s.curX;
        entry.startY = s.curY;
        s.lineNo = read;
        s.lineCopy = piece;
        s.cSeen = false;
        if (s.commandClass != 50)
            NcTokenizeBlock(piece, read);
        if (s.error)
            break;
        if (s.blocks.append(entry, piece) < 0) {
            NcReportError(339);
            break;
        }
    }
    NcEndOfProgram();
    NcFreeStoredLists();
    return s.error ? 0 : 1;
}
