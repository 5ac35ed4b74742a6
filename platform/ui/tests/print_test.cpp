// Tests of printing: the job's file in the print folder (replaced whole, the setting's folder,
// paper and orientation), the page units, the fonts the programs name, and the print, print setup
// and print preview dialogs.
#include "platform/ui/print.h"

#include "platform/ui/uitest.h"
#include "platform/winpath/winpath.h"
#include "testsupport/installation.h"
#include "testsupport/pdftext.h"

#include <gtest/gtest.h>

namespace {

// A page with a frame round the printable area and a text line in the given face.
ui::PageSource framedPages(int count, std::string face = "Courier New") {
    // The face is captured by value because the callback is called after this function has
    // returned.
    return {count, [face](draw::Context& dc, int page, int width, int height) {
                dc.setPen(draw::rgb(0, 0, 0));
                // Without a brush the rectangle is only an outline. The preview test relies on
                // this when it expects white at the centre of the page.
                dc.setNullBrush();
                // The height comes in as a positive number while y runs upwards from the top edge,
                // so the bottom of the page is at -height.
                dc.rectangle(0, 0, width, -height);
                dc.setFont({face, 40, false, false});
                dc.setTextColor(draw::rgb(0, 0, 0));
                // The page number in the text lets the tests tell the pages apart in the finished
                // PDF.
                dc.textOut(20, -100, "Sheet page " + std::to_string(page));
            }};
}

TEST(PrintJob, WritesOnePdfNamedAfterTheJobIntoTheTempFolder) {
    uitest::ensureApplication();
    testsupport::Installation inst;
    ui::PrintSetup landscapeLetter{ui::Paper::Letter, true};
    ui::PrintJob job("LINK-E", landscapeLetter);
    // The target is known as soon as the job is constructed. The folder text already ends in a
    // separator, so the file name is simply appended.
    EXPECT_EQ(job.target(), inst.folder("FMS_TEMP") + "LINK-E.pdf");
    ASSERT_TRUE(ui::printPages(job, framedPages(2)));

    // The job names its file as a Windows path; the PDF helpers need the path on the host.
    const std::string host = inst.host(job.target());
    testsupport::PdfInfo info = testsupport::ReadPdfInfo(host);
    EXPECT_EQ(info.pages, 2);
    // Letter is 8.5 by 11 inches, which at 72 points per inch is 612 by 792, with the sides
    // exchanged for landscape. Only the first 14 characters are compared, so any text after the
    // size does not matter.
    EXPECT_EQ(info.pageSize.substr(0, 14), "792 x 612 pts ");
    // "Courier New" prints in its metric twin.
    EXPECT_NE(info.fonts.find("LiberationMono"), std::string::npos) << info.fonts;
    const std::string text = testsupport::PdfText(host);
    EXPECT_NE(text.find("Sheet page 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Sheet page 2"), std::string::npos);

    // A second job of the name replaces the file whole; no work file stays behind.
    ui::PrintJob again("LINK-E", ui::PrintSetup{ui::Paper::A4, false});
    ASSERT_TRUE(ui::printPages(again, framedPages(1, "Times New Roman")));
    // Page count, paper and font all differ from the first job, so anything left over from the old
    // file would show in one of them.
    info = testsupport::ReadPdfInfo(host);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NE(info.pageSize.find("(A4)"), std::string::npos) << info.pageSize;
    EXPECT_NE(info.fonts.find("LiberationSerif"), std::string::npos) << info.fonts;
    // Work files are looked for by a leading tilde, in the same folder as the target.
    EXPECT_EQ(winpath::list(inst.folder("FMS_TEMP") + "~*").size(), 0u);
}

TEST(PrintJob, ThePrinterFolderSettingWinsAndAFailedJobKeepsTheOldFile) {
    uitest::ensureApplication();
    testsupport::Installation inst;
    inst.writeFile("C:\\PRINTS\\keep.txt", "x");
    inst.setMachine("Printer", "Folder", "C:\\PRINTS");
    // The setting was given without a trailing backslash and is returned with one, ready for a
    // file name to be appended.
    EXPECT_EQ(ui::printFolder(), "C:\\PRINTS\\");

    // The old content is plain text, so any write to the target before the job ends would be
    // noticed.
    inst.writeFile("C:\\PRINTS\\P7.pdf", "old");
    ui::PrintJob job("P7");
    // The job is driven by hand instead of through printPages, so that it can be aborted after
    // drawing has started.
    ASSERT_TRUE(job.begin());
    job.dc().textOut(10, -10, "never ends");
    job.abort();
    EXPECT_EQ(inst.readFile("C:\\PRINTS\\P7.pdf"), "old");
    EXPECT_EQ(winpath::list("C:\\PRINTS\\~*").size(), 0u);

    // A target in a folder that does not exist cannot be begun.
    ui::PrintJob nowhere("P7");
    nowhere.setTarget("C:\\NOWHERE\\P7.pdf");
    // printPages reports the failed start by returning false; the file of the same name in the
    // print folder stays untouched.
    EXPECT_FALSE(ui::printPages(nowhere, framedPages(1)));
    EXPECT_EQ(inst.readFile("C:\\PRINTS\\P7.pdf"), "old");
}

TEST(PageContext, LogicalUnitsAreTenthsOfAMillimetreWithYUpwards) {
    draw::Recorder device;
    // 600 dots per inch: 254 units are 600 dots.
    ui::PageContext dc(device, 600 / 254.0, 10, 20);
    // The origin is at dot (10, 20) and each unit is 600 / 254 dots. So x = 254 lands on 10 + 600
    // = 610, and y = -254, turned round to run downwards, on 20 + 600 = 620.
    dc.line(0, 0, 254, -254);
    dc.setFont({"Courier New", 254, false, false});
    // One unit is about 2.36 dots wide, which reaches the device as a pen of 2.
    dc.setPen(draw::rgb(0, 0, 0), 1);
    const std::vector<std::string> expected = {"move 10 20", "line 610 620", "font Courier New 600",
                                               "pen #000000 2 solid"};
    // The count is asserted first because the loop indexes the calls by the expected list.
    ASSERT_EQ(device.calls().size(), expected.size());
    // Only the beginning of each call is compared, so further details the recorder adds at the end
    // are ignored.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(device.calls()[i].substr(0, expected[i].size()), expected[i]) << i;
}

TEST(PrintDialogs, PrintDialogSetsTheTargetAndSetupChangesPaperAndOrientation) {
    uitest::ensureApplication();
    testsupport::Installation inst;
    ui::PrintJob job("LINK-E");
    ui::PrintDialog dialog(job);
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Print");
        EXPECT_EQ(w.item(ui::kIdcPrintJob).text(), "LINK-E");
        EXPECT_EQ(w.item(ui::kIdcPrintTarget).text(), inst.folder("FMS_TEMP") + "LINK-E.pdf");
        EXPECT_TRUE(uitest::checkControls(*w.host(), {{ui::kIdcPrintJob, std::nullopt},
                                                      {ui::kIdcPrintTarget, std::nullopt},
                                                      {ui::kIdOk, "OK"},
                                                      {ui::kIdCancel, "Cancel"}})
                        .empty());
        w.screenshot("ui-print-dialog");
        // The typed target reaches the job through OK, as the check after doModal shows.
        w.setText(ui::kIdcPrintTarget, "C:\\KTV9R\\other.pdf");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(dialog.doModal(), ui::kIdOk);
    EXPECT_EQ(job.target(), "C:\\KTV9R\\other.pdf");

    ui::PrintSetup setup;
    ui::PrintSetupDialog setupDialog(setup);
    driver.then([](uitest::Opened& w) {
        // A default PrintSetup means Letter in portrait, so both clicks below change something.
        EXPECT_EQ(w.item(ui::kIdcPaperLetter).check(), 1);
        EXPECT_EQ(w.item(ui::kIdcPortrait).check(), 1);
        w.screenshot("ui-print-setup");
        w.click(ui::kIdcPaperA4);
        w.click(ui::kIdcLandscape);
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(setupDialog.doModal(), ui::kIdOk);
    EXPECT_EQ(setup.paper, ui::Paper::A4);
    EXPECT_TRUE(setup.landscape);
}

TEST(PrintDialogs, PreviewShowsThePagesOneAtATime) {
    uitest::ensureApplication();
    std::vector<int> drawn;
    ui::PageSource pages = framedPages(2);
    // The original callback is copied before it is replaced; calling pages.drawPage from the new
    // one would recurse without end. The name draw also hides the namespace for plain use, but
    // lookup before :: ignores variables, so draw::Context still resolves.
    auto draw = pages.drawPage;
    pages.drawPage = [&](draw::Context& dc, int page, int w, int h) {
        drawn.push_back(page);
        draw(dc, page, w, h);
    };
    ui::PrintPreview preview("LINK-E", ui::PrintSetup{ui::Paper::Letter, true}, pages);
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.item(ui::kIdcPreviewPage).text(), "Page 1");
        EXPECT_FALSE(w.item(ui::kIdcPreviewPrev).enabled());
        EXPECT_TRUE(w.item(ui::kIdcPreviewNext).enabled());
        // The paper is white on grey, the frame of the printable area black.
        ui::Canvas* c = w.host()->canvas(ui::kIdcPreviewCanvas);
        ASSERT_NE(c, nullptr);
        // Pixel (1, 1) lies in the grey margin outside the paper, while the centre lies on the
        // paper, away from both the frame and the text line.
        EXPECT_EQ(c->pixel(1, 1), draw::rgb(128, 128, 128));
        EXPECT_EQ(c->pixel(c->width() / 2, c->height() / 2), draw::rgb(255, 255, 255));
        w.screenshot("ui-print-preview");
        w.click(ui::kIdcPreviewNext);
        EXPECT_EQ(w.item(ui::kIdcPreviewPage).text(), "Page 2");
        // Page 2 is the last of the two, so there is nothing to go on to.
        EXPECT_FALSE(w.item(ui::kIdcPreviewNext).enabled());
        w.click(ui::kIdcPreviewPrev);
        w.click(ui::kIdcPreviewClose);
    });
    preview.doModal();
    // Page 1 (again when the dialog took its size), page 2, page 1.
    ASSERT_GE(drawn.size(), 3u);
    // Only the last three drawings are compared, because page 1 may be drawn more than once before
    // the first click.
    EXPECT_EQ(std::vector<int>(drawn.end() - 3, drawn.end()), (std::vector<int>{1, 2, 1}));
}

} // namespace
