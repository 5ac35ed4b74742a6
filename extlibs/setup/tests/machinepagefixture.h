// The fixture of the machine pages' tests (NCT, Laser G-code, Laser): one edit opened on a page,
// the enabled state of a page's controls, and the clamp cases both clamp pages share.
#pragma once

#include "extlibs/setup/tests/sheetfixture.h"

#include "outside/autocamlib/autocamlib.h"
#include "outside/edgeprobe/edgeprobe.h"
#include "outside/tcfroster/tcfroster.h"

#include <array>
#include <functional>
#include <set>

namespace sheettest {

// The page a sheet shows.
inline ui::ControlHost& activeHost(uitest::Opened& w) {
    return *sheetOf(w).activePage();
}

class MachinePageTest : public SheetTest {
  protected:
    MachinePageTest() {
        inst.setUser("WKT File Path", "Storage Database", "C:\\WKT\\SHOP1.Stg");
        inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat",
                       "*CORVEL MACHINE LIST\nCV2510\n*END CORVEL MACHINE LIST\n");
    }
    ~MachinePageTest() override {
        SetEdgeProbeConfigSource(nullptr);
        SetAutoToolingConfigSource(nullptr);
        SetTcfRosterSource(nullptr);
        outsideCalls() = {};
    }

    // What the outside stand-ins were asked, recorded by the sources a test installs.
    struct OutsideCalls {
        std::vector<EdgeProbeRequest> edgeBlocks;         // handed to the edge-detection dialog
        std::function<int(EdgeProbeRequest*)> edgeAnswer; // what the dialog does and answers
        std::vector<std::pair<std::string, int>> toolingEdits; // tooling file, laser flag
        std::vector<std::string> tcfLists;                     // parameter files
    };
    static OutsideCalls& outsideCalls() {
        static OutsideCalls calls;
        return calls;
    }
    static void recordOutsideCalls() {
        SetEdgeProbeConfigSource([](EdgeProbeRequest* block) {
            outsideCalls().edgeBlocks.push_back(*block);
            return outsideCalls().edgeAnswer ? outsideCalls().edgeAnswer(block) : 1;
        });
        SetAutoToolingConfigSource([](const char* path, int laser) {
            outsideCalls().toolingEdits.emplace_back(path, laser);
            return 0;
        });
        SetTcfRosterSource([](const char* par) {
            outsideCalls().tcfLists.emplace_back(par);
            return 0;
        });
    }

    // The machines of the three pages: a punch (type 0), a laser (type 2), a QY laser of the FS
    // family (type 4), punch/laser combinations (types 1 and 6).
    void punch() {
        machine.model = "XJ1000";
        machine.controller.clear();
    }
    void laser() {
        machine.model = "VJ2510";
        machine.controller.clear();
    }
    void qyLaser() {
        machine.model = "QY1000";
        machine.controller = "FS";
    }
    void combination(bool fs) {
        machine.model = "CV2510";
        machine.controller = fs ? "FS" : "";
    }

    // One edit of the working configuration opened on `slot`: the step runs on the sheet; the
    // edit's result.
    int runOn(nstsetup::PageSlot slot, std::function<void(uitest::Opened&)> step, int mode = 0) {
        write();
        nstsettings::writeProfileString("Nesting", "Configuration", "Active page",
                                        nstsetup::PageSlotName(slot));
        driver.then(std::move(step));
        return DlgMacConf(nullptr, 0, mode, nullptr);
    }
    // OK of the sheet on a working edit (the current machine gets no copies).
    void okWithoutCopies(uitest::Opened& w) {
        noMachineCopies();
        pressOk(w);
    }

    static std::set<int> disabledControls(const ui::ControlHost& page) {
        std::set<int> ids;
        for (int id : page.controlIds())
            if (!page.item(id).enabled())
                ids.insert(id);
        return ids;
    }
    // The controls a call mode disables beyond those mode 0 disables, on the page of `slot`.
    std::set<int> lockedControls(nstsetup::PageSlot slot, int mode) {
        std::set<int> free, locked;
        runOn(slot, [&](uitest::Opened& w) {
            free = disabledControls(*sheetOf(w).activePage());
            pressCancel(w);
        });
        runOn(
            slot,
            [&](uitest::Opened& w) {
                locked = disabledControls(*sheetOf(w).activePage());
                pressCancel(w);
            },
            mode);
        std::set<int> added;
        for (int id : locked)
            if (!free.count(id))
                added.insert(id);
        return added;
    }

    // The clamp cases of the NCT and Laser G-code pages: typed into clamps 1 to 4, then the page
    // is left; a refusal keeps the page with its message and focus, an accepted page is saved.
    void clampCases(nstsetup::PageSlot slot) {
        using namespace nstsetup;
        const struct {
            const char* name;
            std::array<const char*, 4> texts;
            int answer16; // 0: message 16 must not be asked
            const char* message;
            int focus;
            std::array<std::int32_t, 4> stored;
        } cases[] = {
            {"four clamps",
             {"100", "900", "950", "1000"},
             0,
             nullptr,
             0,
             {100000, 900000, 950000, 1000000}},
            {"clamp 3 on clamp 2", {"100", "900", "900", ""}, 0, kStrClampLocation, kIdcClamp1, {}},
            {"no clamp 1", {"0", "900", "", ""}, 0, kStrClampLocation, kIdcClamp1, {}},
            {"clamps reversed", {"900", "100", "", ""}, 0, kStrClampLocation, kIdcClamp1, {}},
            {"clamp 4 without clamp 3",
             {"100", "900", "", "1200"},
             0,
             kStrClampLocation,
             kIdcClamp1,
             {}},
            {"blanks around", {" 250 ", "900", "", ""}, 0, nullptr, 0, {250000, 900000, 0, 0}},
            {"four decimals", {"45.6789", "900", "", ""}, 0, nullptr, 0, {45679, 900000, 0, 0}},
            {"a decimal after four digits",
             {"100", "1234.5", "", ""},
             0,
             nullptr,
             0,
             {100000, 1234500, 0, 0}},
            {"five digits", {"99999", "900", "", ""}, 0, kStrClampValue, kIdcClamp1, {}},
            {"exponent", {"100", "900", "1e3", ""}, 0, kStrClampValue, kIdcClamp3, {}},
            {"two points", {"100", "900", "", "12.3.4"}, 0, kStrClampValue, kIdcClamp4, {}},
            {"minus", {"100", "-5", "", ""}, 0, kStrClampValue, kIdcClamp2, {}},
            {"all empty, No", {"", "", "", ""}, notice::kIdNo, kStrClampsAllZero, kIdcClamp1, {}},
            {"all empty, Yes", {"", "", "", ""}, notice::kIdYes, nullptr, 0, {0, 0, 0, 0}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            sink.clear();
            bool left = false;
            int failed = 0;
            const int result = runOn(slot, [&](uitest::Opened& w) {
                for (int i = 0; i < 4; ++i)
                    w.setText(kClampIds[i], c.texts[static_cast<std::size_t>(i)]);
                if (c.answer16)
                    sink.script(c.answer16);
                left = showPage(w, PageSlot::System);
                failed = sheetOf(w).activePage()->failedControl();
                if (left)
                    okWithoutCopies(w);
                else
                    pressCancel(w);
            });
            EXPECT_EQ(c.answer16 != 0, shown(kStrClampsAllZero));
            if (c.focus) {
                EXPECT_FALSE(left);
                EXPECT_EQ(failed, c.focus);
                ASSERT_FALSE(texts().empty());
                EXPECT_EQ(texts().back(), c.message);
                EXPECT_EQ(result, 0);
                continue;
            }
            EXPECT_TRUE(left);
            EXPECT_EQ(result, 1);
            const NsSetupRecord s = readSetup();
            const NsFnConfRecord f = readFnConf();
            EXPECT_EQ(+s.clamp1, c.stored[0]);
            EXPECT_EQ(+s.clamp2, c.stored[1]);
            EXPECT_EQ(+s.clamp3, c.stored[2]);
            EXPECT_EQ(+f.clamp4, c.stored[3]);
            EXPECT_EQ(+f.clamp4_2, c.stored[3]);
        }
    }

    // The laser path layout code of the Laser G-code and Laser pages: how a stored code shows, and
    // what the page saves (as shown, or after the corner, keep grid and direction were clicked).
    void layoutCases(nstsetup::PageSlot slot) {
        using namespace nstsetup;
        const struct {
            int stored;
            int corner, keepGrid, direction; // the radios shown
            std::array<int, 3> clicked;      // 0: none
            int saved;
        } cases[] = {
            {21, kIdcCornerLowLeft, kIdcKeepGridNo, kIdcGridVertical, {}, 21},
            {13, kIdcCornerUpLeft, kIdcKeepGridYes, kIdcGridHorizontal, {}, 13},
            {37, kIdcCornerUpRight, kIdcKeepGridYes, kIdcGridVertical, {}, 34},
            {32, kIdcCornerLowRight, kIdcKeepGridYes, kIdcGridVertical, {}, 32},
            {0, kIdcCornerUpRight, kIdcKeepGridNo, kIdcGridHorizontal, {}, 4},
            {15, kIdcCornerUpRight, kIdcKeepGridYes, kIdcGridHorizontal, {}, 14},
            {14,
             kIdcCornerUpRight,
             kIdcKeepGridYes,
             kIdcGridHorizontal,
             {kIdcCornerUpLeft, kIdcKeepGridNo, kIdcGridVertical},
             23},
            {1,
             kIdcCornerLowLeft,
             kIdcKeepGridNo,
             kIdcGridHorizontal,
             {kIdcCornerLowRight, kIdcKeepGridYes, kIdcGridVertical},
             32},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.stored);
            setup.laser_path_layout = static_cast<std::uint8_t>(c.stored);
            EXPECT_EQ(
                runOn(slot,
                      [&](uitest::Opened& w) {
                          for (int id : {kIdcCornerUpLeft, kIdcCornerUpRight, kIdcCornerLowLeft,
                                         kIdcCornerLowRight, kIdcKeepGridYes, kIdcKeepGridNo,
                                         kIdcGridHorizontal, kIdcGridVertical})
                              EXPECT_EQ(w.item(id).check(),
                                        id == c.corner || id == c.keepGrid || id == c.direction)
                                  << id;
                          for (int id : c.clicked)
                              if (id)
                                  w.click(id);
                          okWithoutCopies(w);
                      }),
                1);
            EXPECT_EQ(+readSetup().laser_path_layout, c.saved);
        }
    }
};

} // namespace sheettest
