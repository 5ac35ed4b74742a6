// The configuration sheet's windows: the page base every page of the sheet derives from, the
// sheet with its page slots (CConfSheet), one edit of the configuration (DlgMacConf) and the
// machine list dialog 152 (CMacConfDlg). The logic the pages bind to their controls lives in the
// page logic classes (systempage.h and its neighbours); this layer only moves values between the
// controls and that logic.
#pragma once

#include "extlibs/setup/confedit.h"
#include "extlibs/setup/pagefuncs.h"
#include "platform/nstexport.h"
#include "platform/ui/dialog.h"
#include "platform/ui/propsheet.h"

#include <array>
#include <memory>
#include <set>
#include <string_view>

namespace nstsetup {

// The library's string 1, the sheet's caption.
inline constexpr char kStrSheetCaption[] = "Nesting Configuration";
inline constexpr char kStrMacConfCaption[] = "Edit Nesting Configuration";
inline constexpr char kStrMacConfLabel[] =
    " Select a machine parameter then press Edit button to edit nesting configuration for the "
    "machine.";
enum : int { kIdcMachineList = 1281, kIdcMachineEdit = 1282 };

// The base of the sheet's pages: its slot, the "Active page" profile value written whenever the
// page becomes active, the modified mark of any command, and the moves between a page's logic
// and its controls.
class ConfPage : public ui::PropertyPage {
  public:
    ConfPage(PageSlot slot, int width, int height);
    PageSlot slot() const { return slot_; }
    bool modified() const { return modified_; }

  protected:
    bool onSetActive() override;
    // After the "Active page" write (the page's own rules of becoming active).
    virtual void pageActivated() {}
    // The controls' enabled state as the page's logic keeps it.
    void applyEnables(const ControlEnables& enables);
    // A check of the page's logic refused: the focus goes to its control.
    bool refused(const PageCheck& check);
    // Handlers that mark the page modified first. Every control of the page gets one (watchAll
    // after the controls were added): the marks of the commands without a handler of their own.
    void onClick(int id, std::function<void()> handler);
    void onChange(int id, std::function<void()> handler);
    void watchAll();

    // Layout helpers (dialog units): a label, and a "Yes" / "No" radio pair after it.
    void label(std::string_view text, int x, int y, int width, int height = 8);
    void group(std::string_view text, int x, int y, int width, int height);
    void yesNo(int yesId, int noId, int x, int y);
    void edit(int id, int x, int y, int width = 40);
    static void exchangeYesNo(ui::DataExchange& dx, ConfPage& page, int yesId, int noId,
                              int& value);
    // Fills a list control with items and selects one (-1 none).
    void fillList(int id, const std::vector<std::string>& items, int selection);

  private:
    PageSlot slot_;
    bool modified_ = false;
    std::set<int> watchedClicks_, watchedChanges_;
};

// A length or ratio of an edit box, shown as a real and taken back with its range check.
void ExchangeReal(ui::DataExchange& dx, int id, double& value, RealRange range = kLengthRange);

// A page of the sheet, made for its slot.
using PageFactory = std::unique_ptr<ConfPage> (*)();
// The sheet's page slots: the page each slot holds, nullptr for a slot whose page this library
// does not have (the sheet then leaves the slot empty).
PageFactory SheetPageFactory(PageSlot slot);

} // namespace nstsetup

class NST_EXPORT CConfSheet : public ui::PropertySheet, public nstsetup::ZrnPageHost {
  public:
    // Builds the sheet for the current edit (TheConfEdit): its pages in the slots' order, opened
    // on the page the profile value "Configuration" / "Active page" names when the sheet holds
    // it, else on `selectPage`.
    CConfSheet(const char* caption, ui::Window* parent, unsigned selectPage);
    // Only the page objects and the caption of a string of the library; no page is added.
    CConfSheet(unsigned captionId, ui::Window* parent, unsigned selectPage);
    ~CConfSheet() override;

    nstsetup::ConfPage* slotPage(nstsetup::PageSlot slot) const;

    bool zrnPageAdded() const override { return zrnPageAdded_; }
    void addZrnPage() override;
    void removeZrnPage() override;

  protected:
    void onInitDialog() override;

  private:
    void makePages();
    std::array<std::unique_ptr<nstsetup::ConfPage>, nstsetup::kPageSlotCount> pages_;
    bool zrnPageAdded_ = false;
};

// Dialog 152: the machines of the machine folder; "&Edit" edits the chosen machine's copies.
class CMacConfDlg : public ui::Dialog {
  public:
    CMacConfDlg();

  protected:
    bool onInitDialog() override;

  private:
    void editSelected();
};

// One edit of the configuration: the working one (machine nullptr) or a machine's copies. 1 when
// the user pressed OK and everything was written, else 0.
int DlgMacConf(ui::Window* parent, unsigned firstPage, int mode, const char* machine);
