// The sub-program rewrite and CSUBNUMB.DAT.
#include "ncgen/beamgen/beamsubprog.h"

#include "ncgen/beamgen/beamjob.h"
#include "ncgen/core/job.h"
#include "outside/nstnotice/nstnotice.h"
#include "outside/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kBeamSubDefault = 1000;

std::string beamSubDataFolder() {
    const std::optional<std::string> data = NstRegi_getenv("FMS_DATA");
    if (!data)
        return {};
    std::string folder = *data;
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

// The number after a line's letter; a number beyond the range of an int keeps the range's end.
long long beamSubLineNumber(const std::string& line) {
    errno = 0;
    const long long n = std::strtoll(line.c_str() + 1, nullptr, 10);
    return std::clamp<long long>(n, -2147483647LL - 1, 2147483647LL);
}

bool beamSubBegins(const std::string& line, char letter) {
    return !line.empty() && line[0] == letter;
}

} // namespace

int beam_sub_base_of(std::string_view bytes) {
    if (bytes.size() != 2)
        return kBeamSubDefault;
    std::int16_t value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value >= 1000 && value <= 8000 ? value : kBeamSubDefault;
}

int beam_sub_number(long long n, int base) {
    const long long s = n + base - 1;
    return static_cast<int>(s < 8000 ? s : n + base - 7001);
}

std::string beam_sub_rewrite(const std::vector<std::string>& lines, int base, char style,
                             bool driver, long long& highest) {
    const char* call = style == 'b' ? "M98P" : "M96P";
    const char* end = style == 'b' ? "M99\n" : "M97\n";
    std::string out;
    highest = 0;
    // The main program: the stored macros leave it, the calls name their sub-programs.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (beamSubBegins(line, 'U')) {
            while (i < lines.size() && !beamSubBegins(lines[i], 'V'))
                ++i;
        } else if (beamSubBegins(line, 'W')) {
            const long long n = beamSubLineNumber(line);
            highest = std::max(highest, n);
            out += call + std::to_string(beam_sub_number(n, base)) + "\n";
        } else if (!beamSubBegins(line, '%')) {
            out += line + "\n";
        }
    }
    // The sub-programs, one for every stored macro (an erase pair gives an empty one).
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!beamSubBegins(lines[i], 'U'))
            continue;
        out += "\nO" + std::to_string(beam_sub_number(beamSubLineNumber(lines[i]), base)) + "\n";
        for (++i; i < lines.size() && !beamSubBegins(lines[i], 'V'); ++i)
            out += lines[i] + "\n";
        out += end;
    }
    if (driver) {
        ++highest;
        out += "\nO" + std::to_string(beam_sub_number(highest, base)) + "\n";
        // The main program is called by its fixed number, whatever its own O number.
        out += call;
        out += "0001\nM30\n";
    }
    out += "%\n";
    return out;
}

void beam_read_sub_base() {
    BeamState& b = beam_state();
    b.subBase = kBeamSubDefault;
    const std::string folder = beamSubDataFolder();
    if (folder.empty())
        return;
    const std::string path = folder + "CSUBNUMB.DAT";
    if (!winpath::exists(path))
        return;
    FILE* file = textfile::open(path, "rb");
    if (!file) {
        // The base stays 1000: from 0 the numbers would meet the main program's P0001.
        wfcermsg(path.c_str(), "open error");
        return;
    }
    char bytes[3];
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    b.subBase = beam_sub_base_of(std::string_view(bytes, n));
}

namespace {

// The NC output's lines; false when it cannot be opened.
bool beamSubReadOutput(std::vector<std::string>& lines) {
    const GenJob& job = gen_job();
    FILE* nc = textfile::open(job.ncPath, "rt");
    if (!nc)
        return false;
    static char readBuffer[1 << 16];
    std::setvbuf(nc, readBuffer, _IOFBF, sizeof readBuffer);
    // Whole lines: a block longer than a line buffer is still one line.
    std::string line;
    while (textfile::readLineWithoutLf(nc, line))
        lines.push_back(line);
    std::fclose(nc);
    return true;
}

void beamSubWriteBase(int base) {
    const std::string folder = beamSubDataFolder();
    if (folder.empty()) {
        disp_error("FMS_DATA enviroment not found");
        return;
    }
    const std::string path = folder + "CSUBNUMB.DAT";
    const std::int16_t value = static_cast<std::int16_t>(base);
    // Replaced whole, so that a failed write never leaves half a number behind.
    textfile::Replacement file;
    const bool written = file.begin(path, "wb") &&
                         std::fwrite(&value, sizeof value, 1, file.file()) == 1 && file.commit();
    if (!written)
        wfcermsg(path.c_str(), "write error");
}

} // namespace

void beam_rewrite_subprograms() {
    const GenJob& job = gen_job();
    const BeamState& b = beam_state();
    // The rewritten text replaces the NC output from its own folder; the temporary folder is
    // not needed, but its setting is still expected.
    if (!NstRegi_getenv("FMS_TEMP"))
        disp_error("Fail to get FMS_TEMP from registry");
    long long highest = 0;
    textfile::Replacement out;
    std::vector<std::string> lines;
    if (!out.begin(job.ncPath, "w")) {
        wfcermsg(job.ncPath.c_str(), "Fail to open tmep file to change macro to subprogram");
    } else if (!beamSubReadOutput(lines)) {
        out.abandon();
        wfcermsg(job.ncPath.c_str(), "Fail to open NC file to change macro to subprogram");
    } else {
        const std::string text =
            beam_sub_rewrite(lines, b.subBase, b.current.sub_call_kind, !job.atf, highest);
        const bool written =
            std::fwrite(text.data(), 1, text.size(), out.file()) == text.size() && out.commit();
        if (!written) {
            // The NC text stays as the conversion wrote it.
            out.abandon();
            wfcermsg(job.ncPath.c_str(), " file write error");
        }
    }
    beamSubWriteBase(beam_sub_number(highest + 1, b.subBase));
}
