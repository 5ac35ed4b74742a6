// The print option dialog.
#include "replay/panel/printoptiondlg.h"

#include "replay/app/replaystate.h"

// Collects the print options on member copies and commits them to the program-wide settings in one
// go. The constructor builds the controls and loads the copies; click handlers then keep the check
// boxes and radio buttons current, while the blank width is read from its edit only in exchange.
// enablingRules ties the part options to the sheet's part locations and the width edit to its
// check box. Only onOK writes the settings, after updateData accepts the input, so closing by
// Cancel stores nothing.
CPrintOptionDlg::CPrintOptionDlg() : ui::Dialog("Print Option", 232, 150) {
    using ui::ControlKind;
    add(ControlKind::CheckBox, kIdcPrintReferenceNumbers,
        "Print parts reference number on nested sheet pattern", 10, 8, 212, 10);
    add(ControlKind::CheckBox, kIdcPrintFullPath, "Print full G-code file path at top of page", 10,
        22, 212, 10);
    add(ControlKind::CheckBox, kIdcPrintImageOnly, "Print sheet image view only", 10, 36, 212, 10);
    add(ControlKind::GroupBox, ui::kIdStatic, "Part ID ", 10, 50, 212, 26);
    add(ControlKind::Radio, kIdcPartIdSequential, "Sequential number", 18, 61, 90, 10,
        ui::kStyleGroup);
    add(ControlKind::Radio, kIdcPartIdOrder, "Order number", 116, 61, 90, 10);
    add(ControlKind::CheckBox, kIdcBlankWidthOn, "Blank width on top of pages:", 10, 84, 118, 10);
    add(ControlKind::Edit, kIdcBlankWidth, "", 130, 82, 36, 12, ui::kStyleDigits);
    add(ControlKind::Static, ui::kIdStatic, "dot (0-200)", 170, 84, 52, 8);
    add(ControlKind::CheckBox, kIdcGmtComment, "Comment of GMT header", 10, 100, 212, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 116, 128, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 172, 128, 50, 14);
    const ReplaySettings& s = ReplayState().settings;
    reference_ = s.printReference[0];
    fullPath_ = s.printReference[1];
    imageOnly_ = s.printReference[2];
    partId_ = s.printReference[3];
    blankOn_ = s.printReference[4];
    comment_ = s.printReference[5];
    blankWidth_ = s.printReference5dot;
    // Each click keeps its state in the copies at once.
    onClicked(kIdcPrintReferenceNumbers,
              [this] { reference_ = item(kIdcPrintReferenceNumbers).check(); });
    onClicked(kIdcPrintFullPath, [this] { fullPath_ = item(kIdcPrintFullPath).check(); });
    onClicked(kIdcPrintImageOnly, [this] { imageOnly_ = item(kIdcPrintImageOnly).check(); });
    onClicked(kIdcPartIdSequential, [this] { partId_ = 0; });
    onClicked(kIdcPartIdOrder, [this] { partId_ = 1; });
    // The width edit depends on this box, so the enabling is worked out again on each click, not
    // just at opening.
    onClicked(kIdcBlankWidthOn, [this] {
        blankOn_ = item(kIdcBlankWidthOn).check();
        updateEnabling();
    });
    onClicked(kIdcGmtComment, [this] { comment_ = item(kIdcGmtComment).check(); });
}

void CPrintOptionDlg::exchange(ui::DataExchange& dx) {
    dx.check(kIdcPrintReferenceNumbers, reference_);
    dx.check(kIdcPrintFullPath, fullPath_);
    dx.check(kIdcPrintImageOnly, imageOnly_);
    dx.radio(kIdcPartIdSequential, partId_);
    dx.check(kIdcBlankWidthOn, blankOn_);
    dx.text(kIdcBlankWidth, blankWidth_);
    // Keeps the width within the 0 to 200 dots its label promises; a value outside makes
    // updateData fail in onOK.
    dx.range(blankWidth_, 0, 200);
    dx.check(kIdcGmtComment, comment_);
}

void CPrintOptionDlg::enablingRules() {
    // The part options need the sheet's part locations; their values stay as they are.
    const bool parts = ReplayState().locations.HasPartLocations();
    item(kIdcPrintReferenceNumbers).enable(parts);
    item(kIdcPrintImageOnly).enable(parts);
    item(kIdcPartIdSequential).enable(parts);
    item(kIdcPartIdOrder).enable(parts);
    item(kIdcBlankWidth).enable(item(kIdcBlankWidthOn).check() == 1);
}

void CPrintOptionDlg::onOK() {
    // The copies are kept across a failed check: OK validates first, then stores.
    const int copies[6] = {reference_, fullPath_, imageOnly_, partId_, blankOn_, comment_};
    if (!updateData(true)) {
        reference_ = copies[0], fullPath_ = copies[1], imageOnly_ = copies[2];
        partId_ = copies[3], blankOn_ = copies[4], comment_ = copies[5];
        return;
    }
    ReplaySettings& s = ReplayState().settings;
    // The order is the storage format: it must match the indices 0 to 5 the constructor reads.
    s.printReference = {reference_, fullPath_, imageOnly_, partId_, blankOn_, comment_};
    // Stored even with the box off, so the number is there again at the next opening.
    s.printReference5dot = blankWidth_;
    s.blankOffset = blankOn_ == 1 ? blankWidth_ : 0;
    // Both offsets are 0 while the blank width is off. Otherwise the image offset is 0.4 of the
    // width with the fraction cut: 33 dots give 13, 200 give 80.
    s.imageOffset = blankOn_ == 1 ? static_cast<int>(0.4 * blankWidth_) : 0;
    endDialog(ui::kIdOk);
}
