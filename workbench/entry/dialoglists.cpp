// The two lists dialogs show: the bins of the current machine (BLANKRUN.CHC in the program
// folder) and the distinct materials of the sheet stock (STOCKENROLL.DAT).
#include "workbench/entry/partsfiles.h"

#include "workbench/entry/entryinternal.h"

#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstdio>
#include <tuple>
#include <utility>

namespace {

// Reads one line of any length without its line end; false at the end or on an error.
bool readLine(FILE* stream, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(stream)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any && !(c == EOF && std::ferror(stream));
}

std::string_view from(std::string_view line, std::size_t column) {
    return column < line.size() ? line.substr(column) : std::string_view{};
}

// A length of the bin table in thousandths; 0 where no finite number within range stands.
std::int32_t lengthAt(std::string_view text) {
    double value = 0.0;
    if (!entry::readReal(text, value) || !FitsThousandths(value))
        return 0;
    return RoundToThousandth(value);
}

// A range "from-to" of a bin line: `from` at `column`; `to` after the first '-' of the range's
// own columns (before `end`), else at `plainTo`.
std::pair<std::int32_t, std::int32_t> range(std::string_view line, std::size_t column,
                                            std::size_t end, std::size_t plainTo) {
    const std::int32_t low = lengthAt(from(line, column));
    const std::string_view field =
        from(line, column)
            .substr(0, end == std::string_view::npos ? std::string_view::npos : end - column);
    const std::size_t dash = field.find('-');
    const std::int32_t high = dash != std::string_view::npos ? lengthAt(field.substr(dash + 1))
                                                             : lengthAt(from(line, plainTo));
    return {low, high};
}

} // namespace

int ReadBinTable(std::vector<BinEntry>& bins) {
    bins.clear();
    std::string path;
    NsMakeBinPath("BLANKRUN.CHC", path);
    FILE* stream = textfile::open(path, "r");
    if (!stream) {
        entry::showPathError(path, errno);
        return -1;
    }
    const std::string header = entry::currentMachineUnit() == 'E' ? "*BIN NO INCH" : "*BIN NO MM";
    std::string line;
    bool inSection = false;
    while (readLine(stream, line)) {
        if (!inSection) {
            inSection = line.compare(0, header.size(), header) == 0;
            continue;
        }
        if (!line.empty() && line[0] == '*')
            break;
        const std::int32_t bin = entry::readInt(line);
        if (bin == 0)
            continue;
        if (static_cast<int>(bins.size()) >= kMaxBins) {
            entry::message("Overflow bin data");
            break;
        }
        BinEntry entry;
        entry.bin = static_cast<std::int16_t>(bin);
        // The X range ends where the Y range begins: a dash of the Y range is never taken for
        // the X range's.
        std::tie(entry.xFrom, entry.xTo) = range(line, 3, 28, 14);
        std::tie(entry.yFrom, entry.yTo) = range(line, 28, std::string_view::npos, 39);
        bins.push_back(entry);
    }
    const int err = std::ferror(stream) ? (errno ? errno : EIO) : 0;
    std::fclose(stream);
    if (err) {
        entry::showPathError(path, err);
        bins.clear();
        return -1;
    }
    return static_cast<int>(bins.size());
}

int ListBins(const std::function<void(const std::string& line)>& addLine) {
    std::vector<BinEntry> bins;
    const int n = ReadBinTable(bins);
    if (n < 0)
        return -1;
    for (const BinEntry& b : bins)
        addLine(entry::formatC("%2d\t%6.2f  -\t%6.2f\t%6.2f  -\t%6.2f", b.bin,
                               ThousandthsToValue(b.xFrom), ThousandthsToValue(b.xTo),
                               ThousandthsToValue(b.yFrom), ThousandthsToValue(b.yTo)));
    return n;
}

int ListStockMaterials(
    const std::function<void(const std::string& line, const std::string& material,
                             double thickness)>& AddMaterialListEntry) {
    FILE* stream = nullptr;
    int count = 0;
    if (!NsOpen_r_STOCKENROLL(stream, count))
        return 0;
    std::vector<std::pair<std::string, std::int32_t>> listed;
    for (int i = 0; i < count; ++i) {
        NsStockRecord record;
        if (!NsRead_STOCKENROLL(record, stream))
            break;
        std::pair<std::string, std::int32_t> pair(nsfield::str(record.material), record.thickness);
        bool known = false;
        for (const auto& p : listed)
            known = known || p == pair;
        // Past 1025 distinct pairs the list is full: further materials are not offered.
        if (known || static_cast<int>(listed.size()) >= kMaxStockMaterials)
            continue;
        listed.push_back(pair);
        const double thickness = ThousandthsToValue(pair.second);
        std::string line = entry::formatC("%2d\t%-*s\t%.3f", static_cast<int>(listed.size()), 6,
                                          pair.first.c_str(), thickness);
        line.resize(20, ' ');
        AddMaterialListEntry(line, pair.first, thickness);
    }
    NsClose_STOCKENROLL(stream);
    return static_cast<int>(listed.size());
}
