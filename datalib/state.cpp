// The data library's process-wide state, its reset for tests, and the file-error helpers.
#include "datalib/nsinternal.h"
#include "datalib/nstoolasin.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstring>
#include <locale.h>
#include <optional>
#include <strings.h>

namespace nsdata {

// The state is built on the first call, so it is ready however early in the program it is asked
// for.
State& state() {
    static State s;
    return s;
}

std::string systemErrorText(int err) {
    // The locale is made once and kept for the whole process. It fixes the wording of error texts
    // whatever the user's language; if it cannot be made, the plain strerror text is used.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (cLocale)
        return strerror_l(err, cLocale);
    return std::strerror(err);
}

namespace {

// The step of a nesting run that writes a file the later steps read, for the hint on a missing
// one.
const char* writtenBy(std::string_view name) {
    struct Row {
        const char* name;
        const char* step;
    };
    static const Row rows[] = {
        {"NSTTMP.DAT", "CoreStage (the free-shape preprocessor)"},
        {"FNPARTS.DAT", "CoreStage (the free-shape preprocessor)"},
        {"FNPARTSR.DAT", "CoreStage (the free-shape preprocessor)"},
        {"NSTPTRN.DAT", "FnPlace (the nesting engine)"},
        {"NSTQNTY.DAT", "FnPlace (the nesting engine)"},
        {"NSTLOC.DAT", "FnPlace (the nesting engine)"},
        {"FNLOC.DAT", "FnPlace (the nesting engine)"},
        {"NSTPARTS.DAT", "the Nesting command (nestrun JOB.mrp)"},
        {"NST.PR", "the Nesting command (nestrun JOB.mrp)"},
    };
    for (const Row& row : rows)
        if (name.size() == std::strlen(row.name) &&
            strncasecmp(name.data(), row.name, name.size()) == 0)
            return row.step;
    return nullptr;
}

// Beside the message: the host file of a Windows path, and for a missing file of a run the step
// that writes it.
void noteHostFile(std::string_view subject, int err) {
    // Some callers pass a function name such as NsRead_NSTSRLST as the subject; without a
    // backslash it is no path, and no note is made.
    if (subject.find('\\') == std::string_view::npos)
        return;
    const std::optional<std::string> host = winpath::toHost(subject, winpath::Resolve::Create);
    std::string text = "  " + std::string(subject) + " is the host file " +
                       (host ? *host : std::string("(no folder of this host)"));
    // A backslash is known to be there, so cut is a real position. For C:\T\NSTLOC.DAT the name
    // looked up is NSTLOC.DAT. The hint is limited to ENOENT, because running the step again would
    // not explain other errors.
    const std::size_t cut = subject.find_last_of("\\:");
    const char* step = err == ENOENT ? writtenBy(subject.substr(cut + 1)) : nullptr;
    if (step)
        text += std::string("; it is written by ") + step + ": run that step first";
    notice::note(text);
}

} // namespace

void showFileError(std::string_view subject, int err) {
    std::string text(subject);
    text += ": ";
    text += systemErrorText(err);
    disp_error(text.c_str());
    noteHostFile(subject, err);
    // Showing the message may change errno, so it is set back to the reported error for callers
    // that read it afterwards.
    errno = err;
}

// Closes the stream in every case, also when err already holds an earlier error. That earlier
// error is the one reported; the result of fclose counts only when err is 0.
bool closeReporting(FILE* stream, std::string_view path, int err) {
    if (std::fclose(stream) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        showFileError(path, err);
        return false;
    }
    return true;
}

int streamErrno(FILE* stream, int savedErrno) {
    if (stream && std::ferror(stream) && savedErrno != 0)
        return savedErrno;
    // A file that simply ends too early sets no errno, so ENODATA stands for it and the message
    // has a text to show.
    return ENODATA;
}

bool readExact(FILE* stream, void* data, std::size_t size) {
    // Without this reset an errno left by an earlier call could be reported as the cause of a
    // failed read.
    errno = 0;
    if (std::fread(data, 1, size, stream) == size)
        return true;
    errno = streamErrno(stream, errno);
    return false;
}

// True means that the stream took all the bytes, not that they are on the disk; a later error can
// still come from closing the stream.
bool writeExact(FILE* stream, const void* data, std::size_t size) {
    errno = 0;
    if (std::fwrite(data, 1, size, stream) == size)
        return true;
    if (errno == 0)
        errno = EIO;
    return false;
}

// Measures by seeking to the end and then returns to the old position, so the caller can read on
// where it was. A negative result means failure, with the reason in errno.
long long fileSize(FILE* stream) {
    const long position = std::ftell(stream);
    if (position < 0 || std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(stream);
    if (std::fseek(stream, position, SEEK_SET) != 0)
        return -1;
    return size;
}

} // namespace nsdata

void NsResetLibraryState() {
    // The object is assigned over, not replaced, so references handed out by state() stay valid
    // and see the fresh values.
    nsdata::state() = nsdata::State{};
    nsdata::resetListsAndHelpers();
    nsdata::resetToolAsin();
}
