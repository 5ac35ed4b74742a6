// The fixture of the configuration sheet's tests: an installation with the working records, the
// current machine, the family list and XW_Define.dat; a recording sink; the window driver; and
// helpers that reach the sheet's pages and their controls from a step.
#pragma once

#include "extlibs/setup/confedit.h"
#include "extlibs/setup/confsheet.h"
#include "extlibs/setup/setuppages.h"

#include "datalib/nsdata.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sheettest {

inline constexpr char kXwDefine[] = "/ XW machines\n"
                                    "*XW-1250\n"
                                    "*XW-2500\n"
                                    ">0\n"
                                    "INCH_DATA\n"
                                    "DEADZONE_Y,0.61\n"
                                    "MM_DATA\n"
                                    "DEADZONE_Y,15.5\n"
                                    "M80_MIN_MAX,0.5,1.2\n"
                                    ">1\n"
                                    "MM_DATA\n"
                                    "DEADZONE_Y,20\n";

class SheetTest : public testing::Test {
  protected:
    SheetTest() {
        uitest::ensureApplication();
        NsResetLibraryState();
        NsSetConfigErrorReturns(1);
        setup = fixtures::setupRecord();
        fnConf = fixtures::fnConfRecord();
        // Layout-editor values that raise no question when the Nesting page is left.
        fnConf.wire_joint_max = 5000;
        fnConf.max_entities = 1000;
        machine.name = "M1";
        machine.model = "XJ1000";
        inst.setMachine("Option", "LIN version", "5");
        inst.writeFile(inst.folder("FMS_BIN") + "QY_list.dat",
                       "*QY MACHINE LIST\nQY1000\n*END QY MACHINE LIST\n");
        inst.writeFile(inst.folder("FMS_DATA") + "XW_Define.dat", kXwDefine);
    }

    // The working records and NST.PR as the test set them.
    void write() {
        fixtures::writeSetup(inst, setup);
        fixtures::writeFnConf(inst, fnConf);
        NsNstPrHead head{};
        fixtures::writeNstPr(inst, head, machine);
    }
    // A shear line the ZRN page accepts: clamps in order, a slitting length below the blade.
    void zrnLine() {
        setup.nest_type = 1;
        setup.zrn_clamp_left = 100000;
        setup.zrn_clamp_second = 900000;
        setup.zrn_clamp_right = 1500000;
        setup.blade_x = 900000;
        setup.blade_y = 600000;
        setup.slitting_length = 500000;
    }

    // OK of a working edit offers the current machine (M1, without copies) a copy: No.
    void noMachineCopies() { sink.script(notice::kIdNo); }

    std::string dataPath(const char* name) const { return inst.folder("FMS_DATA") + name; }
    std::string perm(const std::string& name) const { return "C:\\KTV9R\\PERM\\" + name; }
    NsSetupRecord readSetup() const {
        NsSetupRecord r{};
        const std::string bytes = inst.readFile(dataPath("NSTSETUP.DAT"));
        EXPECT_EQ(bytes.size(), sizeof r);
        std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
        return r;
    }
    NsFnConfRecord readFnConf() const {
        NsFnConfRecord r{};
        const std::string bytes = inst.readFile(dataPath("FNCONF.DAT"));
        EXPECT_EQ(bytes.size(), sizeof r);
        std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
        return r;
    }
    static std::string profile() {
        return nstsettings::getProfileString("Nesting", "Configuration", "Active page", "<none>");
    }
    // The texts of every message box, in order.
    std::vector<std::string> texts() const { return sink.texts(); }
    bool shown(const std::string& text) const {
        for (const std::string& t : sink.texts())
            if (t == text)
                return true;
        return false;
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    uitest::Driver driver;
    NsSetupRecord setup{};
    NsFnConfRecord fnConf{};
    fixtures::MachineDesc machine;
};

inline CConfSheet& sheetOf(uitest::Opened& w) {
    auto* s = dynamic_cast<CConfSheet*>(w.sheet());
    EXPECT_NE(s, nullptr) << w.caption();
    return *s;
}

template <class Page> Page& pageOf(uitest::Opened& w, nstsetup::PageSlot slot) {
    auto* p = dynamic_cast<Page*>(sheetOf(w).slotPage(slot));
    EXPECT_NE(p, nullptr);
    return *p;
}

// Makes a page active as a click on its tab does; false when a page refused.
inline bool showPage(uitest::Opened& w, nstsetup::PageSlot slot) {
    CConfSheet& s = sheetOf(w);
    return s.setActivePage(s.pageIndex(*s.slotPage(slot)));
}

// Chooses a list item as the user does: the selection, then the change it reports.
inline void choose(ui::ControlHost& host, int id, int index) {
    host.item(id).setCurSel(index);
    host.dispatchChanged(id);
}

// The sheet's OK and Cancel buttons.
inline void pressOk(uitest::Opened& w) {
    sheetOf(w).pressOk();
}
inline void pressCancel(uitest::Opened& w) {
    sheetOf(w).pressCancel();
}

inline std::vector<std::string> pageTitles(const ui::PropertySheet& s) {
    std::vector<std::string> titles;
    for (int i = 0; i < s.pageCount(); ++i)
        titles.push_back(s.page(i)->title());
    return titles;
}

inline std::vector<std::string> listItems(const ui::Control& c) {
    std::vector<std::string> items;
    for (int i = 0; i < c.count(); ++i)
        items.push_back(c.itemText(i));
    return items;
}

// The labels of the active page only (other pages hold labels of the same text).
inline std::vector<std::string> checkPageLabels(uitest::Opened& w,
                                                const std::vector<std::string>& texts) {
    return uitest::checkLabels(ui::widgetOf(*sheetOf(w).activePage()), texts);
}

inline void expectNoFailures(const std::vector<std::string>& failures, const char* what) {
    for (const std::string& f : failures)
        ADD_FAILURE() << what << ": " << f;
}

} // namespace sheettest
