// The pattern-choice document: grid texts, selection, material usage, output names, the buttons
// and the checks of OK.
#include "workbench/results/patternchoice.h"

#include "datalib/nsformat.h"
#include "workbench/chain/chain.h"
#include "workbench/chain/chainsteps.h"
#include "workbench/chain/runservices.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/partsdata.h"
#include "extlibs/arrangelink/arrangelink.h"
#include "workbench/results/partsangle.h"
#include "workbench/results/resultdata.h"
#include "workbench/results/resultsinternal.h"
#include "workbench/results/unloadinglayout.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/winpath/winpath.h"

// Heads and widths are looked up by PatternColumn value, so both tables must keep the order of
// that enum.
const char* const kPatternHeads[kPatternGridCols] = {"No.",    "*",        "File Name", "Shelf",
                                                     "Qnty",   "Material", "Thick",     "X-size",
                                                     "Y-size", "Trim",     "Ratio%"};
const int kPatternWidths[kPatternGridCols] = {500, 250,  1900, 600, 600, 1200,
                                              800, 1000, 1000, 800, 800};

namespace {

// This minimum includes the head row, which leaves room for 16 patterns.
constexpr int kMinGridRows = 17;

// The index is not checked here. Callers either test the row with isPatternRow first or loop up to
// patternCount.
NsPtrnRecord& record(int index) {
    return Patterns().records[static_cast<std::size_t>(index)];
}

// Record values are whole thousandths: 1250 is shown as "1.250".
std::string thousandths(std::int32_t value) {
    return NsFormat("%.3f", value / 1000.0);
}

// Decides whether the KZ steps apply: the button, the position check and the extra work of OK all
// ask here.
bool kzUnloader() {
    const int kind = NsConfiguration().unloader;
    return kind == 4 || kind == 5;
}

// The output folder and name of a pattern in RealOutput.dat.
bool outputOf(const NsPtrnRecord& r, std::string& folder, std::string& name) {
    return NsGetOutputNameByTempName(nsfield::str(r.pattern_name).c_str(), &folder, name) != 0;
}

} // namespace

// The names are loaded first so that names_ has one entry per pattern before the grid asks for
// texts; refresh does not need them.
PatternChoice::PatternChoice() {
    reload();
    refresh();
}

int PatternChoice::patternCount() const {
    return Patterns().count();
}

// With 16 patterns the grid has 17 rows, with 17 it has 18.
int PatternChoice::gridRows() const {
    return patternCount() > kMinGridRows - 1 ? patternCount() + 1 : kMinGridRows;
}

bool PatternChoice::isPatternRow(int row) const {
    return row >= 1 && row <= patternCount();
}

// Row 0 is the head, so row 1 is record 0. Valid only for a row that isPatternRow accepts.
int PatternChoice::patternIndex(int row) const {
    return row - 1;
}

std::string PatternChoice::cellText(int row, int col) const {
    if (col < 0 || col >= kPatternGridCols)
        return {};
    if (row == 0)
        return kPatternHeads[col];
    if (!isPatternRow(row))
        return {};
    const NsPtrnRecord& r = record(patternIndex(row));
    switch (col) {
    case kPcolNumber:
        return NsFormat("%3d", row);
    case kPcolName:
        // Taken from the names read by reload rather than from the file, so drawing the grid costs
        // no file access.
        return names_[static_cast<std::size_t>(patternIndex(row))];
    case kPcolShelf:
        return NsFormat("%d", r.shelf);
    case kPcolQuantity:
        return NsFormat("%d", r.sheet_count);
    case kPcolMaterial:
        // The grid shows only the first six characters of the material.
        return nsfield::str(r.material).substr(0, 6);
    case kPcolThickness:
        return thousandths(r.thickness);
    case kPcolSizeX:
        return thousandths(r.sheet_x);
    case kPcolSizeY:
        return thousandths(r.sheet_y);
    case kPcolTrim:
        return thousandths(r.trim);
    case kPcolRatio:
        return thousandths(r.net_yield);
    default:
        return {};
    }
}

bool PatternChoice::selected(int row) const {
    return isPatternRow(row) && record(patternIndex(row)).present == 1;
}

void PatternChoice::reload() {
    // Gives names_ the size of the pattern table. cellText indexes it by pattern, so this must run
    // after the table has grown or the index would pass the end.
    names_.assign(static_cast<std::size_t>(patternCount()), std::string());
    for (int i = 0; i < patternCount(); ++i) {
        std::string folder;
        outputOf(record(i), folder, names_[static_cast<std::size_t>(i)]);
    }
}

// ---- usage and enabling ----

void PatternChoice::refresh() {
    // The usage is the yield weighted by sheet area and sheet count, over the selected patterns.
    // Two patterns on sheets of equal size, one sheet at 80 % and three at 60 %, give (80 + 180) /
    // 4 = 65 %.
    double used = 0, whole = 0;
    selectedQuantity_ = false;
    for (const NsPtrnRecord& r : Patterns().records) {
        if (r.present != 1)
            continue;
        // Sheet sizes are in thousandths, and so is the yield, which is a percentage: 85000 stands
        // for 85 %.
        const double area = (r.sheet_x / 1000.0) * (r.sheet_y / 1000.0);
        const double q = r.sheet_count;
        const double ratio = r.net_yield / 1000.0;
        used += area * q * ratio / 100.0;
        // Used plus unused area, which together make the full area of the sheets.
        whole += area * q * ratio / 100.0 + area * q * (100.0 - ratio) / 100.0;
        if (r.sheet_count != 0)
            selectedQuantity_ = true;
    }
    // The test on the total avoids a division by zero when the selected sheets have no area or no
    // count.
    usage_ = selectedQuantity_ && whole != 0 ? 100.0 * used / whole : 0.0;
    // Each refresh exports the pattern data and queries the library again, so callers should make
    // all their changes first and refresh once.
    WriteUlPartsAngleList();
}

std::string PatternChoice::usageText() const {
    return NsFormat("%.3f%%", RoundToThousandth(usage_) / 1000.0);
}

// Uses the flag refresh sets, so it is current only after a refresh. A selected pattern with a
// sheet count of 0 does not enable the button.
bool PatternChoice::kzUnloadEnabled() const {
    return kzUnloader() && selectedQuantity_;
}

bool PatternChoice::editLayoutEnabled() const {
    return NsConfiguration().nest_type != 1;
}

bool PatternChoice::toolEnabled() const {
    return GetNestingMode() != 2;
}

// ---- edits ----

bool PatternChoice::mayEdit(int row, int col) const {
    return isPatternRow(row) && (col == kPcolSelect || col == kPcolName);
}

void PatternChoice::setSelection(int row, int state) {
    if (!isPatternRow(row))
        return;
    // The rest of the code takes exactly 1 as selected, so another value would be stored yet read
    // as deselected.
    if (state != 0 && state != 1) {
        results::message("Internal Error \nSelect Flag");
        return;
    }
    record(patternIndex(row)).present = static_cast<std::uint8_t>(state);
    refresh();
}

// Starts RealOutput.dat over and adds one line per pattern in table order. Both vectors must hold
// an entry for each pattern, and callers must read the current folders and names before calling,
// because the old file is gone once this starts.
bool PatternChoice::writeOutputNames(const std::vector<std::string>& folders,
                                     const std::vector<std::string>& names) {
    if (!NsCreateRealOutput()) {
        results::message("Internal Error:\nNsOpenCreateRealOutput");
        return false;
    }
    for (int i = 0; i < patternCount(); ++i)
        NsAddRealOutput(nsfield::str(record(i).pattern_name).c_str(),
                        folders[static_cast<std::size_t>(i)].c_str(), nullptr,
                        names[static_cast<std::size_t>(i)].c_str());
    const bool closed = NsCloseRealOutput() != 0;
    // Reloaded even when closing failed, so the grid follows what the file now gives.
    reload();
    return closed;
}

// Changes one name by collecting the folders and names of all patterns, replacing the one and
// writing the file anew. The text is upper-cased before it is checked, and the returned text is
// what the cell shows.
std::string PatternChoice::rename(int row, const std::string& typed) {
    if (!isPatternRow(row))
        return typed;
    const int index = patternIndex(row);
    const std::string text = results::upper(typed);
    std::string folder, old;
    if (!outputOf(record(index), folder, old)) {
        results::message("Internal Function Error:\nNsGetOutputNameByTempName");
        // Without a readable entry there is no old name to give back, so the one last loaded is
        // shown.
        return names_[static_cast<std::size_t>(index)];
    }
    // The empty test has to come first, since the next one reads the first character.
    if (text.empty() || text[0] == ' ' || !IsValidFileName(text))
        return old;
    std::vector<std::string> folders(static_cast<std::size_t>(patternCount()));
    std::vector<std::string> names(folders.size());
    // Read in full before writeOutputNames, which replaces the file these come from.
    for (int i = 0; i < patternCount(); ++i)
        outputOf(record(i), folders[static_cast<std::size_t>(i)],
                 names[static_cast<std::size_t>(i)]);
    names[static_cast<std::size_t>(index)] = text;
    writeOutputNames(folders, names);
    return text;
}

// ---- buttons ----

void PatternChoice::selectAll(bool select) {
    // Sets the flags directly instead of through setSelection, which would refresh and rewrite the
    // parts angle list for each row.
    for (NsPtrnRecord& r : Patterns().records)
        r.present = select ? 1 : 0;
    refresh();
}

bool PatternChoice::renameAllTextAcceptable(const std::string& text) const {
    // The whole text becomes part of every output name (an NC file name and a field of
    // RealOutput.dat), so all of it must be a valid name and leave room for the number.
    if (!IsValidFileName(text))
        return false;
    // The number takes two digits up to 99 and three from 100. The limit of 14 thus leaves 12
    // characters for 50 patterns and 11 for 120.
    const int digits = patternCount() >= 100 ? 3 : 2;
    const int longest = kOutputNameMax - digits;
    if (static_cast<int>(text.size()) > longest) {
        results::message(NsFormat(
            "Error:\nThe filename you specified is too long (at most %d characters) !", longest));
        return false;
    }
    return true;
}

// The text is not checked here; renameAllTextAcceptable has to accept it first. Folders are kept,
// and "plate" with three patterns gives PLATE01, PLATE02 and PLATE03.
void PatternChoice::renameAll(const std::string& text) {
    const std::string base = results::upper(text);
    std::vector<std::string> folders(static_cast<std::size_t>(patternCount()));
    std::vector<std::string> names(folders.size());
    for (int i = 0; i < patternCount(); ++i) {
        std::string old;
        outputOf(record(i), folders[static_cast<std::size_t>(i)], old);
        // The number is the pattern's grid row, so names follow the table order whether or not a
        // pattern is selected.
        names[static_cast<std::size_t>(i)] = NsFormat("%s%02d", base.c_str(), i + 1);
    }
    writeOutputNames(folders, names);
}

void PatternChoice::drawLayout(int row) {
    if (!isPatternRow(row)) {
        results::message("Please select a nested pattern. ");
        return;
    }
    // Only a notice: the drawing starts all the same.
    if (LayoutEditedFlag())
        results::message("If parts are rotated and saved using Edit Layout, then Draw Layout may "
                         "not show rotated parts correctly in nested pattern(s).");
    // Mode 0 takes the row number as text, while editLayout starts the same program with mode 1
    // and a folder.
    StartPatternDrawing(NsFormat("%d", row).c_str(), 0);
}

void PatternChoice::editLayout() {
    // The editor works on the exported files, so it is not started when the export fails.
    if (!LeExportDataToLE(nullptr)) {
        results::message("Error: ArrangeDesk\nLeExportDataToLE");
        return;
    }
    std::string temp;
    NsMakeTempPath("", temp);
    // The folder is handed over without its closing backslash.
    if (!temp.empty() && temp.back() == '\\')
        temp.pop_back();
    StartPatternDrawing(temp.c_str(), 1);
}

void PatternChoice::configurationChanged() {
    // A failed read has its pending error shown but does not stop the two steps that follow.
    if (!NsRead_NSTSETUP())
        NsFlushPendingError();
    CheckOutputDirectory();
    Read_FNCONF();
}

// Shows the message itself, so callers only need to act on the result.
bool PatternChoice::kzParameterFileExists() const {
    const std::string path = KzParameterFile();
    if (winpath::exists(path))
        return true;
    results::message(NsFormat("File does not exist. \n%s ", path.c_str()));
    return false;
}

// One part that meets the condition is enough. Without a KZ unloader the check passes silently, so
// callers need not ask first.
bool PatternChoice::unloadingPositionCheck() const {
    if (!kzUnloader())
        return true;
    const PartsTable& parts = RegularParts();
    for (int i = 0; i < parts.count; ++i) {
        const NsPartsRecord& r = parts[i].record;
        if (r.quantity > r.nested && r.bin != 0)
            return true;
    }
    results::message("Unloading position for KZ is not assigned. KZ will not unload any parts "
                     "this time. \nIf you like to assign unloading position to the parts please "
                     "use \nUnloading Layout under the Nesting Menu. ");
    return false;
}

// One list serves both the file and the filter, so the two agree. Both have already been rewritten
// when one of the later checks returns false; only the start of the unloading is held back.
bool PatternChoice::kzUnload() {
    std::vector<PartsAngleEntry> list;
    BuildPartsAngleList(list);
    WriteUlPartsAngleList(list);
    // The backup must come before the filter, which rewrites the layout in place and drops the
    // entries of patterns not selected.
    BackUpLayoutFile();
    FilterLayoutByPatterns(RvaneLayoutPath(), list);
    // The unloader is tested first so that other machines get no message about a missing file.
    if (kzUnloader() && !kzParameterFileExists())
        return false;
    if (!unloadingPositionCheck())
        return false;
    StartKzUnloading();
    KzLayoutExists() = true;
    return true;
}

// The question comes only after a return from scheduling. Answering no leaves all flags alone, so
// the next try asks again.
bool PatternChoice::returnToBlankSheet() {
    if (Chain().backFromScheduling) {
        if (results::askYesNo("Post processor has completed for the nested partterns.\nAre you "
                              "sure you want to return to blank sheet selection ?") !=
            notice::kIdYes)
            return false;
        Chain().backFromScheduling = false;
    }
    // FinishPatternChoice turns this flag into the result 100, so it must be set before the dialog
    // closes.
    ReturnToBlankSheet() = true;
    LayoutEditedFlag() = false;
    return true;
}

bool PatternChoice::cancel() {
    return results::askYesNo("Are you sure you want to quit the nesting process ?") ==
           notice::kIdYes;
}

// The first part and angle of the list at which the part is nested but the unloading layout has
// no entry of its name.
bool PatternChoice::firstUncoveredAngle(const std::vector<PartsAngleEntry>& list, std::string& name,
                                        int& angle) const {
    // One entry of the right name and angle covers any number of pieces: five pieces at 90 degrees
    // need a single entry at 90. If the layout gives no entries, the first part with pieces at one
    // of the four angles is reported.
    std::vector<RvaneLayoutEntry> layout;
    ReadRvaneLayoutFile(layout);
    for (const PartsAngleEntry& part : list)
        for (int a = 0; a < 4; ++a) {
            if (part.quantity[a] <= 0)
                continue;
            bool covered = false;
            for (const RvaneLayoutEntry& e : layout)
                if (e.angle == kPartsAngles[a] && results::equalsNoCase(e.partsName, part.name))
                    covered = true;
            if (!covered) {
                name = part.name;
                angle = kPartsAngles[a];
                return true;
            }
        }
    return false;
}

// Refuses an empty selection, then for a KZ unloader checks that the layout covers the nested
// angles before it touches any unloading file. The order matters: the coverage check has to see
// the layout before the filter trims it.
PatternChoice::OkAnswer PatternChoice::ok() {
    bool any = false;
    for (const NsPtrnRecord& r : Patterns().records)
        any = any || r.present == 1;
    if (!any) {
        results::message("At least one pattern has to be selected");
        return OkAnswer::StayOpen;
    }
    if (kzUnloader()) {
        std::vector<PartsAngleEntry> list;
        BuildPartsAngleList(list);
        std::string name;
        int angle = 0;
        if (firstUncoveredAngle(list, name, angle)) {
            const std::string question =
                NsFormat("Found a conflict in KZ unloading location. \nPlease assign at least one "
                         "unloading location \nfor every part at different nested angles. \n%s "
                         "(angle=%d) \n\nDo you want to assign unloading location? \n",
                         name.c_str(), angle);
            // Returns before the backup and the filter, so the layout is unchanged when the
            // operator goes on to assign positions.
            return results::askOkCancel(question) == notice::kIdOk ? OkAnswer::AssignUnloading
                                                                   : OkAnswer::StayOpen;
        }
        KzLayoutExists() = true;
        WriteUlPartsAngleList(list);
        // As in kzUnload, the full layout is saved before the filter overwrites it.
        BackUpLayoutFile();
        FilterLayoutByPatterns(RvaneLayoutPath(), list);
        // Without the parameter file the automatic unloading run is left out; OK still closes.
        if (kzParameterFileExists() && unloadingPositionCheck()) {
            RunTrayRizeroAuto();
            KzLayoutExists() = true;
        }
    }
    return OkAnswer::Close;
}

// The selection made in the dialog lives only in the pattern table until this writes it out, which
// happens after OK alone. A cancelled dialog leaves NSTPTRN.DAT unwritten here.
int FinishPatternChoice(bool closedWithOk) {
    if (closedWithOk) {
        const PatternTable& table = Patterns();
        return WritePatternTable(table, table.count()) ? 1 : 3;
    }
    return ReturnToBlankSheet() ? 100 : 3;
}
