// The sub-program rewrite and CSUBNUMB.DAT.
#include "ncgen/beamgen/beamsubprog.h"

#include "ncgen/beamgen/beamjob.h"
#include "ncgen/core/job.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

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
long long beamSubLineNumber(std::string_view line) {
    // The digits after the letter, as atoi reads them (blanks and a sign first).
    const std::string head(line.substr(1, 24));
    const long long n = std::strtoll(head.c_str(), nullptr, 10);
    return std::clamp<long long>(n, -2147483647LL - 1, 2147483647LL);
}

bool beamSubBegins(std::string_view line, char letter) {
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

std::string beam_sub_rewrite(std::string_view text, int base, char style, bool driver,
                             long long& highest) {
    const std::vector<std::string_view> lines = textfile::splitLines(text);
    const char* call = style == 'b' ? "M98P" : "M96P";
    const char* end = style == 'b' ? "M99\n" : "M97\n";
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 64);
    auto put = [&out](std::string_view line) {
        out += line;
        out += '\n';
    };
    // An erase pair ("U" k right before "V" k) only frees controller memory.
    auto erasePair = [&lines](std::size_t i) {
        return i + 1 < lines.size() && beamSubBegins(lines[i + 1], 'V');
    };
    // Each stored body gets a number of its own: the first one stored as k the number of k, a
    // later one stored as k again (a storage number handed out once more, a macro cut into
    // storages) the next number beyond every k of the text, so that no sub-program number names
    // two bodies and every call names the body its "W" runs.
    long long beyond = 0;
    for (const std::string_view line : lines)
        if (beamSubBegins(line, 'U') || beamSubBegins(line, 'W'))
            beyond = std::max(beyond, beamSubLineNumber(line));
    std::map<std::size_t, long long> bodyIndex; // the line of a "U" -> the body's index
    std::set<long long> used;
    long long spilled = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!beamSubBegins(lines[i], 'U') || erasePair(i))
            continue;
        const long long k = beamSubLineNumber(lines[i]);
        const long long index = used.insert(k).second ? k : ++beyond;
        if (index != k) {
            used.insert(index);
            spilled = index;
        }
        bodyIndex[i] = index;
    }
    highest = 0;
    // The main program: the stored macros leave it, the calls name the body last stored as k.
    std::map<long long, long long> current;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (beamSubBegins(line, 'U')) {
            if (const auto body = bodyIndex.find(i); body != bodyIndex.end())
                current[beamSubLineNumber(line)] = body->second;
            while (i < lines.size() && !beamSubBegins(lines[i], 'V'))
                ++i;
        } else if (beamSubBegins(line, 'W')) {
            const long long k = beamSubLineNumber(line);
            const auto stored = current.find(k);
            const long long n = stored != current.end() ? stored->second : k;
            highest = std::max(highest, n);
            out += call + std::to_string(beam_sub_number(n, base)) + "\n";
        } else if (!beamSubBegins(line, '%')) {
            put(line);
        }
    }
    // The numbers after the driver and the next job's start beyond every body's number.
    highest = std::max(highest, spilled);
    // The sub-programs, one for every stored body, in the order of their "U" lines. An erase pair
    // gives an empty one only when no body has its number, so an erase never replaces a body.
    std::set<int> written;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!beamSubBegins(lines[i], 'U'))
            continue;
        const auto body = bodyIndex.find(i);
        const long long index =
            body != bodyIndex.end() ? body->second : beamSubLineNumber(lines[i]);
        const int number = beam_sub_number(index, base);
        if (body == bodyIndex.end() && (used.count(index) != 0 || !written.insert(number).second)) {
            ++i;
            continue;
        }
        written.insert(number);
        out += "\nO" + std::to_string(number) + "\n";
        for (++i; i < lines.size() && !beamSubBegins(lines[i], 'V'); ++i)
            put(lines[i]);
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

// The NC output's text (LF line ends), read whole: a block longer than any line buffer stays one
// line. False when it cannot be opened.
bool beamSubReadOutput(std::string& text) {
    const GenJob& job = gen_job();
    // Read as bytes, the CR of each CR LF dropped here: the text-mode layer would take far longer
    // for a sheet's megabytes.
    FILE* nc = textfile::open(job.ncPath, "rb");
    if (!nc)
        return false;
    char chunk[1 << 16];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, nc)) > 0;)
        text.append(chunk, n);
    std::fclose(nc);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            text[kept++] = text[i];
    text.resize(kept);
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
    std::string lines;
    if (!out.begin(job.ncPath, "wb")) {
        wfcermsg(job.ncPath.c_str(), "Fail to open tmep file to change macro to subprogram");
    } else if (!beamSubReadOutput(lines)) {
        out.abandon();
        wfcermsg(job.ncPath.c_str(), "Fail to open NC file to change macro to subprogram");
    } else {
        const std::string rewritten =
            beam_sub_rewrite(lines, b.subBase, b.current.sub_call_kind, !job.atf, highest);
        // The NC text's CR LF line ends.
        std::string text;
        text.reserve(rewritten.size() + rewritten.size() / 8);
        for (char c : rewritten) {
            if (c == '\n')
                text += '\r';
            text += c;
        }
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
