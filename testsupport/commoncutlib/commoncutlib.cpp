// The common-line library of the tests, built as CommonCutLib.dll: each call is recorded in
// "calls.log" beside the library (the current folder, the ZCP path, the request, the output path)
// and writes, for the request, a source of known lines: one pattern 2 hit of tool 1 per member of
// the group, at the pitches of the request's two values, then END. It also answers the workbench's
// pattern list, part information and pattern machine/tool file from a text pattern file (below).
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

#pragma pack(push, 1)
struct Request {
    std::int16_t kind;
    std::int16_t reserved_2;
    std::int32_t value1;
    std::int32_t value2;
    std::int32_t counts[4];
};
#pragma pack(pop)
static_assert(sizeof(Request) == 28);

std::string ownFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || !info.dli_fname)
        return ".";
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

void appendItem(std::string& line, std::int16_t code, std::int32_t value) {
    line.append(reinterpret_cast<const char*>(&code), sizeof code);
    line.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string sourceLine(std::int16_t pattern, const std::vector<std::pair<int, int>>& items) {
    std::string line(4, '\0');
    std::memcpy(line.data() + 2, &pattern, sizeof pattern);
    for (const auto& [code, value] : items)
        appendItem(line, static_cast<std::int16_t>(code), value);
    line[0] = static_cast<char>(line.size());
    return line;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
GetZrnPatternSRC(const char* zcpPath, Request* request, const char* output) {
    if (FILE* log = std::fopen((ownFolder() + "/calls.log").c_str(), "a")) {
        std::fprintf(log, "cwd=%s zcp=%s kind=%d values=%d,%d counts=%d,%d,%d,%d out=%s\n",
                     std::filesystem::current_path().c_str(), zcpPath, request->kind,
                     request->value1, request->value2, request->counts[0], request->counts[1],
                     request->counts[2], request->counts[3], output);
        std::fclose(log);
    }
    const int nx = request->counts[0] * request->counts[2];
    const int ny = request->counts[1] * request->counts[3];
    std::string lines;
    int count = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i, ++count)
            lines += sourceLine(2, {{1, i * request->value1}, {2, j * request->value2}, {37, 1}});
    lines += sourceLine(28, {});
    ++count;
    std::string head(256, '\0');
    const std::uint16_t words[2] = {1, static_cast<std::uint16_t>(count)};
    std::memcpy(head.data(), words, sizeof words);
    FILE* f = textfile::open(output, "wb");
    if (!f)
        return 1;
    const std::string bytes = head + lines;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}

// The pattern file of the tests (the ".zcp" is the library's own format): text lines "pattern
// <number>" list the patterns in order, "growth <x> <y>" gives the growth compensation. The
// machine/tool file of pattern n is the file "<zcp path without its extension>.p<n>.gmt", copied.
namespace {

std::vector<std::string> zcpLines(const char* zcpPath) {
    std::vector<std::string> lines;
    FILE* f = textfile::open(zcpPath, "r");
    if (!f)
        return lines;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, f)) {
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    std::fclose(f);
    return lines;
}

void logCall(const std::string& text) {
    if (FILE* log = std::fopen((ownFolder() + "/calls.log").c_str(), "a")) {
        std::fprintf(log, "%s cwd=%s\n", text.c_str(), std::filesystem::current_path().c_str());
        std::fclose(log);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
GetZrnPatternID(const char* zcpPath, std::int32_t (*table)[9], int* count) {
    logCall(std::string("GetZrnPatternID zcp=") + zcpPath);
    const std::vector<std::string> lines = zcpLines(zcpPath);
    *count = 0;
    for (const std::string& line : lines) {
        int number = 0;
        if (std::sscanf(line.c_str(), "pattern %d", &number) == 1) {
            // The library fills what the file lists: a caller must not trust the count.
            if (*count < 16)
                table[*count][0] = number;
            ++*count;
        }
    }
    return lines.empty() ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) int GetZrnPartInfo(const char* zcpPath,
                                                                     unsigned char* info) {
    logCall(std::string("GetZrnPartInfo zcp=") + zcpPath);
    for (const std::string& line : zcpLines(zcpPath)) {
        double x = 0, y = 0;
        if (std::sscanf(line.c_str(), "growth %lf %lf", &x, &y) == 2) {
            std::memcpy(info + 24, &x, sizeof x);
            std::memcpy(info + 32, &y, sizeof y);
            return 0;
        }
    }
    return 1;
}

extern "C" __attribute__((visibility("default"))) int
GetZrnPatternGMT(const char* zcpPath, int pattern, const char* output) {
    logCall(std::string("GetZrnPatternGMT zcp=") + zcpPath + " pattern=" + std::to_string(pattern));
    std::string source = zcpPath;
    const std::size_t dot = source.rfind('.');
    if (dot != std::string::npos)
        source.resize(dot);
    source += ".p" + std::to_string(pattern) + ".gmt";
    std::string bytes;
    if (!textfile::readAll(source, bytes))
        return 1;
    FILE* f = textfile::open(output, "wb");
    if (!f)
        return 1;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
