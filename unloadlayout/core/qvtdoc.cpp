// The document of the bin-sorting unloader mode.
#include "unloadlayout/core/qvtdoc.h"

#include "datalib/nsformat.h"
#include "geometry/drawdriver.h"
#include "ncshape/ncshapelib.h"
#include "platform/textfile/textfile.h"
#include "unloadlayout/core/lastmark.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/partgeometry.h"
#include "unloadlayout/core/runmode.h"
#include "workbench/results/linetokens.h"

#include <cstdlib>
#include <memory>

namespace {

// Opens a bin-sorting job and keeps its parts and bins matched. Opening reads the bins first, then
// interprets, simulates and splits each listed program into parts, and last applies a saved
// layout, whose items count against parts and occupy bins by number. BuildParts is the shared path
// for punch and laser-end programs: it turns outlines into pieces moved to the origin, each with
// its last-hit point. Placing, reassigning and removing items then work from that point, the bin
// centres and the taken flags, which can be rebuilt from the layout's items.
struct BinFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// The next line of the bin file that holds a token; false at the end of the file.
bool nextBinFileLine(FILE* f, CLineTokenizer& t, int& count) {
    // On success the tokenizer still holds the line's fields, so the caller reads them from t;
    // count is their number.
    std::string line;
    while (textfile::readLine(f, line)) {
        count = t.SetText(line);
        if (count > 0)
            return true;
    }
    return false;
}

// Text that is no number reads as 0 here, while the sheet size goes through ParseDoubleToken and
// is refused.
double binFileReal(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// The fields every part takes from its line of the parts list.
void fillQvtPartFromRecord(QvtPart& part, const PartsListRecord& r) {
    part.number = r.number;
    part.SetName(r.name);
    // BuildParts replaces name and base name again when one program yields several parts.
    part.baseName = r.name;
    part.path = r.path;
    part.filler = r.filler;
    part.quantity = r.quantity;
    part.thickness = static_cast<float>(r.thickness);
    part.thicknessFactor = static_cast<float>(r.thicknessFactor);
    part.weightFactor = static_cast<float>(r.weightFactor);
    part.placedCount = 0;
}

// The box is recomputed on each call, so the test judges the element as it stands now.
bool hasValidBox(Element& e) {
    return e.CalcBoundingBox()->GetValid() != 0;
}

} // namespace

// ---- the last point of a laser-cut program ----

int LaserEndLastPoint(Element& outline, const NcShapeLib& interpreter, Point& point) {
    // The point test reads the outline's box.
    outline.CalcBoundingBox();
    // Follows the latest block that has shapes; its cut type decides the return value, even when
    // no start point matches.
    const GCode* last = nullptr;
    bool found = false;
    Point result(0, 0);
    for (const GCode* block : interpreter.GetGCodeList()) {
        if (block->GetShapes().empty())
            continue;
        last = block;
        for (const GCodePrims* shape : block->GetShapes()) {
            if (shape->GetPrimList().empty())
                continue;
            // Only a shape's first primitive is tested, and it must be a line or an arc.
            Point start, end;
            if (!PrimitiveEnds(*shape->GetPrimList().front(), start, end))
                continue;
            if (outline.PointOn(start)) {
                result = end;
                found = true;
                break;
            }
        }
        // The inner break leaves just the shape loop; stopping here as well keeps `last` on the
        // block that matched.
        if (found)
            break;
    }
    // The caller's point stays untouched on this return.
    if (!last || !last->IsLaserCut())
        return 0;
    // Kept as the unloader reads it: an inch in inch mode, and its millimetres scaled in metric.
    const double y = result.GetY();
    result.SetY(CurrentLayoutRunMode().metric ? (10 * y + 254) * 0.01 : y + 25.4);
    point = result;
    return 1;
}

// ---- QvtDoc ----

QvtDoc::QvtDoc() : bins_(std::make_unique<BinList>()) {}

QvtDoc::~QvtDoc() = default;

// Null when the index gives no part or the part is of another type, so callers test the result.
QvtPart* QvtDoc::GetQvtPart(int index) const {
    return dynamic_cast<QvtPart*>(GetPart(index));
}

// Bin numbers count from 1 and the list from 0: bin 1 is index 0, and a number of 0 becomes index
// -1, for which GetAt returns null.
Bin* QvtDoc::GetBin(int n) const {
    return bins_->GetAt(n - 1);
}

int QvtDoc::ReadBinFile(const std::string& path) {
    // The holder closes the file on every return below.
    std::unique_ptr<FILE, BinFileCloser> f(textfile::open(path, "r"));
    if (!f) {
        LayoutMessage(FormatLayoutString(kIdsErrorOpenFile, path));
        return -1;
    }
    // Metric files give millimetres and the editor works in centimetres: 1200 in the file becomes
    // 120.
    const double scale = CurrentLayoutRunMode().metric ? 0.1 : 1.0;
    CLineTokenizer t;
    int count = 0;
    if (!nextBinFileLine(f.get(), t, count) || count != 2) {
        LayoutMessage("Could not get sheet's size! Posible error in " + path);
        return -1;
    }
    double size[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (!ParseDoubleToken(t.GetToken(i), size[i])) {
            LayoutMessage("Invalid float value in parameter file");
            return -1;
        }
    }
    if (!nextBinFileLine(f.get(), t, count) || count != 2) {
        LayoutMessage("Could not get number of bins! Posible error in " + path);
        return -1;
    }
    if (!ParseLongToken(t.GetToken(0), true) || !ParseLongToken(t.GetToken(1), true)) {
        LayoutMessage("Invalid number of cols and number of rows in parameter file");
        return -1;
    }
    // Widened before multiplying, so that two large int counts do not overflow.
    const long long bins =
        static_cast<long long>(TokenToInt(t.GetToken(0))) * TokenToInt(t.GetToken(1));
    // Bin lines are read directly, not through nextBinFileLine, because each line read stands for
    // one bin and none is skipped.
    std::string line;
    for (long long n = 1; n <= bins; ++n) {
        // A file that ends early leaves the bins read so far.
        if (!textfile::readLine(f.get(), line))
            break;
        // A short line (a blank one too) fails the opening without a word.
        if (t.SetText(line) < 3)
            return -1;
        // The first field is not read: the bin's number is its position n, which keeps it in step
        // with the index GetBin uses.
        const Point centre(binFileReal(t.GetToken(1)) * scale, binFileReal(t.GetToken(2)) * scale);
        bins_->Append(new Bin(centre, static_cast<int>(n)));
    }
    // The size is scaled like the centres, so the table and its bins share one unit.
    SetTableBox(BoundingBox(0, 0, size[0] * scale, size[1] * scale));
    return 0;
}

bool QvtDoc::OnOpenDocument(const std::string& path) {
    if (!CTrayRizeroDoc::OnOpenDocument(path))
        return false;
    // The bins must be there before the layout is read, since MarkTakenBins looks them up by
    // number.
    if (ReadBinFile(GetParameterPath()) == -1)
        return false;
    std::vector<PartsListRecord> records;
    if (!ReadPartsFile(records))
        return false;

    {
        // One outline structure and one interpreter serve all programs: the interpreter is reset
        // at the start of each turn and the structure emptied at its end.
        Structure work;
        NcShapeLib interpreter;
        for (const PartsListRecord& record : records) {
            const std::string program = NsFormat("%s.gcd", record.path.c_str());
            interpreter.Reset();
            interpreter.CheckSpTool();
            interpreter.Simplify();
            interpreter.AnalyzeGCode(program.c_str());
            const bool laserEnd = interpreter.LaserEnd() == 1;
            // A program ending with a laser cut needs no mark in its header. A punch program
            // without one is skipped with a message and the others go on, whereas a geometry
            // failure below ends the opening.
            if (!laserEnd && HasLastMarkInHeader(program) != 1) {
                LayoutMessage(
                    NsFormat("Found no last hit assigned in part %s", record.name.c_str()));
                continue;
            }
            auto library = std::make_unique<StructureLibrary>();
            work.SetName(record.name);
            if (BuildPartGeometry(interpreter, *library, work) == -1) {
                LayoutMessage(
                    NsFormat("Error loading geometry data for part %s", work.GetName().c_str()));
                work.DeleteByFlags(0xFFFF);
                return false;
            }
            if (SimulatePart(*library, work)) {
                // Order matters afterwards: a laser-end program makes its part from the first
                // outline alone, and punch parts are numbered in list order.
                work.ClearSorted();
                work.SortByArea();
                if (laserEnd)
                    BuildLaserEndParts(interpreter, std::move(library), work, record);
                else
                    BuildPunchParts(interpreter, std::move(library), work, record);
            }
            // Nothing of this program may reach the next one's simulation.
            work.DeleteByFlags(0xFFFF);
        }
    }
    if (PartCount() == 0) {
        LayoutMessage(LayoutString(kIdsCannotCreatePart));
        return false;
    }
    // Runs after all parts exist, because items name them by position from 1: partPosition 3
    // counts on index 2. These counts make AddLayoutItem stop at the quantity.
    if (CurrentLayoutRunMode().layoutFlag && ReadLayoutFile(GetLayoutPath()) != -1) {
        for (const Layout* item : GetLayout().GetItems())
            if (Ul_Part* part = GetPart(item->partPosition - 1))
                ++part->placedCount;
        MarkTakenBins();
    }
    SelectPart(0);
    return true;
}

void QvtDoc::BuildPunchParts(NcShapeLib& interpreter, std::unique_ptr<StructureLibrary> library,
                             Structure& outlines, const PartsListRecord& record) {
    BuildParts(false, interpreter, std::move(library), outlines, record);
}

void QvtDoc::BuildLaserEndParts(NcShapeLib& interpreter,
                                std::unique_ptr<StructureLibrary> library, Structure& outlines,
                                const PartsListRecord& record) {
    BuildParts(true, interpreter, std::move(library), outlines, record);
}

void QvtDoc::BuildParts(bool laserEnd, NcShapeLib& interpreter,
                        std::unique_ptr<StructureLibrary> library, Structure& outlines,
                        const PartsListRecord& record) {
    const std::string invalid = NsFormat("Invalid Qvt Part: %s.", record.name.c_str());
    std::vector<GCode*> blocks;
    if (!laserEnd && !CollectLastMarkBlocks(interpreter, blocks)) {
        LayoutMessage(invalid);
        return;
    }
    // The outlines that can be no part (punch programs: those that enclose no last-hit hit) are
    // the holes a part's outline may take.
    Structure secondary;
    // Collected first and unlinked afterwards, because unlinking during the loop would change the
    // list being walked.
    std::vector<Element*> aside;
    for (const auto& e : outlines.GetElements()) {
        if (!dynamic_cast<Boundary*>(e.get()))
            continue;
        if (!hasValidBox(*e) || (!laserEnd && !e->GetLastMark()))
            aside.push_back(e.get());
    }
    for (Element* e : aside)
        secondary.AddTail(outlines.Unlink(e).release());

    // Parts wait here until every outline has been checked, so a return on a failed piece adds
    // none of this program's parts to the document.
    std::vector<std::unique_ptr<QvtPart>> built;
    bool first = true;
    while (Element* head = outlines.GetFirst()) {
        // Ownership moves out of the list at once: an outline that is passed over is freed at the
        // end of its turn, and the loop ends when the list is empty.
        std::unique_ptr<Element> element = outlines.Unlink(head);
        // For a laser-end program only the first outline can become a part; for a punch program
        // every remaining one may.
        const bool candidate = (first || !laserEnd) &&
                               dynamic_cast<Boundary*>(element.get()) && hasValidBox(*element);
        first = false;
        if (!candidate)
            continue;
        Point at;
        Structure* lastHitBlock = nullptr;
        if (laserEnd) {
            LaserEndLastPoint(*element, interpreter, at);
        } else {
            std::string text;
            if (!FindLastBlockInOutline(*element, blocks, at, text))
                continue;
            // Block structures are named with their block text, so the text finds the drawing of
            // the last hit. The pointer leads into the library, which must outlive the part.
            lastHitBlock = library->FindStructure(text.c_str());
        }
        // CheckPiece expects the simulated outline as the piece's first element, so it goes in
        // alone before the call.
        auto piece = std::make_unique<Structure>(kBoundaryStructureName);
        piece->AddTail(element.release());
        const int verdict = CheckPiece(*piece, secondary);
        // A contour that cannot be resolved gives up the whole program: the parts built so far and
        // the library are freed on return. A verdict of 0 below drops just this outline.
        if (verdict == -1) {
            if (!laserEnd)
                LayoutMessage(invalid);
            return;
        }
        if (verdict != 1)
            continue;
        // A copy, because the elements move below and the piece's own box is then computed anew.
        const BoundingBox box = *piece->CalcBoundingBox();
        Matrix t;
        t.Translate(-box.GetMin().GetX(), -box.GetMin().GetY());
        // The last-hit point must move with the outline: with a box starting at (30, 12), a hit at
        // (34, 20) becomes (4, 8).
        at.Transform(t);
        for (const auto& e : piece->GetElements())
            e->Transform(t);
        piece->CalcBoundingBox();
        auto part = std::make_unique<QvtPart>();
        fillQvtPartFromRecord(*part, record);
        part->lastHit = at;
        part->AddStructure(piece.release());
        // Null for a laser-end program, which has no last-hit block; DrawSelection checks for
        // that.
        part->SetReferenceStructure(lastHitBlock);
        built.push_back(std::move(part));
        if (laserEnd)
            break;
    }
    // Without parts nothing refers to the library, so it is freed here instead of joining the
    // document.
    if (built.empty())
        return;
    // With three outlines the first keeps the record's name and the others are named with 2 and 3,
    // so that each part can be told apart.
    if (built.size() > 1) {
        for (std::size_t i = 0; i < built.size(); ++i) {
            built[i]->partInPart = 1;
            if (i > 0)
                built[i]->SetName(NsFormat(kPartInPartNameFormat,
                                           record.name.c_str(), static_cast<int>(i + 1)));
            // The layout file names each outline's part by its own name.
            built[i]->baseName = built[i]->GetName();
        }
    }
    for (auto& part : built)
        GetParts().Append(part.release());
    // The document takes over the library because the parts' references point to block structures
    // inside it.
    GetPrograms().Append(library.release());
}

// ---- bins and placing ----

void QvtDoc::MarkTakenBins() {
    // Cleared first, so a bin that no item names any longer becomes free.
    bins_->ClearTaken();
    for (const Layout* item : GetLayout().GetItems())
        if (Bin* bin = GetBin(item->field7))
            bin->taken = true;
}

// With a box starting at 0, a hit at y 20 and a centre at y 50, the corner goes to about 37.48,
// which puts the hit at about 57.48.
Point QvtDoc::BinPlacement(const QvtPart& part, const Point& c) {
    const Point m = part.GetBox().GetMin();
    const Point& h = part.lastHit;
    return Point(c.GetX() - (h.GetX() - m.GetX()),
                 c.GetY() - (h.GetY() - kBinLastHitOffset - m.GetY()));
}

bool QvtDoc::AddLayoutItem(int partIndex, int) {
    QvtPart* part = GetQvtPart(partIndex);
    // A layout read with more pieces than the quantity leaves nothing to place.
    if (!part || part->placedCount >= part->quantity)
        return false;
    int number = 0;
    Bin* bin = nullptr;
    // Stops at the first free bin in file order; number is its index plus 1, as GetBin expects.
    for (int i = 0; i < bins_->GetCount() && !bin; ++i) {
        if (!bins_->GetAt(i)->taken) {
            bin = bins_->GetAt(i);
            number = i + 1;
        }
    }
    if (!bin)
        return false;
    const Point at = BinPlacement(*part, bin->centre);
    Layout* item = InsertPlacedItem(*part, partIndex + 1, at.GetX(), at.GetY());
    if (!item)
        return false;
    item->field7 = number;
    item->pieceCount = 1;
    // Taken only once the item exists, so a failed insertion leaves the bin free.
    bin->taken = true;
    SetModifiedFlag();
    UpdateAllViews(nullptr, kHintLayoutAdded, item);
    return true;
}

void QvtDoc::AssignBin(Layout& item, const Bin& bin) {
    // The old bin must be looked up before field7 is overwritten.
    if (Bin* old = GetBin(item.field7))
        old->taken = false;
    item.field7 = std::atoi(bin.number.c_str());
    if (const QvtPart* part = GetQvtPart(item.partPosition - 1)) {
        const Point target = BinPlacement(*part, bin.centre);
        const Point now = item.GetPosition();
        Matrix m;
        // The item moves by the difference: from (4, 9) to a target of (10, 5) the shift is (6,
        // -4).
        m.Translate(target.GetX() - now.GetX(), target.GetY() - now.GetY());
        item.Transform(m);
    }
    UpdateAllViews(nullptr, kHintRefreshAll);
    SetModifiedFlag();
}

bool QvtDoc::RemoveLayoutItem(Layout* item) {
    if (!item || !CTrayRizeroDoc::RemoveLayoutItem(item))
        return false;
    if (Ul_Part* part = GetPart(item->partPosition - 1))
        --part->placedCount;
    // Rebuilt from the items instead of clearing one flag, so a bin that another item still names
    // stays taken.
    MarkTakenBins();
    return true;
}

bool QvtDoc::GetDragOffset(const Layout& item, double& ox, double& oy) const {
    const Bin* bin = GetBin(item.field7);
    if (!bin)
        return false;
    const BoundingBox& box = item.GetBox();
    const double x0 = box.GetMin().GetX(), y0 = box.GetMin().GetY();
    const double height = box.GetMax().GetY() - y0;
    ox = bin->centre.GetX() - x0;
    // Measured downwards from the top: for a box from y 10 to 30 and a centre at 25, this gives 20
    // - 15 = 5.
    oy = height - (bin->centre.GetY() - y0);
    return true;
}

// ---- files and drawing ----

int QvtDoc::WriteRejectFile() {
    // A part placed at least once is left out, even when its quantity is not reached.
    return WriteRejectParts([](const Ul_Part& p) { return p.placedCount == 0; });
}

void QvtDoc::DrawSelection(DoubleDC& driver) {
    CTrayRizeroDoc::DrawSelection(driver);
    const QvtPart* part = GetQvtPart(GetSelectedIndex());
    if (!part || !part->GetReference()->GetStructure())
        return;
    // The earlier pen is put back afterwards, so later drawing does not inherit this one.
    const Pen* before = driver.SelectPen(driver.GetPen(0));
    driver.DrawElementList(part->GetReference()->GetStructure());
    driver.SelectPen(before);
}
