// The document of the part-remover and stacking-cell modes.
#include "unloadlayout/core/jrwdoc.h"

#include "datalib/nsformat.h"
#include "geometry/drawdriver.h"
#include "ncshape/ncshapefiles.h"
#include "ncshape/ncshapelib.h"
#include "platform/textfile/textfile.h"
#include "unloadlayout/core/lastmark.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/partgeometry.h"
#include "unloadlayout/core/runmode.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

namespace {

// Turns the parts list into parts with outlines and accounts for the pieces placed of them.
// Opening reads the records, then the machine parameters for the first record's material, builds
// the parts by the route the run mode selects, and last counts the pieces of a saved layout. Both
// routes send each program through the interpreter and the geometry build, and hand a finished
// part and its program's geometry to the document together, because a part may point into that
// geometry. Placing is limited by what placedCount leaves of the quantity, and removing gives
// pieces back.
constexpr char kInvalidKzPart[] =
    "Invalid KZ/KZUL Part: %s \nPossibly there's unfinished scrap material along the internal "
    "holes or the perimeter of part.\nAlso non-shaker part within a window of large part is not "
    "allowed in this version.";

// Deletes every element of the list.
void emptyList(ElementList& list) {
    // The head is fetched anew after each deletion, so no iterator is left on a deleted element;
    // an empty list ends the loop at once.
    while (Element* e = list.GetFirst())
        list.Delete(e);
}

// Moves every element so that the lower-left corner of the list's box goes to the origin.
void moveToOrigin(Structure& piece) {
    // The box is copied before the elements move. A piece reaching from (100, 50) to (300, 150) is
    // shifted by (-100, -50) and then reaches from (0, 0) to (200, 100); the second calculation
    // brings the stored box in line with that.
    const BoundingBox box = *piece.CalcBoundingBox();
    Matrix m;
    m.Translate(-box.GetMin().GetX(), -box.GetMin().GetY());
    for (const auto& e : piece.GetElements())
        e->Transform(m);
    piece.CalcBoundingBox();
}

// The fields every part record takes from its parts-list record.
void fillFromRecord(Ul_Part& part, const PartsListRecord& r) {
    part.number = r.number;
    part.SetName(r.name);
    // The layout and view files name a part by its base name: without it a saved line cannot
    // be read back.
    part.baseName = r.baseName;
    part.path = r.path;
    part.filler = r.filler;
    part.quantity = r.quantity;
    part.thickness = static_cast<float>(r.thickness);
    part.thicknessFactor = static_cast<float>(r.thicknessFactor);
    part.weightFactor = static_cast<float>(r.weightFactor);
    // Opening adds the pieces of a saved layout to this count afterwards, so it has to start at
    // zero.
    part.placedCount = 0;
}

// What one program of the KZ build came to.
enum class KzOutcome { Built, PassedOver, Refused };

} // namespace

// ---- JrwPart ----

JrwPart::JrwPart() : lastHit_(std::make_unique<StructureReference>()) {}

JrwPart::~JrwPart() {
    // The structure belongs to the program geometry: the reference lets go of it first.
    lastHit_->SetStructure(nullptr);
}

// The structure is only borrowed and must outlive the part's use of it. Null stands for a program
// whose last hit was not found; DrawSelection then adds nothing.
void JrwPart::SetReferenceStructure(Structure* structure) {
    lastHit_->SetStructure(structure);
}

// Whole pieces that fit in the given height. With thickness 2 and factor 1.25 a piece takes 2.5,
// so a height of 101 gives 40.4 and the result is 40.
int JrwPart::StackCapacity(double maxStackHeight) const {
    const float stack = thicknessFactor * thickness;
    // A zero thickness or factor would make the division meaningless, so it counts as no limit;
    // PlaceParts still cuts the result to the pieces left.
    if (stack == 0)
        return kUnlimitedStack;
    const double pieces = maxStackHeight / stack;
    // The negated comparison also catches NaN, which ends as 0. Values at or above the limit never
    // reach the cast below, where a double too large for int would be undefined behaviour.
    if (!(pieces < kUnlimitedStack))
        return pieces > 0 ? kUnlimitedStack : 0;
    return pieces > 0 ? static_cast<int>(pieces) : 0;
}

// ---- JrwDoc ----

JrwDoc::JrwDoc() {
    // Without this load the table is empty, and AngleAllowed then answers 0 for every name.
    if (!CurrentLayoutRunMode().sy2Edit)
        LoadRotationTable();
}

JrwDoc::~JrwDoc() = default;

void JrwDoc::LoadRotationTable() {
    // The reader fills no more records than it is given room for: a list longer than the room
    // is read again with twice the room until it fits.
    for (int capacity = 256;; capacity *= 2) {
        std::vector<UL_PartsAngleList> table(static_cast<std::size_t>(capacity));
        int count = 0;
        const int read = Read_UL_PartsAngleList(table.data(), &count, capacity);
        // A completely filled table cannot be told from a cut one, so it counts as cut: exactly
        // 256 records are read a second time with room for 512. A negative result counts as whole
        // and leaves an empty table, which ends the loop.
        const bool whole = read < capacity;
        table.resize(static_cast<std::size_t>(std::max(read, 0)));
        if (whole) {
            for (const UL_PartsAngleList& r : table) {
                RotationEntry e;
                e.name = r.name ? r.name : "";
                std::copy(std::begin(r.angle), std::end(r.angle), e.values.begin());
                rotation_.push_back(std::move(e));
            }
        }
        // The entries hold copies of the names, so the reader's strings are freed in every round,
        // also when the table is about to be read again.
        for (UL_PartsAngleList& r : table)
            std::free(r.name);
        if (whole)
            return;
    }
}

// Looks up the value for a quarter turn: 180 uses slot 2, and 135 is cut down to slot 1. Names
// match regardless of case and the first match decides. An unknown name gives 0, as does an angle
// such as -90 or 360, whose slot lies outside 0 to 3.
int JrwDoc::AngleAllowed(const std::string& name, int angle) {
    const int slot = angle / 90;
    for (const RotationEntry& e : rotation_)
        if (strcasecmp(e.name.c_str(), name.c_str()) == 0)
            return slot >= 0 && slot < 4 ? e.values[static_cast<std::size_t>(slot)] : 0;
    return 0;
}

void JrwDoc::SetMachineParameters(const MachineParameters& parameters) {
    parameters_ = parameters;
    SetTableBox(parameters.table);
}

// The cast passes a null part on as null and also gives null for a part of another type, so
// callers need one test for both.
JrwPart* JrwDoc::GetJrwPart(int index) const {
    return dynamic_cast<JrwPart*>(GetPart(index));
}

JrwPart* JrwDoc::SelectedPart() const {
    return GetJrwPart(GetSelectedIndex());
}

// ---- opening ----

bool JrwDoc::OnOpenDocument(const std::string& path) {
    if (!CTrayRizeroDoc::OnOpenDocument(path))
        return false;
    std::vector<PartsListRecord> records;
    if (!ReadPartsFile(records))
        return false;
    // The first record speaks for the whole list: the materials of later records are not compared
    // with it.
    const std::string material = records.empty() ? std::string() : records.front().material;
    if (material.empty()) {
        LayoutMessage("Invalid material");
        return false;
    }
    const LayoutRunMode& run = CurrentLayoutRunMode();
    MachineParameters parameters;
    if (ReadMachineParameters(GetParameterPath(), material, parameters) == 0) {
        SetMachineParameters(parameters);
        if (run.mode == kModeKz) {
            if (!BuildKzParts(records))
                return false;
        } else if (run.mode == kModeJrw) {
            // The result is not used: when the user declines to go on, the parts built so far are
            // still opened. In the KZ build a false result ends the opening.
            BuildJrwParts(records);
        } else {
            // There is no return here. A document left without parts is refused by the count test
            // below, which also ends a JRW start whose parameters could not be read.
            LayoutMessage("Invalid Mode");
        }
    } else if (run.mode == kModeKz) {
        // The part-remover file's message has named the file and its fault; the part programs
        // are not to blame.
        return false;
    }
    if (PartCount() == 0) {
        LayoutMessage(LayoutString(kIdsCannotCreatePart));
        return false;
    }
    if (run.layoutFlag && ReadLayoutFile(GetLayoutPath()) != -1) {
        // Layout positions count from 1 and parts from 0, hence the minus one. Two items of one
        // part with 5 and 3 pieces bring its placedCount to 8.
        for (const Layout* item : GetLayout().GetItems())
            if (Ul_Part* part = GetPart(item->partPosition - 1))
                part->placedCount += item->pieceCount;
    }
    SelectPart(0);
    return true;
}

// ---- the KZ build ----

bool JrwDoc::BuildKzParts(const std::vector<PartsListRecord>& records) {
    // A program that cannot be read, has no last mark in its header, fails in the geometry build
    // or does not simulate is passed over. One that simulates but yields no accepted piece refuses
    // the whole list, and the opening with it.
    const LayoutRunMode& run = CurrentLayoutRunMode();
    NcShapeLib interpreter;
    Structure work;             // the simulated outlines of the program
    std::vector<GCode*> blocks; // its last-hit blocks not yet matched to an outline
    bool result = true;
    for (const PartsListRecord& record : records) {
        const std::string program = NsFormat("%s.gcd", record.path.c_str());
        if (!textfile::canRead(program))
            continue;
        // Each program's comment block alone gives its part's values: a line the block lacks
        // stays 0, never the previous program's value.
        KzInfo comment;
        // Each program gets its own library, which goes to the document with a built part and is
        // otherwise freed at the end of the round. The interpreter and the work structure serve
        // all records.
        auto library = std::make_unique<StructureLibrary>();
        interpreter.Reset();
        interpreter.CheckSpTool();
        interpreter.Simplify();
        interpreter.AnalyzeGCode(program.c_str());
        work.SetName(record.name);

        KzOutcome outcome = KzOutcome::PassedOver;
        std::unique_ptr<JrwPart> taken;
        Structure leftovers;
        if (HasLastMarkInHeader(program) == 1) {
            if (BuildPartGeometry(interpreter, *library, work, comment) == -1) {
                LayoutMessage(
                    NsFormat("Error loading geometry data for part %s", work.GetName().c_str()));
            } else if (SimulatePart(*library, work)) {
                outcome = KzOutcome::Built;
                // The candidates: outlines cut free (holding link edges) around the last hit (in
                // mode 3 any outline cut free); everything else may be a hole of a piece.
                std::vector<Element*> others;
                // The outlines are collected first and unlinked afterwards, because taking
                // elements out during the loop would disturb the iteration over the same list.
                for (const auto& e : work.GetElements()) {
                    auto* b = dynamic_cast<Boundary*>(e.get());
                    if (!b)
                        continue;
                    const bool cutFree = b->GetPolygon()->GetState() != 0;
                    if (!cutFree || !(run.forcedLastHit || b->GetLastMark()))
                        others.push_back(e.get());
                }
                for (Element* e : others)
                    leftovers.AddTail(work.Unlink(e).release());

                // The first candidate becomes the piece. Others stay in work, where they lead to
                // the question further down.
                if (Element* first = work.GetFirst()) {
                    auto piece = std::make_unique<Structure>(kBoundaryStructureName);
                    piece->AddTail(work.Unlink(first).release());
                    // The list is reused, so blocks of the previous program must go before they
                    // can be matched to this outline.
                    blocks.clear();
                    CollectLastMarkBlocks(interpreter, blocks);
                    Structure* lastHit = nullptr;
                    Point at;
                    std::string text;
                    // The search runs while the piece still stands where the program put it; after
                    // moveToOrigin the block positions would no longer fit. The text found names
                    // the hit's structure in the library, and without a match lastHit stays null.
                    if (FindLastBlockInOutline(*piece->GetFirst(), blocks, at, text))
                        lastHit = library->FindStructure(text.c_str());
                    // Only 1 yields a part. Every other result leaves taken empty and ends in the
                    // refusal below; -1 also skips the question about further parts.
                    switch (CheckPiece(*piece, leftovers)) {
                    case -1:
                        outcome = KzOutcome::Refused;
                        break;
                    case 1: {
                        moveToOrigin(*piece);
                        taken = std::make_unique<JrwPart>();
                        fillFromRecord(*taken, record);
                        taken->rotationAngle = record.rotationAngle;
                        taken->rotationQuantity = record.rotationQuantity;
                        taken->comment = comment;
                        taken->AddStructure(piece.release());
                        taken->SetReferenceStructure(lastHit);
                        break;
                    }
                    default:
                        break;
                    }
                    // An outline still in work is a further candidate. Answering no does not stop
                    // the loop: this part is still added and the remaining records are built, but
                    // the method then returns false.
                    if (outcome != KzOutcome::Refused && !work.IsEmpty() &&
                        LayoutAsk(NsFormat("Found parts in parts on \n%s \nContinue? ",
                                           record.name.c_str()),
                                  -1, notice::Buttons::YesNo) != notice::kIdYes)
                        result = false;
                }
                if (outcome == KzOutcome::Refused || !taken) {
                    LayoutMessage(NsFormat(kInvalidKzPart, record.name.c_str()));
                    emptyList(work);
                    return false;
                }
            }
        }
        if (outcome == KzOutcome::Built) {
            // The part's last-hit reference points into the program's geometry, which the
            // document keeps from here on.
            GetParts().Append(taken.release());
            GetPrograms().Append(library.release());
        }
        // The structure outlives the round, and an outline left in it would be taken for one of
        // the next program.
        emptyList(work);
    }
    return result;
}

// ---- the JRW build ----

bool JrwDoc::BuildJrwParts(const std::vector<PartsListRecord>& records) {
    // Builds each part by subtraction from the sheet, without simulation or piece check. A program
    // whose geometry fails is reported and skipped; false comes only when the user declines to go
    // on after an empty result.
    NcShapeLib interpreter;
    for (const PartsListRecord& record : records) {
        const std::string program = NsFormat("%s.gcd", record.path.c_str());
        auto library = std::make_unique<StructureLibrary>();
        auto outline = std::make_unique<Structure>();
        interpreter.Reset();
        interpreter.CheckSpTool();
        interpreter.Simplify();
        interpreter.AnalyzeGCode(program.c_str());
        if (BuildPartGeometry(interpreter, *library, *outline) == -1) {
            LayoutMessage(NsFormat("Error loading geometry data from %s", program.c_str()));
            continue;
        }

        // The sheet of the program, as a structure of its geometry and as the operand the
        // program's outlines are taken from.
        auto* polygon = new G_Polygon;
        // The corners run around the sheet from the origin: 1000 by 500 gives (0, 0), (1000, 0),
        // (1000, 500) and (0, 500).
        polygon->AddSegment(new Line_Seg(0, 0));
        polygon->AddSegment(new Line_Seg(interpreter.sheetWidth, 0));
        polygon->AddSegment(new Line_Seg(interpreter.sheetWidth, interpreter.sheetHeight));
        polygon->AddSegment(new Line_Seg(0, interpreter.sheetHeight));
        auto* sheet = new Boundary(polygon);
        sheet->CalcBoundingBox();
        auto* sheetStructure = new Structure("Sheet");
        // The library gets a clone, because the original goes into the outline below and one
        // boundary cannot belong to two lists.
        sheetStructure->AddTail(sheet->Clone());
        library->AddStructure(sheetStructure);
        auto* reference = new StructureReference;
        reference->SetName(sheetStructure->GetName());
        reference->SetStructure(sheetStructure);
        library->GetTopStructure()->AddTail(reference);
        library->CalcBoundingBox();
        sheet->SetOperandB(true);
        outline->AddHead(sheet);

        // Takes the program's outlines, operand A, away from the sheet, operand B. Layer 0 is
        // deleted right after, so only outlines on other layers go on; if none remains, the
        // program gives no part.
        outline->Operation(kBMinusAOperation, kOperandAFlag, kOperandBFlag, 1, true, 0);
        outline->DeleteLayer(0);
        if (outline->IsEmpty()) {
            if (LayoutAsk("Continue", -1, notice::Buttons::YesNo) != notice::kIdYes)
                return false;
            continue;
        }
        {
            // The surrounding braces limit the distance to this one correction, so later
            // operations do not run with it.
            ScopedCorrectionDistance distance(kPieceCorrectionDistance);
            outline->AddFlagsToAll(kOperandAFlag, false);
            outline->Operation(kCorrectionOperation, kOperandAFlag, kOperandBFlag, 1, false, 1);
        }
        // Unlike a KZ piece, the outline is not moved to the origin: it keeps the program's
        // coordinates.
        outline->CalcBoundingBox();
        outline->ClearSorted();
        outline->SortByArea();
        outline->AddFlagsToAll(kOperandAFlag, false);

        auto part = std::make_unique<JrwPart>();
        // The rotation fields, the comment block's values and the last hit are filled in only by
        // the KZ build.
        fillFromRecord(*part, record);
        outline->SetName(kBoundaryStructureName);
        part->AddStructure(outline.release());
        GetParts().Append(part.release());
        GetPrograms().Append(library.release());
    }
    return true;
}

// ---- placing and removing ----

bool JrwDoc::PlaceParts(int partIndex) {
    // Adds one item to the layout, holding a stack in JRW mode and a single piece otherwise. A
    // full layout, a part that is not a JrwPart or one with nothing left to place gives false
    // before anything is added.
    if (GetLayout().GetCount() >= kMaxLayoutItems) {
        LayoutMessage("Sorry!! \nNo More Added. ");
        return false;
    }
    JrwPart* part = GetJrwPart(partIndex);
    if (!part)
        return false;
    // A layout read with more pieces than the part's quantity leaves nothing to place.
    if (part->placedCount >= part->quantity)
        return false;
    const int rest = part->quantity - part->placedCount;
    int pieces = CurrentLayoutRunMode().mode == kModeJrw
                     ? part->StackCapacity(parameters_.maxStackHeight)
                     : 1;
    // The test above guarantees that rest is at least 1, which keeps the clamp's bounds in order.
    // With a quantity of 50, 30 placed and a capacity of 40, rest is 20 and the item gets 20
    // pieces.
    pieces = std::clamp(pieces, 0, rest);
    if (!AddLayoutItem(partIndex, pieces))
        return false;
    // The new item stands after the items of its part (the list keeps part order).
    Layout* added = nullptr;
    // The loop runs on to the end on purpose: the last match is the new item, earlier ones are
    // older items of the same part.
    for (Layout* item : GetLayout().GetItems())
        if (item->partPosition == partIndex + 1)
            added = item;
    if (added)
        added->pieceCount += pieces;
    return true;
}

// Gives the whole stack back to the part in JRW mode and one piece otherwise. The count is lowered
// only once the base class has removed the item, so a refused removal leaves it unchanged.
bool JrwDoc::RemoveLayoutItem(Layout* item) {
    if (!item)
        return false;
    const int pieces = CurrentLayoutRunMode().mode == kModeJrw ? item->pieceCount : 1;
    if (!CTrayRizeroDoc::RemoveLayoutItem(item))
        return false;
    if (Ul_Part* part = GetPart(item->partPosition - 1))
        part->placedCount -= pieces;
    return true;
}

// One placed piece is enough for a part to count, whatever its quantity, and a document without
// parts gives true.
bool JrwDoc::AllPartsPlaced() {
    for (int i = 0; i < PartCount(); ++i)
        if (GetPart(i)->placedCount == 0)
            return false;
    return true;
}

// Stricter than AllPartsPlaced: a part with 3 of 10 pieces placed passes there but is selected
// here, as is one with more pieces placed than its quantity.
int JrwDoc::WriteRejectFile() {
    return WriteRejectParts([](const Ul_Part& p) { return p.placedCount != p.quantity; });
}

// Variants are parts that share a base name and differ in rotation angle. The items of the layout
// are searched rather than the parts' counts, and the base name is compared regardless of case.
bool JrwDoc::IsVariantPlaced(const std::string& baseName, int angle) const {
    for (const Layout* item : GetLayout().GetItems()) {
        const Ul_Part* part = GetPart(item->partPosition - 1);
        if (part && part->rotationAngle == angle &&
            strcasecmp(part->baseName.c_str(), baseName.c_str()) == 0)
            return true;
    }
    return false;
}

// ---- drawing ----

void JrwDoc::DrawSelection(DoubleDC& driver) {
    // The base class draws first, so that the last hit's structure lies on top of the selection.
    CTrayRizeroDoc::DrawSelection(driver);
    const JrwPart* part = SelectedPart();
    if (!part || !part->GetReferenceStructure().GetStructure())
        return;
    // The previous pen is put back at the end, so that later drawing does not inherit this one.
    const Pen* before = driver.SelectPen(driver.GetPen(0));
    driver.DrawElementList(part->GetReferenceStructure().GetStructure());
    driver.SelectPen(before);
}
