// The unloading layout files of the document: the parts list and the layout read, the layout,
// view and reject files written (each through a temporary file renamed over it), and the archive
// beside the job's parts-entry file.
#include "unloadlayout/core/layoutdoc.h"

#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/runmode.h"
#include "workbench/results/linetokens.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace {

struct LayoutFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using LayoutFilePtr = std::unique_ptr<FILE, LayoutFileCloser>;

// A position of the layout file (rounded to a thousandth, nudged against the printer's rounding
// down) and a part size (rounded up from half a thousandth).
double roundLayoutPosition(double v) {
    return std::trunc((v + 0.00005) * 1000) * 0.001 + 0.0000001;
}
double roundLayoutSize(double v) {
    return std::trunc((v + 0.0005) * 1000) * 0.001 + 0.0000001;
}

// No stacking table comes near this far from its corner (editor units: 1 km in metric, 2.5 km in
// inch): a position beyond it is damage, never a place a piece was put.
constexpr double kFarOffLayoutPosition = 100000.0;

bool usableLayoutPosition(double v) {
    return std::isfinite(v) && std::fabs(v) <= kFarOffLayoutPosition;
}

// Writes the whole text through a replacement of the file; false when it cannot be written.
bool replaceLayoutFile(textfile::Replacement& out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out.file()) == text.size() && out.commit();
}

} // namespace

// ---- reading ----

bool CTrayRizeroDoc::ReadPartsFile(std::vector<PartsListRecord>& records) {
    const LayoutRunMode& run = CurrentLayoutRunMode();
    LayoutFilePtr f(textfile::open(partsPath_, "r"));
    if (!f) {
        LayoutMessage(FormatLayoutString(kIdsErrorOpenFile, partsPath_));
        return false;
    }
    CLineTokenizer t;
    std::string line;
    while (textfile::readLine(f.get(), line)) {
        if (t.SetText(line) == 1) {
            if (!ParseLongToken(t.GetToken(0), true))
                LayoutMessage("Invalid number of part");
            break;
        }
    }
    bool failed = false;
    int made = 0;
    while (!failed && textfile::readLine(f.get(), line)) {
        if (t.SetText(line) < 11)
            continue;
        for (int field : {0, 3, 4, 9, 10, 11})
            if (!ParseLongToken(t.GetToken(field), true))
                failed = true;
        PartsListRecord r;
        const bool reals = ParseDoubleToken(t.GetToken(6), r.thickness) &
                           ParseDoubleToken(t.GetToken(7), r.thicknessFactor) &
                           ParseDoubleToken(t.GetToken(8), r.weightFactor);
        // The bin-sorting mode takes what it can of a real that is no number.
        if (failed || (!reals && run.mode != kModeQvt)) {
            failed = true;
            break;
        }
        r.total = TokenToInt(t.GetToken(9));
        r.unloaded = TokenToInt(t.GetToken(11));
        if (r.unloaded >= r.total)
            continue; // unloaded already
        r.number = static_cast<std::int16_t>(TokenToInt(t.GetToken(0)));
        r.name = t.GetToken(1);
        r.path = t.GetToken(2);
        r.filler = t.GetToken(3)[0];
        r.quantity = TokenToInt(t.GetToken(4));
        r.material = t.GetToken(5);
        r.jrwQuantity = TokenToInt(t.GetToken(10));
        r.baseName = r.name;
        if (run.mode != kModeKz) {
            records.push_back(r);
            ++made;
            continue;
        }
        // The part-remover mode lays each rotated program of a part out as a part of its own.
        const PartsListRecord base = r;
        if (!run.sy2Edit)
            r.name += " (0)";
        bool keep = true;
        if (HasRotationTable()) {
            r.quantity = r.rotationQuantity = AngleAllowed(base.baseName, 0);
            keep = r.quantity != 0;
        }
        if (keep) {
            records.push_back(r);
            ++made;
        }
        for (int angle : {90, 180, 270}) {
            const std::string digits = std::to_string(angle);
            if (!textfile::canRead(base.path + digits + ".gcd"))
                continue;
            PartsListRecord twin = base;
            twin.path = base.path + digits;
            twin.name = base.name + " (" + digits + ")";
            twin.rotationAngle = angle;
            if (HasRotationTable()) {
                twin.quantity = twin.rotationQuantity = AngleAllowed(base.baseName, angle);
                if (twin.quantity == 0)
                    continue;
            }
            records.push_back(twin);
            ++made;
        }
    }
    if (failed || made == 0) {
        LayoutMessage(FormatLayoutString(kIdsErrorIn, partsPath_));
        return false;
    }
    return true;
}

int CTrayRizeroDoc::ReadLayoutFile(const std::string& path) {
    const LayoutRunMode& run = CurrentLayoutRunMode();
    LayoutFilePtr f(textfile::open(path, "r"));
    if (!f) {
        LayoutMessage(FormatLayoutString(kIdsErrorOpenFile, path));
        return -1;
    }
    CLineTokenizer t;
    std::string line;
    int countFields = 0;
    int lineNumber = 0;
    while (countFields == 0 && textfile::readLine(f.get(), line)) {
        ++lineNumber;
        countFields = t.SetText(line);
    }
    if (countFields != 1) {
        LayoutMessage("Error in layout file");
        return -1;
    }
    while (textfile::readLine(f.get(), line)) {
        ++lineNumber;
        const int n = t.SetText(line);
        if (n < 8 || n > 11)
            continue;
        bool refused = false;
        double x = 0, y = 0;
        const bool reals = ParseDoubleToken(t.GetToken(5), x) & ParseDoubleToken(t.GetToken(6), y);
        const double unit = run.metric ? 0.1 : 1.0;
        // nan, inf and a place far off every table are refused as a value that is no number is:
        // they would be written back as they came.
        // The texts name no line: the file and the line go with them as their name.
        std::string shown = line;
        textfile::dropLineEnd(shown);
        const std::string named =
            NsFormat("\n%s\nLine %d: %s", path.c_str(), lineNumber, shown.c_str());
        if (!reals || !usableLayoutPosition(x * unit) || !usableLayoutPosition(y * unit)) {
            LayoutMessage("Invalid coordinate values in layout file" + named);
            refused = true;
        }
        if (!ParseLongToken(t.GetToken(0), true) || !ParseLongToken(t.GetToken(4), true) ||
            !ParseLongToken(t.GetToken(7), true)) {
            LayoutMessage("Invalid integer value in layout file" + named);
            refused = true;
        }
        const char filler = t.GetToken(3)[0];
        if (refused || (filler != '0' && filler != '1'))
            continue;
        const int number = TokenToInt(t.GetToken(0));
        const std::string name = t.GetToken(1);
        const int angle = TokenToInt(t.GetToken(10));
        if (run.metric) {
            x *= 0.1;
            y *= 0.1;
        }
        // Part-remover parts carry their rotation in their names.
        const bool byName = run.mode != kModeKz || run.sy2Edit;
        int position = 0;
        Ul_Part* part =
            FindPart(byName ? name : NsFormat("%s (%d)", name.c_str(), angle), number, position);
        if (!part) {
            // Passed over as before, but not without a word: the save that follows drops it.
            notice::note(NsFormat("Line %d of the layout file %s names no part of the job (%d, "
                                  "%s): the piece is passed over.",
                                  lineNumber, path.c_str(), number, name.c_str()));
            continue;
        }
        Layout* item = InsertPlacedItem(*part, position, x, y);
        if (!item)
            continue;
        item->field7 = TokenToInt(t.GetToken(7));
        item->pieceCount = TokenToInt(t.GetToken(4));
    }
    return 0;
}

// ---- writing ----

int CTrayRizeroDoc::WriteLayoutFile() {
    LayoutRunMode& run = CurrentLayoutRunMode();
    run.viewData.clear();
    run.viewData.reserve(static_cast<std::size_t>(layout_->GetCount()) + 1);
    // The layout and its view replace the old ones together, the layout first: a kill between
    // the two renames leaves the new layout (which the next save writes its view from) beside the
    // old view, never a new view beside an old layout; a failure puts the old layout back.
    textfile::ReplacementGroup files;
    FILE* layoutFile = files.stageOrCreateStream(layoutPath_, "w");
    if (!layoutFile)
        return -1;
    std::string lines;
    int written = 0;
    for (const Layout* item : layout_->GetItems()) {
        const Ul_Part* part = GetPart(item->partPosition - 1);
        if (!part)
            continue;
        double x = roundLayoutPosition(item->GetBox().GetMin().GetX());
        double y = roundLayoutPosition(item->GetBox().GetMin().GetY());
        const BoundingBox size = part->GetBox();
        double sx = roundLayoutSize(size.GetMax().GetX());
        double sy = roundLayoutSize(size.GetMax().GetY());
        if (run.metric) {
            x *= 10;
            y *= 10;
            sx *= 10;
            sy *= 10;
        }
        const bool stacks = run.mode == kModeJrw;
        lines += NsFormat(kLayoutLineFormat, part->number, part->baseName.c_str(),
                          part->path.c_str(), part->filler, stacks ? item->pieceCount : 1, x, y,
                          run.mode == kModeKz ? 0 : item->field7, sx, sy,
                          stacks ? 0 : part->rotationAngle);
        run.viewData.push_back({part->baseName, part->rotationAngle, x, y});
        ++written;
    }
    const std::string text = NsFormat("%d          \n", written) + lines;
    if (std::fwrite(text.data(), 1, text.size(), layoutFile) != text.size())
        return -1;
    const auto viewError = [&] {
        LayoutMessage(NsFormat("File Write Open Error!! \n%s ", viewPath_.c_str()));
        return -1;
    };
    FILE* viewFile = files.stageOrCreateStream(viewPath_, "w");
    if (!viewFile || !WriteViewText(viewFile))
        return viewError();
    std::size_t failed = 0;
    if (!files.commit(&failed))
        return failed == 1 ? viewError() : -1;
    return 0;
}

int CTrayRizeroDoc::WriteViewFile() {
    textfile::Replacement out;
    const auto openError = [&] {
        LayoutMessage(NsFormat("File Write Open Error!! \n%s ", viewPath_.c_str()));
        return -1;
    };
    if (!out.begin(viewPath_, "w"))
        return openError();
    if (!WriteViewText(out.file()) || !out.commit())
        return openError();
    return 0;
}

bool CTrayRizeroDoc::WriteViewText(FILE* out) {
    LayoutRunMode& run = CurrentLayoutRunMode();
    LayoutTables& tables = run.tables;
    std::string text = "// Unloading Layout View Data\n// Version: 1.1\n\n";
    text += run.metric ? "// Unit: Metric\n\n" : "// Unit: Inch\n\n";
    text += NsFormat("// Layout: %d\n", static_cast<int>(run.viewData.size()));
    int k = 0;
    for (const ViewDataEntry& e : run.viewData)
        text += NsFormat("%d, %s, %d, %.3f, %.3f\n", ++k, e.baseName.c_str(), e.angle, e.x, e.y);
    text += "\n";
    text += NsFormat("// StackingTable: %d\n", 1);
    text +=
        NsFormat("%.1f, %.1f\t// X,Y\n\n", tableBox_.GetMax().GetX(), tableBox_.GetMax().GetY());
    text += NsFormat("// Arrow: %d\n", 9);
    for (int i = 0; i < 8; ++i)
        text += NsFormat("%d, %.3f, %.3f\n", i + 1, tables.unloadingArrowPoints[i].GetX(),
                         tables.unloadingArrowPoints[i].GetY());
    text += NsFormat("%d, %.3f, %.3f\n\n", 9, tables.unloadingTextPoint.GetX(),
                     tables.unloadingTextPoint.GetY());
    text += NsFormat("// DrawRefernceGridFlag: %d\t(0:OFF, 1:ON)\n", run.referenceGridFlag);
    text +=
        NsFormat("%d, %.3f, %.3f\t// Xpitch, Ypitch\n\n", 1, tables.gridPitchX, tables.gridPitchY);
    const int rects = std::clamp(tables.referenceRectCount, 0, LayoutTables::kReferenceRectSlots);
    text += NsFormat("// DrawRefernceRectFlag: %d, %d\t(0:OFF, 1:ON and Number of Data)\n",
                     run.referenceRectFlag, rects);
    for (int i = 0; i < rects; ++i) {
        const LayoutRect& r = tables.referenceRects[static_cast<std::size_t>(i)];
        text += NsFormat("%d, %.3f, %.3f, %.3f, %.3f\t// Base X, Y Size X, Y\n", i + 1, r.x, r.y,
                         r.sizeX, r.sizeY);
    }
    text += "\n";
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size())
        return false;
    // The canvas that shows the outlines writes them while the driver collects them.
    if (LayoutCanvas* canvas = GetCanvas()) {
        tables.viewExportFlag = 1;
        tables.viewExportFile = out;
        canvas->WriteViewOutlines(out);
        tables.viewExportFlag = 0;
        tables.viewExportFile = nullptr;
    }
    return std::ferror(out) == 0;
}

int CTrayRizeroDoc::WriteRejectParts(const std::function<bool(const Ul_Part&)>& rejected) {
    textfile::Replacement out;
    if (!out.begin(rejectPath_, "w"))
        return -1;
    std::string records;
    int count = 0;
    for (int i = 0; i < parts_->GetCount(); ++i) {
        const Ul_Part& part = *parts_->GetAt(i);
        if (!rejected(part))
            continue;
        records += NsFormat(kRejectLineFormat, part.number, part.GetName().c_str(),
                            part.path.c_str(), part.filler, part.quantity);
        ++count;
    }
    // The count stands left-aligned in a field of 20 blanks.
    std::string head(20, ' ');
    if (count > 0) {
        const std::string digits = std::to_string(count);
        head.replace(0, digits.size(), digits);
    }
    return replaceLayoutFile(out, head + records) ? 0 : -1;
}

// ---- the archive ----

int CTrayRizeroDoc::AskArchive() {
    if (CurrentLayoutRunMode().sy2Edit)
        return 0;
    const std::optional<std::string> mrp = NstRegi_getenv("KTV9R_MRP");
    if (!mrp || mrp->size() < 2)
        return 0;
    std::string path = *mrp;
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t ext = path.find(".mrp");
    if (ext == std::string::npos)
        path += ".mrl";
    else
        path = path.substr(0, ext) + ".mrl";
    if (LayoutAsk(NsFormat("Do you want to save KZ layout for current MRP? \n%s ", path.c_str()),
                  -1, notice::Buttons::YesNo) != notice::kIdYes)
        return 0;
    WriteArchive(path);
    return 1;
}

int CTrayRizeroDoc::WriteArchive(const std::string& path) {
    std::string folder = NstRegi_getenv("FMS_DATA").value_or("c:\\ktv9r\\fms\\data\\");
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    struct Section {
        const char* header;
        const char* file;
    };
    static constexpr Section sections[] = {
        {"(---[RVANE_PARTS]---)", "RVANE_PARTS.DAT"},
        {"(---[RVANE_LAYOUT]---)", "RVANE_LAYOUT.DAT"},
        {"(---[RVANE_VIEW]---)", "RVANE_VIEW.DAT"},
        {"(---[RVANE_REJECT]---)", "RVANE_REJECT.DAT"},
    };
    LayoutFilePtr files[4];
    for (int i = 0; i < 4; ++i) {
        const std::string name = folder + sections[i].file;
        files[i].reset(textfile::open(name, "r"));
        if (!files[i]) {
            LayoutMessage(NsFormat("File Open Error (Read) : \n%s ", name.c_str()));
            return 0;
        }
    }
    const auto writeError = [&] {
        LayoutMessage(NsFormat("File Open Error (Write) : \n%s ", path.c_str()));
        return 0;
    };
    textfile::Replacement out;
    if (!out.begin(path, "w"))
        return writeError();
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text += sections[i].header;
        text += "\n";
        std::string piece;
        bool first = true;
        while (textfile::readLinePiece(files[i].get(), piece, 254)) {
            // A file whose first line is (nearly) empty starts on a line of its own.
            if (first && piece.size() < 2)
                text += "\n";
            first = false;
            text += piece;
        }
    }
    if (!replaceLayoutFile(out, text))
        return writeError();
    return 1;
}
