// Program splitting.
#include "ncgen/core/split.h"

#include "ncgen/core/job.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include <unistd.h>

namespace {

// "<format with the path> " and the system's error text of the failed call.
[[noreturn]] void splitFail(const char* format, const std::string& path, int error) {
    gen_fail(std::string(format) + path + " ", std::strerror(error));
}

bool isReturnLine(const std::string& line) {
    return line.compare(0, 3, "G50") == 0 || line.compare(0, 3, "G10") == 0;
}

// The next line with its line end (a last line may have none); false at the end of the file.
bool readLine(FILE* file, std::string& line) {
    line.clear();
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, file)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n')
            return true;
    }
    return !line.empty();
}

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool writeAll(FILE* file, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// Text-mode streams hand every write to the file at once; the split writes line by line, so each
// stream gets a buffer of its own (the C library leaves such a stream unbuffered when given none).
constexpr std::size_t kBufferSize = 1 << 16;

void buffered(FILE* file, char* buffer) {
    std::setvbuf(file, buffer, _IOFBF, kBufferSize);
}

// The open piece: written into a temporary file beside its target and renamed over it when it
// is complete; dropped (the temporary file removed) when the split fails first.
struct Piece {
    char buffer[kBufferSize]; // first, so that it outlives the stream
    FILE* file = nullptr;
    std::string tempHost, targetHost;
    std::string path; // the piece's path as text
    ~Piece() {
        if (file)
            std::fclose(file);
        if (!tempHost.empty())
            ::unlink(tempHost.c_str());
    }
    // Puts the complete piece in place; false with errno set.
    bool commit() {
        FILE* f = file;
        file = nullptr;
        const bool closed = std::fclose(f) == 0;
        if (!closed || ::rename(tempHost.c_str(), targetHost.c_str()) != 0)
            return false;
        tempHost.clear();
        return true;
    }
};

// The main program could not be copied back over the NC text. The turret build names the copy
// it made as a command of the system, though it copies with the file API.
[[noreturn]] void copyFailed(const std::string& from, const std::string& to, int error) {
    if (gen_job().variant->copyFailureAsCommand)
        gen_fail("Cannot execute", ("copy " + from + " " + to).c_str());
    gen_fail("Cannot copy a file to " + to, std::strerror(error));
}

} // namespace

std::string split_scratch_path() {
    std::string folder = NstRegi_getenv("Save Punch KTV9R_PMET").value_or("C:\\KTV9R\\PMET\\");
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder + "TTBREAK.GCD";
}

std::string nc_piece_name(const std::string& path, int piece, std::string& name) {
    const std::size_t slash = path.rfind('\\');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.resize(dot);
    const std::string number = std::to_string(piece);
    if (base.size() + number.size() <= 8) {
        name = base + number;
    } else {
        // The number takes the end of an 8-character name; where it replaces a digit its first
        // digit moves up to a letter, so that the name cannot equal that of another piece.
        const std::size_t keep = number.size() < 8 ? 8 - number.size() : 0;
        name = base.substr(0, keep) + number;
        if (std::isdigit(static_cast<unsigned char>(base[keep])))
            name[keep] = static_cast<char>(name[keep] + 16);
    }
    return folder + name + ".GCD";
}

int nc_count_pieces(FILE* file, const std::string& path) {
    long counter = kPieceOverhead;
    int extra = 0;
    std::string line;
    while (readLine(file, line)) {
        const long length = static_cast<long>(line.size());
        if (counter + length > kPieceLimit) {
            ++extra;
            counter = kPieceOverhead;
        }
        counter += length;
    }
    if (std::ferror(file))
        splitFail("Can't read ", path, errno);
    std::rewind(file);
    return extra + 1;
}

void nc_split_pieces(FILE* file, const std::string& path, int pieces) {
    GenJob& job = gen_job();
    const std::string scratchPath = split_scratch_path();
    FILE* scratch = textfile::open(scratchPath, "wt");
    if (!scratch)
        splitFail("Open error ", scratchPath, errno);
    std::unique_ptr<FILE, int (*)(FILE*)> main(scratch, std::fclose);
    static char scratchBuffer[kBufferSize];
    buffered(scratch, scratchBuffer);

    std::unique_ptr<Piece> piece;
    std::string lastMade = scratchPath;
    // Ends the open piece with "M97" and puts it in place. A piece is renamed into place whole,
    // but not waited for on the disk: a program of a few megabytes makes hundreds of pieces, and
    // a wait for each would take seconds. The main program that calls them is written last.
    auto closePiece = [&] {
        if (!piece)
            return;
        if (!writeAll(piece->file, "M97\n") || !piece->commit())
            splitFail("Write error ", lastMade, errno);
        job.madePieces.push_back(piece->path);
        piece.reset();
    };

    // The folder of the pieces, resolved once, and what it already holds (names compared without
    // case): a piece of an earlier run is removed before its successor is renamed in, as renaming
    // over an existing file makes the file system write the new one out at once.
    const std::size_t slash = path.rfind('\\');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::optional<std::string> hostFolder =
        winpath::toHost(folder.empty() ? winpath::currentFolder() : folder);
    std::map<std::string, bool> earlier; // upper-case name: is a folder
    for (const winpath::Entry& e : winpath::list(folder + "*.GCD"))
        earlier[upper(e.name)] = e.folder;

    FILE* output = scratch;
    long counter = kPieceOverhead * pieces;
    int made = 0;
    std::string line;
    while (readLine(file, line)) {
        const long length = static_cast<long>(line.size());
        const bool back = isReturnLine(line);
        if (counter + length > kPieceLimit || back) {
            closePiece();
            output = scratch;
            if (!back) {
                std::string name;
                auto next = std::make_unique<Piece>();
                next->path = nc_piece_name(path, ++made, name);
                const auto found = earlier.find(upper(name + ".GCD"));
                if (found != earlier.end() && found->second)
                    errno = EISDIR;
                else if (found != earlier.end())
                    winpath::removeFile(next->path);
                if (hostFolder && (found == earlier.end() || !found->second)) {
                    next->targetHost = *hostFolder + "/" + name + ".GCD";
                    next->tempHost = *hostFolder + "/." + name + ".GCD.split";
                    next->file = textfile::openHost(next->tempHost, "w");
                    if (!next->file)
                        next->tempHost.clear();
                }
                if (!next->file)
                    splitFail("Can't open ", name, hostFolder ? errno : ENOENT);
                buffered(next->file, next->buffer);
                lastMade = next->path;
                if (!writeAll(scratch, "M96P" + upper(name) + "\n"))
                    splitFail("Write error ", lastMade, errno);
                piece = std::move(next);
                output = piece->file;
                counter = kPieceOverhead;
            }
        }
        if (!writeAll(output, line))
            splitFail("Write error ", lastMade, errno);
        counter += length;
    }
    if (std::ferror(file))
        splitFail("Read error ", path, errno);
    closePiece();
    if (std::fclose(main.release()) != 0)
        splitFail("Write error ", scratchPath, errno);

    // The main program replaces the NC text only now that it is complete. In a run the NC text
    // is still the replacement being written: the main program takes its place there.
    if (!job.output.file()) {
        if (!copy_file(scratchPath, path))
            copyFailed(scratchPath, path, errno);
        return;
    }
    job.output.abandon();
    FILE* in = textfile::open(scratchPath, "rt");
    static char copyBuffer[kBufferSize];
    if (in)
        std::setvbuf(in, copyBuffer, _IOFBF, kBufferSize);
    bool copied = in && job.output.begin(path, "w");
    if (copied) {
        static char outputBuffer[kBufferSize];
        buffered(job.output.file(), outputBuffer);
        char buffer[1 << 14];
        std::size_t n = 0;
        while (copied && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            copied = std::fwrite(buffer, 1, n, job.output.file()) == n;
        copied = copied && !std::ferror(in);
    }
    const int error = errno;
    if (in)
        std::fclose(in);
    if (!copied)
        copyFailed(scratchPath, path, error);
}

void nc_split(const std::string& path, FILE* text) {
    FILE* file = text ? text : textfile::open(path, "rt");
    if (!file)
        splitFail("Can't open ", path, errno);
    static char readBuffer[kBufferSize];
    std::setvbuf(file, readBuffer, _IOFBF, kBufferSize);
    std::unique_ptr<FILE, int (*)(FILE*)> closer(text ? nullptr : file, std::fclose);
    const int pieces = nc_count_pieces(file, path);
    if (pieces > 1)
        nc_split_pieces(file, path, pieces);
}

int copy_file(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!textfile::readAll(from, bytes))
        return 0;
    textfile::Replacement target;
    if (!target.begin(to, "wb"))
        return 0;
    if (!writeAll(target.file(), bytes))
        return 0;
    return target.commit() ? 1 : 0;
}
