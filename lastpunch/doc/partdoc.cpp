// The last-hit program's document: loading a part program's geometry and parts.
#include "lastpunch/doc/partdoc.h"

#include "geometry/cutoutlines.h"

#include "lastpunch/doc/prhost.h"
#include "lastpunch/doc/prmessages.h"
#include "lastpunch/model/processstate.h"
#include "lastpunch/model/suctioncup.h"
#include "lastpunch/rewrite/rewrite.h"
#include "ncshape/ncshapelib.h"
#include "platform/textfile/textfile.h"
#include "unloadlayout/core/partgeometry.h"

#include <algorithm>

namespace {

// A plain pointer that owns nothing; it is null until SetCurrentDocument is called.
CPartReleaseDoc* gPartReleaseDoc = nullptr;

// The wait cursor of the host for the length of a scope.
class DocWaitCursor {
  public:
    DocWaitCursor() {
        if (PartReleaseHost* host = CurrentHost())
            host->BeginWaitCursor();
    }
    // Runs on every way out of the scope, so the early returns of LoadHitGeometry also end the
    // wait cursor.
    ~DocWaitCursor() {
        if (PartReleaseHost* host = CurrentHost())
            host->EndWaitCursor();
    }
};

// Without a host the request is dropped, so loading also works with no window.
void updateViews(int hint, const BoundingBox* box, Element* element) {
    if (PartReleaseHost* host = CurrentHost())
        host->UpdateViews(hint, box, element);
}

// The application's unit is set even without a host; the host only gets the text to show.
void setUnitText(int metric) {
    CurrentApp().m_bMetric = metric;
    if (PartReleaseHost* host = CurrentHost())
        host->SetUnitText(metric);
}

// The copy an outline is united as: operand A, pushed 0.0001 outwards, a path 0.0001 wide.
Element* unionCopy(const Element& element) {
    // The clone leaves the record's own element at its true size for drawing and picking. The
    // caller owns the copy.
    Element* copy = element.Clone();
    copy->SetOperandA(true);
    // Two outlines that just touch overlap by 0.0002 once each is pushed out by 0.0001, so the
    // union can join them. An open path has no area until it is given a width.
    if (auto* boundary = dynamic_cast<Boundary*>(copy))
        boundary->OffsetOutline(0.0001);
    else if (auto* path = dynamic_cast<Path*>(copy))
        path->SetWidth(0.0001);
    return copy;
}

// Keeps the outline's segments whose link kind the predicate accepts.
template <class Keep> void keepDocSegments(G_Polygon& polygon, Keep keep) {
    // The segments are cloned into a new polygon because the old one is cleared afterwards. The
    // state is carried over by hand, since the new polygon does not know it.
    G_Polygon kept;
    for (std::size_t i = 0; i < polygon.GetCount(); ++i)
        if (keep(polygon.GetSegment(i)->GetLinkKind()))
            kept.AddSegment(polygon.GetSegment(i)->Clone());
    kept.SetState(polygon.GetState());
    polygon.Clear();
    polygon = kept;
}

// Anything that is not a shape, or still belongs to a structure, gives -1 and so matches neither
// layer 0 nor layer 1. A null element is allowed, as the cast then gives null and the element is
// not touched.
int layerOfElement(const Element* element) {
    const auto* shape = dynamic_cast<const Shape*>(element);
    return shape != nullptr && element->GetStructure() == nullptr ? shape->GetLayer() : -1;
}

} // namespace

CPartReleaseDoc* CurrentDocument() {
    return gPartReleaseDoc;
}

void SetCurrentDocument(CPartReleaseDoc* doc) {
    gPartReleaseDoc = doc;
}

CPartReleaseDoc::CPartReleaseDoc()
    : m_pParts(std::make_unique<PartList>()), m_pGeoList(std::make_unique<GcdGeoList>()) {
    CurrentBoolSettings().SetGrid(0.000001);
}

CPartReleaseDoc::~CPartReleaseDoc() = default;

void CPartReleaseDoc::SetTitle(const std::string& title) {
    title_ = title;
    if (PartReleaseHost* host = CurrentHost())
        host->SetWindowTitle(title);
}

// ---- opening ----------------------------------------------------------------------------------

bool CPartReleaseDoc::OpenDocument(const std::string& path, void (*recent)(const std::string&)) {
    // The document's path and modified flag change on success alone, whereas the process state's
    // loadedPath is set as soon as the file proves readable.
    if (!OnOpenDocument(path))
        return false;
    path_ = path;
    modified_ = false;
    if (recent)
        recent(path);
    return true;
}

bool CPartReleaseDoc::OnOpenDocument(const std::string& path) {
    ProcessState& st = CurrentProcessState();
    PartReleaseHost* host = CurrentHost();
    if (host)
        host->DeleteCupModel();
    if (!textfile::canRead(path)) {
        // The platform's own words for a document it cannot open.
        PrMessage("Failed to open document.");
        return false;
    }
    st.loadedPath = path;
    if (host)
        host->CloseArmPanel();
    // These flags must be cleared before loading: LoadHitGeometry sets the two release-hit flags
    // when the program already holds a marked hit on a part.
    st.armPlaced = false;
    st.releaseHitLocked = false;
    st.releaseHitFromProgram = false;
    // The outline is checked before the geometry is loaded, so a program refused here leaves the
    // geometry list and the parts untouched.
    if (AnalyzePartOutline(path) == -1)
        return false;
    // Only -1 ends the opening; a result of 0 goes on with whatever geometry was loaded.
    if (LoadHitGeometry(path) == -1)
        return false;
    // The views are updated before the part problem is tested, so the operator sees the program
    // even when opening then fails.
    updateViews(kHintLoaded, m_pGeoList->GetBoundingBox(), nullptr);
    if (st.partProblem)
        return false;

    if (SuctionCup* cups = host ? host->GetCupModel() : nullptr) {
        const SuctionCupState& cs = CurrentSuctionCupState();
        const double offset = MillimetresToModel(kArmStartOffsetMm, cups->GetUnitFlag());
        // Starting positions for the arms, passed on to the reading of the program's removal
        // block. With yMin 0, minOpening 10 and offset 2 the arms start at 2 and 12.
        double x = cs.xMin;
        double ya = cs.yMin + offset;
        double yb = cs.yMin + cs.minOpening + offset;
        ReadPartRemovalBlock(path, x, ya, yb);
        // ShiftArms takes distances, not positions, so the old positions must still be in the
        // state here and are replaced afterwards. With armX 3 and x 5 the shift is 2.
        cups->ShiftArms(x - st.armX, ya - st.armYA, yb - st.armYB);
        st.armX = x;
        st.armYA = ya;
        st.armYB = yb;
    }
    // The last four characters are cut as the extension, so "part.gcd" shows as "part". A path of
    // four characters or fewer leaves the name empty.
    SetTitle(std::string(kPartReleaseAppName) + ": " +
             path.substr(0, path.size() > 4 ? path.size() - 4 : 0));
    // Both lists hold the operator's assignments and start empty. Hits already marked in the
    // program are not entered here; LoadHitGeometry has added them to their parts.
    m_releaseHits.clear();
    m_cornerHits.clear();
    return true;
}

int CPartReleaseDoc::BuildPartStructures(NcShapeLib& lib, StructureLibrary& library,
                                         Structure& part) {
    // The layout documents' build, with a shape whose chain breaks refused as theirs refuse one
    // whose first two primitives do not meet.
    KzInfo unused;
    return BuildPartGeometry(lib, library, part, unused, true);
}

bool CPartReleaseDoc::FindPartOutline(StructureLibrary&, Structure& part) {
    ProcessState& st = CurrentProcessState();
    part.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, true, 1);
    // The result of the union is expected on layer 1. A first element on another layer means the
    // union gave no usable outline.
    if (layerOfElement(part.GetFirst()) != 1) {
        PrMessage(PrFormat("Part Simulation fail for %s", part.GetName()));
        return false;
    }
    Structure inputs;
    std::vector<Element*> copies;
    // The layer 0 elements are collected first and unlinked in a second loop, because unlinking
    // changes the list being walked. Ownership passes to inputs, which must live until
    // MarkCutOutlines has used them.
    for (const auto& e : part.GetElements())
        if (layerOfElement(e.get()) == 0)
            copies.push_back(e.get());
    for (Element* e : copies)
        inputs.AddTail(part.Unlink(e).release());
    // The order is made anew after the inputs have left, so that the first element is chosen among
    // the remaining outlines.
    part.ClearSorted();
    part.SortByArea();
    auto* largest = dynamic_cast<Boundary*>(part.GetFirst());
    // A first outline that is no boundary, or whose polygon state is 0, counts as a part still
    // held by a tab. The message depends on foundTab being 9 beforehand, so that test must stay
    // ahead of the assignment of 1.
    if (largest == nullptr || largest->GetPolygon()->GetState() == 0) {
        if (st.foundTab == 9)
            PrMessage(PrFormat("Found tab in part %s", part.GetName()));
        st.foundTab = 1;
        return false;
    }
    MarkCutOutlines(part, inputs);
    return true;
}

int CPartReleaseDoc::AnalyzePartOutline(const std::string& path) {
    ProcessState& st = CurrentProcessState();
    StructureLibrary library;
    NcShapeLib lib;
    // The interpreter is set up before it reads the program. This run is separate from the one in
    // LoadHitGeometry, and its geometry is gone when the function returns.
    lib.Reset();
    lib.CheckSpTool();
    lib.Simplify();
    if (lib.AnalyzeGCode(path.c_str()) != 1)
        return -1;
    Structure part(lib.FileName() ? lib.FileName() : "");
    if (BuildPartStructures(lib, library, part) == -1) {
        PrMessage(PrFormat("Error loading geometry data for part %s",
                           lib.FileName() ? lib.FileName() : ""));
        return -1;
    }
    if (!FindPartOutline(library, part))
        return -1;
    Structure removed;
    std::vector<Element*> moving;
    // Boundaries without the last mark, or with polygon state 0, are to leave the part; elements
    // that are not boundaries stay. Again the loop collects first and unlinks afterwards.
    for (const auto& e : part.GetElements()) {
        auto* b = dynamic_cast<Boundary*>(e.get());
        if (b != nullptr && (!b->GetLastMark() || b->GetPolygon()->GetState() == 0))
            moving.push_back(e.get());
    }
    for (Element* e : moving)
        removed.AddTail(part.Unlink(e).release());
    if (!part.IsEmpty()) {
        // A failed check is reported but does not stop the opening: the origin is still set and
        // the result is 1.
        if (CheckPiece(part, removed) == -1)
            PrMessage("Invalid Part: \n(please check part boundary) ");
        const BoundingBox* box = part.CalcBoundingBox();
        double x = box->GetMin().GetX(), y = box->GetMin().GetY();
        // Rounding noise around zero is removed: 0.00004 becomes 0, while 0.0002 is kept.
        st.partOrigin.Set(std::abs(x) < 0.0001 ? 0 : x, std::abs(y) < 0.0001 ? 0 : y);
    }
    return 1;
}

Element* CPartReleaseDoc::MakeElement(const GCodePrims& shape, bool isLaser) {
    Element* element = nullptr;
    // A failed build may leave an element behind, which is deleted here. On success the caller
    // owns the result.
    if (BuildShapeElement(shape, isLaser, element, true) != 1) {
        delete element;
        return nullptr;
    }
    return element;
}

int CPartReleaseDoc::BuildGeoList(const NcShapeLib& interpreter, GcdGeoList& geoList) {
    int index = 0;
    // The index also advances for blocks without a shape, so a record's line index is its place in
    // the interpreter's block list and in m_blockTexts. If the third block is the first with a
    // shape, its record gets 2.
    for (GCode* block : interpreter.GetGCodeList()) {
        if (block->HasShape()) {
            const bool laser = block->IsLaserCut() != 0;
            // The tool is cloned because the record outlives the interpreter. A record is a
            // PunchGeo exactly when the block is not a laser cut, which the casts further down
            // depend on.
            std::unique_ptr<GcodeGeo> record(
                laser ? new GcodeGeo()
                      : new PunchGeo(block->tool ? block->tool->Clone() : nullptr, block->Angle()));
            record->SetText(block->GetGCodesString() ? block->GetGCodesString() : "");
            record->SetPatternType(block->GetPatternType());
            record->SetLineIndex(index);
            record->SetPosition(block->x, block->y);
            const bool special = block->tool != nullptr && block->tool->type == Tool::SP;
            for (const GCodePrims* shape : block->GetShapes()) {
                // For a special tool, unselected shapes become no elements. A punch record keeps
                // their primitives, a laser record drops them.
                if (special && !shape->selected) {
                    if (!laser)
                        for (drawPrim::Prim* prim : shape->GetPrimList())
                            static_cast<PunchGeo*>(record.get())->AddPrimitive(prim->Clone());
                    continue;
                }
                if (shape->GetPrimList().empty())
                    continue;
                Element* element = MakeElement(*shape, laser);
                // On failure the current record is freed by its pointer, while records appended
                // earlier stay in the list.
                if (element == nullptr) {
                    PrMessage("No connectivity");
                    return -1;
                }
                element->CalcBoundingBox();
                if (!laser)
                    static_cast<PunchGeo*>(record.get())->AddHitPoint(shape->x, shape->y);
                record->AddElement(element);
            }
            geoList.Append(record.release());
        }
        ++index;
    }
    geoList.CalcBoundingBox();
    return 0;
}

int CPartReleaseDoc::MakePart(ElementList& list, int metric) {
    // The list must not be empty. On 0 the element stays in the list, and the caller has to remove
    // it.
    Element* first = list.GetFirst();
    first->SetOperandA(true);
    auto* outer = dynamic_cast<Boundary*>(first);
    if (outer == nullptr || outer->GetPolygon()->GetState() == 0)
        return 0;
    bool punched = false;
    // An outline becomes a part when at least one record of type 0 has an element inside it; one
    // is enough, so the search stops there.
    for (const auto& record : m_pGeoList->GetRecords())
        if (record->GetType() == 0 && record->FindElementInside(*outer->GetPolygon())) {
            punched = true;
            break;
        }
    if (!punched)
        return 0;
    std::unique_ptr<Element> clone(outer->Clone());
    keepDocSegments(*static_cast<Boundary&>(*clone).GetPolygon(),
                    [](int kind) { return kind != 0; });
    // The copy of the list and the clone of the outline must both be made before the next line,
    // which deletes the element that first and outer point to.
    auto contours = std::make_unique<ElementList>(list);
    list.Delete(first);
    // The part's first contour is its outer contour (the hits on the part are tested against it),
    // not the cut around it that the union gave: the outline without the cut's outer edges.
    contours->Delete(contours->GetFirst());
    contours->AddHead(clone->Clone());
    // The first contour is skipped because it has already been filtered by its own rule: it loses
    // link kind 0, whereas the closed contours after it lose kinds 1 and 2.
    bool firstOne = true;
    for (const auto& e : contours->GetElements()) {
        if (firstOne) {
            firstOne = false;
            continue;
        }
        e->SetOperandA(true);
        if (auto* b = dynamic_cast<Boundary*>(e.get()); b && b->GetPolygon()->GetState() != 0)
            keepDocSegments(*b->GetPolygon(), [](int kind) { return kind != 1 && kind != 2; });
    }
    // The part receives both released pointers, and the document's list in turn receives the part.
    auto part = std::make_unique<Part>(contours.release(), clone.release());
    part->SetUnitFlag(static_cast<short>(metric ? 1 : 0));
    setUnitText(metric ? 1 : 0);
    m_pParts->Append(part.release());
    return 1;
}

int CPartReleaseDoc::LoadHitGeometry(const std::string& path) {
    ProcessState& st = CurrentProcessState();
    DocWaitCursor wait;
    auto lib = std::make_unique<NcShapeLib>();
    lib->CheckSpTool();
    lib->Simplify();
    // The old geometry is emptied only after the interpreter has accepted the file, so a refused
    // file leaves it in place.
    if (lib->AnalyzeGCode(path.c_str()) == 0)
        return -1;
    m_pGeoList->DeleteAll();
    const int built = BuildGeoList(*lib, *m_pGeoList);
    m_pParts->RemoveAll();
    const int metric = lib->metric ? 1 : 0;
    setUnitText(metric);
    // By now the old parts are gone and the unit is set, so the new program's unit shows even
    // after this error.
    if (built == -1) {
        PrMessage(PrFormat("Error loading geometry data from %s", path));
        return 0;
    }
    m_pGeoList->TakeToolsInForce(path);

    ElementList united;
    for (const auto& record : m_pGeoList->GetRecords()) {
        // The copies for the union are taken before the marks are set, so the last mark goes to
        // the record's own elements and not to the copies.
        for (const auto& e : record->GetElementList()->GetElements())
            united.AddTail(unionCopy(*e));
        if (record->GetText().find("LAST") != std::string::npos)
            for (const auto& e : record->GetElementList()->GetElements())
                e->SetLastMark(true);
    }
    if (united.IsEmpty())
        return 0;
    united.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 0, false, 1);
    united.SortByArea();
    // Each pass takes one element off the list, either inside MakePart or here when it made no
    // part, so the loop ends.
    while (!united.IsEmpty())
        if (MakePart(united, metric) == 0)
            united.Delete(united.GetFirst());

    // The texts are copied because the interpreter is released just below. A block without text
    // gets an empty entry, which keeps the positions in line with the records' line indexes.
    m_blockTexts.clear();
    for (GCode* block : lib->GetGCodeList())
        m_blockTexts.emplace_back(block->GetGCodesString() ? block->GetGCodesString() : "");
    lib.reset();

    if (m_pParts->GetCount() > 0) {
        // This pass needs the finished parts. A marked hit that belongs to no part is passed over;
        // the first one that does sets the flags saying that the release hit came from the
        // program.
        for (const auto& record : m_pGeoList->GetRecords()) {
            if (record->GetText().find("LAST") == std::string::npos)
                continue;
            for (const auto& e : record->GetElementList()->GetElements()) {
                if (!e->GetLastMark())
                    continue;
                if (Part* part = m_pParts->FindPart(e.get())) {
                    part->AddHit(e.get(), 0);
                    st.releaseHitLocked = true;
                    st.releaseHitFromProgram = true;
                }
            }
        }
    }
    return 1;
}

Element* CPartReleaseDoc::FindElementAt(double x, double y) const {
    return m_pGeoList->PickHit(x, y);
}

void CPartReleaseDoc::DrawDocument(DoubleDC* dc, LastHitView* view) const {
    if (m_pParts->GetCount() > 0) {
        dc->SetBrush(Brush{draw::rgb(255, 255, 255), false});
        m_pGeoList->DrawPlain(dc);
        // The former pen is put back after the punched records, so the view's punch pen does not
        // carry over to the hits.
        const Pen* before = dc->SelectPen(&view->GetPens().punch);
        m_pGeoList->DrawPunch(dc);
        dc->SelectPen(before);
    } else {
        m_pGeoList->DrawAll(dc);
    }
    // The hits are drawn last and so lie on top of the geometry.
    for (int i = 0; i < m_pParts->GetCount(); ++i)
        m_pParts->GetAt(i)->DrawHits(dc, view);
}
