// The part open dialog's logic: filter, selection, pane texts, and the preview's records.
#include "workbench/entry/partopen.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/entryview.h"
#include "workbench/entry/fileselect.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/gmtfile.h"
#include "workbench/entry/partconvert.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/staging.h"

#include "workbench/chain/runservices.h"

#include "datalib/nsfield.h"
#include "outside/autocamlib/autocamlib.h"
#include "outside/ncpeek/ncpeek.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr double kOpenPi = 3.14159265358979323846;
const char* const kNotAvailable = "Not Available...";

std::string lowerText(std::string_view text) {
    return entry::lower(text);
}

bool isKrqOrPrt(std::string_view path) {
    const std::string l = lowerText(path);
    return l.find(".krq") != std::string::npos || l.find(".prt") != std::string::npos;
}

// The program extension of the mode without its dot ("GCD", laser "LCD").
std::string programExt() {
    return ProgramExtension() + 1;
}

// A fixed text field of a record's bytes: up to a NUL, at most `width` bytes.
std::string fieldText(const void* record, std::size_t at, std::size_t width) {
    const char* p = static_cast<const char*>(record) + at;
    std::size_t n = 0;
    while (n < width && p[n] != '\0')
        ++n;
    return std::string(p, n);
}

// The path with everything from the last dot of its file name replaced by `extension`.
std::string withExtension(std::string_view path, std::string_view extension) {
    std::string p(path);
    const std::size_t slash = p.find_last_of("\\:");
    const std::size_t dot = p.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        p.erase(dot);
    return p + std::string(extension);
}

void resetBox(double box[4]) {
    box[0] = box[1] = 99999;
    box[2] = box[3] = -99999;
}

void extend(double box[4], double x, double y) {
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
}

void extendBox(double box[4], const double other[4]) {
    extend(box, other[0], other[1]);
    extend(box, other[2], other[3]);
}

} // namespace

PartOpenState& OpenDialogState() {
    static PartOpenState state;
    return state;
}

void FreeDrawingRecords() {
    PartOpenState& s = OpenDialogState();
    std::free(s.records);
    s.records = nullptr;
    s.recordCount = 0;
}

// ---- filter and selection ----------------------------------------------------------------------

std::string PartOpenFilter(int partFileType, int nestingMode, std::string_view ncExtension,
                           std::string& defaultExtension) {
    const std::string p = nestingMode == 2 ? "LCD" : "GCD";
    std::string n = "*" + std::string(ncExtension);
    const bool noExtension = n == "*.";
    if (noExtension)
        n = "*";
    const bool longForm = nestingMode == 2;
    // The program entry is written "files" with the usual NC pattern and "Files" without an NC
    // extension, except in the NC type's filter, where it is the other way round.
    const char* prog = noExtension ? "%s Files (*.%s)|*.%s" : "%s files (*.%s)|*.%s";
    const char* progNc = noExtension ? "%s files (*.%s)|*.%s" : "%s Files (*.%s)|*.%s";
    std::string format;
    bool ncFirst = false;
    switch (partFileType) {
    case 0:
        defaultExtension = p;
        format = std::string(prog) + "|NC Files (%s)|%s" +
                 (longForm ? "|DXF files (*.DXF)|*.dxf|KRQ files (*.KRQ)|*.krq|PRT files "
                             "(*.PRT)|*.prt||"
                           : "||");
        break;
    case 6:
        defaultExtension = "PRT";
        format = std::string("PRT files (*.PRT)|*.prt|KRQ files (*.KRQ)|*.krq|DXF files "
                             "(*.DXF)|*.dxf|") +
                 prog + "|NC Files (%s)|%s||";
        break;
    case 5:
        defaultExtension = "KRQ";
        format = std::string("KRQ files (*.KRQ)|*.krq|DXF files (*.DXF)|*.dxf|") + prog +
                 "|NC Files (%s)|%s|PRT files (*.PRT)|*.prt||";
        break;
    case 4:
        defaultExtension = "DXF";
        format = std::string("DXF files (*.DXF)|*.dxf|KRQ files (*.KRQ)|*.krq|") + prog +
                 "|NC Files (%s)|%s|PRT files (*.PRT)|*.prt||";
        break;
    default: {
        ncFirst = true;
        const std::string ext(ncExtension);
        defaultExtension =
            noExtension ? "*" : (!ext.empty() && ext[0] == '.' ? ext.substr(1) : ext);
        format = std::string("NC Files (%s)|%s|") + progNc +
                 (longForm ? "|DXF files (*.DXF)|*.dxf|KRQ files (*.KRQ)|*.krq|PRT files "
                             "(*.PRT)|*.prt||"
                           : "||");
        break;
    }
    }
    char text[512];
    if (ncFirst)
        std::snprintf(text, sizeof text, format.c_str(), n.c_str(), n.c_str(), p.c_str(), p.c_str(),
                      p.c_str());
    else
        std::snprintf(text, sizeof text, format.c_str(), p.c_str(), p.c_str(), p.c_str(), n.c_str(),
                      n.c_str());
    return text;
}

int TakeOpenDialogSelection(const std::vector<std::string>& paths) {
    if (paths.empty())
        return 0;
    std::string folder = paths.front();
    if (!winpath::isFolder(folder)) {
        const std::size_t slash = folder.rfind('\\');
        if (slash != std::string::npos)
            folder.erase(slash);
    }
    winpath::setCurrentFolder(folder);
    WorkbenchEntrySettings().inputFolder = folder;
    if (EntryView* view = CurrentEntryView())
        view->ShowInputDirectory();
    ClearFolderList();
    for (const std::string& path : paths) {
        std::string entryPath = path;
        const std::size_t slash = entryPath.rfind('\\');
        const std::size_t dot = entryPath.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
            entryPath.size() - dot <= 4)
            entryPath.erase(dot);
        if (entryPath.find(',') != std::string::npos) {
            entry::messagef("Cannot load part file: %s \nComma character is not allowed in the "
                            "nesting part file name or folder name. ",
                            entryPath.c_str());
            continue;
        }
        AddFolderListItem(entryPath);
        if (static_cast<int>(FolderList().size()) > GetPartsLimit())
            break;
    }
    PartFileType() = PartFileTypeOf(paths.back());
    return 1;
}

std::string SelectionInfoText(std::string_view folder, const std::vector<OpenListItem>& selected) {
    std::string text = "Path=" + std::string(folder) + "\nSelected:\n";
    for (const OpenListItem& item : selected)
        text += item.text + " " + (item.folder ? "(FOLDER)" : "") + "\n";
    return text;
}

std::string KeptInfoText(const std::string& text) {
    if (text.size() <= 510)
        return text;
    std::string kept = text.substr(0, 502);
    const std::size_t lf = kept.rfind('\n');
    if (lf != std::string::npos)
        kept.erase(lf);
    return kept + "\n...";
}

bool IsPartFileName(std::string_view name) {
    if (name.empty())
        return false;
    const std::string l = lowerText(name);
    if (l.size() >= 4) {
        const std::string last = l.substr(l.size() - 4);
        if (last == "." + lowerText(programExt()) || last == ".krq" || last == ".prt" ||
            last == ".dxf")
            return true;
    }
    const std::string nc = lowerText(WorkbenchEntrySettings().ncExtension);
    return nc.size() >= 2 && l.size() >= nc.size() &&
           l.compare(l.size() - nc.size(), nc.size(), nc) == 0;
}

// ---- texts of the panes ------------------------------------------------------------------------

std::string ReadFileHead(std::string_view path) {
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return {};
    char bytes[256];
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    std::string text(bytes, n);
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.erase(zero);
    if (n == sizeof bytes)
        text += "...";
    return text;
}

int ProgramHeadText(std::string_view path, std::string& text) {
    text.clear();
    FILE* f = textfile::open(path, "r");
    if (!f)
        return 0;
    if (isKrqOrPrt(path)) {
        std::fclose(f);
        return -1;
    }
    std::string line;
    for (int lines = 0; lines < 50 && textfile::readLinePiece(f, line, 253); ++lines) {
        if (!line.empty() && line[0] == '%')
            break;
        if (!line.empty() && line[0] == 'G') {
            const int g = std::atoi(line.c_str() + 1);
            if (g == 10 || g == 50)
                break;
        }
        text += line;
    }
    std::fclose(f);
    text += "...\n";
    return 1;
}

std::string FormatToolText(const _tools& tool) {
    const std::string shape = fieldText(&tool, 4, 2);
    const double x = tool.size_x / 1000.0;
    const double y = tool.size_y / 1000.0;
    const double angle = tool.angle / 1000.0;
    const bool ai = tool.auto_index == 'A';
    std::string text = shape;
    if (shape == "OB" || shape == "RE" || shape == "DD" || shape == "SD" || shape == "TR" ||
        shape == "RC" || shape == "CR" || shape == "SP") {
        text += tool.angle != 0 ? entry::formatC(" %.3f x %.3f  %.3f ", x, y, angle)
                                : entry::formatC(" %.3f x %.3f ", x, y);
        if (ai)
            text += " (AI) ";
        if (shape == "SP")
            text += "(" + fieldText(&tool, 26, 8) + ")";
    } else if (shape == "RO" || shape == "SQ") {
        text += tool.angle != 0 ? entry::formatC(" %.3f  %.3f ", x, angle)
                                : entry::formatC(" %.3f ", x);
        if (ai)
            text += " (AI) ";
    } else {
        text += " ";
    }
    return text;
}

int PartInfoText(std::string_view path, std::string& text) {
    PartOpenState& s = OpenDialogState();
    if (!entry::isReadable(path)) {
        text = s.fallbackInfo;
        return 0;
    }
    if (isKrqOrPrt(path)) {
        text = kNotAvailable;
        return 0;
    }
    const std::string gmt = withExtension(path, GetNestingMode() == 2 ? ".LMT" : ".GMT");
    FILE* f = textfile::open(gmt, "rb");
    NsGmtHead head{};
    _machine machine{};
    bool ok = f && std::fread(&head, sizeof head, 1, f) == 1 &&
              std::fread(&machine, sizeof machine, 1, f) == 1;
    const int count = ok ? head.tool_count : 0;
    // The used-tool table holds 99 records; a file that counts more is not read.
    ok = ok && count >= 0 && count <= kNsToolTableSize;
    UsedToolTable& used = UsedTools();
    if (ok && count > 0)
        ok = std::fread(used.tools, sizeof(_tools), static_cast<std::size_t>(count), f) ==
             static_cast<std::size_t>(count);
    if (f)
        std::fclose(f);
    if (!ok) {
        text = s.fallbackInfo;
        return 1;
    }
    used.count = count;
    const bool laser = GetNestingMode() == 2;
    text = "Path=" + s.selectedPath + "\n";
    text += fieldText(&machine, 0, 8) + " " + (laser ? "" : fieldText(&machine, 20, 8)) + " " +
            fieldText(&machine, 16, 4) + " " + fieldText(&machine, 213, 8) + " " +
            fieldText(&head, 146, 20) + " " + entry::formatC("%.3f", head.thickness / 1000.0) + " ";
    const std::string part = fieldText(&head, 166, 30);
    if (!part.empty())
        text += "(" + part + ")";
    text += "\n";
    for (int i = 0; i < count && used.tools[i].tool_no != 0; ++i)
        text += entry::formatC("%d. T%03d  %s\n", i + 1, used.tools[i].tool_no,
                               FormatToolText(used.tools[i]).c_str());
    return 1;
}

// ---- preview -----------------------------------------------------------------------------------

int ClassifyPreviewFile(std::string_view path) {
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos || !winpath::exists(path))
        return 0;
    const std::string_view name = path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return 3;
    const std::string_view ext = name.substr(dot + 1);
    const std::string& nc = WorkbenchEntrySettings().ncExtension;
    if (entry::equalsNoCase(ext, "GCD"))
        return 1;
    if (entry::equalsNoCase(ext, "LCD"))
        return 2;
    if (!nc.empty() && entry::equalsNoCase(ext, nc[0] == '.' ? nc.substr(1) : nc))
        return 3;
    if (entry::equalsNoCase(ext, "DXF"))
        return 5;
    return 0;
}

void ArcExtents(double cx, double cy, double start, double end, double r, double box[4]) {
    const double sx = cx + r * std::cos(start), sy = cy + r * std::sin(start);
    const double ex = cx + r * std::cos(end), ey = cy + r * std::sin(end);
    box[0] = std::min(sx, ex);
    box[1] = std::min(sy, ey);
    box[2] = std::max(sx, ex);
    box[3] = std::max(sy, ey);
    if (std::fabs(start - end) < 0.00001) {
        box[0] = cx - r, box[1] = cy - r, box[2] = cx + r, box[3] = cy + r;
        return;
    }
    if (start > end)
        end += 2 * kOpenPi;
    while (start < 0 || end < 0) {
        start += 2 * kOpenPi;
        end += 2 * kOpenPi;
    }
    for (int k = 1; end - k * kOpenPi / 2 > 0.00001; ++k) {
        if (k * kOpenPi / 2 <= start + 0.00001)
            continue;
        switch (k % 4) {
        case 1:
            extend(box, box[0], cy + r);
            break;
        case 2:
            extend(box, cx - r, box[1]);
            break;
        case 3:
            extend(box, box[0], cy - r);
            break;
        default:
            extend(box, cx + r, box[1]);
            break;
        }
    }
}

int SimulatePreview(std::string_view path) {
    PartOpenState& s = OpenDialogState();
    FreeDrawingRecords();
    if (!winpath::exists(path))
        return 0;
    char word0[kSimWordSize] = "";
    char word1[kSimWordSize] = "";
    char word2[kSimWordSize] = "0";
    char word3[kSimWordSize] = "0";
    const std::string base = withExtension(path, "");
    std::snprintf(word1, sizeof word1, "%s", base.c_str());
    if (lowerText(path).find(".lcd") != std::string::npos)
        word3[0] = '1';
    char* words[4] = {word0, word1, word2, word3};
    ncpeek::NcReplay peek;
    static_cast<SimInterface&>(peek) = s.kept;
    peek.words = words;
    peek.word_count = 4;
    peek.records = nullptr;
    peek.record_count = 0;
    peek.FsCorvelTrace();
    s.records = peek.records;
    s.recordCount = peek.record_count;
    s.kept = peek;
    s.kept.words = nullptr;
    s.kept.records = nullptr;
    s.kept.record_count = 0;

    resetBox(s.box);
    for (int i = 0; i < s.recordCount; ++i) {
        SimDrawRecord& r = s.records[i];
        double part[4];
        switch (r.type) {
        case 1:
            extend(s.box, r.start_x, r.start_y);
            extend(s.box, r.end_x, r.end_y);
            break;
        case 2: {
            double start = r.start_angle;
            const double end = r.end_angle;
            if (std::fabs(start - end) < 0.001) {
                start = end;
            } else if (std::fabs(start - end) < 0.1 && end > start) {
                // Nearly straight: drawn as a line between its points.
                r.type = kSimLine;
                break;
            }
            ArcExtents(r.centre_x, r.centre_y, start, end, r.radius, part);
            extendBox(s.box, part);
            break;
        }
        case 3:
            extend(s.box, r.centre_x - r.radius, r.centre_y - r.radius);
            extend(s.box, r.centre_x + r.radius, r.centre_y + r.radius);
            break;
        case 4:
            extend(s.box, r.start_x, r.start_y);
            break;
        default:
            break;
        }
    }
    return 1;
}

int LoadCadPreview(std::string_view path) {
    PartOpenState& s = OpenDialogState();
    if (!winpath::exists(path))
        return 0;
    FreeDrawingRecords();
    resetBox(s.box);
    AutoCamCadElement* elements = nullptr;
    const std::string p(path);
    const int n = ReadPartCadData(p.c_str(), &elements);
    if (n <= 0 || !elements) {
        std::free(elements);
        return 0;
    }
    s.records = static_cast<SimDrawRecord*>(
        std::calloc(static_cast<std::size_t>(n), sizeof(SimDrawRecord)));
    if (!s.records) {
        std::free(elements);
        return 0;
    }
    s.recordCount = n;
    for (int i = 0; i < n; ++i) {
        const AutoCamCadElement& e = elements[i];
        SimDrawRecord& r = s.records[i];
        const int kind = e.flags & 0x0F;
        double part[4];
        if (kind == 2) {
            r.type = kSimLine;
            r.start_x = e.x1, r.start_y = e.y1;
            r.end_x = e.values[0], r.end_y = e.values[1];
            extend(s.box, r.start_x, r.start_y);
            extend(s.box, r.end_x, r.end_y);
        } else if (kind == 4 || kind == 8 || kind == 12) {
            r.type = kind == 4 ? kSimCircle : kSimArc;
            r.centre_x = e.x1, r.centre_y = e.y1;
            r.radius = e.radius;
            r.start_x = e.values[0], r.start_y = e.values[1];
            r.end_x = e.values[2], r.end_y = e.values[3];
            if (kind == 4) {
                r.start_angle = 0, r.end_angle = 2 * kOpenPi;
            } else {
                r.start_angle = e.startAngle, r.end_angle = e.endAngle;
                if (e.flags & 0x800)
                    std::swap(r.start_angle, r.end_angle);
                if (std::fabs(r.end_angle - r.start_angle) < 0.01 || r.radius < 0.01) {
                    r.type = 0; // skipped
                    continue;
                }
            }
            ArcExtents(r.centre_x, r.centre_y, r.start_angle, r.end_angle, r.radius, part);
            extendBox(s.box, part);
        } else {
            r.type = 0;
        }
    }
    std::free(elements);
    return 1;
}

int MakeToolChangeMachine(std::string_view gmtPath, std::vector<_tools>& extra,
                          std::string& parPath) {
    const std::string path(gmtPath);
    FILE* f = textfile::open(path, "rb");
    if (!f) {
        entry::messagef("file open error \n%s", path.c_str());
        return 0;
    }
    NsGmtHead head{};
    _machine machine{};
    const char* failure = nullptr;
    std::vector<_tools> tools;
    if (std::fread(&head, sizeof head, 1, f) != 1) {
        failure = "file read error (header)\n%s";
    } else if (std::fread(&machine, sizeof machine, 1, f) != 1) {
        failure = "file read error (machine)\n%s";
    } else if (head.tool_count < 0 || head.tool_count > kNsToolTableSize) {
        failure = "file read error (usedtools)\n%s";
    } else {
        tools.resize(static_cast<std::size_t>(head.tool_count));
        if (!tools.empty() &&
            std::fread(tools.data(), sizeof(_tools), tools.size(), f) != tools.size())
            failure = "file read error (usedtools)\n%s";
    }
    std::fclose(f);
    if (failure) {
        entry::messagef(failure, path.c_str());
        return 0;
    }
    if (tools.empty())
        return 0;
    // Stations 0 to 98: a tool number whose hundreds remainder is 99 (or that is negative) has no
    // station in this table and is left out of the preview's machine.
    _tools stations[kNsToolTableSize];
    std::memset(static_cast<void*>(stations), 0, sizeof stations);
    auto slotOf = [&](int number) {
        const int slot = number % 100;
        if (slot < 0 || slot >= kNsToolTableSize) {
            entry::messagef("Tool T%d has no station for the preview. \n%s", number, path.c_str());
            return -1;
        }
        return slot;
    };
    for (const _tools& t : tools) {
        const int slot = slotOf(t.tool_no);
        if (slot >= 0)
            std::memcpy(static_cast<void*>(&stations[slot]), &t, sizeof t);
    }
    for (const _tools& t : tools) {
        if (t.other_tool == 0)
            continue;
        const int slot = slotOf(t.other_tool);
        if (slot < 0 || stations[slot].tool_no != 0)
            continue;
        _tools copy;
        std::memcpy(static_cast<void*>(&copy), &t, sizeof copy);
        copy.tool_no = t.other_tool;
        std::memcpy(static_cast<void*>(&stations[slot]), &copy, sizeof copy);
        extra.push_back(t);
    }
    NsMakePermPath("~NCTMP.PAR", parPath);
    FILE* out = textfile::open(parPath, "wb");
    if (!out)
        return 0;
    static const char zeros[1024] = {};
    const bool written = std::fwrite(&machine, sizeof machine, 1, out) == 1 &&
                         std::fwrite(stations, sizeof stations, 1, out) == 1 &&
                         std::fwrite(zeros, sizeof zeros, 1, out) == 1;
    return std::fclose(out) == 0 && written ? 1 : 0;
}

int AppendGmtTools(std::string_view gmtPath, const std::vector<_tools>& records) {
    if (records.empty())
        return 0;
    const std::string path(gmtPath);
    std::string bytes;
    if (!textfile::readAll(path, bytes)) {
        entry::messagef("open error \n%s", path.c_str());
        return 0;
    }
    NsGmtHead head{};
    if (bytes.size() < sizeof head) {
        entry::messagef("read error (HEADER_DS_SIZE)\n%s", path.c_str());
        return 0;
    }
    std::memcpy(&head, bytes.data(), sizeof head);
    if (bytes.size() < sizeof head + sizeof(_machine)) {
        entry::messagef("read error (MACHINE_DS_SIZE)\n%s", path.c_str());
        return 0;
    }
    const int count = head.tool_count;
    const std::size_t toolsAt = sizeof head + sizeof(_machine);
    if (count < 0 || bytes.size() < toolsAt + sizeof(_tools) * static_cast<std::size_t>(count)) {
        entry::messagef("read error (TOOLS_DS_SIZE)\n%s", path.c_str());
        return 0;
    }
    if (count == 0)
        return 0;
    const int total = count + static_cast<int>(records.size());
    if (total > kNsToolTableSize) {
        entry::messagef("Too many tools (%d) for the machine/tool file. \n%s", total, path.c_str());
        return 0;
    }
    head.tool_count = static_cast<std::int16_t>(total);
    const std::size_t toolsEnd = toolsAt + sizeof(_tools) * static_cast<std::size_t>(count);
    std::string out(reinterpret_cast<const char*>(&head), sizeof head);
    out += bytes.substr(sizeof head, toolsEnd - sizeof head);
    out.append(reinterpret_cast<const char*>(records.data()), sizeof(_tools) * records.size());
    // The entries after the tool records stay with the file.
    out += bytes.substr(toolsEnd);
    textfile::Replacement replacement;
    if (!replacement.begin(path, "wb"))
        return 0;
    const bool written = std::fwrite(out.data(), 1, out.size(), replacement.file()) == out.size();
    return written && replacement.commit() ? 1 : 0;
}

int LoadPreview(std::string_view path) {
    const int kind = ClassifyPreviewFile(path);
    if (kind == 0)
        return 0;
    std::string tempMachine;
    int result = 1;
    if (kind == 1) {
        const std::string gmt = withExtension(path, ".GMT");
        FILE* f = textfile::open(gmt, "rb");
        NsGmtHead head{};
        const bool read = f && std::fread(&head, sizeof head, 1, f) == 1;
        if (f)
            std::fclose(f);
        if (!read)
            return 0;
        std::string program(path);
        if (entry::lower(fieldText(&head, 202, 3)) == "ver" && head.tool_change == 1) {
            std::vector<_tools> extra;
            if (!MakeToolChangeMachine(gmt, extra, tempMachine))
                result = 0;
            std::string converted;
            if (result) {
                // The conversion runs for the temporary machine; the current one comes back.
                _machine& current = NsCurMachineRecord();
                char saved[sizeof current.machine_name];
                std::memcpy(saved, current.machine_name, sizeof saved);
                const std::string savedName = NsCurMachineName();
                nsfield::setText(current.machine_name, "~NCTMP");
                NsSetCurMachineName("~NCTMP");
                result = ConvertNcToWorkFolder(std::string(path), converted);
                std::memcpy(current.machine_name, saved, sizeof saved);
                NsSetCurMachineName(savedName);
            }
            if (result) {
                AppendGmtTools(converted, extra);
                program = withExtension(converted, ".GCD");
            }
        }
        if (result)
            SimulatePreview(program);
    } else if (kind == 2) {
        SimulatePreview(path);
    } else if (kind == 3) {
        std::string gmt;
        if (ConvertNcForPreview(std::string(path), gmt))
            SimulatePreview(withExtension(gmt, GetNestingMode() == 2 ? ".lcd" : ".gcd"));
    } else if (kind == 5) {
        LoadCadPreview(path);
    }
    if (!tempMachine.empty())
        winpath::removeFile(tempMachine);
    return result;
}

// ---- drawing -----------------------------------------------------------------------------------

void DrawPreview(draw::Context& dc, int paneWidth, int paneHeight) {
    PartOpenState& s = OpenDialogState();
    if (!s.records || s.recordCount <= 0)
        return;
    const int w = paneWidth - 25;
    const int h = paneHeight - 9;
    const double bw = s.box[2] - s.box[0];
    const double bh = s.box[3] - s.box[1];
    double offset = 0;
    if (bw <= 0 && bh <= 0) {
        s.scale = 1;
    } else if (bh <= 0 || (h > 0 && static_cast<double>(w) / h < bw / bh)) {
        s.scale = w / bw;
        offset = (h - s.scale * bh) / 2;
    } else {
        s.scale = h / bh;
    }
    s.originX = s.box[0];
    s.originY = s.box[1];
    const int yOffset = static_cast<int>(offset);
    auto sx = [&](double x) { return static_cast<int>((x - s.originX) * s.scale) + 2; };
    auto sy = [&](double y) {
        return h - (static_cast<int>((y - s.originY) * s.scale) + yOffset) + 2;
    };
    for (int i = 0; i < s.recordCount; ++i) {
        const SimDrawRecord& r = s.records[i];
        if (r.type == kSimLine) {
            const int x1 = sx(r.start_x), y1 = sy(r.start_y), x2 = sx(r.end_x), y2 = sy(r.end_y);
            if (x1 == x2 && y1 == y2)
                continue;
            dc.moveTo(x1, y1);
            dc.lineTo(x2, y2);
        } else if (r.type == kSimArc) {
            if (r.start_degrees > r.end_degrees && r.end_degrees + 360 - r.start_degrees < 5)
                continue;
            const int x1 = sx(r.start_x), y1 = sy(r.start_y), x2 = sx(r.end_x), y2 = sy(r.end_y);
            const int radius = static_cast<int>(r.radius * s.scale);
            if ((x1 == x2 && y1 == y2) || radius == 0)
                continue;
            if (radius == 1) {
                dc.moveTo(x1, y1);
                dc.lineTo(x2, y2);
                continue;
            }
            const int cx = sx(r.centre_x), cy = sy(r.centre_y);
            dc.moveTo(cx, cy);
            // Counter-clockwise on the screen from the start point's direction to the end's.
            const double a0 = std::atan2(-(y1 - cy), x1 - cx) * 180 / kOpenPi;
            const double a1 = std::atan2(-(y2 - cy), x2 - cx) * 180 / kOpenPi;
            double sweep = a1 - a0;
            if (sweep <= 0)
                sweep += 360;
            dc.arc(cx, cy, radius, a0 < 0 ? a0 + 360 : a0, sweep);
        } else if (r.type == kSimCircle) {
            const int radius = static_cast<int>(r.radius * s.scale);
            if (radius == 0)
                continue;
            const int cx = sx(r.centre_x), cy = sy(r.centre_y);
            if (radius == 1) {
                dc.moveTo(cx, cy);
                dc.lineTo(cx + 1, cy + 1);
                continue;
            }
            dc.arc(cx, cy, radius, 0, 360);
        }
    }
}

// ---- "&Display" --------------------------------------------------------------------------------

int PrepareDisplayRequest(std::string_view pathName) {
    if (DrawingWindowOpen()) {
        entry::message("Drawing window is open already. \nPlease close previous drawing window. ");
        return 0;
    }
    if (pathName.find('"') != std::string_view::npos) {
        entry::message("Please select single file to draw ");
        return 0;
    }
    if (pathName.find('*') != std::string_view::npos) {
        entry::message("Please select a file to draw ");
        return 0;
    }
    if (!entry::isReadable(pathName)) {
        entry::message("file does not exist ");
        return 0;
    }
    std::string base(pathName);
    const std::size_t slash = base.rfind('\\');
    const std::size_t dot = base.rfind('.');
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (hasDot && base.size() - dot <= 4)
        base.erase(dot);
    const std::string ext = hasDot ? entry::upper(std::string(pathName).substr(dot + 1)) : "";
    int type = kPartFileNc;
    if (!hasDot)
        type = kPartFileNc;
    else if (ext == programExt())
        type = kPartFileProgram;
    else if (ext == "DXF")
        type = kPartFileDxf;
    else if (ext == "KRQ")
        type = kPartFileKrq;
    else if (ext == "PRT")
        type = kPartFilePrt;
    PartFileType() = type;
    ViewerRequestRecord& request = ViewerRequest();
    request.path = "\"" + base + "\"";
    request.nestingMode = GetNestingMode();
    request.fileType = type == kPartFileProgram ? request.nestingMode : type;
    request.extension = ext;
    return 1;
}
