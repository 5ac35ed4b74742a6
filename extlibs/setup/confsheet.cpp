// The configuration sheet: the page base, the sheet and its page slots, one edit of the
// configuration, and the machine list dialog 152.
#include "extlibs/setup/confsheet.h"

#include "extlibs/setup/confcopy.h"
#include "extlibs/setup/setuppages.h"
#include "platform/ui/app.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cctype>

namespace nstsetup {

// ---- ConfPage ----

namespace {

// Runs the nesting configuration as a modal property sheet: DlgMacConf loads the process-wide
// edit, builds a CConfSheet on it and stores the edit after OK. The sheet makes its page objects
// up front but adds just those that SheetPageOrder gives, so the ZRN page can come and go while
// the sheet runs. ConfPage carries what the pages share: the modified mark, the profile write and
// the moves between logic and controls. CMacConfDlg lists the .PAR files of the machine folder and
// starts the same edit for the chosen machine. The edit must be loaded before a sheet is built,
// because the constructor reads TheConfEdit.
const char* pageTitle(PageSlot slot) {
    return PageSlotName(slot);
}

} // namespace

ConfPage::ConfPage(PageSlot slot, int width, int height)
    : ui::PropertyPage(pageTitle(slot), width, height), slot_(slot) {}

// The name is written before pageActivated runs; the CConfSheet constructor reads it back to
// reopen on the page used last.
bool ConfPage::onSetActive() {
    WriteActivePage(PageSlotName(slot_));
    pageActivated();
    return ui::PropertyPage::onSetActive();
}

void ConfPage::applyEnables(const ControlEnables& enables) {
    for (const auto& [id, on] : enables.states())
        item(id).enable(on);
}

// True means refused, so a caller can stop at once; a check that passed leaves focus and failed
// control alone.
bool ConfPage::refused(const PageCheck& check) {
    if (check.ok)
        return false;
    setFailedControl(check.focus);
    item(check.focus).setFocus();
    return true;
}

// Recording the id keeps watchAll from adding an empty handler for it. The mark is set before the
// handler runs, so the handler already sees modified() as true.
void ConfPage::onClick(int id, std::function<void()> handler) {
    watchedClicks_.insert(id);
    onClicked(id, [this, handler = std::move(handler)] {
        modified_ = true;
        handler();
    });
}

void ConfPage::onChange(int id, std::function<void()> handler) {
    watchedChanges_.insert(id);
    onChanged(id, [this, handler = std::move(handler)] {
        modified_ = true;
        handler();
    });
}

// Call it after the page's own onClick and onChange calls. Clicks and changes are tracked apart: a
// control with just a click handler still gets an empty change handler that sets the mark.
void ConfPage::watchAll() {
    for (int id : controlIds()) {
        if (!watchedClicks_.count(id))
            onClick(id, [] {});
        if (!watchedChanges_.count(id))
            onChange(id, [] {});
    }
}

void ConfPage::label(std::string_view text, int x, int y, int width, int height) {
    add(ui::ControlKind::Static, ui::kIdStatic, text, x, y, width, height);
}

void ConfPage::group(std::string_view text, int x, int y, int width, int height) {
    add(ui::ControlKind::GroupBox, ui::kIdStatic, text, x, y, width, height);
}

// The group style on "Yes" alone starts the pair, and "No" joins it. With x = 100, "Yes" covers
// 100 to 128 and "No" 130 to 156.
void ConfPage::yesNo(int yesId, int noId, int x, int y) {
    add(ui::ControlKind::Radio, yesId, "Yes", x, y, 28, 10, ui::kStyleGroup);
    add(ui::ControlKind::Radio, noId, "No", x + 30, y, 26, 10);
}

void ConfPage::edit(int id, int x, int y, int width) {
    add(ui::ControlKind::Edit, id, "", x, y, width, 12);
}

// Only the Yes button is bound to the value. When values go to the controls, No is set to the
// opposite by hand; when saving, No is not read at all.
void ConfPage::exchangeYesNo(ui::DataExchange& dx, ConfPage& page, int yesId, int noId,
                             int& value) {
    dx.check(yesId, value);
    if (!dx.saving() && !dx.failed())
        page.item(noId).setCheck(value ? 0 : 1);
}

void ExchangeReal(ui::DataExchange& dx, int id, double& value, RealRange range) {
    dx.text(id, value);
    dx.range(value, range.min, range.max);
}

// The old items go first, so a refill replaces them. The selection counts in the order of `items`,
// which suits a list that keeps that order.
void ConfPage::fillList(int id, const std::vector<std::string>& items, int selection) {
    ui::Control c = item(id);
    c.resetContent();
    for (const std::string& text : items)
        c.addString(text);
    c.setCurSel(selection);
}

// ---- the page slots ----

namespace {

template <class Page> std::unique_ptr<ConfPage> makePage() {
    return std::make_unique<Page>();
}

// Indexed by the PageSlot value, so the order must follow the enum: LaserGcode is 5 and takes the
// sixth entry. An entry left off the end would still compile as nullptr, and makePages would leave
// that slot empty.
constexpr PageFactory kPageFactories[kPageSlotCount] = {
    &makePage<CSystemPage>,  // System
    &makePage<CNestingPage>, // Nesting
    &makePage<CNCTPage>,     // NCT
    &makePage<CLaserPage>,   // Laser
    &makePage<CZRNPage>,     // ZRN
    &makePage<CLaserGcode>,  // Laser G-code
    &makePage<CBatchPage>,   // Batch
};

} // namespace

PageFactory SheetPageFactory(PageSlot slot) {
    return kPageFactories[static_cast<int>(slot)];
}

} // namespace nstsetup

using nstsetup::PageSlot;

// ---- CConfSheet ----

void CConfSheet::makePages() {
    for (int i = 0; i < nstsetup::kPageSlotCount; ++i)
        if (nstsetup::PageFactory make = nstsetup::SheetPageFactory(static_cast<PageSlot>(i)))
            pages_[static_cast<std::size_t>(i)] = make();
}

CConfSheet::CConfSheet(const char* caption, ui::Window*, unsigned selectPage)
    : ui::PropertySheet(caption ? caption : "") {
    makePages();
    const ConfEdit& e = TheConfEdit();
    for (PageSlot slot : nstsetup::SheetPageOrder(e.machineType, e.nstSetup.nest_type)) {
        nstsetup::ConfPage* page = slotPage(slot);
        if (!page)
            continue;
        addPage(*page);
        // The flag must record a ZRN page present from the start, or addZrnPage would add it a
        // second time.
        if (slot == PageSlot::ZRN)
            zrnPageAdded_ = true;
    }
    // This is a position among the added pages, not a slot number. It stands unless the remembered
    // page is in this sheet; a remembered ZRN page is ignored when the nest type has none.
    setStartPage(static_cast<int>(selectPage));
    if (auto named = nstsetup::PageSlotNamed(nstsetup::ReadActivePage()))
        if (nstsetup::ConfPage* page = slotPage(*named); page && pageIndex(*page) >= 0)
            setStartPage(pageIndex(*page));
}

CConfSheet::CConfSheet(unsigned captionId, ui::Window*, unsigned selectPage)
    : ui::PropertySheet(captionId == 1 ? nstsetup::kStrSheetCaption : "") {
    makePages();
    setStartPage(static_cast<int>(selectPage));
}

// pages_ owns the pages and is destroyed before the PropertySheet base, so they are taken out here
// while they still exist.
CConfSheet::~CConfSheet() {
    for (auto& page : pages_)
        if (page)
            removePage(*page);
}

nstsetup::ConfPage* CConfSheet::slotPage(PageSlot slot) const {
    return pages_[static_cast<std::size_t>(slot)].get();
}

void CConfSheet::addZrnPage() {
    if (nstsetup::ConfPage* zrn = slotPage(PageSlot::ZRN); zrn && !zrnPageAdded_) {
        addPage(*zrn);
        zrnPageAdded_ = true;
    }
}

// The page is only taken out of the sheet; its object stays in pages_, so addZrnPage can put the
// same one back.
void CConfSheet::removeZrnPage() {
    if (nstsetup::ConfPage* zrn = slotPage(PageSlot::ZRN); zrn && zrnPageAdded_) {
        removePage(*zrn);
        zrnPageAdded_ = false;
    }
}

void CConfSheet::onInitDialog() {
    ui::PropertySheet::onInitDialog();
}

// ---- DlgMacConf ----

int DlgMacConf(ui::Window* parent, unsigned firstPage, int mode, const char* machine) {
    ui::ensureToolkit();
    if (ui::Application* app = ui::Application::instance())
        nstsetup::SetHostProgramName(app->program());
    if (!nstsetup::LoadConfEdit(mode, machine))
        return 0;
    ConfEdit& e = TheConfEdit();
    int result = 0;
    {
        // The inner block ends the sheet before the store. The edit points to the sheet just while
        // it runs, so no pointer to a destroyed sheet remains.
        CConfSheet sheet(nstsetup::kStrSheetCaption, parent, firstPage);
        e.sheet = &sheet;
        result = sheet.doModal();
        e.sheet = nullptr;
    }
    // Without OK the changed edit stays in memory unwritten, until the next LoadConfEdit resets
    // it.
    if (result != ui::kIdOk)
        return 0;
    return nstsetup::StoreConfEdit();
}

// ---- dialog 152 ----

CMacConfDlg::CMacConfDlg() : ui::Dialog(nstsetup::kStrMacConfCaption, 200, 150) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, nstsetup::kStrMacConfLabel, 7, 7, 186, 18);
    add(ControlKind::ListBox, nstsetup::kIdcMachineList, "", 7, 28, 120, 114, ui::kStyleSorted);
    add(ControlKind::DefPushButton, nstsetup::kIdcMachineEdit, "&Edit", 138, 28, 55, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "&Close", 138, 46, 55, 14);
    onClicked(nstsetup::kIdcMachineEdit, [this] { editSelected(); });
    onDoubleClicked(nstsetup::kIdcMachineList, [this] { editSelected(); });
}

bool CMacConfDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    ui::Control list = item(nstsetup::kIdcMachineList);
    std::string perm;
    // Without a machine folder the dialog still opens, with an empty list that editSelected
    // ignores.
    if (!GetPermFolder(perm))
        return true;
    for (const winpath::Entry& entry : winpath::list(perm + "*.PAR")) {
        if (entry.folder)
            continue;
        // Cuts at the last dot, so "a.b.PAR" becomes "A.B".
        std::string name = entry.name.substr(0, entry.name.rfind('.'));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        list.addString(name);
    }
    if (list.count() > 0)
        list.setCurSel(0);
    return true;
}

void CMacConfDlg::editSelected() {
    ui::Control list = item(nstsetup::kIdcMachineList);
    const int selected = list.curSel();
    if (selected < 0)
        return; // an empty list: nothing to edit
    const std::string name = list.itemText(selected);
    // Mode 0 is full editing. The result is not needed, as the list stays open either way.
    DlgMacConf(nullptr, 0, 0, name.c_str());
}
