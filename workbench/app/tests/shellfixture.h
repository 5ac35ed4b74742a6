// The fixture of the Nesting program's window tests: a copy of the sample installation, clean
// library and workbench state, and the program's start-up after its single-instance and TELM
// steps (the frame, the window host's services, the view's first update, the placement).
#pragma once

#include "workbench/app/mainframe.h"
#include "workbench/app/shellhost.h"

#include "workbench/chain/chain.h"
#include "workbench/chain/runservices.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/firstupdate.h"
#include "workbench/results/resultdata.h"

#include "datalib/nsdata.h"
#include "platform/ui/uitest.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/recordingsink.h"

#include <QFileDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace shelltest {

class ShellFixture : public testing::Test {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        folder_ = std::make_unique<testsupport::TempFolder>();
        inst = std::make_unique<testsupport::Installation>(sampletest::copyOfSample(*folder_));
        reset();
    }
    void TearDown() override {
        close();
        reset();
        inst.reset();
        folder_.reset();
    }
    static void reset() {
        NsResetLibraryState();
        NsSetConfigErrorReturns(1);
        ResetWorkbenchEntryState();
        ResetRunServices();
        ResetResultData();
        ResetChain();
    }
    void open() {
        frame = std::make_unique<workbench::CMainFrame>();
        services = std::make_unique<workbench::ShellServices>(*frame);
        SetEntryGrid(&frame->view());
        const FirstUpdateResult first = EntryFirstUpdate(frame->view(), &frame->view());
        ASSERT_FALSE(first.exit);
        frame->RestoreWindowPlacement();
    }
    void close() {
        SetEntryGrid(nullptr);
        services.reset();
        frame.reset();
    }
    // The next file chooser answered with a file of a folder (Windows text).
    void chooseFile(uitest::Driver& driver, const std::string& folder, const std::string& name) {
        driver.then([host = inst->host(folder), name](uitest::Opened& w) {
            auto* dialog = qobject_cast<QFileDialog*>(w.window());
            ASSERT_NE(dialog, nullptr) << w.caption();
            dialog->setDirectory(QString::fromStdString(host));
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(name));
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }

    std::unique_ptr<testsupport::Installation> inst;
    std::unique_ptr<workbench::CMainFrame> frame;
    std::unique_ptr<workbench::ShellServices> services;
    testsupport::RecordingSink sink;

  private:
    std::unique_ptr<testsupport::TempFolder> folder_;
};

} // namespace shelltest
