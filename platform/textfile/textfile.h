// The C run-time's two open modes on Windows path text, atomic replacement of a file, and the lines
// of a text.
//
// A file opened in text mode (a mode without 'b') writes every LF as CR LF and reads CR LF as LF,
// as the original run-time does: an explicit "\r\n" written in text mode gives CR CR LF. A lone CR
// is kept on reading. Binary mode passes bytes unchanged. ftell/fseek count bytes of the file in
// both modes. Our own files (settings, logs) are written in binary mode with LF.
//
// The streams are ordinary FILE* streams (text mode through fopencookie), so the whole of stdio
// works on them and fclose closes them. A text-mode stream is unbuffered at the stdio level and
// hands every write to the file at once, so fflush has nothing left to do; fileno() gives -1 on it.
#pragma once

#include "platform/nstexport.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace textfile {

// Opens a file named by Windows path text with a C run-time mode ("r", "w", "a", "r+", "w+",
// "a+", each optionally with 'b' or 't'). Names resolve as winpath says; opening for writing
// resolves first, so an existing file of another case is overwritten. nullptr with errno set on
// failure, as fopen.
NST_EXPORT FILE* open(std::string_view path, const char* mode);

// The same on a host path (for files that are ours, such as temporary files of a test).
NST_EXPORT FILE* openHost(const std::string& hostPath, const char* mode);

// Reads a whole file in binary mode; false with errno set on failure.
NST_EXPORT bool readAll(std::string_view path, std::string& bytes);

// ---- lines ----

// Reads the next line of a stream, of any length, with its LF when it has one (a last line may
// have none). False at the end of the file when nothing was read. A text-mode stream has already
// turned CR LF into LF; a binary one keeps the CR.
NST_EXPORT bool readLine(FILE* stream, std::string& line);
// The same without the LF; a CR before it stays.
NST_EXPORT bool readLineWithoutLf(FILE* stream, std::string& line);
// Reads a line as a fixed line buffer of `limit` + 1 bytes takes it (fgets): up to and including
// its LF, at most `limit` bytes, so that a longer line comes in several pieces. NUL bytes are
// kept. False at the end of the file when nothing was read.
NST_EXPORT bool readLinePiece(FILE* stream, std::string& piece, std::size_t limit);
// Removes a trailing LF and a CR before it; a line without a line end keeps its last character.
NST_EXPORT void dropLineEnd(std::string& line);
// The lines of a text held in memory, without their line ends (LF, or CR LF); a text ending with
// a line end has no empty line after it.
NST_EXPORT std::vector<std::string_view> splitLines(std::string_view text);

// ---- replacement ----

// Replaces a target file atomically: the content goes into a temporary file in the target's
// folder (".<name>.XXXXXX"), which is renamed over the target by commit(). The new file keeps the
// permissions of the file it replaces. Destroying an uncommitted replacement removes the temporary
// file and leaves the target as it was. The stream is in text mode unless the mode holds 'b'.
class NST_EXPORT Replacement {
  public:
    Replacement() = default;
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Starts the replacement of `path` with a write mode ("w", "wb", "w+b"); false with errno set
    // when the folder does not exist or the temporary file cannot be made.
    bool begin(std::string_view path, const char* mode);
    FILE* file() const { return file_; }
    // Flushes, syncs, closes and renames the temporary file over the target (the existing target
    // of any case, else a new name in the given case). False with errno set; then the target is
    // unchanged.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void abandon();

  private:
    FILE* file_ = nullptr;
    std::string tempHost_;
    std::string targetHost_;
};

} // namespace textfile
