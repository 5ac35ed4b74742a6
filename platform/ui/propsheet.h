// A property sheet of pages, each page a host of controls by id. Pages can be added and removed
// while the sheet runs. A page's window is made when the page is first shown, so a page never
// shown has no window (and its onOK does not run). Leaving a page runs its onKillActive, which
// stores and checks its controls: a failed check keeps the page, with the focus on the control
// whose check failed.
#pragma once

#include "platform/nstexport.h"
#include "platform/ui/dialog.h"

#include <string_view>
#include <vector>

namespace ui {

class PropertySheet;

class NST_EXPORT PropertyPage : public ControlHost {
  public:
    // The tab title and the page's size in dialog units.
    PropertyPage(std::string_view title, int width, int height);
    ~PropertyPage() override;

    std::string title() const { return title_; }
    // The page's window exists (it was shown once).
    bool created() const { return created_; }
    PropertySheet* sheet() const { return sheet_; }

  protected:
    // Called once when the page's window is made: default loads the controls and applies the
    // enabling rules.
    virtual void onInitDialog();
    // The page becomes active. False keeps the previous page.
    virtual bool onSetActive();
    // The page is left (another page or OK): default stores and checks the controls.
    virtual bool onKillActive();
    // The sheet ends with OK (pages whose window exists, in page order) or Cancel.
    virtual void onOK();
    virtual void onCancel();

  private:
    friend class PropertySheet;
    friend struct SheetAccess;
    std::string title_;
    int width_, height_;
    bool created_ = false;
    PropertySheet* sheet_ = nullptr;
};

class NST_EXPORT PropertySheet : public Window {
  public:
    explicit PropertySheet(std::string_view caption);
    ~PropertySheet() override;

    // Adds a page at the end (also while the sheet runs). The page must live as long as the sheet
    // holds it.
    void addPage(PropertyPage& page);
    // Removes a page (also while the sheet runs); the active page hands over to a neighbour.
    void removePage(PropertyPage& page);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* page(int index) const;
    int pageIndex(const PropertyPage& page) const; // -1 when not in the sheet

    // The page shown first (before doModal), and the active page while running.
    void setStartPage(int index) { start_ = index; }
    int activeIndex() const { return active_; }
    PropertyPage* activePage() const { return page(active_); }
    // Changes the page as a click on its tab does; false when the active page refused to be left
    // or the new one refused to become active.
    bool setActivePage(int index);

    int doModal();
    bool running() const { return running_; }
    // What the OK and Cancel buttons do.
    void pressOk();
    void pressCancel();

  protected:
    // Called once the pages are in place, before the sheet shows.
    virtual void onInitDialog();

  private:
    friend struct SheetAccess;
    void showPage(int index);
    std::vector<PropertyPage*> pages_;
    int start_ = 0;
    int active_ = -1;
    bool running_ = false;
    int result_ = kIdCancel;
};

} // namespace ui
