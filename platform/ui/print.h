// Printing. The printer of this installation is a folder: a print job writes one PDF file named
// after the job ("<job>.pdf") into the print folder (the setting "Folder" of section "Printer",
// else FMS_TEMP), replacing an earlier one whole. Pages are Letter or A4, portrait or landscape,
// and are drawn through a drawing context in the printer's logical units: 0.1 millimetre, x to
// the right, y upwards from the top-left corner of the printable area (so points on the page have
// y <= 0). The print dialog (job and target file), the print setup (paper and orientation) and the
// print preview (the pages as pictures: next, previous, close) are dialogs of their own.
//
//   ui::PrintJob job("LINK-E");
//   ui::PageSource pages{2, [&](draw::Context& dc, int page, int width, int height) { ... }};
//   if (!ui::printPages(job, pages)) ...   // LINK-E.pdf in the print folder
#pragma once

#include "platform/draw/draw.h"
#include "platform/nstexport.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialog.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

struct PrintSetup {
    Paper paper = Paper::Letter;
    bool landscape = false;
};

// The program's print setup (what the print setup dialog changed last).
NST_EXPORT PrintSetup& programPrintSetup();

// The print folder (Windows text ending in a backslash).
NST_EXPORT std::string printFolder();
// The file a job of that name prints into: the print folder, the name and ".pdf".
NST_EXPORT std::string printTarget(std::string_view jobName);

// Logical units of the printed page per inch (0.1 millimetre).
constexpr double kPrintUnitsPerInch = 254.0;

// The pages of a document: their count and how page `page` (from 1) is drawn; width and height
// are the printable area in logical units.
struct PageSource {
    int pageCount = 1;
    std::function<void(draw::Context& dc, int page, int width, int height)> drawPage;
};

class NST_EXPORT PrintJob {
  public:
    explicit PrintJob(std::string_view name, const PrintSetup& setup = programPrintSetup());
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    const std::string& name() const { return name_; }
    const PrintSetup& setup() const { return setup_; }
    // The file written (Windows text); the print dialog may change it.
    const std::string& target() const { return target_; }
    void setTarget(std::string_view path) { target_ = std::string(path); }

    // Starts the first page; false when the file cannot be made.
    bool begin();
    // The page's drawing context in logical units (see above).
    draw::Context& dc();
    // The printable area in logical units.
    int pageWidth() const;
    int pageHeight() const;
    bool newPage();
    // Ends the job: the target is replaced whole. False when it could not be written (the target
    // is left as it was).
    bool end();
    // Drops the job; the target is left as it was.
    void abort();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string name_;
    std::string target_;
    PrintSetup setup_;
};

// Prints every page of a source as one job (begin, pages, end); true when the file was written.
NST_EXPORT bool printPages(PrintJob& job, const PageSource& pages);

// A drawing context in logical page units on top of a device context: x' = left + x k,
// y' = top - y k, lengths and font heights times k (k device pixels per logical unit).
class NST_EXPORT PageContext : public draw::Context {
  public:
    PageContext(draw::Context& device, double k, double left = 0, double top = 0)
        : d_(device), k_(k), left_(left), top_(top) {}
    void setPen(draw::Color color, int width = 0,
                draw::PenStyle style = draw::PenStyle::Solid) override;
    void setBrush(draw::Color color) override { d_.setBrush(color); }
    void setNullBrush() override { d_.setNullBrush(); }
    void setRop(draw::Rop rop) override { d_.setRop(rop); }
    void setFont(const draw::Font& font) override;
    void setTextColor(draw::Color color) override { d_.setTextColor(color); }
    void setTextBackground(bool opaque, draw::Color color = draw::rgb(255, 255, 255)) override {
        d_.setTextBackground(opaque, color);
    }
    void setTextAlign(draw::TextAlign align) override { d_.setTextAlign(align); }
    void moveTo(double x, double y) override { d_.moveTo(X(x), Y(y)); }
    void lineTo(double x, double y) override { d_.lineTo(X(x), Y(y)); }
    void rectangle(double left, double top, double right, double bottom) override {
        d_.rectangle(X(left), Y(top), X(right), Y(bottom));
    }
    void fillRect(double left, double top, double right, double bottom,
                  draw::Color color) override {
        d_.fillRect(X(left), Y(top), X(right), Y(bottom), color);
    }
    void ellipse(double left, double top, double right, double bottom) override {
        d_.ellipse(X(left), Y(top), X(right), Y(bottom));
    }
    void arc(double cx, double cy, double radius, double startDeg, double sweepDeg) override {
        // y upwards turns the sense: what runs counter-clockwise on the page runs so on paper.
        d_.arc(X(cx), Y(cy), radius * k_, startDeg, sweepDeg);
    }
    void polyline(const std::vector<draw::Point>& points) override;
    void polygon(const std::vector<draw::Point>& points) override;
    void setPixel(double x, double y, draw::Color color) override {
        d_.setPixel(X(x), Y(y), color);
    }
    void textOut(double x, double y, std::string_view text) override {
        d_.textOut(X(x), Y(y), text);
    }
    draw::Size textExtent(std::string_view text) override;

  private:
    double X(double x) const { return left_ + x * k_; }
    double Y(double y) const { return top_ - y * k_; }
    draw::Context& d_;
    double k_, left_, top_;
};

// Control ids of the print dialogs.
enum : int {
    kIdcPrintJob = 1001,    // print dialog: the job's name (read only)
    kIdcPrintTarget = 1002, // print dialog: the file printed into
    kIdcPaperLetter = 1010, // print setup: paper
    kIdcPaperA4 = 1011,
    kIdcPortrait = 1020, // print setup: orientation
    kIdcLandscape = 1021,
    kIdcPreviewNext = 1100, // print preview
    kIdcPreviewPrev = 1101,
    kIdcPreviewClose = 1102,
    kIdcPreviewPage = 1103,
    kIdcPreviewCanvas = 1110,
};

// The print dialog: the job and the file it prints into. OK stores the file into the job.
class NST_EXPORT PrintDialog : public Dialog {
  public:
    explicit PrintDialog(PrintJob& job);

  protected:
    void exchange(DataExchange& dx) override;
    void onOK() override;

  private:
    PrintJob& job_;
    std::string jobText_, target_;
};

// The print setup dialog: paper and orientation of a setup (OK stores them).
class NST_EXPORT PrintSetupDialog : public Dialog {
  public:
    explicit PrintSetupDialog(PrintSetup& setup);

  protected:
    void exchange(DataExchange& dx) override;
    void onOK() override;

  private:
    PrintSetup& setup_;
    int paper_ = 0, orientation_ = 0;
};

// The print preview: the pages of a source as pictures on paper, one at a time.
class NST_EXPORT PrintPreview : public Dialog {
  public:
    PrintPreview(std::string_view title, const PrintSetup& setup, PageSource pages);
    // The page shown (from 1).
    int page() const { return page_; }
    void showPage(int page);

  protected:
    bool onInitDialog() override;
    void enablingRules() override;

  private:
    PrintSetup setup_;
    PageSource pages_;
    int page_ = 1;
};

} // namespace ui
