// The batch result viewers' documents and the MRP chooser.
#include "workbench/results/batchviewers.h"

#include "workbench/entry/mrpfile.h"
#include "workbench/entry/partsdata.h"
#include "workbench/results/batchresults.h"
#include "workbench/results/batchstatus.h"
#include "workbench/results/resultsinternal.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"

#include <algorithm>

namespace {

std::string lower(std::string_view text) {
    // Only A to Z are changed, so the result does not depend on the locale and other bytes pass
    // through as they are.
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string fileNameOf(std::string_view path) {
    const std::size_t cut = path.rfind('\\');
    // "C:\JOBS\A1" gives "A1"; a path without a backslash comes back whole.
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The part's file name with the kind of a drawing or foreign source (" .dxf"); in parentheses for
// a filler part.
std::string partFileNameBatchviewers(const PartsData& part, std::string_view name) {
    std::string text(name);
    std::string kind;
    GetPartFileKindText(part, kind);
    text += lower(kind);
    return part.filler == 1 ? "(" + text + ")" : text;
}

std::string real3(double value) {
    return NsFormat("%.3f", value);
}

std::string thousandthsBatchviewers(std::int32_t value) {
    // Lengths are held as whole thousandths: 1600 is shown as "1.600".
    return real3(value * 0.001);
}

std::string rotationText(std::uint8_t rotation) {
    // Every value other than 0 and 1 is shown as "180".
    return rotation == 1 ? "Y" : rotation == 0 ? "N" : "180";
}

std::string oneChar(char c) {
    // A zero byte gives an empty cell; without the test the text would hold one invisible zero
    // character.
    return c == '\0' ? std::string() : std::string(1, c);
}

} // namespace

const std::vector<ViewerColumn>& MrpViewerColumns() {
    static const std::vector<ViewerColumn> columns = {
        {"File Name", 1800}, {"Parts No.", 1400}, {"Quantity", 800}, {"Nested", 800},
        {"Com", 530},        {"Bin", 530},        {"Pri", 530},      {"Rot", 530},
        {"Seq", 530},        {"Material", 800},   {"Thick", 700},    {"Machine", 900}};
    return columns;
}

const std::vector<ViewerColumn>& PartsStatusColumns() {
    static const std::vector<ViewerColumn> columns = {{"File Name", 3800},
                                                      {"Parts No.", 1800},
                                                      {"Quantity", 800},
                                                      {"Nested", 800},
                                                      {"Remain", 800}};
    return columns;
}

const std::vector<ViewerColumn>& PatternListColumns() {
    static const std::vector<ViewerColumn> columns = {
        {"W", 300},      {"File Name", 2400}, {"Material", 1400}, {"Thick", 800},
        {"X-size", 800}, {"Y-size", 800},     {"Quantity", 800},  {"Ratio", 800}};
    return columns;
}

const std::vector<ViewerColumn>& PatternPartsColumns() {
    static const std::vector<ViewerColumn> columns = {{"File Name", 2400},
                                                      {"Parts No.", 1800},
                                                      {"Quantity", 900},
                                                      {"X-size", 900},
                                                      {"Y-size", 800}};
    return columns;
}

int ViewerRowCount(int initialRows, int entries) {
    // The 1 is the header row. With 13 initial rows, 11 entries keep 13, while 12 entries give 12
    // / 10 * 10 + 11 = 21. A grown grid has at least one empty row left: 19 entries still give 21,
    // 20 give 31.
    if (entries + 1 >= initialRows)
        return entries / 10 * 10 + 11;
    return initialRows;
}

std::string ViewerRowNumber(int row) {
    return NsFormat("%03d", row);
}

std::vector<ViewerRow> MrpViewerRows() {
    std::vector<ViewerRow> rows;
    const PartsTable& parts = RegularParts();
    for (int i = 0; i < parts.count; ++i) {
        const PartsData& p = parts[i];
        const NsPartsRecord& r = p.record;
        // The cells stand in the order of MrpViewerColumns(); a column added or moved there needs
        // the same change here. The cuts to 20, 6 and 8 characters affect only the shown text, not
        // the record.
        rows.push_back({partFileNameBatchviewers(p, fileNameOf(nsfield::text(p.part_path))),
                        std::string(nsfield::text(r.part_name).substr(0, 20)),
                        std::to_string(r.quantity), std::to_string(r.nested), oneChar(r.common_cut),
                        std::to_string(r.bin), std::to_string(static_cast<int>(r.priority)),
                        rotationText(r.rotation), oneChar(r.sequence),
                        std::string(nsfield::text(r.material).substr(0, 6)),
                        thousandthsBatchviewers(r.thickness),
                        results::upper(nsfield::text(r.machine).substr(0, 8))});
    }
    return rows;
}

std::vector<ViewerRow> PartsStatusRows() {
    std::vector<ViewerRow> rows;
    const std::vector<ResPart>& parts = ResResults().parts;
    const PartsTable& mrp = RegularParts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const ResPart& p = parts[i];
        // The .RES part and the regular record are paired by position alone, so both lists must
        // come from the same MRP file in the same order. Rows past the end of the regular table
        // show the plain .RES name, without a kind or filler parentheses.
        const std::string name = static_cast<int>(i) < mrp.count
                                     ? partFileNameBatchviewers(mrp[static_cast<int>(i)], p.name)
                                     : p.name;
        rows.push_back({name, p.partNumber.substr(0, 20), std::to_string(p.required),
                        std::to_string(p.nested), std::to_string(p.remain())});
    }
    return rows;
}

std::vector<ViewerRow> PatternListRows() {
    std::vector<ViewerRow> rows;
    for (const ResPattern& p : ResResults().patterns)
        rows.push_back({p.warning ? "*" : "", p.name.substr(0, 40), p.material.substr(0, 20),
                        thousandthsBatchviewers(p.thickness), thousandthsBatchviewers(p.sizeX),
                        thousandthsBatchviewers(p.sizeY), std::to_string(p.quantity),
                        thousandthsBatchviewers(p.ratio)});
    return rows;
}

std::vector<ViewerRow> PatternPartsRows() {
    std::vector<ViewerRow> rows;
    for (const SchPart& p : SchParts())
        rows.push_back({p.name, p.partNumber, std::to_string(p.quantity),
                        thousandthsBatchviewers(p.sizeX), thousandthsBatchviewers(p.sizeY)});
    return rows;
}

bool LoadPartsStatus(std::string_view name, std::string_view mrpPath) {
    // Anything but 1 ends the load here, a refused version (-2) included, unlike in
    // LoadPatternList.
    if (ReadBerForParts(name) != 1)
        return false;
    if (ReadResParts(name) < 1)
        return false;
    RegularTableScope regular;
    // Emptied before the read so that records of a previously loaded file are not counted. The MRP
    // file only supplies the source kinds and filler marks: if it yields no records,
    // PartsStatusRows() still lists every .RES part by its plain name.
    RegularParts().count = 0;
    ReadMrpFile(mrpPath);
    return true;
}

bool LoadPatternList(std::string_view name) {
    const int ber = ReadBerForPatterns(name);
    // A refused version (-2) goes on because the rows are built from ResResults() and not from the
    // .BER tables.
    if (ber == 0 || ber == -1)
        return false;
    if (ReadResPatterns(name) > 0)
        ReadSchHeads(static_cast<int>(ResResults().patterns.size()));
    else
        ResResults().patterns.clear();
    if (ResResults().patterns.empty()) {
        results::message("No Pattern exist. ");
        return false;
    }
    return true;
}

// `pattern` is an index from 0 into the loaded list, while ShowPatternWarningInfo takes a row from
// 1; a caller holding a grid row must subtract 1.
bool LoadPatternParts(int pattern) {
    const std::vector<ResPattern>& list = ResResults().patterns;
    if (pattern < 0 || pattern >= static_cast<int>(list.size()))
        return false;
    const ResPattern& p = list[static_cast<std::size_t>(pattern)];
    std::string path = p.folder;
    // "D:\NEST" and "P1" give "D:\NEST\P1.SCH". A bare "D:" gets no backslash, since "D:P1.SCH"
    // means the current folder of that drive and "D:\P1.SCH" its root. An empty folder leaves a
    // relative path.
    if (!path.empty() && !(path.size() == 2 && path[1] == ':') && path.back() != '\\')
        path += '\\';
    path += p.name + ".SCH";
    // Only a negative result is a refusal; a schedule with 0 records loads and shows an empty
    // list.
    if (ReadSchRecords(path) < 0) {
        results::message(NsFormat("Invalid File Version (Maybe Old File)\n%s", path.c_str()));
        return false;
    }
    return true;
}

void ShowPartErrorInfo(int row) {
    // The grid has more rows than data, as ViewerRowCount() pads it, so the header and the empty
    // rows are turned away here.
    if (row < 1 || row > static_cast<int>(ResResults().parts.size()))
        return;
    // The row number doubles as the order number looked up in the .BER table, so the parts must be
    // listed in order-number sequence. The end mark is required, because ShowBatchMessages() has
    // no other way to know the length.
    const int codes[] = {FindPartStatus(row), kBatchListEnd};
    ShowBatchMessages(codes);
}

void ShowPatternWarningInfo(int row) {
    const std::vector<ResPattern>& list = ResResults().patterns;
    if (row < 1 || row > static_cast<int>(list.size()))
        return;
    std::vector<int> codes = PatternMessageCodes(list[static_cast<std::size_t>(row - 1)].name);
    // PatternMessageCodes() gives the codes without an end mark; it must be added before the bare
    // pointer is handed on.
    codes.push_back(kBatchListEnd);
    ShowBatchMessages(codes.data());
}

std::vector<std::string> ChooseMrpFiles(const std::vector<std::string>& chosen) {
    std::vector<std::string> names;
    for (const std::string& given : chosen) {
        // Tested before a path is taken, so exactly 1000 accepted names give no message; it
        // appears only when a further path follows. Refused paths do not count towards the limit.
        if (static_cast<int>(names.size()) >= kMrpChooserLimit) {
            results::message("Sorry !\nSelected too many files ! ");
            break;
        }
        std::string path = given;
        const std::size_t dot = path.rfind('.');
        // The length counted includes the dot: ".MRP" is 4 and is removed, ".JSON" is 5 and stays
        // part of the name.
        if (dot != std::string::npos && path.size() - dot <= 4)
            path.erase(dot);
        // The whole path is searched, so a comma in a folder name refuses the file too. Only this
        // path is dropped; the loop goes on with the next one.
        if (path.find(',') != std::string::npos) {
            results::message(NsFormat("Cannot load part file: %s \nComma character is not allowed "
                                      "in the nesting part file name or folder name. ",
                                      path.c_str()));
            continue;
        }
        names.push_back(path);
    }
    return names;
}
