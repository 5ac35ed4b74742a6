// PagePrint: prints a plain report text (the data manager's production schedules and lists) on the
// installation's printer, as a PDF named after the file without its extension in the print folder.
// Letter portrait, a fixed-pitch font sized so that 104 columns and 58 lines fill a page, a new
// page at each form-feed line. A "/p" after the file changes nothing (the callers pass it for
// "print without asking"). Exit 0 printed; 1 after a message when the file cannot be read or the
// PDF cannot be written.
#include "platform/nstnotice/nstnotice.h"
#include "outside/pageprint/pagetext.h"
#include "platform/process/process.h"
#include "platform/textfile/textfile.h"
#include "platform/ui/app.h"
#include "platform/ui/print.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

const char kUsage[] = "usage: PagePrint <report file> [/p]\n"
                      "  Prints the text file as <name>.pdf in the installation's print folder.\n";

// The file's name without its folder and extension: the job's name.
std::string jobName(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// The largest fixed-pitch font whose 104 columns fit the width and whose lines fit the line pitch.
draw::Font pageFont(draw::Context& dc, double columnPitch, double linePitch) {
    draw::Font font;
    font.face = "Courier New";
    font.height = static_cast<int>(linePitch);
    const std::string columns(pageprint::kPageColumns, 'M');
    while (font.height > 1) {
        dc.setFont(font);
        if (dc.textExtent(columns).cx <= columnPitch * pageprint::kPageColumns &&
            dc.textExtent("M").cy <= linePitch)
            break;
        --font.height;
    }
    return font;
}

// Draws a line whole: one run of text from the left edge, the blanks as the font sets them (a
// reader of the PDF that lays the text out again, such as pdftotext -layout, finds the columns).
void drawLine(draw::Context& dc, const std::string& line, double y) {
    if (!line.empty())
        dc.textOut(0, y, line);
}

bool printReport(const std::string& name, const std::vector<pageprint::Page>& pages) {
    ui::PrintJob job(name, ui::PrintSetup{ui::Paper::Letter, false});
    if (!job.begin())
        return false;
    const double linePitch = static_cast<double>(job.pageHeight()) / pageprint::kPageLines;
    const double columnPitch = static_cast<double>(job.pageWidth()) / pageprint::kPageColumns;
    const draw::Font font = pageFont(job.dc(), columnPitch, linePitch);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0 && !job.newPage()) {
            job.abort();
            return false;
        }
        draw::Context& dc = job.dc();
        // A page of more than 58 lines sets them closer together to stay on its sheet.
        const double pitch =
            pages[p].size() > static_cast<std::size_t>(pageprint::kPageLines)
                ? static_cast<double>(job.pageHeight()) / static_cast<double>(pages[p].size())
                : linePitch;
        dc.setFont(font);
        dc.setTextAlign(draw::TextAlign::LeftTop);
        dc.setTextColor(draw::rgb(0, 0, 0));
        dc.setTextBackground(false);
        for (std::size_t i = 0; i < pages[p].size(); ++i)
            drawLine(dc, pages[p][i], -static_cast<double>(i) * pitch);
    }
    return job.end();
}

} // namespace

int main(int argc, char** argv) {
    const int own = process::takeUsageOptions(argc, argv, "PagePrint", kUsage);
    if (own >= 0)
        return own;
    ui::Application app(argc, argv, "PagePrint");
    if (!app.ok())
        return app.status();
    if (argc < 2) {
        disp_error("PagePrint: no report file to print");
        return 1;
    }
    const std::string path = argv[1];
    std::string text;
    if (!textfile::readAll(path, text)) {
        disp_error((path + ": " + std::strerror(errno)).c_str());
        return 1;
    }
    const std::string name = jobName(path);
    if (!printReport(name, pageprint::SplitPages(text))) {
        disp_error(("Cannot write the print " + ui::printTarget(name)).c_str());
        return 1;
    }
    return 0;
}
