// The geometry records of a part program and their list.
#include "lastpunch/rewrite/gcodegeo.h"

#include "lastpunch/model/processstate.h"
#include "ncshape/ncshapefiles.h"

#include <cstdio>
#include <vector>

// Ties blocks of a part program to the geometric elements they produce and keeps these records in
// an owning list that draws, measures and searches them. Drawing and the box calculation go from
// the list through the records down to their element lists. Elements and records handed out are
// borrowed pointers that die with their owner. Records are appended first, then TakeToolsInForce
// fills in the tool data that PickHit needs to pass over special tools and to name the tool.
GcodeGeo::GcodeGeo() : elements_(std::make_unique<ElementList>()) {}

// The copy gets its own clones of the elements, so either record can be changed or destroyed
// without touching the other.
GcodeGeo::GcodeGeo(const GcodeGeo& other)
    : position_(other.position_), patternType_(other.patternType_), lineIndex_(other.lineIndex_),
      text_(other.text_), elements_(other.elements_->Clone()), toolInForce_(other.toolInForce_),
      m50x_(other.m50x_) {}

GcodeGeo::~GcodeGeo() = default;

GcodeGeo* GcodeGeo::Clone() const {
    return new GcodeGeo(*this);
}

void GcodeGeo::Draw(DoubleDC* dc) {
    if (!elements_->IsEmpty())
        dc->DrawElementList(elements_.get(), 0);
}

int GcodeGeo::AddElement(Element* element) {
    elements_->AddTail(element);
    return GetElementCount();
}

Element* GcodeGeo::GetElement(int index) const {
    // A negative index gives null too; std::advance past the end would be undefined.
    if (index < 0 || index >= GetElementCount())
        return nullptr;
    auto it = elements_->GetElements().begin();
    std::advance(it, index);
    return it->get();
}

Element* GcodeGeo::ElementAt(double x, double y) const {
    const Point p(x, y);
    for (const auto& e : elements_->GetElements())
        if (e->PointOn(p))
            return e.get();
    return nullptr;
}

Element* GcodeGeo::FindElementInside(const G_Polygon& outline) const {
    for (const auto& e : elements_->GetElements()) {
        // The type test must come before the static_cast below, which checks nothing itself.
        if (e->GetSelect() || e->GetType() != kBoundaryType)
            continue;
        const G_Polygon* polygon = static_cast<const Boundary&>(*e).GetPolygon();
        // A boundary without segments has no first vertex to test and is passed over.
        if (polygon->GetCount() > 0 &&
            outline.PointInPolygon(polygon->GetSegment(0)->GetVertex(), 0))
            return e.get();
    }
    return nullptr;
}

bool CodeContainsLetter(const std::string& text, char letter) {
    // Without a "(" find gives npos and substr keeps the whole text. "G66I100(K2)" is cut to
    // "G66I100", so a K in the remark does not count.
    const std::string code = text.substr(0, text.find('('));
    return !code.empty() && code.find(letter) != std::string::npos;
}

GcdGeoList::~GcdGeoList() = default;

int GcdGeoList::Append(GcodeGeo* record) {
    records_.emplace_back(record);
    return GetCount();
}

GcodeGeo* GcdGeoList::GetNext(const GcodeGeo* record) const {
    // Records are matched by address, not by content, in a linear search.
    for (auto it = records_.begin(); it != records_.end(); ++it)
        if (it->get() == record)
            return std::next(it) == records_.end() ? nullptr : std::next(it)->get();
    return nullptr;
}

void GcdGeoList::DeleteAll() {
    records_.clear();
}

void GcdGeoList::DrawPlain(DoubleDC* dc) {
    for (const auto& r : records_)
        if (r->GetType() == 1)
            r->Draw(dc);
}

void GcdGeoList::DrawPunch(DoubleDC* dc) {
    for (const auto& r : records_)
        if (r->GetType() == 0)
            r->Draw(dc);
}

void GcdGeoList::DrawAll(DoubleDC* dc) {
    for (const auto& r : records_)
        r->Draw(dc);
}

BoundingBox* GcdGeoList::CalcBoundingBox() {
    bool first = true;
    for (const auto& r : records_) {
        const BoundingBox box = *r->CalcBoundingBox();
        // Copying the first box drops the result of an earlier call, which Expand alone would keep
        // inside the union.
        if (first)
            box_ = box;
        else
            box_.Expand(box);
        first = false;
    }
    box_.SetValid(1);
    return &box_;
}

void GcdGeoList::TakeToolsInForce(const std::string& programPath) {
    std::vector<int> lines, tools, m50x;
    for (const auto& r : records_)
        lines.push_back(r->GetLineIndex());
    // The answers are matched to the records by position, so both vectors need an entry per
    // record, in list order. Records appended afterwards keep 0 and false.
    ReadToolsInForce(programPath.c_str(), lines, tools, m50x);
    std::size_t i = 0;
    for (const auto& r : records_) {
        r->SetToolInForce(tools[i], m50x[i] != 0);
        ++i;
    }
}

namespace {

// A record the operator may pick a hit of: a single hit, a G28 or G79, or a G66 without rows.
bool pickableRecord(const GcodeGeo& record) {
    if (record.GetType() != 0)
        return false;
    switch (record.GetPatternType()) {
    case kPitchPatternBlock:
    case kLinePattern79Block:
    case kSingleHitBlock:
        return true;
    case kLinePatternBlock:
        return !CodeContainsLetter(record.GetText(), 'K');
    default:
        return false;
    }
}

// The block text for the status pane: its line end cut.
std::string statusText(const GcodeGeo& record) {
    std::string text = record.GetText();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // The whole text is searched, remarks included. "X10Y20" with tool 5 in force becomes "X10Y20
    // (T5)".
    if (text.find('T') != std::string::npos)
        return text;
    char tool[32];
    std::snprintf(tool, sizeof tool, " (T%d)", record.GetToolInForce());
    return text + tool;
}

} // namespace

Element* GcdGeoList::PickHit(double x, double y) const {
    for (const auto& r : records_) {
        if (!pickableRecord(*r))
            continue;
        Element* element = r->ElementAt(x, y);
        // A special tool's hit does not end the search: a later record at the same point can still
        // be picked.
        if (!element || r->IsM50xTool())
            continue;
        // Without a current view the hit is still returned, only the status text is left out.
        if (LastHitView* view = CurrentView())
            view->SetStatusText(statusText(*r));
        return element;
    }
    return nullptr;
}

Point GcdGeoList::GetOrigin() const {
    return CurrentProcessState().partOrigin;
}
