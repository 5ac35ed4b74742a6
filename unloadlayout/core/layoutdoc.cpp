// The unloading layout document base: paths, views, selection, placing and removing items, the
// checks before saving, saving and drawing.
#include "unloadlayout/core/layoutdoc.h"

#include "geometry/drawdriver.h"
#include "platform/textfile/textfile.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/runmode.h"

#include <algorithm>
#include <string>

namespace {

// The drive and folder of a path (up to its last separator).
std::string folderOf(const std::string& path) {
    // The separator stays in the result, so a file name can be appended directly: "C:\JOB\P.DAT"
    // gives "C:\JOB\".
    const std::size_t sep = path.find_last_of("\\/");
    if (sep != std::string::npos)
        return path.substr(0, sep + 1);
    // A drive without a separator, as in "C:P.DAT", gives "C:", which means the current folder of
    // that drive.
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2);
    return {};
}

// The pen of the punched blocks of special tools in the program drawing.
const Pen kSpecialToolBlockPen{draw::PenStyle::Dot, 1, draw::rgb(0, 125, 255)};

} // namespace

// The three lists exist from here until the destructor, so the other methods use them without a
// null test.
CTrayRizeroDoc::CTrayRizeroDoc()
    : programs_(std::make_unique<GcodeStructurLst>()), layout_(std::make_unique<LayoutList>()),
      parts_(std::make_unique<Ul_PartList>()) {
    LayoutRunMode& run = CurrentLayoutRunMode();
    // Room for one entry; the layout writer fills it.
    run.viewData.clear();
    run.viewData.reserve(1);
    // This replaces whatever document the run state named before.
    run.document = this;
    run.partLocation = kNoPartLocation;
}

CTrayRizeroDoc::~CTrayRizeroDoc() {
    LayoutRunMode& run = CurrentLayoutRunMode();
    run.viewData.clear();
    // Another document may have published itself since; its entry must stay.
    if (run.document == this)
        run.document = nullptr;
    // The items point at the parts' structures: they go first.
    layout_.reset();
    parts_.reset();
    programs_.reset();
}

// Only builds paths from the folder of the parts file and reads no content. The result is true
// even when no layout file is there.
bool CTrayRizeroDoc::OnOpenDocument(const std::string& path) {
    LayoutRunMode& run = CurrentLayoutRunMode();
    const std::string folder = folderOf(path);
    partsPath_ = path;
    layoutPath_ = FormatLayoutString(run.sy2Edit ? kIdsLayoutFileSy2 : kIdsLayoutFile, folder);
    rejectPath_ = FormatLayoutString(run.sy2Edit ? kIdsRejectFileSy2 : kIdsRejectFile, folder);
    viewPath_ = folder + (run.sy2Edit ? "RVANE_VIEW_SY2.DAT" : "RVANE_VIEW.DAT");
    if (run.mode == kModeQvt)
        parameterPath_ = FormatLayoutString(
            run.metric ? kIdsQvtMetricParameterFile : kIdsQvtParameterFile, folder);
    else
        parameterPath_ = FormatLayoutString(kIdsJrwParameterFile, folder);
    // Mode "r+" does not create a missing file and needs write access, so a layout that is missing
    // or read-only clears the flag. The flag is never set here.
    if (run.layoutFlag) {
        if (FILE* f = textfile::open(layoutPath_, "r+"))
            std::fclose(f);
        else
            run.layoutFlag = false;
    }
    return true;
}

// ---- views ----

void CTrayRizeroDoc::AddView(LayoutView* view) {
    if (view && std::find(views_.begin(), views_.end(), view) == views_.end())
        views_.push_back(view);
}

void CTrayRizeroDoc::RemoveView(LayoutView* view) {
    // Only the pointer leaves the list; the view is not deleted, and one that is not listed
    // changes nothing.
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void CTrayRizeroDoc::UpdateAllViews(LayoutView* sender, int hint, void* object) {
    // A view may attach or leave while it handles the hint.
    const std::vector<LayoutView*> views = views_;
    // Looking each view up again skips one that left during an earlier handler, whose pointer may
    // no longer be valid. A view attached meanwhile does not get this hint.
    for (LayoutView* view : views)
        if (view != sender && std::find(views_.begin(), views_.end(), view) != views_.end())
            view->OnUpdate(sender, hint, object);
}

LayoutCanvas* CTrayRizeroDoc::GetCanvas() const {
    for (LayoutView* view : views_)
        if (auto* canvas = dynamic_cast<LayoutCanvas*>(view))
            return canvas;
    return nullptr;
}

// ---- parts and items ----

int CTrayRizeroDoc::AngleAllowed(const std::string&, int) {
    // A document that returns true from HasRotationTable must override this as well: ReadPartsFile
    // then leaves out a part whose count is 0.
    return 0;
}

Ul_Part* CTrayRizeroDoc::FindPart(const std::string& name, int number, int& position) const {
    for (int i = 0; i < parts_->GetCount(); ++i) {
        Ul_Part* part = parts_->GetAt(i);
        if (part->number == number && part->GetName() == name) {
            position = i + 1;
            return part;
        }
    }
    // This is also the valid position of the last part, so a caller must test the returned pointer
    // and not the position.
    position = parts_->GetCount();
    return nullptr;
}

Structure* CTrayRizeroDoc::SelectPart(int index) {
    selected_ = index;
    // Cleared first, so that a missing part or program does not leave the structure of the part
    // selected before.
    current_ = nullptr;
    if (const Ul_Part* part = GetPart(index))
        if (StructureLibrary* program = programs_->Find(part->path))
            current_ = program->GetSecondStructure();
    return current_;
}

Layout* CTrayRizeroDoc::HitLayoutItem(const Point& p) const {
    // Where items overlap, the one earlier in the layout list wins.
    for (Layout* item : layout_->GetItems())
        if (item->Contains(p))
            return item;
    return nullptr;
}

Layout* CTrayRizeroDoc::InsertPlacedItem(Ul_Part& part, int position, double x, double y) {
    Structure* boundary = part.GetBoundary();
    if (!boundary)
        return nullptr;
    const BoundingBox b = *boundary->CalcBoundingBox();
    auto reference = std::make_unique<StructureReference>();
    reference->SetStructure(boundary);
    reference->SetName(boundary->GetName());
    Matrix m;
    // The shift is the target minus the corner of the outline's box: a corner at (2, 3) and a
    // target of (10, 5) give a shift of (8, 2).
    m.Translate(x - b.GetMin().GetX(), y - b.GetMin().GetY());
    reference->SetMatrix(m);
    auto item = std::make_unique<Layout>();
    item->partPosition = position;
    item->SetReference(reference.release());
    item->comment = part.comment;
    item->label = std::to_string(position);
    // The plain pointer is kept for the return because release() empties the unique_ptr.
    Layout* placed = item.get();
    layout_->Insert(item.release());
    return placed;
}

bool CTrayRizeroDoc::AddLayoutItem(int partIndex, int count) {
    Ul_Part* part = GetPart(partIndex);
    if (!part || !part->GetBoundary())
        return false;
    const LayoutRunMode& run = CurrentLayoutRunMode();
    double x = 0, y = 0;
    // In kModeJrw the new item goes to (0, 0) and none of the arm limits apply.
    if (run.mode != kModeJrw) {
        // 1 mm off the table's corner, above the arm's lowest position.
        const double e = run.metric ? 0.1 : 0.04;
        const KzpRecord& k = run.kzp;
        const KzInfo& c = part->comment;
        x = e;
        y = k.Ymin + e;
        // Subtracting a negative offset moves the part up: an offsetY of -2 adds 2 to y.
        if (c.offsetY < 0)
            y -= c.offsetY;
        // Parts whose last hit is not the forced tool keep 40 mm clear for the arm.
        if (c.lastHitTool <= 199)
            y += run.metric ? 4.0 : 1.5748;
        if (run.forcedLastHit) {
            const double a = c.armY + c.offsetY;
            // Both tests can only raise y to a lower limit. With Ymin 10, armY 2, offsetY 1 and
            // armO 5, a is 3 and the limit 10 - (3 - 5) = 12, so a y of 10.1 becomes 12. A
            // MinArmOpening of 4 then gives a limit of 11, and y stays at 12.
            if (!(y > k.Ymin - (a - c.armO)))
                y = k.Ymin - (a - c.armO);
            if (!(y > k.MinArmOpening + k.Ymin - a))
                y = k.MinArmOpening + k.Ymin - a;
            // Tested after both raises, since they push the arm position a + y up: 3 + 12 = 15 is
            // refused when YB_Home is 14. The item is not inserted yet, so a refusal leaves
            // layout, count and modified flag as they were.
            if (a + y > k.YB_Home) {
                LayoutMessage("This ZE-V part cannot fit in the unloading zone because of its arm "
                              "assignment of Y axis position.");
                return false;
            }
        }
    }
    Layout* placed = InsertPlacedItem(*part, partIndex + 1, x, y);
    // CheckBeforeSave compares these counts between part-in-part pieces. The count is added as
    // given, while one item is inserted.
    part->placedCount += count;
    // Set before the views get the hint, so a view that asks for the state of the save command
    // meanwhile finds it enabled.
    SetModifiedFlag();
    UpdateAllViews(nullptr, kHintLayoutAdded, placed);
    return true;
}

bool CTrayRizeroDoc::RemoveLayoutItem(Layout* item) {
    // An item that is not listed leaves the modified flag alone. Views get no hint from here,
    // unlike in AddLayoutItem.
    if (!layout_->Remove(item))
        return false;
    SetModifiedFlag();
    return true;
}

// ---- drawing ----

void CTrayRizeroDoc::DrawSelection(DoubleDC& driver) {
    if (!current_)
        return;
    for (const auto& e : current_->GetElements()) {
        const Structure* block = e->GetStructure();
        if (!block)
            continue;
        if (e->GetSelect()) {
            const Pen* before = driver.SelectPen(&kSpecialToolBlockPen);
            driver.DrawElementList(block);
            // The former pen is put back at once, so the dotted pen does not reach the next block.
            driver.SelectPen(before);
        } else {
            driver.DrawElementList(block);
        }
    }
}

void CTrayRizeroDoc::DrawLayout(DoubleDC& driver, LayoutCanvas* canvas) {
    const LayoutRunMode& run = CurrentLayoutRunMode();
    for (Layout* item : layout_->GetItems()) {
        const Pen* highlight = nullptr;
        // The canvas may be null; the items are then drawn without highlight.
        if (!driver.IsPrinting() && canvas && canvas->IsSelected(item))
            highlight = canvas->HighlightPen();
        const Pen* before = highlight ? driver.SelectPen(highlight) : nullptr;
        item->Draw(driver, canvas);
        if (run.sy2Edit) {
            const Point min = item->GetBox().GetMin();
            driver.DrawTextAt(item->label, min.GetX() + (run.metric ? 1.0 : 0.5), min.GetY());
        }
        // The former pen returns only after the label, so the highlight pen is still selected
        // while the label is drawn.
        if (highlight)
            driver.SelectPen(before);
    }
}

void CTrayRizeroDoc::DrawLayoutPlain(DoubleDC& driver, LayoutCanvas* canvas) {
    for (Layout* item : layout_->GetItems())
        item->Draw(driver, canvas);
}

void WriteLayoutViewOutlines(CTrayRizeroDoc& document, DoubleDC& driver, LayoutCanvas* canvas,
                             FILE* file) {
    // WriteViewText sets the export flag and file in these tables just before it calls the canvas,
    // so the driver must be given them before the drawing starts.
    driver.SetLayoutTables(&CurrentLayoutRunMode().tables);
    document.DrawLayoutPlain(driver, canvas);
    // The result is not tested here; WriteViewText checks the stream's error state after the
    // canvas returns.
    std::fputs("\n", file);
}

// ---- checks and saving ----

bool CTrayRizeroDoc::OverlapsLater(int position) const {
    const std::vector<Layout*>& items = layout_->GetItems();
    const Layout* item = layout_->GetAt(position);
    if (items.size() < 2 || !item)
        return false;
    const Point first = item->FirstVertex();
    // Only later items are compared, so CheckBeforeSave, which walks the positions upward from 0,
    // meets each pair once.
    for (std::size_t j = static_cast<std::size_t>(position) + 1; j < items.size(); ++j) {
        const Layout* later = items[j];
        // Items whose boxes lie apart neither hold each other's vertex nor cross.
        if (item->GetBox().Intersect(&later->GetBox(), 0) == 2)
            continue;
        // An item lying wholly inside another crosses no outline, so one vertex of each is tested
        // against the other, in both directions, besides the crossing test.
        if (later->Contains(first) || item->Contains(later->FirstVertex()) ||
            item->Overlaps(*later) == 1)
            return true;
    }
    return false;
}

bool CTrayRizeroDoc::CheckBeforeSave() {
    const std::vector<Layout*>& items = layout_->GetItems();
    // Marks left by an earlier check would make the loop below skip items.
    for (Layout* item : items)
        item->SetChecked(false);

    // The pieces that one program holds inside each other are unloaded together: each must be
    // placed as often as the others.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Layout* l = items[i];
        const Ul_Part* p = GetPart(l->partPosition - 1);
        if (!p || !p->partInPart || l->IsChecked())
            continue;
        bool match = false;
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            Layout* m = items[j];
            const Ul_Part* q = GetPart(m->partPosition - 1);
            if (m->partPosition == l->partPosition) {
                // Later copies of the same part must be marked too. The search only looks forward,
                // so in the order A, B, A the last A would find no partner and the save would be
                // refused.
                m->SetChecked(true);
            } else if (q && q->partInPart && q->number == p->number) {
                m->SetChecked(true);
                // With two pieces A and B of one number, counts of 3 and 3 set the match, while 3
                // and 2 do not.
                if (q->placedCount == p->placedCount)
                    match = true;
            }
        }
        // This also refuses a piece when no other part-in-part piece of its number is in the
        // layout.
        if (!match) {
            LayoutMessage("Unequal part-in-part layout quantity.\nCan't save layout");
            return false;
        }
    }

    // Each question is put at most once per check, however many items raise it, and the loop ends
    // early once both were answered Yes. A No stops the save at once.
    bool outsideAnswered = false, overlapAnswered = false;
    for (std::size_t i = 0; i < items.size() && !(outsideAnswered && overlapAnswered); ++i) {
        // Any result but 0 raises the question; 2 is the value that OverlapsLater reads as boxes
        // lying apart.
        if (!outsideAnswered && tableBox_.Intersect(&items[i]->GetBox(), 0) != 0) {
            if (LayoutAsk(LayoutString(kIdsPartOutsidePallet), kIdsPartOutsidePallet,
                          notice::Buttons::YesNo) != notice::kIdYes)
                return false;
            outsideAnswered = true;
        }
        if (!overlapAnswered && OverlapsLater(static_cast<int>(i))) {
            if (LayoutAsk(LayoutString(kIdsOverlappingParts), kIdsOverlappingParts,
                          notice::Buttons::YesNo) != notice::kIdYes)
                return false;
            overlapAnswered = true;
        }
    }

    // The base's AllPartsPlaced says no, so in SY2 edit mode the check can pass only in a document
    // that overrides it.
    if (CurrentLayoutRunMode().sy2Edit && !AllPartsPlaced()) {
        LayoutMessage(LayoutString(kIdsNotAllPlaced));
        return false;
    }
    return true;
}

bool CTrayRizeroDoc::SaveSteps() {
    // The order matters: a failed check writes nothing, and the reject file is tried only after
    // the layout and view files were replaced. If the reject file then fails, those two stay new,
    // but the exit code is not set.
    if (!CheckBeforeSave() || WriteLayoutFile() != 0 || WriteRejectFile() != 0)
        return false;
    CurrentLayoutRunMode().exitCode = kLayoutSavedExit;
    return true;
}

void CTrayRizeroDoc::OnFileSave() {
    if (!SaveSteps())
        return;
    // Cleared before the archive question, whose answer and outcome do not affect the save.
    SetModifiedFlag(false);
    AskArchive();
}

// The result tells of the save steps alone; what AskArchive returns is not looked at.
bool CTrayRizeroDoc::DoSave() {
    if (!SaveSteps())
        return false;
    AskArchive();
    return true;
}

bool CTrayRizeroDoc::SaveModified() {
    if (!IsModified())
        return true;
    const int answer = LayoutAsk(LayoutString(kIdsSaveQuestion), kIdsSaveQuestion,
                                 notice::Buttons::YesNoCancel, notice::Icon::Question);
    if (answer == notice::kIdYes)
        return DoSave();
    // Any answer other than Yes or No counts as Cancel and keeps the document open.
    return answer == notice::kIdNo;
}

// The save command follows the modified flag, so OnFileSave disables it until the next change,
// while DoSave leaves it enabled.
bool CTrayRizeroDoc::IsCommandEnabled(int command) const {
    constexpr int kSelectAllCommand = 32776;
    if (command == kIdsSaveCommand)
        return IsModified();
    if (command == kSelectAllCommand)
        return layout_->GetCount() > 0;
    return true;
}
