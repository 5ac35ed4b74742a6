// Conversion of old pattern schedule (.SCH) and results (.RES) files to the current version, in
// place, through a work file in FMS_TEMP.
#include "datalib/nsinternal.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The read-only state decides, as for every file of the system (not the caller's rights).
bool mayWrite(const std::string& path) {
    return winpath::exists(path) && !winpath::isReadOnly(path);
}

// Replaces the original file by the bytes of the work file.
bool copyOver(const std::string& work, const std::string& original) {
    std::string bytes;
    if (!textfile::readAll(work, bytes))
        return false;
    textfile::Replacement target;
    if (!target.begin(original, "wb"))
        return false;
    if (!nsdata::writeExact(target.file(), bytes.data(), bytes.size()))
        return false;
    return target.commit();
}

void closeBoth(FILE* a, FILE* b) {
    if (a)
        std::fclose(a);
    if (b)
        std::fclose(b);
}

// One line with its line end, as fgets reads it but without a length limit; false at the end of
// the file (nothing read) or on a read error.
bool readLine(FILE* stream, std::string& line) {
    return textfile::readLine(stream, line) && !std::ferror(stream);
}

bool writeText(FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// Drops a trailing LF, then a trailing CR; true when there was a line end.
bool stripLineEnd(std::string& line) {
    bool had = false;
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        had = true;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
        had = true;
    }
    return had;
}

std::string columns(const std::string& line, std::size_t start, std::size_t count) {
    return start < line.size() ? line.substr(start, count) : std::string();
}

} // namespace

int NsMakeWorkFilePath(const char* name, std::string& out) {
    std::string folder;
    if (!NstGetRegistryCharStrValue("File Path", "FMS_TEMP", folder)) {
        disp_error("Cannot find FMS_TEMP in the registry to create file.");
        return 0;
    }
    out = folder + name;
    return 1;
}

int NsConvertSchFile(std::string_view pathText) {
    const std::string path(pathText);
    FILE* in = textfile::open(path, "rb");
    if (!in) {
        wfcermsg("Fail to open original .SCH file", path.c_str());
        return 0;
    }
    NsSchHead head;
    if (!nsdata::readExact(in, &head, sizeof head)) {
        std::fclose(in);
        wfcermsg("Fail to read original .SCH file", path.c_str());
        return 0;
    }
    const std::int32_t version = head.version;
    if (version >= kSchVersionCurrent) {
        std::fclose(in);
        return 1;
    }
    if (version != kSchVersionOld) {
        std::fclose(in);
        wfcermsg("Unknown SCH version.  Cannot convert", path.c_str());
        return 0;
    }
    std::string work;
    if (!NsMakeWorkFilePath("TEMP.SCH", work)) {
        std::fclose(in);
        return 0;
    }
    FILE* out = textfile::open(work, "wb");
    if (!out) {
        std::fclose(in);
        wfcermsg("Fail to open work file", work.c_str());
        return 0;
    }
    NsSchHead newHead;
    std::memcpy(&newHead, &head, sizeof head);
    newHead.version = kSchVersionCurrent;
    if (!nsdata::writeExact(out, &newHead, sizeof newHead)) {
        closeBoth(in, out);
        wfcermsg("Fail to write", work.c_str());
        return 0;
    }
    const int count = head.record_count;
    if (count < 0) {
        closeBoth(in, out);
        wfcermsg("Fail to read original .SCH file", path.c_str());
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        unsigned char old[kSchOldRecordSize];
        if (!nsdata::readExact(in, old, sizeof old)) {
            closeBoth(in, out);
            wfcermsg("Fail to read original .SCH file", path.c_str());
            return 0;
        }
        // The name up to its terminator (byte 300 stays zero even when the old name filled the
        // field), zero after it, bytes 301-387 in place, the new bytes zero.
        unsigned char record[sizeof(NsSchRecord)] = {};
        const std::size_t nameLength = ::strnlen(reinterpret_cast<const char*>(old), 300);
        std::memcpy(record, old, nameLength);
        std::memcpy(record + 301, old + 301, kSchOldRecordSize - 301);
        if (!nsdata::writeExact(out, record, sizeof record)) {
            closeBoth(in, out);
            wfcermsg("Fail to write work file", work.c_str());
            return 0;
        }
    }
    std::fclose(in);
    if (std::fclose(out) != 0) {
        wfcermsg("Fail to write work file", work.c_str());
        return 0;
    }
    if (!mayWrite(path)) {
        wfcermsg("No permission to delete original .SCH file", path.c_str());
        return 0;
    }
    if (!copyOver(work, path)) {
        wfcermsg("Fail to copy work file to new .SCH file", path.c_str());
        return 0;
    }
    return 1;
}

int NsConvertResFile(std::string_view pathText) {
    const std::string path(pathText);
    FILE* in = textfile::open(path, "r");
    if (!in) {
        wfcermsg("Fail to open original .RES file", path.c_str());
        return 0;
    }
    std::string line;
    if (!readLine(in, line)) {
        std::fclose(in);
        wfcermsg("Fail to read version number from original .RES file", path.c_str());
        return 0;
    }
    stripLineEnd(line);
    const std::size_t first = line.find_first_not_of(" \t");
    const std::string version = first == std::string::npos
                                    ? std::string()
                                    : line.substr(first, line.find_first_of(" \t", first) - first);
    // Column layout of the parts records: name, second field, start of the rest.
    std::size_t nameWidth = 0, secondStart = 0, restStart = 0;
    if (version == "1.00") {
        nameWidth = 10, secondStart = 11, restStart = 20;
    } else if (version == "2.00") {
        nameWidth = 14, secondStart = 15, restStart = 24;
    } else {
        double number = 0;
        const char* begin = version.data();
        const char* end = begin + version.size();
        const auto parsed = std::from_chars(begin, end, number);
        std::fclose(in);
        if (!version.empty() && parsed.ec == std::errc() && number >= 5.0)
            return 1;
        wfcermsg("Unknown RES version.  Cannot convert .RES file", path.c_str());
        return 0;
    }

    std::string work;
    if (!NsMakeWorkFilePath("TEMP.RES", work)) {
        std::fclose(in);
        return 0;
    }
    FILE* out = textfile::open(work, "w");
    if (!out) {
        std::fclose(in);
        wfcermsg("Fail to open work file", work.c_str());
        return 0;
    }
    auto fail = [&](const char* text, const std::string& name) {
        closeBoth(in, out);
        wfcermsg(text, name.c_str());
        return 0;
    };
    // The version line keeps the explicit CR of the system's format, so in text mode it ends in
    // CR CR LF, as the readers of the file have always seen it.
    if (std::fprintf(out, "%s\r\n", "5.00") < 0)
        return fail("Fail to write work file", work);

    if (!readLine(in, line))
        return fail("Fail to read header from original .RES file", path);
    if (!writeText(out, line))
        return fail("Fail to write work file", work);
    char f1[15], f2[9], f3[8];
    int a = 0, b = 0, s = 0, p = 0;
    if (std::sscanf(line.c_str(), "%14s %8s %7s %d %d %d %d", f1, f2, f3, &a, &b, &s, &p) != 7 ||
        a < 0 || b < 0 || s < 0 || p < 0)
        return fail("Fail to read header from original .RES file", path);

    for (long long i = 0; i < static_cast<long long>(a) + b; ++i) {
        if (!readLine(in, line))
            return fail("Fail to read parts record from original .RES file", path);
        const bool hadEnd = stripLineEnd(line);
        std::string rest = columns(line, restStart, std::string::npos);
        if (hadEnd)
            rest += '\n';
        const std::string name = columns(line, 0, nameWidth);
        const std::string second = columns(line, secondStart, 8);
        if (std::fprintf(out, "%-14.14s %-300.300s %s", name.c_str(), second.c_str(),
                         rest.c_str()) < 0)
            return fail("Fail to write parts record to work file", work);
    }
    for (int i = 0; i < s; ++i) {
        if (!readLine(in, line))
            return fail("Fail to read sheet record from original .RES file", path);
        if (!writeText(out, line))
            return fail("Fail to write sheet record to work file", work);
    }
    for (int i = 0; i < p; ++i) {
        // The system has no message of its own for a missing pattern record; it is one of the
        // pattern's lines, so the parts-in-pattern message stands for it.
        if (!readLine(in, line))
            return fail("Fail to read parts-in-pattern record from original .RES file", path);
        if (!writeText(out, line))
            return fail("Fail to write pattern record to work file", work);
        const int inPattern = line.size() > 53 ? std::atoi(line.c_str() + 53) : 0;
        for (int k = 0; k < inPattern; ++k) {
            if (!readLine(in, line))
                return fail("Fail to read parts-in-pattern record from original .RES file", path);
            if (!writeText(out, line))
                return fail("Fail to write parts-in-pattern record to work file", work);
        }
    }
    std::fclose(in);
    if (std::fclose(out) != 0) {
        wfcermsg("Fail to write work file", work.c_str());
        return 0;
    }
    if (!mayWrite(path)) {
        wfcermsg("No permission to delete original .RES file", path.c_str());
        return 0;
    }
    if (!copyOver(work, path)) {
        wfcermsg("Fail to copy work file to new .RES file", path.c_str());
        return 0;
    }
    return 1;
}
