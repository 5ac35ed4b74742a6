// Tests of the NCT page: the clamps, the unloader list and its values with the nest type and the
// manipulator, the NC file extension, the storage database (also without its setting), the station
// of FS combination machines, the path sort bits and the AI angle sizes, the enabling handlers, the
// call mode's lock, the hidden tooling file controls, and every control (with screenshots).
#include "extlibs/setup/tests/machinepagefixture.h"

#include "platform/winpath/winpath.h"

#include <QFileDialog>
#include <QLineEdit>

namespace {

using namespace sheettest;
using namespace nstsetup;

// Drives the NCT page through real edits of the configuration sheet, with a punch as the default
// machine. A test sets the machine, the setup and fnConf records and the profile settings, then
// runOnNct writes the records, opens the sheet on the page and runs the step on it. Within a step,
// showPage to the System page triggers the page's checks: a refusal returns false, keeps the page,
// and leaves a message in the sink and the failing control on the page. The edit yields 1 after OK
// and 0 after Cancel, and what was saved is read back from the records or the settings. The
// records must be changed before runOnNct, as later changes miss the edit.
class NctPageTest : public MachinePageTest {
  protected:
    // A punch has neither a laser nor the FS controller. Tests that need another machine change
    // the model or controller before they open the sheet.
    NctPageTest() { punch(); }
    int runOnNct(std::function<void(uitest::Opened&)> step, int mode = 0) {
        return runOn(PageSlot::NCT, std::move(step), mode);
    }
    static std::string shownItem(uitest::Opened& w, int id) {
        ui::Control list = w.item(id);
        return list.curSel() < 0 ? std::string("<none>") : list.itemText(list.curSel());
    }
    std::string setting(const char* section, const char* name) const {
        std::string value;
        return NstGetRegistryCharStrValue(section, name, value) ? value : "<none>";
    }
};

TEST_F(NctPageTest, ClampsAreCheckedAndStoredAsOnTheLaserGcodePage) {
    // These are the cases the Laser G-code page runs too. Clamp texts are stored times 1000 and
    // rounded, so "45.6789" becomes 45679, and a refused set leaves the sheet by Cancel.
    clampCases(PageSlot::NCT);
}

TEST_F(NctPageTest, AllClampsEmptyAskEvenOnAQyMachine) {
    // Only the model changes; the controller stays cleared from the constructor.
    machine.model = "QY1000";
    // The answer has to be queued before the step leaves the page, because the question comes up
    // inside showPage. No means the page is kept, which is why showPage returns false.
    sink.script(notice::kIdNo);
    runOnNct([&](uitest::Opened& w) {
        for (int id : kClampIds)
            w.setText(id, "");
        EXPECT_FALSE(showPage(w, PageSlot::System));
        pressCancel(w);
    });
    EXPECT_TRUE(shown(kStrClampsAllZero));
}

TEST_F(NctPageTest, UnloaderItemsStoreTheirValues) {
    // List index and stored value part ways after QVT: items 0 to 2 store 0 to 2, but KZ (index 3)
    // stores 4 and KZ-UL (index 4) stores 5. So the case that opens on QVT and chooses item 3
    // saves 4.
    const struct {
        int stored;
        const char* shown;
        int chosen; // -1: left as shown
        int saved;
    } cases[] = {
        {5, "KZ-UL", -1, 5},  {4, "KZ", -1, 4}, {3, "KZ", -1, 4}, // 3 is no longer offered
        {2, "QVT", 3, 4},     {0, "NO", 4, 5},  {1, "YES", 2, 2},
        {7, "<none>", -1, 7}, // a value beyond the list: kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        setup.unloader = static_cast<std::uint8_t>(c.stored);
        EXPECT_EQ(runOnNct([&](uitest::Opened& w) {
                      // The order of the items matters as much as their texts, since the choices
                      // below and the stored values go by index.
                      EXPECT_EQ(listItems(w.item(kIdcUnloader)),
                                (std::vector<std::string>{"NO", "YES", "QVT", "KZ", "KZ-UL"}));
                      EXPECT_EQ(shownItem(w, kIdcUnloader), c.shown);
                      // With -1 the list is not touched, so OK shows what the page does with the
                      // value it loaded: 3 is displayed as KZ and saved as 4, while 7 selects
                      // nothing and is saved as 7.
                      if (c.chosen >= 0)
                          choose(activeHost(w), kIdcUnloader, c.chosen);
                      okWithoutCopies(w);
                  }),
                  1);
        EXPECT_EQ(+readSetup().unloader, c.saved);
    }
}

TEST_F(NctPageTest, KzOrQvtUnloaderNeedsTheShapeNestType) {
    // This edit starts on the System page, so it sets the active page and writes the records
    // itself instead of going through runOnNct, which would open the NCT page.
    nstsettings::writeProfileString("Nesting", "Configuration", "Active page", "System");
    write();
    // The step is queued before DlgMacConf is called at the end of the test, since that call
    // returns only once the sheet has been closed.
    driver.then([&](uitest::Opened& w) {
        // Shape: KZ is taken, and the System page then goes by the NCT page's unloader.
        ASSERT_TRUE(showPage(w, PageSlot::NCT));
        // Index 3 is KZ, which the working edit holds as 4 as soon as the page is left, before
        // anything is saved.
        choose(activeHost(w), kIdcUnloader, 3);
        ASSERT_TRUE(showPage(w, PageSlot::System));
        EXPECT_EQ(TheConfEdit().nctUnloader, 4);
        // With KZ already chosen, the conflict is found on the System page, so that page is the
        // one that refuses to be left. Going back to Shape clears the way.
        w.click(kIdcRect);
        EXPECT_FALSE(showPage(w, PageSlot::NCT));
        EXPECT_EQ(texts().back(), kStrNestTypeUnloader);
        w.click(kIdcShape);
        ASSERT_TRUE(showPage(w, PageSlot::NCT));
        // The unloader goes back to NO first; with KZ still set, the System page would refuse the
        // change of nest type just as it did above.
        choose(activeHost(w), kIdcUnloader, 0);
        ASSERT_TRUE(showPage(w, PageSlot::System));
        // ZRN chosen on the System page: the NCT page refuses KZ-UL.
        w.click(kIdcZrn);
        ASSERT_TRUE(showPage(w, PageSlot::NCT));
        // The same conflict is now met from the other side. The NCT page holds the offending
        // choice, so it gives its own message and names the unloader as the failing control.
        choose(activeHost(w), kIdcUnloader, 4);
        EXPECT_FALSE(showPage(w, PageSlot::System));
        EXPECT_EQ(texts().back(), kStrUnloaderNeedsShape);
        EXPECT_EQ(sheetOf(w).activePage()->failedControl(), kIdcUnloader);
        pressCancel(w);
    });
    // The step ends in Cancel, so the edit reports 0 in spite of the pages that were left
    // successfully on the way.
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 0);
}

// The loader and unloader numbers are list indexes, not stored values: loader 2 is QNF-L/UL,
// unloader 3 is KZ and 4 is KZ-UL.
TEST_F(NctPageTest, ManipulatorGoesWithNoDeviceButTheKzUnloaders) {
    const struct {
        const char* name;
        int loader, unloader;
        bool refused;
    } cases[] = {
        {"loader QNF-L/UL", 2, 0, true}, {"loader YES", 1, 0, true},
        {"unloader YES", 0, 1, true},    {"unloader QVT", 0, 2, true},
        {"unloader KZ", 0, 3, false},    {"unloader KZ-UL", 0, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages of the previous case are dropped, so that the last text found below belongs
        // to this case.
        sink.clear();
        runOnNct([&](uitest::Opened& w) {
            choose(activeHost(w), kIdcLoader, c.loader);
            choose(activeHost(w), kIdcUnloader, c.unloader);
            w.click(kIdcManipulatorYes);
            // The combination is judged when the page is left, not when the radio is clicked. On
            // refusal the manipulator is named as the failing control, even though the loader or
            // unloader makes up the other half of the conflict.
            EXPECT_EQ(showPage(w, PageSlot::System), !c.refused);
            if (c.refused) {
                EXPECT_EQ(texts().back(), kStrManipulatorWithDevice);
                EXPECT_EQ(sheetOf(w).activePage()->failedControl(), kIdcManipulatorYes);
            }
            // Accepted cases are cancelled as well, because only the leaving check matters here
            // and nothing needs to be saved.
            pressCancel(w);
        });
    }
}

TEST_F(NctPageTest, ExtensionIsCheckedAndStoredUpperCasedWithItsPoint) {
    // The field shows the extension without its point, and saving adds the point and upper-cases
    // the text: "pun" is stored as ".PUN". An empty profile value shows the default "NC", yet an
    // empty field is accepted and stored as ".". Blanks and inner points are refused, and so are
    // "Gmt" and "lmt", whatever their case.
    const struct {
        const char* profile; // nullptr: none
        const char* shown;
        const char* typed;
        const char* stored; // nullptr: refused with message 14
    } cases[] = {
        {nullptr, "NC", "pun", ".PUN"},
        {".pun", "pun", "pun", ".PUN"},
        {"", "NC", "", "."},
        {".NCP", "NCP", "Gmt", nullptr},
        {".NC", "NC", "n c", nullptr},
        {".NC", "NC", "lmt", nullptr},
        {".NC", "NC", "a.b", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        sink.clear();
        // A missing setting and an empty one are separate cases. nullptr removes the value from
        // the user layer, as an earlier pass of the loop may have left one there.
        if (c.profile)
            nstsettings::writeProfileString("Nesting", "Configuration", "NC file extension",
                                            c.profile);
        else
            nstsettings::remove(nstsettings::Layer::User, "Nesting\\Configuration",
                                "NC file extension");
        const int result = runOnNct([&](uitest::Opened& w) {
            EXPECT_EQ(w.item(kIdcNcExtension).text(), c.shown);
            w.setText(kIdcNcExtension, c.typed);
            // For a refused text the step expects to stay on the page, with the extension field as
            // the failing control.
            if (!c.stored) {
                EXPECT_FALSE(showPage(w, PageSlot::System));
                EXPECT_EQ(texts().back(), kStrBadExtension);
                EXPECT_EQ(sheetOf(w).activePage()->failedControl(), kIdcNcExtension);
                pressCancel(w);
                // The sheet has been cancelled by now, so the step must end here and not go on to
                // press OK.
                return;
            }
            okWithoutCopies(w);
        });
        // The result tells the two endings apart: 1 for an accepted text saved by OK, 0 for a
        // refused one that was cancelled.
        EXPECT_EQ(result, c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(nstsettings::getProfileString("Nesting", "Configuration", "NC file extension",
                                                    "<none>"),
                      c.stored);
        }
    }
}

TEST_F(NctPageTest, StorageDatabaseShowsItsNameWithoutTheExtension) {
    // A name is shown only for a path with a folder whose last extension is .stg in upper, lower
    // or mixed case. "SHOP1.stg" fails for want of a folder, and "a.stg.bak" because only its last
    // extension counts.
    const struct {
        const char* setting;
        const char* shown;
        bool message11;
    } cases[] = {
        {"C:\\WKT\\SHOP1.Stg", "SHOP1", false},
        {"C:\\WKT\\tools.STG", "tools", false},
        {"C:\\WKT\\shop1", "", true},
        {"C:\\WKT\\tools.bak", "", true},
        {"SHOP1.stg", "", true},
        {"C:\\WKT\\a.stg.bak", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        sink.clear();
        inst.setUser("WKT File Path", "Storage Database", c.setting);
        // With the WKT tool change on, the page insists on a database, so OK brings up the storage
        // name message whenever the field is empty.
        setup.wkt_tool_change = 1;
        runOnNct([&](uitest::Opened& w) {
            EXPECT_EQ(w.item(kIdcStorageName).text(), c.shown);
            okWithoutCopies(w);
        });
        // The message must appear for exactly those settings whose name is shown empty, and must
        // stay away for the others.
        EXPECT_EQ(shown(kStrStorageName), c.message11);
        // The setting keeps what it held.
        EXPECT_EQ(setting("WKT File Path", "Storage Database"), c.setting);
    }
}

TEST_F(NctPageTest, WithoutTheStorageSettingOnlyWktNeedsADatabase) {
    // The fixture's constructor put this setting in place, so it has to be taken out before the
    // sheet is opened.
    nstsettings::remove(nstsettings::Layer::User, "WKT File Path", "Storage Database");
    // Confirms that the lookup finds no value at all after the removal; otherwise the rest of the
    // test would run under the wrong condition.
    ASSERT_EQ(setting("WKT File Path", "Storage Database"), "<none>");

    // WKT off: leaving and OK work, and the setting stays absent.
    EXPECT_EQ(runOnNct([&](uitest::Opened& w) {
                  // Comparing the whole list shows that opening the page gives this one message
                  // and no other.
                  EXPECT_EQ(texts(), std::vector<std::string>{kStrStorageSettingFailed});
                  EXPECT_EQ(w.item(kIdcStorageName).text(), "");
                  // The "..." button follows the WKT switch, which is off here, and is enabled
                  // further down once Yes is clicked.
                  EXPECT_FALSE(w.item(kIdcStoragePick).enabled());
                  ASSERT_TRUE(showPage(w, PageSlot::System));
                  okWithoutCopies(w);
              }),
              1);
    EXPECT_EQ(setting("WKT File Path", "Storage Database"), "<none>");

    // WKT on: the page is kept until a database is chosen with "...".
    ASSERT_TRUE(winpath::makeFolder("C:\\WKT"));
    // The chooser is given an existing file to pick; its content plays no part here, so it stays
    // empty.
    inst.writeFile("C:\\WKT\\SHOP2.stg", "");
    // The setting is still absent, so opening the page again gives a message. Clearing the sink
    // drops those of the first edit.
    sink.clear();
    EXPECT_EQ(runOnNct([&](uitest::Opened& w) {
                  w.click(kIdcWktYes);
                  EXPECT_TRUE(w.item(kIdcStoragePick).enabled());
                  EXPECT_FALSE(showPage(w, PageSlot::System));
                  EXPECT_EQ(texts().back(), kStrStorageName);
                  // The chooser's step is queued before the button is clicked, because the click
                  // opens the dialog and returns only after it has closed.
                  driver.then([&](uitest::Opened& chooser) {
                      EXPECT_EQ(chooser.caption(), kStrStorageTitle);
                      auto* dialog = qobject_cast<QFileDialog*>(chooser.window());
                      ASSERT_NE(dialog, nullptr);
                      // The Qt dialog works on the host's file system, so the Windows path is
                      // translated with inst.host. The page turns the picked file back into a C:
                      // path, as the stored setting shows.
                      dialog->setDirectory(QString::fromStdString(inst.host("C:\\WKT")));
                      dialog->findChild<QLineEdit*>("fileNameEdit")->setText("SHOP2.stg");
                      // QFileDialog declares accept as protected, so it is called by name through
                      // the meta-object system.
                      QMetaObject::invokeMethod(dialog, "accept");
                  });
                  w.click(kIdcStoragePick);
                  EXPECT_EQ(w.item(kIdcStorageName).text(), "SHOP2");
                  okWithoutCopies(w);
              }),
              1);
    // The setting takes the full path with folder and extension, although the page shows only the
    // bare name SHOP2.
    EXPECT_EQ(setting("WKT File Path", "Storage Database"), "C:\\WKT\\SHOP2.stg");
    EXPECT_EQ(+readSetup().wkt_tool_change, 1);
}

TEST_F(NctPageTest, StationIsTestedOnlyOnFsCombinationMachines) {
    // The starting value 7 differs from what the cases store, so a saved 7 can only mean that the
    // typed text was ignored.
    fnConf.laser_station = 7;
    // Leading blanks are skipped and an empty field counts as 0. A point or a letter makes the
    // number invalid, while four characters break the limit of three and give the general length
    // message instead. On a type 0 machine "1.5" passes unread and the 7 is kept.
    const struct {
        const char* name;
        bool fsCombination;
        const char* typed;
        int stored;          // -1: refused
        std::string message; // of a refusal
    } cases[] = {
        {"type 6, blanks", true, " 12", 12, ""},
        {"type 6, empty", true, "", 0, ""},
        {"type 6, a point", true, "1.5", -1, kStrStationInvalid},
        {"type 6, a letter", true, "12a", -1, kStrStationInvalid},
        {"type 6, four characters", true, "1234", -1, ui::maxCharsMessage(3)},
        {"type 0, not tested", false, "1.5", 7, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        // The machine is set anew for each case, because the fixture keeps the one used by the
        // case before.
        if (c.fsCombination)
            combination(true);
        else
            punch();
        const int result = runOnNct([&](uitest::Opened& w) {
            EXPECT_EQ(w.item(kIdcLaserStation).text(), "7");
            // The field shows the stored station on both machines but can be edited only on the FS
            // combination.
            EXPECT_EQ(w.item(kIdcLaserStation).enabled(), c.fsCombination);
            // The text is put into the field even when it is disabled, which is how the type 0
            // case proves that the page does not read it there.
            w.setText(kIdcLaserStation, c.typed);
            if (c.stored < 0) {
                EXPECT_FALSE(showPage(w, PageSlot::System));
                EXPECT_EQ(texts().back(), c.message);
                EXPECT_EQ(sheetOf(w).activePage()->failedControl(), kIdcLaserStation);
                pressCancel(w);
                return;
            }
            okWithoutCopies(w);
        });
        // A negative value marks a refused case, whose step has already checked the message and
        // cancelled.
        if (c.stored >= 0) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(+readFnConf().laser_station, c.stored);
        }
    }
}

TEST_F(NctPageTest, PathSortBitsAndAngleSizesKeepWhatThePageDoesNotShow) {
    // 0xF5 is 1111 0101 in binary. Bit 0 is the path sort, bit 1 linear parting, bit 2 "Use This
    // :" over the tool width, and bit 3 the one direction path; the upper four bits have no
    // control on this page.
    setup.optimize = 0xF5; // path sort, "Use This :", and bits the page does not show
    setup.ai_angle_sort = 1;
    setup.ai_angle_sizes = 0x1B; // A, B, E and 0x08
    // Distances are stored in thousandths, so 2500 is shown as "2.5".
    setup.parting_deviation = 2500;
    runOnNct([&](uitest::Opened& w) {
        EXPECT_EQ(w.item(kIdcOptimizeYes).check(), 1);
        EXPECT_EQ(w.item(kIdcLinearParting).check(), 0);
        EXPECT_EQ(w.item(kIdcUseThis).check(), 1);
        EXPECT_EQ(w.item(kIdcToolWidth).check(), 0);
        EXPECT_EQ(w.item(kIdcOneDirection).check(), 0);
        EXPECT_EQ(w.item(kIdcDeviation).text(), "2.5");
        // Bit 1 clear: the parting choice waits for the check box.
        for (int id : {kIdcToolWidth, kIdcUseThis, kIdcDeviation})
            EXPECT_FALSE(w.item(id).enabled()) << id;
        w.click(kIdcLinearParting);
        for (int id : {kIdcToolWidth, kIdcUseThis, kIdcDeviation})
            EXPECT_TRUE(w.item(id).enabled()) << id;
        // The distance field belongs to "Use This :" alone, so choosing the tool width disables it
        // even with linear parting on.
        w.click(kIdcToolWidth);
        EXPECT_FALSE(w.item(kIdcDeviation).enabled());
        // These two clicks undo the changes made above, so the bits should be saved exactly as
        // they were loaded.
        w.click(kIdcUseThis);
        w.click(kIdcLinearParting);
        EXPECT_EQ(std::vector<int>({w.item(kIdcSizeA).check(), w.item(kIdcSizeB).check(),
                                    w.item(kIdcSizeC).check(), w.item(kIdcSizeE).check()}),
                  std::vector<int>({1, 1, 0, 1}));
        okWithoutCopies(w);
    });
    // The page changes only its own bits, so the upper four survive the round trip.
    EXPECT_EQ(+readSetup().optimize, 0xF5);
    // The angle sizes behave differently from the path sort bits: they are rebuilt from the four
    // check boxes, so 0x1B loses its 0x08 and becomes 0x13 (A 0x01, B 0x02, E 0x10).
    EXPECT_EQ(+readSetup().ai_angle_sizes, 0x13);
    EXPECT_EQ(+readSetup().parting_deviation, 2500);

    // The second edit starts from 0xF5 again and changes the bits for real.
    runOnNct([&](uitest::Opened& w) {
        w.click(kIdcLinearParting);
        w.click(kIdcOneDirection);
        // Path sort off disables the whole group whatever is checked in it, and Yes brings it
        // back, with the distance enabled since linear parting and "Use This :" are both set.
        w.click(kIdcOptimizeNo);
        for (int id :
             {kIdcLinearParting, kIdcToolWidth, kIdcUseThis, kIdcDeviation, kIdcOneDirection})
            EXPECT_FALSE(w.item(id).enabled()) << id;
        w.click(kIdcOptimizeYes);
        for (int id :
             {kIdcLinearParting, kIdcToolWidth, kIdcUseThis, kIdcDeviation, kIdcOneDirection})
            EXPECT_TRUE(w.item(id).enabled()) << id;
        w.click(kIdcOptimizeNo);
        // Size C is checked before the AI angle sort is turned off, because the size boxes are
        // disabled from then on.
        w.click(kIdcSizeC);
        w.click(kIdcAiAngleSortNo);
        for (int id : {kIdcSizeA, kIdcSizeB, kIdcSizeC, kIdcSizeE})
            EXPECT_FALSE(w.item(id).enabled()) << id;
        okWithoutCopies(w);
    });
    // Disabled controls still count when saving. From 0xF5 linear parting adds 0x02 and one
    // direction adds 0x08, giving 0xFF; path sort off then clears bit 0, which leaves 0xFE.
    EXPECT_EQ(+readSetup().optimize, 0xFE);
    // 0x17 is A, B, C and E together. The sizes are kept although the sort itself is saved as off.
    EXPECT_EQ(+readSetup().ai_angle_sizes, 0x17);
    EXPECT_EQ(+readSetup().ai_angle_sort, 0);
}

TEST_F(NctPageTest, UnloaderAndKzTypeEnableTheirOptions) {
    // The controls that follow the unloader, enabled for each item (manual unloading "Yes").
    const std::vector<int> followers{kIdcQvtMinPart,       kIdcPickupSequenceYes, kIdcUnloadSheetTo,
                                     kIdcKzFeedRate,       kIdcCornerFeedRate,    kIdcKzType,
                                     kIdcLayoutWithMrpYes, kIdcManualUnloadYes,   kIdcSheetReturnX};
    // The outer index is the position in the unloader list, not the stored value. A follower
    // missing from an item's row must be disabled for that item.
    const std::vector<std::vector<int>> enabled{
        {},                                      // NO
        {kIdcManualUnloadYes, kIdcSheetReturnX}, // YES
        {kIdcQvtMinPart, kIdcPickupSequenceYes}, // QVT
        {kIdcPickupSequenceYes, kIdcKzFeedRate, kIdcCornerFeedRate, kIdcKzType,
         kIdcLayoutWithMrpYes}, // KZ
        {kIdcPickupSequenceYes, kIdcUnloadSheetTo, kIdcKzFeedRate, kIdcCornerFeedRate, kIdcKzType,
         kIdcLayoutWithMrpYes}, // KZ-UL
    };
    // The sheet return fields need both the unloader YES and manual unloading on. Without this
    // value the YES row would not hold.
    fnConf.manual_unload = 1;
    // The value 3 is left out because the page shows it as the same KZ item as 4.
    for (int stored : {0, 1, 2, 4, 5}) {
        SCOPED_TRACE(stored);
        setup.unloader = static_cast<std::uint8_t>(stored);
        runOnNct([&](uitest::Opened& w) {
            // UnloaderItemOf turns the stored value into the list index: 4 gives 3 and 5 gives 4.
            const auto& on = enabled[static_cast<std::size_t>(UnloaderItemOf(stored))];
            for (int id : followers)
                EXPECT_EQ(w.item(id).enabled(), std::count(on.begin(), on.end(), id) == 1)
                    << "opened, " << id;
            // Every item chosen in turn enables the same.
            for (int item = 0; item < 5; ++item) {
                // Choosing an item goes through the page's change handler, so this checks the
                // handler, while the loop above checks the state set up on opening.
                choose(activeHost(w), kIdcUnloader, item);
                const auto& byItem = enabled[static_cast<std::size_t>(item)];
                for (int id : followers)
                    EXPECT_EQ(w.item(id).enabled(),
                              std::count(byItem.begin(), byItem.end(), id) == 1)
                        << "item " << item << ", " << id;
            }
            // The loop has ended on KZ-UL, so the KZ type list is enabled and its choice alone
            // decides about the corner feed rate.
            choose(activeHost(w), kIdcKzType, 2); // ZE-V V2 has no corner hits feed rate
            EXPECT_FALSE(w.item(kIdcCornerFeedRate).enabled());
            choose(activeHost(w), kIdcKzType, 1);
            EXPECT_TRUE(w.item(kIdcCornerFeedRate).enabled());
            pressCancel(w);
        });
    }
    // The same rule must hold for a stored type when the page opens, before any handler has run.
    fnConf.kz_type = 2;
    setup.unloader = 4;
    runOnNct([&](uitest::Opened& w) {
        EXPECT_FALSE(w.item(kIdcCornerFeedRate).enabled());
        EXPECT_TRUE(w.item(kIdcKzType).enabled());
        pressCancel(w);
    });
}

TEST_F(NctPageTest, YesNoPairsEnableWhatTheyGovern) {
    const struct {
        int yes, no;
        std::vector<int> governed;
        // Says which button enables the governed controls. Auto tool assign works the other way
        // round from the rest: No enables the filler and confirmation choices, Yes disables them.
        bool enabledByYes;
    } pairs[] = {
        {kIdcAutoToolAssignYes,
         kIdcAutoToolAssignNo,
         {kIdcFillerToolAssignYes, kIdcFillerToolAssignNo, kIdcBypassConfirmYes,
          kIdcBypassConfirmNo},
         false},
        {kIdcWktYes,
         kIdcWktNo,
         {kIdcOriginalOnlyYes, kIdcOriginalOnlyNo, kIdcGlobalPriorityYes, kIdcGlobalPriorityNo,
          kIdcStoragePick},
         true},
        {kIdcAiAngleSortYes, kIdcAiAngleSortNo, {kIdcSizeA, kIdcSizeB, kIdcSizeC, kIdcSizeE}, true},
    };
    // The unloader YES makes manual unloading available, which the clicks on it near the end of
    // the step rely on.
    setup.unloader = 1;
    // Auto tool assign starts as Yes, so its governed controls are already disabled when the page
    // opens.
    setup.auto_tool_assign = 1;
    runOnNct([&](uitest::Opened& w) {
        // The state on opening is checked before the first click, with one or two controls taken
        // from each group.
        for (int id : std::vector<int>{kIdcFillerToolAssignYes, kIdcBypassConfirmNo,
                                       kIdcSheetReturnX, kIdcOriginalOnlyYes, kIdcSizeA})
            EXPECT_FALSE(w.item(id).enabled()) << id;
        for (const auto& p : pairs)
            for (int pressed : {p.yes, p.no}) {
                // A governed control must be enabled when the pressed button matches enabledByYes.
                // For auto tool assign, No gives false == false, so it is enabled; for WKT, No
                // gives false == true, so it is disabled.
                w.click(pressed);
                for (int id : p.governed)
                    EXPECT_EQ(w.item(id).enabled(), (pressed == p.yes) == p.enabledByYes)
                        << pressed << ", " << id;
            }
        // Manual unloading is tested apart from the table because it also depends on the unloader.
        w.click(kIdcManualUnloadYes);
        EXPECT_TRUE(w.item(kIdcSheetReturnY).enabled());
        w.click(kIdcManualUnloadNo);
        EXPECT_FALSE(w.item(kIdcSheetReturnY).enabled());
        okWithoutCopies(w);
    });
    const NsSetupRecord s = readSetup();
    // Each pair was left on No, so the saved switches are 0, including auto tool assign, which
    // started as 1.
    EXPECT_EQ(+s.auto_tool_assign, 0);
    EXPECT_EQ(+s.wkt_tool_change, 0);
    EXPECT_EQ(+readFnConf().manual_unload, 0);
}

TEST_F(NctPageTest, OpenedFromTheBlankSheetSelectionOrThePatternChoiceLocksItsControls) {
    // The control numbers are written out instead of being taken from the page's own lock list, so
    // a change to that list shows up here.
    const std::set<int> lock{1160, 1180, 1269, 1270, 1181, 1182, 1345, 1346, 1078, 1084,
                             1197, 1198, 1199, 1200, 1201, 1202, 1207, 1219, 1213, 1216,
                             1217, 1241, 1304, 1305, 1343, 1397, 1401, 1402, 1403};
    // lockedControls reports only what mode 0 leaves enabled, so WKT is turned on to have its
    // controls enabled there and make their lock visible.
    setup.wkt_tool_change = 1;
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        // The page's logic locks the 29 controls, the hidden ones too.
        write();
        // Loads the working edit without opening a sheet. It must come before init, which takes
        // its state from TheConfEdit.
        ASSERT_EQ(LoadConfEdit(mode, nullptr), 1);
        NctPageLogic logic;
        logic.init(TheConfEdit());
        for (int id : lock)
            EXPECT_FALSE(logic.enables.enabled(id)) << id;
        // On the page: what the lock disables beyond mode 0, with the QVT options (unloader 2) and
        // the KZ options (unloader 5) enabled in turn; the hidden buttons are disabled anyway.
        std::set<int> added;
        // No single unloader enables both the QVT and the KZ options, so the locked controls of
        // two runs are gathered into one set and compared as a whole.
        for (int unloader : {2, 5}) {
            setup.unloader = static_cast<std::uint8_t>(unloader);
            for (int id : lockedControls(PageSlot::NCT, mode)) {
                // Catches a control that the call mode disables without its being in the lock.
                EXPECT_EQ(lock.count(id), 1u) << id;
                added.insert(id);
            }
        }
        // The three hidden buttons are disabled in mode 0 too, so they cannot appear in the
        // difference and are taken out of the expected set.
        std::set<int> shownLock = lock;
        for (int hidden : {kIdcTcfPick, kIdcTcfEdit, kIdcTcfList})
            shownLock.erase(hidden);
        EXPECT_EQ(added, shownLock);
        // Resets the unloader, so that the next mode loads its edit with NO as this one did.
        setup.unloader = 0;
    }
    // The handlers leave the lock in place.
    setup.unloader = 4;
    runOnNct(
        [&](uitest::Opened& w) {
            // The click and the dispatched change run handlers that recompute the enabled state.
            // With KZ stored and WKT on, those handlers would enable the four controls below if
            // they disregarded the lock.
            w.click(kIdcOptimizeNo);
            // Runs the unloader's change handler without altering the selection, so KZ stays
            // chosen.
            activeHost(w).dispatchChanged(kIdcUnloader);
            for (int id : {kIdcKzType, kIdcCornerFeedRate, kIdcLayoutWithMrpYes, kIdcStoragePick})
                EXPECT_FALSE(w.item(id).enabled()) << id;
            pressCancel(w);
        },
        1);
}

TEST_F(NctPageTest, HiddenToolingFileControlsStillWork) {
    ASSERT_TRUE(winpath::makeFolder("C:\\TCF"));
    inst.writeFile("C:\\TCF\\B.tcf", "");
    ASSERT_TRUE(NstRegistrySetTcfFilePath("C:\\TCF\\A.tcf"));
    recordOutsideCalls();
    // These are references to the shared lists, so they show the calls made later during the edit.
    const auto& edits = outsideCalls().toolingEdits;
    const auto& lists = outsideCalls().tcfLists;
    EXPECT_EQ(runOnNct([&](uitest::Opened& w) {
                  EXPECT_EQ(w.item(kIdcTcfPath).text(), "C:\\TCF\\A.tcf");
                  for (int id : {kIdcTcfPath, kIdcTcfPick, kIdcTcfEdit, kIdcTcfList})
                      EXPECT_FALSE(w.item(id).visible()) << id;
                  // A hidden control cannot be clicked by a user, so its click is dispatched
                  // straight to the page. Edit and list come before the pick, and the recorded
                  // edit therefore carries A.tcf.
                  activeHost(w).dispatchClicked(kIdcTcfEdit);
                  activeHost(w).dispatchClicked(kIdcTcfList);
                  driver.then([&](uitest::Opened& chooser) {
                      EXPECT_EQ(chooser.caption(), kStrTcfPickTitle);
                      auto* dialog = qobject_cast<QFileDialog*>(chooser.window());
                      ASSERT_NE(dialog, nullptr);
                      // The chooser must open in the folder of the current tooling file, given
                      // here as a host path.
                      EXPECT_EQ(dialog->directory().absolutePath().toStdString(),
                                inst.host("C:\\TCF"));
                      dialog->findChild<QLineEdit*>("fileNameEdit")->setText("B.tcf");
                      QMetaObject::invokeMethod(dialog, "accept");
                  });
                  activeHost(w).dispatchClicked(kIdcTcfPick);
                  // The picked host file is shown as a Windows path, and OK then stores it even
                  // though the field is hidden.
                  EXPECT_EQ(w.item(kIdcTcfPath).text(), "C:\\TCF\\B.tcf");
                  okWithoutCopies(w);
              }),
              1);
    // The edit call gets the tooling file along with a laser flag of 0.
    EXPECT_EQ(edits, (std::vector<std::pair<std::string, int>>{{"C:\\TCF\\A.tcf", 0}}));
    // The list call is handed a parameter file and not the tooling file.
    EXPECT_EQ(lists, std::vector<std::string>{"C:\\KTV9R\\PERM\\M1.PAR"});
    std::string tcf;
    // Reads the path back through the registry function to show that OK saved the newly picked
    // file over A.tcf.
    ASSERT_TRUE(NstRegistryGetTcfFilePath(tcf));
    EXPECT_EQ(tcf, "C:\\TCF\\B.tcf");
}

TEST_F(NctPageTest, EveryControlIsThereWithItsLabel) {
    setup.unloader = 0;
    setup.wkt_tool_change = 1;
    setup.ai_angle_sort = 1;
    // Sets path sort, linear parting and "Use This :", the three lowest bits, so that the path
    // sort group is enabled in the screenshots.
    setup.optimize = 0x07;
    runOnNct([&](uitest::Opened& w) {
        ui::PropertyPage& page = *sheetOf(w).activePage();
        EXPECT_EQ(page.title(), "NCT");
        // Buttons are compared by caption, while edit fields and lists are compared by the value
        // they show, such as "400.000" for clamp 1 or "NO" for the unloader.
        expectNoFailures(
            uitest::checkControls(page, {{kIdcClamp1, "400.000"},
                                         {kIdcClamp2, "1400.000"},
                                         {kIdcClamp3, ""},
                                         {kIdcClamp4, ""},
                                         {kIdcLoader, "NO"},
                                         {kIdcUnloader, "NO"},
                                         {kIdcManipulatorYes, "Yes"},
                                         {kIdcManipulatorNo, "No"},
                                         {kIdcThicknessDetectorYes, "Yes"},
                                         {kIdcThicknessDetectorNo, "No"},
                                         {kIdcWktYes, "Yes"},
                                         {kIdcWktNo, "No"},
                                         {kIdcAutoToolAssignYes, "Yes"},
                                         {kIdcAutoToolAssignNo, "No"},
                                         {kIdcFillerToolAssignYes, "Yes"},
                                         {kIdcFillerToolAssignNo, "No"},
                                         {kIdcBypassConfirmYes, "Yes"},
                                         {kIdcBypassConfirmNo, "No"},
                                         {kIdcAcrossStationYes, "Yes"},
                                         {kIdcAcrossStationNo, "No"},
                                         {kIdcAutoToolPriority, "OFF"},
                                         {kIdcToolConflict, "Prompt at Every Conflict"},
                                         {kIdcAiAngleSortYes, "Yes"},
                                         {kIdcAiAngleSortNo, "No"},
                                         {kIdcSizeA, "A size Tools"},
                                         {kIdcSizeB, "B size Tools"},
                                         {kIdcSizeC, "C size Tools"},
                                         {kIdcSizeE, "E size Tools"},
                                         {kIdcG25, "G25"},
                                         {kIdcG27, "G27"},
                                         {kIdcEliminateM00Yes, "Yes"},
                                         {kIdcEliminateM00No, "No"},
                                         {kIdcHoldDownY, "0"},
                                         {kIdcOptimizeYes, "Yes"},
                                         {kIdcOptimizeNo, "No"},
                                         {kIdcLinearParting, "Linear Parting Path"},
                                         {kIdcToolWidth, "Tool Width"},
                                         {kIdcUseThis, "Use This :"},
                                         {kIdcDeviation, "0"},
                                         {kIdcOneDirection, "One Direction Path"},
                                         {kIdcBeforeRepo, "Process Before Repo."},
                                         {kIdcAfterRepo, "Process After Repo."},
                                         {kIdcLaserStation, ""},
                                         {kIdcWindowFirstYes, "Yes"},
                                         {kIdcWindowFirstNo, "No"},
                                         {kIdcManualUnloadYes, "Yes"},
                                         {kIdcManualUnloadNo, "No"},
                                         {kIdcSheetReturnX, "0"},
                                         {kIdcSheetReturnY, "0"},
                                         {kIdcOriginalOnlyYes, "Yes"},
                                         {kIdcOriginalOnlyNo, "No"},
                                         {kIdcGlobalPriorityYes, "Yes"},
                                         {kIdcGlobalPriorityNo, "No"},
                                         {kIdcStorageName, "SHOP1"},
                                         {kIdcStoragePick, "..."},
                                         {kIdcPickupSequenceYes, "Yes"},
                                         {kIdcPickupSequenceNo, "No"},
                                         {kIdcUnloadSheetTo, "Skeleton Table"},
                                         {kIdcKzFeedRate, "F1 (Fastest)"},
                                         {kIdcCornerFeedRate, "F1 (Fastest)"},
                                         {kIdcKzType, "KZ-P V1"},
                                         {kIdcLayoutWithMrpYes, "Yes"},
                                         {kIdcLayoutWithMrpNo, "No"},
                                         {kIdcQvtMinPart, "0"},
                                         {kIdcNcExtension, "NC"},
                                         {kIdcMcodeFromMachineYes, "Yes"},
                                         {kIdcMcodeFromMachineNo, "No"},
                                         {kIdcPressOverwriteYes, "Yes"},
                                         {kIdcPressOverwriteNo, "No"},
                                         {kIdcAirblowOverwriteYes, "Yes"},
                                         {kIdcAirblowOverwriteNo, "No"},
                                         {kIdcNctSetupSheetYes, "Yes"},
                                         {kIdcNctSetupSheetNo, "No"}}),
            "dialog 133");
        expectNoFailures(checkPageLabels(w, {"Clamp Locations",
                                             "Clamp 1 :",
                                             "Clamp 2 :",
                                             "Clamp 3 :",
                                             "Clamp 4 :",
                                             "Machine Characteristics",
                                             "Loader :",
                                             "Unloader :",
                                             "Manipulator (XQ-L/UL) :",
                                             "Thickness Detector :",
                                             "WKT :",
                                             "Tool Assign",
                                             "Auto Tool Assign :",
                                             "Filler Tool Assign :",
                                             "Bypass Second Confirmation :",
                                             "Across Station Size :",
                                             "Auto Tool Priority :",
                                             "Air Blow Yes/No :",
                                             "Tool Sort by AI Angle",
                                             "Enable :",
                                             "G-code Generation",
                                             "First Repositioning :",
                                             "Eliminate M00, M01 :",
                                             "Hold Down Location Y :",
                                             "Path Sort",
                                             "Optimization :",
                                             "Advanced - Tools with H or V Direction",
                                             "Deviation Distance of Linear Parting Path :",
                                             "Overlapping Reposition Zone",
                                             "ZVL/Corvel",
                                             "Locate This Station During Laser Cut :",
                                             "Process Window Nest Parts First :",
                                             "Manual Unloading Option",
                                             "Preferred Sheet Return X :",
                                             "Y :",
                                             "WKT Tool Change Generation",
                                             "Original Only :",
                                             "Assign Global Tool Priority :",
                                             "Storage Database :",
                                             "KZ and QVT",
                                             "Automatically Change Pickup Sequence :",
                                             "Unload Sheet to :",
                                             "KZ Feed Rate :",
                                             "Corner Hits Feed Rate :",
                                             "KZ Type :",
                                             "Create Layout with MRP :",
                                             "Min Part Size for QVT :",
                                             "Input Part File",
                                             "QM540 NC File Extension :",
                                             "ZV/Kalder M-Code",
                                             "Press M-code",
                                             "Take from Machine If Same Tool :",
                                             "Overwrite M-code in Input G-code :",
                                             "Air Blow M-code",
                                             "Setup for VOXA-F Controller",
                                             "Setup Sheet in NC File :"}),
                         "dialog 133");
        // Item texts are compared in order, because the tests choose items by position.
        EXPECT_EQ(listItems(w.item(kIdcLoader)),
                  (std::vector<std::string>{"NO", "YES", "QNF-L/UL"}));
        EXPECT_EQ(listItems(w.item(kIdcAutoToolPriority)),
                  (std::vector<std::string>{"OFF", "STATION No.", "SIZE", "TYPE", "RANGE/TYPE"}));
        // Only the number of conflict choices is checked here; the selected first text is covered
        // by the control table above.
        EXPECT_EQ(listItems(w.item(kIdcToolConflict)).size(), 6u);
        EXPECT_EQ(listItems(w.item(kIdcUnloadSheetTo)),
                  (std::vector<std::string>{"Skeleton Table", "Parts Table If Joint-parts Exists",
                                            "Parts Table"}));
        EXPECT_EQ(listItems(w.item(kIdcCornerFeedRate)),
                  (std::vector<std::string>{"F1 (Fastest)", "F2", "F3", "F4"}));
        EXPECT_EQ(listItems(w.item(kIdcKzType)),
                  (std::vector<std::string>{"KZ-P V1", "KZ-P V2", "ZE-V V2"}));
        // w.item still finds these controls, so they exist on the page and are merely not visible.
        for (int id : std::vector<int>{kIdcTcfPath, kIdcTcfPick, kIdcTcfEdit, kIdcTcfList,
                                       kIdcLinearPartingYes, kIdcLinearPartingNo,
                                       kIdcStrikerGroupYes, kIdcStrikerGroupNo})
            EXPECT_FALSE(w.item(id).visible()) << id;
        // A reported failure is the expected outcome, since it means the label is not shown.
        // Asking for one label at a time keeps an absent one from covering for a visible one.
        for (const char* hidden : {"DXF Auto Tool Fit", "ATF Setup :", "Optimization",
                                   "Linear Parting Path :", "Striker Group :"})
            EXPECT_FALSE(checkPageLabels(w, {hidden}).empty()) << hidden;
        // Each unloader item with the options it enables.
        const char* names[] = {"no", "yes", "qvt", "kz", "kz-ul"};
        // The loop index is both the list position and the index into names, so the two orders
        // must stay in step.
        for (int item = 0; item < 5; ++item) {
            choose(activeHost(w), kIdcUnloader, item);
            w.screenshot(std::string("setup-nct-page-unloader-") + names[item]);
        }
        // Choosing the items changed the working edit, so the sheet is cancelled and nothing is
        // saved.
        pressCancel(w);
    });
}

} // namespace
