// The data library's process-wide state, its reset for tests, and the file-error helpers.
#include "datalib/nsinternal.h"

#include "outside/nstnotice/nstnotice.h"

#include <cerrno>
#include <cstring>
#include <locale.h>

namespace nsdata {

State& state() {
    static State s;
    return s;
}

std::string systemErrorText(int err) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (cLocale)
        return strerror_l(err, cLocale);
    return std::strerror(err);
}

void showFileError(std::string_view subject, int err) {
    std::string text(subject);
    text += ": ";
    text += systemErrorText(err);
    disp_error(text.c_str());
    errno = err;
}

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
    return ENODATA;
}

bool readExact(FILE* stream, void* data, std::size_t size) {
    errno = 0;
    if (std::fread(data, 1, size, stream) == size)
        return true;
    errno = streamErrno(stream, errno);
    return false;
}

bool writeExact(FILE* stream, const void* data, std::size_t size) {
    errno = 0;
    if (std::fwrite(data, 1, size, stream) == size)
        return true;
    if (errno == 0)
        errno = EIO;
    return false;
}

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
    nsdata::state() = nsdata::State{};
    nsdata::resetListsAndHelpers();
}
