// Print jobs into PDF files of the print folder, the page units, and the print dialogs.
#include "platform/ui/print.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/ui/app.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {

// Dots per inch of the PDF pages: fine enough for lines one unit (0.1 mm) apart.
constexpr int kPdfDotsPerInch = 600;

// An empty folder stays empty rather than becoming the root, and a closing forward slash is
// accepted as it is.
std::string withBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder;
}

// The folder part of a Windows path, with its backslash ("" when it has none).
std::string folderOfPath(const std::string& path) {
    // The colon counts as a separator too, so "C:a.pdf" gives "C:" and "C:\out\a.pdf" gives
    // "C:\out\".
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The paper's printable size in logical units as PdfDocument lays it out (10 mm margins).
void printableSize(const PrintSetup& setup, int& width, int& height) {
    // Sizes are in 0.1 mm. A4 portrait is 2100 x 2970 and leaves 1900 x 2770 after 100 units of
    // margin on each side; Letter landscape leaves 2594 x 1959.
    double w = setup.paper == Paper::A4 ? 2100.0 : 2159.0;
    double h = setup.paper == Paper::A4 ? 2970.0 : 2794.0;
    if (setup.landscape)
        std::swap(w, h);
    width = static_cast<int>(w - 200);
    height = static_cast<int>(h - 200);
}

} // namespace

// One object for the whole program, handed out by reference so that changes last. A PrintJob
// copies it when constructed, so a later change does not reach a job that already exists.
PrintSetup& programPrintSetup() {
    static PrintSetup setup;
    return setup;
}

// A setting that exists but is empty counts as missing, so the search goes on to the next one and
// ends at the root of drive C.
std::string printFolder() {
    std::string folder;
    if (NstGetRegistryCharStrValue("Printer", "Folder", folder) && !folder.empty())
        return withBackslash(folder);
    folder.clear();
    if (NstGetRegistryCharStrValue("File Path", "FMS_TEMP", folder) && !folder.empty())
        return withBackslash(folder);
    return "C:\\";
}

std::string printTarget(std::string_view jobName) {
    return printFolder() + std::string(jobName) + ".pdf";
}

// ---- PageContext ----

void PageContext::setPen(draw::Color color, int width, draw::PenStyle style) {
    // Width 0 is passed on as 0, while a positive width never shrinks below one device pixel. At
    // 600 dots per inch k is about 2.362, so width 3 becomes 7; at a preview scale of 0.1 it
    // becomes 1 instead of vanishing.
    d_.setPen(color, width > 0 ? std::max(1, static_cast<int>(std::lround(width * k_))) : 0, style);
}

void PageContext::setFont(const draw::Font& font) {
    draw::Font f = font;
    // Rounding could bring a small font down to height 0 in a preview, hence the lower limit of 1.
    // Height 35 at k 2.362 becomes 83.
    f.height = std::max(1, static_cast<int>(std::lround(font.height * k_)));
    d_.setFont(f);
}

void PageContext::polyline(const std::vector<draw::Point>& points) {
    std::vector<draw::Point> p(points);
    for (draw::Point& q : p)
        q = {X(q.x), Y(q.y)};
    d_.polyline(p);
}

void PageContext::polygon(const std::vector<draw::Point>& points) {
    std::vector<draw::Point> p(points);
    for (draw::Point& q : p)
        q = {X(q.x), Y(q.y)};
    d_.polygon(p);
}

// The device measures with the font that setFont scaled, so dividing by k brings the size back to
// logical units. Both values are lengths, so the upward y axis does not change their sign.
draw::Size PageContext::textExtent(std::string_view text) {
    draw::Size s = d_.textExtent(text);
    return {s.cx / k_, s.cy / k_};
}

// ---- PrintJob ----

struct PrintJob::Impl {
    PdfDocument pdf;
    // Holds a reference to the drawing context of pdf. It is declared after pdf so that it is
    // destroyed first, and end and abort reset it before they finish the PDF.
    std::unique_ptr<PageContext> page;
    std::string temp; // the file being written, renamed over the target at the end
    bool open = false;
};

PrintJob::PrintJob(std::string_view name, const PrintSetup& setup)
    : impl_(std::make_unique<Impl>()), name_(name), target_(printTarget(name)), setup_(setup) {}

// A job left without end() is dropped here with its temporary file; after end() the job is no
// longer open and this does nothing.
PrintJob::~PrintJob() {
    abort();
}

// Drops a job still running, then writes beside the target under another name: "C:\out\LINK-E.pdf"
// is built as "C:\out\~LINK-E.pdf.tmp". The target must be set before this call, since the
// temporary name comes from it.
bool PrintJob::begin() {
    abort();
    const std::string folder = folderOfPath(target_);
    const std::string file = target_.substr(folder.size());
    impl_->temp = folder + "~" + file + ".tmp";
    if (!impl_->pdf.begin(impl_->temp, name_, setup_.paper, setup_.landscape, kPdfDotsPerInch))
        return false;
    impl_->open = true;
    // The scale is 600 / 254 dots per unit with the origin at 0, 0, so a point at y = -254 lies
    // 600 dots, one inch, below the top.
    impl_->page =
        std::make_unique<PageContext>(impl_->pdf.dc(), kPdfDotsPerInch / kPrintUnitsPerInch);
    return true;
}

draw::Context& PrintJob::dc() {
    // Without an open page the drawing goes to a shared recorder, emptied on each call, so callers
    // can draw without checking first.
    static draw::Recorder nowhere;
    nowhere.clear();
    return impl_->page ? static_cast<draw::Context&>(*impl_->page) : nowhere;
}

int PrintJob::pageWidth() const {
    int w = 0, h = 0;
    printableSize(setup_, w, h);
    return w;
}

int PrintJob::pageHeight() const {
    int w = 0, h = 0;
    printableSize(setup_, w, h);
    return h;
}

bool PrintJob::newPage() {
    return impl_->open && impl_->pdf.newPage();
}

bool PrintJob::end() {
    if (!impl_->open)
        return false;
    // Cleared before anything can fail, so that the abort() in the destructor does not finish the
    // PDF or remove the file a second time.
    impl_->open = false;
    impl_->page.reset();
    if (!impl_->pdf.end()) {
        winpath::removeFile(impl_->temp);
        return false;
    }
    // The target changes only at this step, after the PDF is complete; a failed rename removes the
    // temporary file.
    if (!winpath::rename(impl_->temp, target_)) {
        winpath::removeFile(impl_->temp);
        return false;
    }
    return true;
}

void PrintJob::abort() {
    if (!impl_->open)
        return;
    impl_->open = false;
    impl_->page.reset();
    // The result does not matter, as the file is removed next; the PDF is ended first so that it
    // is no longer being written.
    impl_->pdf.end();
    winpath::removeFile(impl_->temp);
}

bool printPages(PrintJob& job, const PageSource& pages) {
    if (!job.begin())
        return false;
    for (int page = 1; page <= pages.pageCount; ++page) {
        // begin() has already started page 1, so a source of two pages calls newPage once. With a
        // page count of 0 the loop is skipped and the job ends with just the page begin() started.
        if (page > 1 && !job.newPage()) {
            job.abort();
            return false;
        }
        if (pages.drawPage)
            pages.drawPage(job.dc(), page, job.pageWidth(), job.pageHeight());
    }
    return job.end();
}

// ---- PrintDialog ----

PrintDialog::PrintDialog(PrintJob& job) : Dialog("Print", 260, 74), job_(job) {
    add(ControlKind::Static, kIdStatic, "Job:", 7, 9, 50, 8);
    add(ControlKind::Edit, kIdcPrintJob, "", 60, 7, 193, 12, kStyleReadOnly);
    add(ControlKind::Static, kIdStatic, "Print to file:", 7, 27, 50, 8);
    add(ControlKind::Edit, kIdcPrintTarget, "", 60, 25, 193, 12);
    add(ControlKind::DefPushButton, kIdOk, "OK", 146, 52, 50, 14);
    add(ControlKind::PushButton, kIdCancel, "Cancel", 203, 52, 50, 14);
    // Copies for the fields to work on; the job itself stays unchanged until OK, so Cancel has
    // nothing to undo.
    jobText_ = job.name();
    target_ = job.target();
}

void PrintDialog::exchange(DataExchange& dx) {
    dx.text(kIdcPrintJob, jobText_);
    dx.text(kIdcPrintTarget, target_);
}

void PrintDialog::onOK() {
    if (!updateData(true))
        return;
    // The dialog stays open with the focus in the file field, and the job keeps its earlier
    // target.
    if (target_.empty()) {
        messageBox("Please enter the name of the file to print into.");
        item(kIdcPrintTarget).setFocus();
        return;
    }
    job_.setTarget(target_);
    endDialog(kIdOk);
}

// ---- PrintSetupDialog ----

PrintSetupDialog::PrintSetupDialog(PrintSetup& setup)
    : Dialog("Print Setup", 200, 92), setup_(setup) {
    add(ControlKind::GroupBox, kIdStatic, "Paper", 7, 7, 90, 50);
    add(ControlKind::Radio, kIdcPaperLetter, "&Letter", 15, 20, 70, 10, kStyleGroup);
    add(ControlKind::Radio, kIdcPaperA4, "A&4", 15, 36, 70, 10);
    add(ControlKind::GroupBox, kIdStatic, "Orientation", 103, 7, 90, 50);
    add(ControlKind::Radio, kIdcPortrait, "&Portrait", 111, 20, 70, 10, kStyleGroup);
    add(ControlKind::Radio, kIdcLandscape, "L&andscape", 111, 36, 70, 10);
    add(ControlKind::DefPushButton, kIdOk, "OK", 86, 70, 50, 14);
    add(ControlKind::PushButton, kIdCancel, "Cancel", 143, 70, 50, 14);
    // Radio groups are exchanged as a position within the group: 0 is Letter or portrait, 1 is A4
    // or landscape. onOK translates back by the same numbers.
    paper_ = setup.paper == Paper::A4 ? 1 : 0;
    orientation_ = setup.landscape ? 1 : 0;
}

void PrintSetupDialog::exchange(DataExchange& dx) {
    dx.radio(kIdcPaperLetter, paper_);
    dx.radio(kIdcPortrait, orientation_);
}

void PrintSetupDialog::onOK() {
    if (!updateData(true))
        return;
    // setup_ refers to the caller's object, so these lines change it directly, and only after OK.
    setup_.paper = paper_ == 1 ? Paper::A4 : Paper::Letter;
    setup_.landscape = orientation_ == 1;
    endDialog(kIdOk);
}

// ---- PrintPreview ----

PrintPreview::PrintPreview(std::string_view title, const PrintSetup& setup, PageSource pages)
    : Dialog(title, 340, 280), setup_(setup), pages_(std::move(pages)) {
    add(ControlKind::PushButton, kIdcPreviewNext, "&Next Page", 4, 4, 50, 14);
    add(ControlKind::PushButton, kIdcPreviewPrev, "Pre&v Page", 58, 4, 50, 14);
    add(ControlKind::PushButton, kIdcPreviewClose, "&Close", 112, 4, 50, 14);
    add(ControlKind::Static, kIdcPreviewPage, "", 170, 7, 100, 8);
    Canvas& c = addCanvas(kIdcPreviewCanvas, 4, 22, 332, 254);
    // The picture is scaled to the canvas, so a new size needs the current page drawn again.
    c.onResize = [this](int, int) { showPage(page_); };
    // The step may go past either end, since showPage limits the number.
    onClicked(kIdcPreviewNext, [this] { showPage(page_ + 1); });
    onClicked(kIdcPreviewPrev, [this] { showPage(page_ - 1); });
    onClicked(kIdcPreviewClose, [this] { endDialog(kIdCancel); });
}

bool PrintPreview::onInitDialog() {
    showPage(1);
    return true;
}

void PrintPreview::enablingRules() {
    item(kIdcPreviewNext).enable(page_ < pages_.pageCount);
    item(kIdcPreviewPrev).enable(page_ > 1);
}

void PrintPreview::showPage(int page) {
    // The inner max keeps the upper limit at 1 or more, as std::clamp needs limits in order; a
    // source with no pages shows page 1.
    page_ = std::clamp(page, 1, std::max(1, pages_.pageCount));
    item(kIdcPreviewPage).setText("Page " + std::to_string(page_));
    // Must follow the change of page_, which enablingRules reads to switch Next and Prev.
    updateEnabling();
    Canvas* c = canvas(kIdcPreviewCanvas);
    if (!c)
        return;
    // The whole sheet of paper, as large as it fits, with the printable area inside its margins.
    int w = 0, h = 0;
    printableSize(setup_, w, h);
    const double paperW = w + 200.0, paperH = h + 200.0;
    // The tighter direction decides, with 10 pixels kept free in each. On a 680 x 508 canvas a
    // Letter portrait sheet gets k = min(670 / 2159, 498 / 2794), about 0.178, and is centred at
    // left 147.6 and top 5.
    const double k = std::min((c->width() - 10) / paperW, (c->height() - 10) / paperH);
    const double left = (c->width() - paperW * k) / 2, top = (c->height() - paperH * k) / 2;
    c->clear(draw::rgb(128, 128, 128));
    // The page drawn before may have left another raster mode on this same context, as PageContext
    // passes setRop through; the white sheet needs plain copying.
    c->dc().setRop(draw::Rop::Copy);
    c->dc().fillRect(left, top, left + paperW * k, top + paperH * k, draw::rgb(255, 255, 255));
    // The origin moves in by the 100 unit margin, so the source draws with the same coordinates as
    // on a printed page.
    PageContext dc(c->dc(), k, left + 100 * k, top + 100 * k);
    if (pages_.drawPage)
        pages_.drawPage(dc, page_, w, h);
    c->invalidate();
}

} // namespace ui
